#pragma once

#include "engine/chain/EngineParameters.h"

#include <juce_core/juce_core.h>

namespace voxtram
{

// One field of the engine's parameters, whichever its type, set from a real
// value as a host parameter holds it: a float as it is, a switch on above
// 0.5, a choice's index rounded.
struct EngineField
{
    constexpr EngineField (float EngineParameters::*f) noexcept : real (f) { }
    constexpr EngineField (bool EngineParameters::*f) noexcept : onOff (f) { }
    constexpr EngineField (int EngineParameters::*f) noexcept : index (f) { }

    void set (EngineParameters& p, float value) const noexcept
    {
        if (real != nullptr)
            p.*real = value;
        else if (onOff != nullptr)
            p.*onOff = value > 0.5f;
        else if (index != nullptr)
            p.*index = juce::roundToInt (value);
    }

    float EngineParameters::*real = nullptr;
    bool EngineParameters::*onOff = nullptr;
    int EngineParameters::*index = nullptr;
};

} // namespace voxtram
