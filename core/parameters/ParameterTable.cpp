/*
 * Defines the host parameters as one constant table, together with the item lists its choice rows
 * point to. Other code reads the table whole, looks up a row by ID, or takes the order in which a
 * reset visits the rows. That order is worked out from the table by naming the first and last ID
 * of each run, so it depends on which rows stand next to each other. Nothing here changes after it
 * is built, and the references and pointers handed out stay valid while the program runs.
 */
#include "core/parameters/ParameterTable.h"

#include "core/parameters/ParameterIds.h"
#include "engine/eq/FeedbackNotches.h"

#include <iterator>

namespace voxtram
{
namespace
{
using Kind = ParameterSpec::Kind;

// In this and the lists below, an item's position is the value its parameter takes. Inserting or
// reordering items would change what a saved index means, and a change in length also needs the
// end value in the table row and the maximum in engineChoiceRows.
constexpr const char* responseProfilesItems[] = { "Subtle", "Balanced", "Aggressive" };
constexpr const char* outputTargetsItems[] = { "Custom", "Live PA", "YouTube -14 LUFS", "Streaming Safe", "Broadcast -23 LUFS" };
// Belongs to the row with the ID lookahead, which hosts show as Limiter Speed.
constexpr const char* limiterSpeedsItems[] = { "Punch", "Balanced", "Clamp" };
constexpr const char* beastModesItems[] = { "Transparent", "Small Beast", "Total Beast" };
// The order is relied on elsewhere: ChannelStrip sets loudness to 0.09 for index 0 and to 0.28 for
// index 1 when the venue changes.
constexpr const char* venuesItems[] = { "Stage", "Home" };
constexpr const char* microphonesItems[] = {
    "Flat",  "Shure SM7B",    "AKG D5",    "Shure SM58",  "Shure PGA58",     "Sennheiser e835", "DPA 2028", "DPA d:facto",
    "sE V7", "Shure Beta 58", "Audix OM7", "Shure KSM 9", "Sennheiser e945", "Mackie EM-89D",   "AKG D7"
};
// Each label must name the frequency at the same position in notchFrequencies, with "Off" at index
// 0.
constexpr const char* notchChoicesItems[] = { "Off",      "160 Hz",  "200 Hz",  "250 Hz",   "315 Hz",  "400 Hz",  "500 Hz",
                                              "630 Hz",   "800 Hz",  "1.0 kHz", "1.25 kHz", "1.6 kHz", "2.0 kHz", "2.5 kHz",
                                              "3.15 kHz", "4.0 kHz", "5.0 kHz", "6.3 kHz",  "8.0 kHz" };
constexpr const char* speakersItems[] = { "Off", "Small Speaker", "Small Room", "Large Room" };
constexpr const char* outputLevelsItems[] = { "0 dB", "-3 dB", "-6 dB" };

// A ChoiceList only points at its array and takes the length from it, so adding an item updates
// the size by itself.
constexpr ChoiceList responseProfiles { responseProfilesItems, (int) std::size (responseProfilesItems) };
constexpr ChoiceList outputTargets { outputTargetsItems, (int) std::size (outputTargetsItems) };
constexpr ChoiceList limiterSpeeds { limiterSpeedsItems, (int) std::size (limiterSpeedsItems) };
constexpr ChoiceList beastModes { beastModesItems, (int) std::size (beastModesItems) };
constexpr ChoiceList venues { venuesItems, (int) std::size (venuesItems) };
constexpr ChoiceList microphones { microphonesItems, (int) std::size (microphonesItems) };
constexpr ChoiceList notchChoices { notchChoicesItems, (int) std::size (notchChoicesItems) };
constexpr ChoiceList speakers { speakersItems, (int) std::size (speakersItems) };
constexpr ChoiceList outputLevels { outputLevelsItems, (int) std::size (outputLevelsItems) };

// Catches a label or frequency added on one side only. It compares the lengths, not the contents,
// so the order of the two lists still has to be matched by hand.
static_assert (notchFrequencies.size() == std::size (notchChoicesItems));

// Columns follow the fields of ParameterSpec: ID, hint, name, kind, start, end, interval, skew,
// default, choices and, where given, unit. A hint is a fixed number and not a position: kickpunch
// is third but has 114. A skew below 1 gives the low end more travel: revdamping at half travel is
// 1200 + 16800 * 0.5^(1/0.45), about 4800 Hz, where a linear range would give 9600. Too few rows
// would still compile and leave rows with a null ID, so numParameters must change along with the
// rows.
const std::array<ParameterSpec, numParameters> table { {
    { ids::gate, 101, "Gate", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.04f, {} },
    { ids::smack, 102, "Smack", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.48f, {} },
    { ids::kickpunch, 114, "Kick Punch", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.42f, {} },
    { ids::transientattack, 191, "Transient Attack", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.38f, {} },
    { ids::transientsustain, 192, "Transient Sustain", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.66f, {} },
    { ids::beast, 103, "Beast", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.36f, {} },
    { ids::sub, 104, "Sub", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.52f, {} },
    { ids::detail, 105, "Detail", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.64f, {} },
    { ids::loudness, 106, "Loudness", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.42f, {} },
    { ids::width, 107, "Width", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.28f, {} },
    { ids::air, 108, "Air", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.3f, {} },
    { ids::smart, 109, "Smart Auto", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.76f, {} },
    { ids::live, 110, "Live Space", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.12f, {} },
    { ids::flavour, 111, "Flavour", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.1f, {} },
    { ids::revdecay, 127, "Reverb Decay", Kind::Float, 0.3f, 8.0f, 0.01f, 0.4f, 2.1f, {}, "s" },
    { ids::revpredelay, 128, "Reverb Pre-Delay", Kind::Float, 0.0f, 120.0f, 0.1f, 0.55f, 0.0f, {}, "ms" },
    { ids::revdamping, 129, "Reverb Damping", Kind::Float, 1200.0f, 18000.0f, 1.0f, 0.45f, 6800.0f, {}, "Hz" },
    { ids::revlivedecay, 162, "Live Reverb Decay", Kind::Float, 0.3f, 8.0f, 0.01f, 0.4f, 1.6f, {}, "s" },
    { ids::revlivepredelay, 163, "Live Reverb Pre-Delay", Kind::Float, 0.0f, 120.0f, 0.1f, 0.55f, 0.0f, {}, "ms" },
    { ids::revlivedamping, 164, "Live Reverb Damping", Kind::Float, 1200.0f, 18000.0f, 1.0f, 0.45f, 7600.0f, {}, "Hz" },
    { ids::revlivelowcut, 165, "Live Reverb Low-Cut", Kind::Float, 20.0f, 600.0f, 1.0f, 0.45f, 105.0f, {}, "Hz" },
    { ids::revlivewidth, 189, "Live Reverb Width", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.74f, {} },
    { ids::revflavourdecay, 166, "Flavour Reverb Decay", Kind::Float, 0.3f, 8.0f, 0.01f, 0.4f, 3.6f, {}, "s" },
    { ids::revflavourpredelay, 167, "Flavour Reverb Pre-Delay", Kind::Float, 0.0f, 120.0f, 0.1f, 0.55f, 0.0f, {}, "ms" },
    { ids::revflavourdamping, 168, "Flavour Reverb Damping", Kind::Float, 1200.0f, 18000.0f, 1.0f, 0.45f, 5400.0f, {}, "Hz" },
    { ids::revflavourlowcut, 169, "Flavour Reverb Low-Cut", Kind::Float, 20.0f, 600.0f, 1.0f, 0.45f, 130.0f, {}, "Hz" },
    { ids::revflavourwidth, 190, "Flavour Reverb Width", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.82f, {} },
    { ids::revducklive, 160, "Reverb Duck Live", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { ids::revduckflavour, 161, "Reverb Duck Flavour", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { ids::inputgain, 130, "Input Gain", Kind::Float, -18.0f, 18.0f, 0.01f, 1.0f, 0.0f, {}, "dB" },
    { ids::autogain, 131, "Output Auto-Gain", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { ids::wildcardmode, 132, "DUZ Wildcard Mode", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { ids::wildcardhybridfx, 170, "Wildcard Hybrid FX", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { ids::loudnessmeter, 135, "Loudness Meter", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::adaptivehit, 133, "Adaptive Hit Engine", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { ids::adaptmix, 134, "Adaptive Mix", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.58f, {} },
    { ids::eqon, 136, "EQ On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::dynamicson, 137, "Dynamics On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::saturationon, 138, "Saturation On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::reverbon, 139, "Reverb On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::widthon, 140, "Width On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::limiteron, 141, "Limiter On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::eqpct, 183, "EQ Amount", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.82f, {} },
    { ids::dynpct, 184, "Dynamics Amount", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.62f, {} },
    { ids::satpct, 185, "Saturation Amount", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.52f, {} },
    { ids::revpct, 186, "Reverb Amount", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { ids::widpct, 187, "Width Amount", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { ids::limpct, 188, "Limiter Amount", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { ids::antipoppct, 153, "Anti-Pop Strength", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { ids::makeuppct, 154, "Body / Loudness Makeup", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { ids::subharmpct, 155, "Sub Harmonics", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { ids::outputgain, 142, "Output Gain", Kind::Float, -24.0f, 12.0f, 0.01f, 1.0f, -3.0f, {}, "dB" },
    { ids::revlowcut, 143, "Reverb Low-Cut", Kind::Float, 20.0f, 600.0f, 1.0f, 0.45f, 95.0f, {}, "Hz" },
    { ids::eqlow, 147, "EQ Low", Kind::Float, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, {}, "dB" },
    { ids::eqmid, 148, "EQ Mid", Kind::Float, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, {}, "dB" },
    { ids::eqhigh, 149, "EQ High", Kind::Float, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, {}, "dB" },
    { ids::lineareq, 150, "Linear Phase EQ", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { ids::responseprofile, 144, "Response Profile", Kind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 1.0f, responseProfiles },
    { ids::outputtarget, 145, "Output Target", Kind::Choice, 0.0f, 4.0f, 1.0f, 1.0f, 2.0f, outputTargets },
    { ids::limiterceiling, 146, "Limiter Ceiling", Kind::Float, -6.0f, 0.0f, 0.01f, 1.0f, -1.0f, {}, "dB" },
    { ids::lookahead, 112, "Limiter Speed", Kind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 1.0f, limiterSpeeds },
    { ids::bypass, 126, "Bypass", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { ids::voicemode, 113, "Voice Mode", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { ids::mixmode, 115, "Beast Mode", Kind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, beastModes },
    { ids::venue, 116, "Venue", Kind::Choice, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, venues },
    { ids::mic, 117, "Microphone", Kind::Choice, 0.0f, 14.0f, 1.0f, 1.0f, 0.0f, microphones },
    { ids::cupped, 118, "Cupped Mic", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { ids::popfilter, 121, "Pop Filter", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { ids::antifeedback, 122, "Anti Feedback", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::gateknobon, 171, "Gate Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::smackknobon, 172, "Smack Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::punchknobon, 173, "Transient Shaper On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::loudknobon, 174, "Loud Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::widthknobon, 175, "Width Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::airknobon, 176, "Air Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::smartknobon, 177, "Smart Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::liveknobon, 178, "Live Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::flavourknobon, 179, "Flavour Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::beastknobon, 180, "Beast Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::subknobon, 181, "Sub Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::detailknobon, 182, "Detail Knob On", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { ids::fbfreq1, 123, "Feedback Freq 1", Kind::Choice, 0.0f, 18.0f, 1.0f, 1.0f, 0.0f, notchChoices },
    { ids::fbfreq2, 124, "Feedback Freq 2", Kind::Choice, 0.0f, 18.0f, 1.0f, 1.0f, 0.0f, notchChoices },
    { ids::fbfreq3, 125, "Feedback Freq 3", Kind::Choice, 0.0f, 18.0f, 1.0f, 1.0f, 0.0f, notchChoices },
    { ids::speaker, 119, "Listening", Kind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, speakers },
    { ids::output, 120, "Output", Kind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 1.0f, outputLevels },
    // Appended after the first 86: how readily a sound counts as a hit.
    { ids::hitsensitivity, 193, "Hit Sensitivity", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, {} },
} };

// Finds a row's position by comparing the text of the IDs, so the caller's pointer need not be the
// table's own. It builds a string for each row it passes, which is acceptable because resetOrder
// runs it only while making its list.
int indexOf (const char* id)
{
    for (int i = 0; i < numParameters; ++i)
        if (juce::String (table[(size_t) i].id) == id)
            return i;

    // An ID that is not in the table is a programming error. Without the assertion the caller gets
    // 0, which is the row of gate.
    jassertfalse;
    return 0;
}

} // namespace

const std::array<ParameterSpec, numParameters>& parameterTable()
{
    return table;
}

// Searches from the top and returns a pointer into the table itself, which the caller must not
// delete. An unknown ID is an expected result here, so unlike indexOf it does not assert.
const ParameterSpec* findParameterSpec (const juce::String& id)
{
    for (const auto& spec : table)
        if (id == spec.id)
            return &spec;

    return nullptr;
}

// Passes the index on to the engine's notch list, so no second set of frequencies is kept here.
float notchFrequencyForChoice (int index)
{
    return notchFrequency (index);
}

// The four runs cover table positions 0 to 68, 81 to 85, 69 to 80, and 86: 69 + 5 + 12 + 1 = 87
// entries. Loudness, at 8, is visited before venue, at 64, and a venue change makes ChannelStrip
// set loudness unless venueCouplingHolds is above 0. A reset therefore needs that hold for
// loudness to keep its default of 0.42.
const std::array<int, numParameters>& resetOrder()
{
    // The lambda is called on the spot and its result kept, so the text searches happen once, on
    // the first call.
    static const auto order = []
    {
        std::array<int, numParameters> o {};
        size_t n = 0;
        // Adds the rows from first to last, both included; first must not stand after last in the
        // table, or nothing is added.
        const auto append = [&] (const char* first, const char* last)
        {
            for (int i = indexOf (first); i <= indexOf (last); ++i)
                o[n++] = i;
        };

        append (ids::gate, ids::antifeedback);
        append (ids::fbfreq1, ids::output);
        // The knob switches stand before the notches in the table but are reset after them, which
        // is why the table's own order cannot be used.
        append (ids::gateknobon, ids::detailknobon);
        // A run of one row. A parameter appended to the table later needs to be covered here too,
        // or its position is missing from the order.
        append (ids::hitsensitivity, ids::hitsensitivity);
        // Holds only when the runs cover as many rows as the table has. With too few, the slots
        // left over keep their initial 0 and would visit gate again; runs must not overlap either,
        // since each row added takes one slot.
        jassert (n == o.size());
        return o;
    }();

    return order;
}

} // namespace voxtram
