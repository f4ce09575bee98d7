/*
 * Works out each reverb's network values, send and width from the parameters, holding no state.
 * Both reverbs share the scaling helpers and differ in damping range, level curve and ducking; a
 * fade of 0 silences the send.
 */
#include "engine/chain/ReverbSends.h"

#include "engine/maths/DspMath.h"

namespace voxtram
{
namespace
{
// Damping clamped to 1.2 .. 18 kHz, then mapped linearly onto low .. high.
float mappedDamping (float hz, float low, float high) noexcept
{
    const float d = std::clamp (hz, 1200.0f, 18000.0f);
    // For example, 6800 Hz lies a third of the way up, so a range of 1500 to 12000 gives 5000 Hz.
    return low + (d - 1200.0f) / (18000.0f - 1200.0f) * (high - low);
}

float relativeDecay (const EngineParameters& p, float own) noexcept
{
    // A global decay of 4.2 s doubles the reverb's own: 1.5 s becomes 3 s, while 5 s stops at 8.
    return std::clamp (p.revDecaySeconds / 2.1f * own, 0.3f, 8.0f);
}

float relativeLowCut (const EngineParameters& p, float own) noexcept
{
    return std::clamp (p.revLowCutHz / 95.0f * own, 20.0f, 600.0f);
}
} // namespace

ReverbSetting liveReverbSetting (const EngineParameters& p, const MacroSet& m, float duckLevel, float fade) noexcept
{
    const float duck = std::clamp (clamp01 (p.revDuckLive) * duckLevel, 0.0f, 0.995f);
    return { relativeDecay (p, p.revLiveDecaySeconds),
             mappedDamping (p.revDampingHz / 6800.0f * p.revLiveDampingHz, 1500.0f, 12000.0f),
             relativeLowCut (p, p.revLiveLowCutHz), clamp01 (p.revPct) * m.liveSend * 0.034f * (1.0f - duck) * fade,
             std::pow (clamp01 (p.revLiveWidth), 0.88f) };
}

ReverbSetting flavourReverbSetting (const EngineParameters& p, float duckLevel, float fade) noexcept
{
    const float f = p.flavourKnobOn ? p.flavour : 0.0f;
    // The two branches meet at 0.08 when f is 0.2, so the level has no step there; f at 0.6 gives
    // about 0.37.
    const float level =
        f < 0.2f ? 0.08f * std::pow (clamp01 (f / 0.2f), 2.2f) : 0.08f + 0.92f * std::pow (clamp01 ((f - 0.2f) / 0.8f), 1.65f);
    // Full ducking leaves 12 % of this send, against 0.5 % of the live one.
    const float duck = std::clamp (clamp01 (p.revDuckFlavour) * duckLevel * 0.88f, 0.0f, 0.995f);
    return { relativeDecay (p, p.revFlavourDecaySeconds),
             mappedDamping (p.revDampingHz / 6800.0f * p.revFlavourDampingHz, 1200.0f, 9800.0f),
             relativeLowCut (p, p.revFlavourLowCutHz), clamp01 (p.revPct) * level * 0.108f * (1.0f - duck) * fade,
             std::pow (clamp01 (p.revFlavourWidth), 0.88f) };
}

} // namespace voxtram
