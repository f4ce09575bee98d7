#include "core/parameters/EngineParameterRows.h"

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

    if (spec == nullptr)
        return 0.0f;

    if (spec->kind != ParameterSpec::Kind::Float)
        return spec->defaultValue; // switches and choices read back as the index

    const juce::NormalisableRange<float> range (spec->start, spec->end, spec->interval, spec->skew);
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (spec->defaultValue));
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}
} // namespace

const std::vector<EngineFloatRow>& engineFloatRows()
{
    // clang-format off
    static const std::vector<EngineFloatRow> rows {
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
        { "hitsensitivity", &P::hitSensitivity },
    };
    // clang-format on
    return rows;
}

const std::vector<EngineSwitchRow>& engineSwitchRows()
{
    // clang-format off
    static const std::vector<EngineSwitchRow> rows {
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
    // clang-format on
    return rows;
}

const std::vector<EngineChoiceRow>& engineChoiceRows()
{
    // clang-format off
    static const std::vector<EngineChoiceRow> rows {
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
    // clang-format on
    return rows;
}

EngineParameters defaultEngineParameters()
{
    EngineParameters p;

    for (const auto& row : engineFloatRows())
        p.*(row.field) = valueAtDefault (row.id);

    for (const auto& row : engineSwitchRows())
        p.*(row.field) = valueAtDefault (row.id) > 0.5f;

    for (const auto& row : engineChoiceRows())
        *row.field (p) = juce::jlimit (0, row.maximum, juce::roundToInt (valueAtDefault (row.id)));

    return p;
}

} // namespace voxtram
