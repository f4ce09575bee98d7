/*
 * Turns knob positions and switches into the amounts the stages use, with no state between blocks.
 * In shapeMacros a switched-off knob generally counts as 0, then passes through a logarithmic
 * taper and, for most amounts, a power curve. Some amounts are bent further by the response
 * profile or a knee before a final scale, offset and clamp.
 */
#include "engine/chain/MacroCurves.h"

#include "engine/maths/DspMath.h"

namespace voxtram
{
namespace
{
// A table in columns, laid out by hand.
// clang-format off
constexpr ProfileBend smackBend  { { 1.24f, 0.94f, 0.74f }, { 0.88f, 1.18f, 1.52f } };
constexpr ProfileBend subBend    { { 1.26f, 0.96f, 0.74f }, { 0.90f, 1.18f, 1.56f } };
constexpr ProfileBend detailBend { { 1.22f, 0.92f, 0.70f }, { 0.90f, 1.18f, 1.50f } };
constexpr ProfileBend loudBend   { { 1.22f, 0.94f, 0.74f }, { 0.88f, 1.16f, 1.42f } };
constexpr ProfileBend airBend    { { 1.24f, 0.94f, 0.72f }, { 0.88f, 1.18f, 1.54f } };
// clang-format on

float tapered (float x) noexcept
{
    return macroTaper (logTaper (x));
}
float knob (bool on, float value) noexcept
{
    return on ? value : 0.0f;
}

// Knee points of the punch and air curves (computed at load, not on the audio thread).
const float punchKnee = tapered (0.36f);
const float airKnee = tapered (0.30f);
} // namespace

float logTaper (float x) noexcept
{
    return std::log10 (9.0f * clamp01 (x) + 1.0f);
}

float macroTaper (float x) noexcept
{
    // The clamp is reached at x of about 0.83, so a knob sent through tapered is already full from
    // roughly 0.65 of its travel.
    return clamp01 (1.16f * std::pow (clamp01 (x), 0.82f));
}

float kneeCurve (float x, float knee, float powerLow, float powerHigh) noexcept
{
    x = clamp01 (x);
    // Keeps both divisions below away from zero. The two segments meet at (knee, knee), so the
    // curve has no jump there.
    knee = std::clamp (knee, 0.02f, 0.98f);

    if (x <= knee)
        return knee * std::pow (clamp01 (x / knee), powerLow);

    return knee + (1.0f - knee) * std::pow (clamp01 ((x - knee) / (1.0f - knee)), powerHigh);
}

float profileCurve (float x, int profile, const ProfileBend& bend) noexcept
{
    // An out-of-range profile uses the nearest end of the table instead of reading past it.
    const auto p = (size_t) std::clamp (profile, 0, 2);
    return clamp01 (bend.gain[p] * std::pow (clamp01 (x), bend.power[p]));
}

MacroSet shapeMacros (const EngineParameters& p) noexcept
{
    const int profile = p.responseProfile;
    MacroSet m;

    m.gateAmount = tapered (knob (p.gateKnobOn, p.gate));

    // The offset stays when the knob is off or at zero, so smackAmount never falls below 0.06.
    m.smackAmount = clamp01 (1.22f * profileCurve (tapered (knob (p.smackKnobOn, p.smack)), profile, smackBend) + 0.06f);

    m.transientAttack = p.punchKnobOn ? p.transientAttack : 0.0f;
    // Off means sustain 1, not 0, because the next line counts missing sustain as punch.
    m.transientSustain = p.punchKnobOn ? p.transientSustain : 1.0f;
    // Attack 0.38 and sustain 0.66 give 0.62 x 0.38 + 0.38 x 0.34 = 0.365.
    const float t = p.punchKnobOn ? clamp01 (0.62f * m.transientAttack + 0.38f * (1.0f - m.transientSustain)) : 0.0f;
    const float c = kneeCurve (tapered (t), punchKnee, 0.56f, 0.56f);
    const float r = macroTaper (std::pow (clamp01 (logTaper (t)), 0.54f));
    m.punchAmount = clamp01 (1.38f * (0.28f * c + 0.72f * r) + 0.078f);

    const float b = tapered (knob (p.beastKnobOn, p.beast));
    // Unlike smack, punch and air, the offset applies only above 0.001, so an off knob gives
    // exactly 0.
    m.beastAmount = clamp01 (1.38f * b + (b > 0.001f ? 0.035f : 0.0f));

    m.subAmount = profileCurve (tapered (knob (p.subKnobOn, p.sub)), profile, subBend);
    m.detailAmount = profileCurve (tapered (knob (p.detailKnobOn, p.detail)), profile, detailBend);
    m.loudAmount = profileCurve (tapered (knob (p.loudKnobOn, p.loudness)), profile, loudBend);

    const float w = tapered (knob (p.widthKnobOn, p.width));
    // The knob's first step up adds a little width at once; that step rises
    // over the knob's first 5 % rather than at 0.001, where a knob gliding to
    // 0 would jump the width.
    m.widthAmount = clamp01 (1.32f * w + 0.055f * (1.0f - w) * std::min (1.0f, w / 0.05f));

    const float airCurve = kneeCurve (tapered (knob (p.airKnobOn, p.air)), airKnee, 0.58f, 0.58f);
    m.airAmount = clamp01 (1.26f * profileCurve (airCurve, profile, airBend) + 0.07f);

    m.smartAmount = tapered (knob (p.smartKnobOn, p.smart));
    // The sends skip macroTaper, so they reach 1 only at the top of the knob.
    m.liveSend = logTaper (knob (p.liveKnobOn, p.live));
    m.flavourSend = logTaper (knob (p.flavourKnobOn, p.flavour));
    m.adaptMixAmount = logTaper (p.adaptMix);
    return m;
}

} // namespace voxtram
