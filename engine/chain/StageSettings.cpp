/*
 * Translates parameters, shaped macros and tone targets into the settings of the processing units,
 * keeping nothing between calls. While processing, the engine passes macros that already include
 * the hit morph, so a detected hit reaches the units through these values.
 */
#include "engine/chain/StageSettings.h"

#include "engine/eq/FeedbackNotches.h"
#include "engine/maths/DspMath.h"

namespace voxtram
{

EqPass::Settings eqPassSettings (const EngineParameters& p, const MacroSet& m, const ToneTargets& tone,
                                 bool linearPhaseActive) noexcept
{
    EqPass::Settings s;
    auto& t = s.targets;
    t.hpfHz = tone.hpfHz;
    t.mudDb = tone.mudDb;
    t.presenceHz = tone.presenceHz;
    t.presenceQ = tone.presenceQ;
    t.presenceDb = tone.presenceDb;
    t.airHz = tone.airHz;
    t.airDb = tone.airDb;
    t.airAmount = m.airAmount;
    t.eqLowDb = p.eqLowDb;
    t.eqMidDb = p.eqMidDb;
    t.eqHighDb = p.eqHighDb;

    for (size_t i = 0; i < t.notchHz.size(); ++i)
        t.notchHz[i] = notchFrequency (p.feedbackNotch[i]);

    // All notches share one shape; only their frequencies differ.
    const auto shape = notchShape (p.onStage());
    t.notchQ = shape.q;
    t.notchDepthDb = shape.depthDb;

    s.wildcardPure = p.wildcardPure();
    s.linearPhaseActive = linearPhaseActive;
    s.voiceMode = p.voiceMode;
    s.smartAmount = m.smartAmount;
    s.eqAmount = p.eqPct;
    return s;
}

TransientShaper::Settings transientShaperSettings (bool switchOn, float attack, float sustain) noexcept
{
    // Attack 0 with sustain 1 is neutral and leaves the shaper off; moving either past its small
    // threshold runs it.
    return { switchOn && (attack > 1.0e-5f || sustain < 0.999f), macroTaper (std::pow (clamp01 (logTaper (attack)), 0.54f)),
             std::pow (clamp01 (logTaper (sustain)), 0.72f) };
}

AirExciter::Settings airExciterSettings (const EngineParameters& p, float air, float harshEnvelope) noexcept
{
    const float e = p.eqOn ? clamp01 (p.eqPct) : 1.0f;
    const float v = p.voiceMode ? 0.48f : 1.0f;
    // Voice mode takes precedence over the pop filter. At full air with the EQ off, the unguarded
    // amount is 0.22 * 0.82, about 0.18, with neither, and 0.22 * 0.48 * 0.72, about 0.076, in
    // voice mode.
    const float pop = p.voiceMode ? 0.72f : (p.popFilter ? 0.62f : 0.82f);
    const float unguarded = (0.03f + 0.19f * air) * e * v * pop;
    return { AirExciter::guardedAmount (unguarded, harshEnvelope), 1.75f + 4.6f * air, unguarded };
}

MultibandDynamics::Settings multibandSettings (const EngineParameters& p, const MacroSet& m) noexcept
{
    // Filled by position, so the order has to match the struct's declaration: two swapped floats
    // would still compile.
    return { m.loudAmount, m.smartAmount, m.beastAmount, m.subAmount, m.detailAmount,    m.smackAmount,
             m.airAmount,  p.voiceMode,   p.onStage(),   p.lookahead, clamp01 (p.dynPct) };
}

WidthStage::Settings widthSettings (const EngineParameters& p, const MacroSet& m) noexcept
{
    // widPct is not passed on, because processSlice applies it when blending the widened signal
    // with the dry one.
    return { m.widthAmount, WidthStage::sideFactor (p.voiceMode, p.mixMode, m.widthAmount) };
}

} // namespace voxtram
