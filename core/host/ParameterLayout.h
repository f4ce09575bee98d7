#pragma once

#include "core/parameters/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace voxtram
{

// The host's parameters, made from the parameter table in its order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace voxtram
