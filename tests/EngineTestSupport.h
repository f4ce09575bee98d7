#pragma once

#include "DspTestSupport.h"
#include "TestSupport.h"

namespace voxtram::test
{

// Every module, knob switch and extra off, neutral levels: what remains is
// the anti-pop high-pass and the makeup body gain.
void setIdentityChain (ZoreVizuroProcessor& p);

// Steady-state gain of the processor for a sine, in dB: output RMS over
// input RMS across the last quarter of `seconds` of signal.
float sineGainDb (ZoreVizuroProcessor& p, double sampleRate, double hz, float amplitude, int blockSize = 256,
                  double seconds = 1.0, int channels = 2);

// Fills every channel of the buffer with the same white noise of the given
// amplitude.
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude);

} // namespace voxtram::test
