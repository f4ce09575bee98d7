/*
 * Ties host parameter IDs to fields of the engine's parameters in three tables, one each for
 * floats, switches and choices. The tables serve both directions: engineParameterId searches them
 * from a field back to its ID, and defaultEngineParameters walks them to fill a whole set of
 * parameters. The defaults themselves come from the parameter table, looked up by ID, so each ID
 * used here must have a row there. The tables are built on first use and do not change afterwards.
 */
#include "core/parameters/EngineParameterRows.h"

#include "core/parameters/ParameterIds.h"
#include "core/parameters/ParameterTable.h"

namespace voxtram
{
namespace
{
using P = EngineParameters;

// A parameter's value before it is first moved, as the host's parameter holds
// it once its state is made: the default, snapped and normalised, then mapped
// back into its range and snapped again.
float valueAtDefault (const char* id)
{
    const auto* spec = findParameterSpec (id);
    jassert (spec != nullptr);

    // An unknown ID asserts in a debug build; without the assertion it reads as 0, which the
    // caller below turns into a zero, a switch that is off or a first choice.
    if (spec == nullptr)
        return 0.0f;

    if (spec->kind != ParameterSpec::Kind::Float)
        return spec->defaultValue; // switches and choices read back as the index

    const juce::NormalisableRange<float> range (spec->start, spec->end, spec->interval, spec->skew);
    // For revdecay, 2.1 in 0.3..8 with skew 0.4 lies at 1.8 / 7.7 = 0.234 of the range, which
    // normalises to 0.234^0.4, about 0.559. Mapping back gives 2.1 again but for float rounding,
    // which the second snap to the 0.01 step takes out.
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (spec->defaultValue));
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}
} // namespace

// Built once, on the first call, which allocates; later calls return the same vector, so
// references to it stay valid. A float parameter reaches the engine through these tables only if
// it has a row here.
const std::vector<EngineFloatRow>& engineFloatRows()
{
    // clang-format off
    static const std::vector<EngineFloatRow> rows {
        { ids::gate, &P::gate },                     { ids::smack, &P::smack },
        { ids::transientattack, &P::transientAttack }, { ids::transientsustain, &P::transientSustain },
        { ids::beast, &P::beast },                   { ids::sub, &P::sub },
        { ids::detail, &P::detail },                 { ids::loudness, &P::loudness },
        { ids::width, &P::width },                   { ids::air, &P::air },
        { ids::smart, &P::smart },                   { ids::live, &P::live },
        { ids::flavour, &P::flavour },               { ids::adaptmix, &P::adaptMix },
        { ids::revdecay, &P::revDecaySeconds },      { ids::revdamping, &P::revDampingHz },
        { ids::revlowcut, &P::revLowCutHz },         { ids::revlivedecay, &P::revLiveDecaySeconds },
        { ids::revlivedamping, &P::revLiveDampingHz }, { ids::revlivelowcut, &P::revLiveLowCutHz },
        { ids::revlivewidth, &P::revLiveWidth },     { ids::revflavourdecay, &P::revFlavourDecaySeconds },
        { ids::revflavourdamping, &P::revFlavourDampingHz }, { ids::revflavourlowcut, &P::revFlavourLowCutHz },
        { ids::revflavourwidth, &P::revFlavourWidth }, { ids::revducklive, &P::revDuckLive },
        { ids::revduckflavour, &P::revDuckFlavour }, { ids::inputgain, &P::inputGainDb },
        { ids::outputgain, &P::outputGainDb },       { ids::limiterceiling, &P::limiterCeilingDb },
        { ids::eqlow, &P::eqLowDb },                 { ids::eqmid, &P::eqMidDb },
        { ids::eqhigh, &P::eqHighDb },               { ids::eqpct, &P::eqPct },
        { ids::dynpct, &P::dynPct },                 { ids::satpct, &P::satPct },
        { ids::revpct, &P::revPct },                 { ids::widpct, &P::widPct },
        { ids::limpct, &P::limPct },                 { ids::antipoppct, &P::antiPopPct },
        { ids::makeuppct, &P::makeupPct },           { ids::subharmpct, &P::subHarmPct },
        { ids::hitsensitivity, &P::hitSensitivity },
    };
    // clang-format on
    return rows;
}

