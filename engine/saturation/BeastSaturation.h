#pragma once

#include "engine/filters/Oversampler4x.h"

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

    void prepare (int maxBlock);
    void reset() noexcept;
    bool isReady() const noexcept { return oversampler.isReady(); }

    // Whole samples the oversampling filters delay by (their delay at low
    // frequencies, rounded).
    static int delaySamples();

    // Saturates the block in place and blends the result with the clean
    // signal by `amount` (0..1). The blend happens at the high rate, so the
    // clean part has passed the same oversampling filters as the saturated one.
    void process (juce::AudioBuffer<float>& buffer, float driveAmount, float amount) noexcept;

    // Not saturating: the block delayed by delaySamples(), so that the
    // chain keeps one timing whether or not the saturation runs.
    void passThrough (juce::AudioBuffer<float>& buffer) noexcept;

private:
    // Keeps the last input samples of the first two channels; with
    // `replace`, the block becomes its input delaySamples() before.
    void delayLine (juce::AudioBuffer<float>& buffer, bool replace) noexcept;

    static constexpr int ringLength = 16;
    Oversampler4x oversampler;
    int delay = 0;
    std::array<std::array<float, ringLength>, 2> ring {};
    int ringPosition = 0;
};

} // namespace voxtram
