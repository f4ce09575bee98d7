/*
 * Ties parameter ids to EngineParameters fields through three tables and copies the current values
 * across on request. The constructor looks each id up once and keeps its atomic, its default and
 * its target field, so read() does no string lookups. Floats, switches and choices stay in
 * separate lists because each kind is converted differently. A field without a row here is left by
 * read() as the caller set it.
 */
#include "EngineParameterReader.h"

#include <cmath>

namespace voxtram
{
namespace
{
using P = EngineParameters;

struct FloatRow  { const char* id; float P::* field; };
struct SwitchRow { const char* id; bool P::* field; };
// A choice is reached through a function, not a member pointer, because a member pointer cannot
// name one element of an array such as feedbackNotch[1]. The maximum is the highest valid index,
// not the number of choices.
struct ChoiceRow { const char* id; int* (*field) (P&); int maximum; };

// These values are copied in the parameter's own units without limiting, so a row needs only the
// id and the field. The id must match the parameter layout exactly.
const FloatRow floatRows[] = {
    { "gate", &P::gate },                     { "smack", &P::smack },
    { "transientattack", &P::transientAttack }, { "transientsustain", &P::transientSustain },
    { "beast", &P::beast },                   { "sub", &P::sub },
    { "detail", &P::detail },                 { "loudness", &P::loudness },
    { "width", &P::width },                   { "air", &P::air },
    { "smart", &P::smart },                   { "live", &P::live },
    { "flavour", &P::flavour },               { "adaptmix", &P::adaptMix },
    { "revdecay", &P::revDecaySeconds },      { "revdamping", &P::revDampingHz },
    { "revlowcut", &P::revLowCutHz },         { "revlivedecay", &P::revLiveDecaySeconds },
    { "revlivedamping", &P::revLiveDampingHz }, { "revlivelowcut", &P::revLiveLowCutHz },
    { "revlivewidth", &P::revLiveWidth },     { "revflavourdecay", &P::revFlavourDecaySeconds },
    { "revflavourdamping", &P::revFlavourDampingHz }, { "revflavourlowcut", &P::revFlavourLowCutHz },
    { "revflavourwidth", &P::revFlavourWidth }, { "revducklive", &P::revDuckLive },
    { "revduckflavour", &P::revDuckFlavour }, { "inputgain", &P::inputGainDb },
    { "outputgain", &P::outputGainDb },       { "limiterceiling", &P::limiterCeilingDb },
    { "eqlow", &P::eqLowDb },                 { "eqmid", &P::eqMidDb },
    { "eqhigh", &P::eqHighDb },               { "eqpct", &P::eqPct },
    { "dynpct", &P::dynPct },                 { "satpct", &P::satPct },
    { "revpct", &P::revPct },                 { "widpct", &P::widPct },
    { "limpct", &P::limPct },                 { "antipoppct", &P::antiPopPct },
    { "makeuppct", &P::makeupPct },           { "subharmpct", &P::subHarmPct },
};

const SwitchRow switchRows[] = {
    { "bypass", &P::bypass },               { "autogain", &P::autoGain },
    { "wildcardmode", &P::wildcardMode },   { "wildcardhybridfx", &P::wildcardHybridFx },
    { "adaptivehit", &P::adaptiveHit },     { "eqon", &P::eqOn },
    { "dynamicson", &P::dynamicsOn },       { "saturationon", &P::saturationOn },
    { "reverbon", &P::reverbOn },           { "widthon", &P::widthOn },
    { "limiteron", &P::limiterOn },         { "lineareq", &P::linearEq },
    { "voicemode", &P::voiceMode },         { "cupped", &P::cupped },
    { "popfilter", &P::popFilter },         { "gateknobon", &P::gateKnobOn },
    { "smackknobon", &P::smackKnobOn },     { "punchknobon", &P::punchKnobOn },
    { "loudknobon", &P::loudKnobOn },       { "widthknobon", &P::widthKnobOn },
    { "airknobon", &P::airKnobOn },         { "smartknobon", &P::smartKnobOn },
    { "liveknobon", &P::liveKnobOn },       { "flavourknobon", &P::flavourKnobOn },
    { "beastknobon", &P::beastKnobOn },     { "subknobon", &P::subKnobOn },
    { "detailknobon", &P::detailKnobOn },
};

// The lambdas capture nothing, which lets them convert to the plain function pointer in ChoiceRow.
// A maximum of 2 means three choices, 0 to 2; it has to follow the parameter's list of choices
// when that changes.
const ChoiceRow choiceRows[] = {
    { "responseprofile", [] (P& p) { return &p.responseProfile; }, 2 },
    { "outputtarget", [] (P& p) { return &p.outputTarget; }, 4 },
    { "lookahead", [] (P& p) { return &p.lookahead; }, 2 },
    { "mixmode", [] (P& p) { return &p.mixMode; }, 2 },
    { "venue", [] (P& p) { return &p.venue; }, 1 },
    { "mic", [] (P& p) { return &p.mic; }, 14 },
    { "fbfreq1", [] (P& p) { return &p.feedbackNotch[0]; }, 18 },
    { "fbfreq2", [] (P& p) { return &p.feedbackNotch[1]; }, 18 },
    { "fbfreq3", [] (P& p) { return &p.feedbackNotch[2]; }, 18 },
    { "speaker", [] (P& p) { return &p.speaker; }, 3 },
    { "output", [] (P& p) { return &p.output; }, 2 },
};

} // namespace

// Looks up both the atomic that holds the live value and the parameter object that knows the
// default. The state owns the atomic, so it must outlive this reader.
EngineParameterReader::Source EngineParameterReader::source (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* value = state.getRawParameterValue (id);
    auto* parameter = state.getParameter (id);
    // Each id in the tables must exist in the state. This check runs in debug builds only, and the
    // next line uses the parameter without testing it.
    jassert (value != nullptr && parameter != nullptr);
    // getDefaultValue() is normalised to 0..1 while the atomic holds real units, so the default is
    // converted to stand in for a loaded value directly.
    return { value, parameter->convertFrom0to1 (parameter->getDefaultValue()) };
}

float EngineParameterReader::Source::load() const noexcept
{
    // Loaded once into a local, so the value tested is the value returned even if another thread
    // writes in between.
    const float v = value->load();
    // NaN or infinity gives the parameter's default, which keeps such values out of the engine and
    // out of the rounding of choices.
    return std::isfinite (v) ? v : fallback;
}

EngineParameterReader::EngineParameterReader (juce::AudioProcessorValueTreeState& state)
{
    for (const auto& row : floatRows)
        floats.push_back ({ source (state, row.id), row.field });

    for (const auto& row : switchRows)
        switches.push_back ({ source (state, row.id), row.field });

    for (const auto& row : choiceRows)
        choices.push_back ({ source (state, row.id), row.field, row.maximum });
}

// Each value is loaded on its own, so a change to several parameters at once may be seen partly in
// this call and fully in the next.
void EngineParameterReader::read (EngineParameters& params) const noexcept
{
    for (const auto& f : floats)
        params.*(f.field) = f.source.load();

    for (const auto& s : switches)
        params.*(s.field) = s.source.load() > 0.5f;

    // Rounding comes before limiting: for a maximum of 3, a stored 1.6 becomes 2 and a stored 5
    // becomes 3. The result can therefore be used as an index up to that maximum.
    for (const auto& c : choices)
        *c.field (params) = juce::jlimit (0, c.maximum, juce::roundToInt (c.source.load()));
}

} // namespace voxtram
