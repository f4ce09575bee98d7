#pragma once

#include "Oversampler4x.h"

namespace voxtram
{

// The output limiter: a tanh soft ceiling run at four times the sample rate,
// then a hard clip at the ceiling. Switched off it is the 0 dBFS safety
// ceiling (soft from 0.94). Whatever the set-up, no sample leaves it beyond
// +/-1.
class OutputLimiter
{
public:
    struct Ceiling
    {
        float c, t, k; // ceiling, threshold, knee (linear)
    };

    // On: c = 10^(ceilingDb/20) limited to 0.05..1, t = 0.78 c; off: c = 1, t = 0.94.
    static Ceiling ceilingFor (bool limiterOn, float ceilingDb) noexcept;

    // |x| up to t passes; above it the excess bends into the knee, never past c.
    static float softCeiling (float x, const Ceiling& ceiling) noexcept;

    void prepare (int maxBlock);
    void reset() noexcept;
    bool isReady() const noexcept { return oversampler.isReady(); }

    // limiterOn, the effective ceiling in dB and the limiter amount (limpct).
    // Below an amount of 0.999 part of the unlimited signal is mixed back in
    // (inside the oversampled loop, so both parts line up in time); the
    // result is then held within the 0 dBFS safety ceiling.
    void process (juce::AudioBuffer<float>& buffer, bool limiterOn, float ceilingDb, float amount) noexcept;

private:
    Oversampler4x oversampler;
};

} // namespace voxtram
