#pragma once

#include "TestSupport.h"

namespace voxtram::test
{

// Every module, knob switch and extra off, neutral levels: what remains is
// the anti-pop high-pass and the makeup body gain.
void setIdentityChain (ZoreVizuroProcessor& p);

// Fills a buffer (all channels alike) with a sine that continues from
// sample index `start`.
void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, double hz, float amplitude, juce::int64 start);

// Steady-state gain of the processor for a sine, in dB: output RMS over
// input RMS across the last quarter of `seconds` of signal.
float sineGainDb (ZoreVizuroProcessor& p, double sampleRate, double hz, float amplitude,
                  int blockSize = 256, double seconds = 1.0, int channels = 2);

// RMS in dB of one channel of a buffer.
float rmsDb (const juce::AudioBuffer<float>& buffer, int channel);

// Amplitude of the component at `hz` in n samples (Goertzel over a Hann
// window), in dB relative to a full-scale sine.
float toneLevelDb (const float* samples, int n, double sampleRate, double hz);

// Largest absolute sample difference between two buffers of the same shape.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

} // namespace voxtram::test
