#pragma once

#include "../engine/EngineParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace voxtram
{

// Reads the engine's parameters from their atomics once per block, without
// locks or allocation. Switches count as on above 0.5; choices are rounded
// and limited to their index range.
class EngineParameterReader
{
public:
    explicit EngineParameterReader (juce::AudioProcessorValueTreeState& state);

    void read (EngineParameters& params) const noexcept;

private:
    struct FloatField  { std::atomic<float>* source; float EngineParameters::* field; };
    struct SwitchField { std::atomic<float>* source; bool EngineParameters::* field; };
    struct ChoiceField { std::atomic<float>* source; int* (*field) (EngineParameters&); int maximum; };

    std::vector<FloatField> floats;
    std::vector<SwitchField> switches;
    std::vector<ChoiceField> choices;
};

} // namespace voxtram
