#pragma once

#include "engine/hits/HitModel.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace voxtram::hiteval
{

// A timbre map's table read from the C++ text tools/hitmodel/train.py
// writes (the committed engine/hits/HitModelWeights.cpp, or a map trained
// without some sessions), so that the engine can be measured with it.
struct MapTable
{
    std::vector<float> inputMean, inputScale, hiddenWeights, hiddenBias, embeddingWeights, embeddingBias, classWeights, classBias,
        growthWeights;
    float growthBias = 0.0f;
    std::vector<std::string> trainedOn; // the sessions its header names as its material
    std::vector<std::string> leftOut;   // ... and as left out

    // The engine's view of the arrays (valid while this lives unchanged).
    hitmodel::Table table() const;
};

// Reads a table; on failure returns false and says why in `error`.
bool readMapTable (const juce::String& text, MapTable& out, std::string& error);
bool readMapTable (const juce::File& file, MapTable& out, std::string& error);

} // namespace voxtram::hiteval
