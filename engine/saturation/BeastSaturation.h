#pragma once

#include "engine/filters/Oversampler4x.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace voxtram
{

// The "Beast" saturation (SAT module): a tanh curve run at four times the
// sample rate. "Small Beast" and "Total Beast" differ in how hard the macros
// drive it; above a drive of 3 the curve keeps less of the clean signal.
class BeastSaturation
{
public:
    enum MixMode
    {
        transparent = 0,
        smallBeast = 1,
        totalBeast = 2
    };

    // D = 1 + a beast + b sub + c punch, with the mode's weights.
    static float drive (int mixMode, float beastAmount, float subAmount, float punchAmount) noexcept;

    // The transfer curve at drive d.
    static float shape (float x, float d) noexcept;

    struct Settings
    {
        bool saturating = false; // off, the block only passes through the delay
        float drive = 1.0f;      // D, from drive()
        float amount = 1.0f;     // 0..1, the blend with the clean signal
    };

    // Sizes the oversampler for blocks of up to maximumBlockSize (allocates).
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Once per block.
    void setSettings (const Settings& settings) noexcept { block = settings; }
    bool isReady() const noexcept { return oversampler.isReady(); }

    // Whole samples the oversampling filters delay by (their delay at low
    // frequencies, rounded).
    static int delaySamples();

    // Saturating, the block in place, blended with the clean signal by the
    // amount. The blend happens at the high rate, so the clean part has
    // passed the same oversampling filters as the saturated one. Not
    // saturating, the block delayed by delaySamples(), so that the chain
    // keeps one timing whether or not the saturation runs.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    void saturate (juce::AudioBuffer<float>& buffer, float driveAmount, float amount) noexcept;
    void passThrough (juce::AudioBuffer<float>& buffer) noexcept;

    // Keeps the last input samples of the first two channels; with
    // `replace`, the block becomes its input delaySamples() before.
    void delayLine (juce::AudioBuffer<float>& buffer, bool replace) noexcept;

    static constexpr int ringLength = 16;
    Settings block;
    Oversampler4x oversampler;
    int delay = 0;
    std::array<std::array<float, ringLength>, 2> ring {};
    int ringPosition = 0;
};

} // namespace voxtram
