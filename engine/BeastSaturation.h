#pragma once

#include "Oversampler4x.h"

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

    // Saturates the block in place and blends the result with the clean
    // signal by `amount` (0..1). The blend happens at the high rate, so the
    // clean part has passed the same oversampling filters as the saturated one.
    void process (juce::AudioBuffer<float>& buffer, float driveAmount, float amount) noexcept;

private:
    Oversampler4x oversampler;
};

} // namespace voxtram
