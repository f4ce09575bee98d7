#pragma once

#include "engine/chain/EngineParameters.h"
#include "engine/chain/MacroCurves.h"
#include "engine/chain/ToneTargets.h"
#include "engine/dynamics/MultibandDynamics.h"
#include "engine/dynamics/TransientShaper.h"
#include "engine/eq/EqPass.h"
#include "engine/saturation/AirExciter.h"
#include "engine/space/WidthStage.h"

namespace voxtram
{

// What the chain's knobs, macros and tone targets mean to the units that
// know none of them: each unit's own settings for the block.

EqPass::Settings eqPassSettings (const EngineParameters& params, const MacroSet& macros, const ToneTargets& tone,
                                 bool linearPhaseActive) noexcept;

// From the raw attack and sustain amounts (0..1) and the shaper's switch.
TransientShaper::Settings transientShaperSettings (bool switchOn, float attack, float sustain) noexcept;

// From the shaped air amount, the block's switches and the de-harsh
// detector's envelope.
AirExciter::Settings airExciterSettings (const EngineParameters& params, float airAmount, float harshEnvelope) noexcept;

MultibandDynamics::Settings multibandSettings (const EngineParameters& params, const MacroSet& macros) noexcept;

WidthStage::Settings widthSettings (const EngineParameters& params, const MacroSet& macros) noexcept;

} // namespace voxtram
