#pragma once

#include "engine/chain/EngineParameters.h"
#include "engine/chain/MacroCurves.h"

namespace voxtram
{

// What one reverb gets for a block: its network settings and its send.
struct ReverbSetting
{
    float decaySeconds, dampingHz, lowCutHz;
    float send;  // return level, revpct included
    float width; // 0..1
};

// The global decay, damping and low-cut act as multipliers relative to their
// defaults on each reverb's own values; the dry level ducks the sends.
ReverbSetting liveReverbSetting (const EngineParameters& params, const MacroSet& macros, float duckLevel,
                                 float reverbFade) noexcept;
ReverbSetting flavourReverbSetting (const EngineParameters& params, float duckLevel, float reverbFade) noexcept;

} // namespace voxtram
