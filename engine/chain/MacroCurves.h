#pragma once

#include "engine/chain/EngineParameters.h"

namespace voxtram
{

// The curves that turn knob positions into stage amounts.
float logTaper (float x) noexcept;   // log10(9x + 1)
float macroTaper (float x) noexcept; // clamp01(1.16 x^0.82)
float kneeCurve (float x, float knee, float powerLow, float powerHigh) noexcept;

// Response-profile bend (0 "Subtle", 1 "Balanced", 2 "Aggressive").
struct ProfileBend
{
    float power[3];
    float gain[3];
};

float profileCurve (float x, int profile, const ProfileBend& bend) noexcept;

// Shaped amounts for one block. subAmount, detailAmount, smackAmount,
// airAmount and loudAmount start as the curves and gain the hit morph later.
struct MacroSet
{
    float gateAmount = 0, smackAmount = 0, punchAmount = 0, beastAmount = 0, subAmount = 0, detailAmount = 0, loudAmount = 0,
          widthAmount = 0, airAmount = 0, smartAmount = 0, liveSend = 0, flavourSend = 0, adaptMixAmount = 0;
    float transientAttack = 0, transientSustain = 1; // raw, after the transient shaper switch
};

MacroSet shapeMacros (const EngineParameters& params) noexcept;

} // namespace voxtram
