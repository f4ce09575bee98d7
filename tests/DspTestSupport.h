#pragma once

// Measurements for the engine's units on their own: no processor, no host.

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace voxtram::test
{

// Fills a buffer (all channels alike) with a sine that continues from
// sample index `start`.
void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, double hz, float amplitude, juce::int64 start);

// RMS in dB of one channel of a buffer.
float rmsDb (const juce::AudioBuffer<float>& buffer, int channel);

// Amplitude of the component at `hz` in n samples (Goertzel over a Hann
// window), in dB relative to a full-scale sine.
float toneLevelDb (const float* samples, int n, double sampleRate, double hz);

// The amplitude of the component at `hz` over n samples from `start`
// (4-term Blackman-Harris window, side lobes at -92 dB, in double: no floor).
double amplitudeAt (const std::vector<float>& x, size_t start, int n, double fs, double hz);

// Largest absolute sample difference between two buffers of the same shape.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

} // namespace voxtram::test
