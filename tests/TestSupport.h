#pragma once

#include "core/ZoreVizuroProcessor.h"

#include <map>
#include <string>
#include <vector>

namespace voxtram::test
{

using ParameterValues = std::map<std::string, float>;

// Every parameter's real value, keyed by ID.
ParameterValues parameterValues (ZoreVizuroProcessor& p);

float valueOf (ZoreVizuroProcessor& p, const char* id);

juce::MemoryBlock saveState (ZoreVizuroProcessor& p);
void loadState (ZoreVizuroProcessor& p, const juce::MemoryBlock& block);

// A state block around arbitrary text, as the framework would frame it.
juce::MemoryBlock blockFromText (const juce::String& xmlText);

// The XML text inside a well-formed block.
juce::String textOfBlock (const juce::MemoryBlock& block);

// Runs one short block so the audio thread consumes pending requests.
void runOneBlock (ZoreVizuroProcessor& p, int channels = 2, int samples = 64);

HitProfileSet exampleHits();

juce::File fixtureFile (const char* name);

// A cut of the beatbox share in tests/fixtures/beatbox: mono samples and rate.
struct Recording
{
    std::vector<float> samples;
    double rate = 0.0;
};
Recording readBeatboxFixture (const char* name);

} // namespace voxtram::test

namespace voxtram::test
{
// A legal value away from the default for every parameter but bypass
// (seeded, so that different seeds give different sets).
ParameterValues nonDefaultValues (int seed);
void applyValues (ZoreVizuroProcessor& p, const ParameterValues& values);

// A processor with every kind of saved content: moved parameters, named and
// captured slots, learned hits.
void fillEverything (ZoreVizuroProcessor& p);
} // namespace voxtram::test