const std::vector<EngineSwitchRow>& engineSwitchRows()
{
    // clang-format off
    static const std::vector<EngineSwitchRow> rows {
        { ids::bypass, &P::bypass },               { ids::autogain, &P::autoGain },
        { ids::wildcardmode, &P::wildcardMode },   { ids::wildcardhybridfx, &P::wildcardHybridFx },
        { ids::adaptivehit, &P::adaptiveHit },     { ids::eqon, &P::eqOn },
        { ids::dynamicson, &P::dynamicsOn },       { ids::saturationon, &P::saturationOn },
        { ids::reverbon, &P::reverbOn },           { ids::widthon, &P::widthOn },
        { ids::limiteron, &P::limiterOn },         { ids::lineareq, &P::linearEq },
        { ids::voicemode, &P::voiceMode },         { ids::cupped, &P::cupped },
        { ids::popfilter, &P::popFilter },         { ids::gateknobon, &P::gateKnobOn },
        { ids::smackknobon, &P::smackKnobOn },     { ids::punchknobon, &P::punchKnobOn },
        { ids::loudknobon, &P::loudKnobOn },       { ids::widthknobon, &P::widthKnobOn },
        { ids::airknobon, &P::airKnobOn },         { ids::smartknobon, &P::smartKnobOn },
        { ids::liveknobon, &P::liveKnobOn },       { ids::flavourknobon, &P::flavourKnobOn },
        { ids::beastknobon, &P::beastKnobOn },     { ids::subknobon, &P::subKnobOn },
        { ids::detailknobon, &P::detailKnobOn },
    };
    // clang-format on
    return rows;
}

// These rows hold a function where the others hold a member pointer, because the three notches are
// elements of one array and a member pointer cannot name an array element. The last column is the
// highest valid index, so it must follow the item list in the parameter table: mic has 15 items
// and a maximum of 14.
const std::vector<EngineChoiceRow>& engineChoiceRows()
{
    // clang-format off
    static const std::vector<EngineChoiceRow> rows {
        { ids::responseprofile, [] (P& p) { return &p.responseProfile; }, 2 },
        { ids::outputtarget, [] (P& p) { return &p.outputTarget; }, 4 },
        { ids::lookahead, [] (P& p) { return &p.lookahead; }, 2 },
        { ids::mixmode, [] (P& p) { return &p.mixMode; }, 2 },
        { ids::venue, [] (P& p) { return &p.venue; }, 1 },
        { ids::mic, [] (P& p) { return &p.mic; }, 14 },
        { ids::fbfreq1, [] (P& p) { return &p.feedbackNotch[0]; }, 18 },
        { ids::fbfreq2, [] (P& p) { return &p.feedbackNotch[1]; }, 18 },
        { ids::fbfreq3, [] (P& p) { return &p.feedbackNotch[2]; }, 18 },
        { ids::speaker, [] (P& p) { return &p.speaker; }, 3 },
        { ids::output, [] (P& p) { return &p.output; }, 2 },
    };
    // clang-format on
    return rows;
}

// The field is expected to carry one member pointer, in real, onOff or index, with the others
// null. With all three null the result is nullptr.
const char* engineParameterId (const EngineField& field)
{
    for (const auto& row : engineFloatRows())
        if (field.real != nullptr && row.field == field.real)
            return row.id;

    for (const auto& row : engineSwitchRows())
        if (field.onOff != nullptr && row.field == field.onOff)
            return row.id;

    EngineParameters probe;

    // A row's function cannot be compared with a member pointer, so both are applied to the same
    // probe object and the addresses compared. The null check must come first, since a null member
    // pointer may not be applied.
    for (const auto& row : engineChoiceRows())
        if (field.index != nullptr && row.field (probe) == &(probe.*field.index))
            return row.id;

    return nullptr;
}

// Fields without a row keep the value EngineParameters gives them on construction, so the set
// starts from a constructed object and the rows are written over it.
EngineParameters defaultEngineParameters()
{
    EngineParameters p;

    for (const auto& row : engineFloatRows())
        p.*(row.field) = valueAtDefault (row.id);

    for (const auto& row : engineSwitchRows())
        p.*(row.field) = valueAtDefault (row.id) > 0.5f;

    // Rounding comes before the limit: outputtarget's default of 2.0 becomes index 2, inside 0..4.
    for (const auto& row : engineChoiceRows())
        *row.field (p) = juce::jlimit (0, row.maximum, juce::roundToInt (valueAtDefault (row.id)));

    return p;
}

} // namespace voxtram
