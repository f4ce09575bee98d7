#pragma once

#include "engine/chain/EngineParameters.h"
#include "engine/chain/MacroCurves.h"

namespace voxtram
{

// Where the tone chain is aimed this block.
struct ToneTargets
{
    float hpfHz, mudDb, presenceHz, presenceQ, presenceDb, airHz, airDb;
};

ToneTargets computeToneTargets (const EngineParameters& params, const MacroSet& macros) noexcept;

// Anti-feedback notch shape for the venue: narrow and deep on stage.
struct NotchShape
{
    float q, depthDb;
};

inline NotchShape notchShape (bool stage) noexcept
{
    return stage ? NotchShape { 16.0f, -8.0f } : NotchShape { 14.0f, -6.5f };
}

} // namespace voxtram
