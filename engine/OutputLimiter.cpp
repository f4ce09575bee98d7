/*
 * Holds the output under a ceiling in two stages: a soft tanh knee applied inside the
 * oversampler's callback, then a hard clip on the finished buffer. With the limiter off, both
 * stages still run against a fixed ceiling of 1.
 */
#include "OutputLimiter.h"

#include "DspMath.h"
#include "FastTanh.h"

namespace voxtram
{

OutputLimiter::Ceiling OutputLimiter::ceilingFor (bool limiterOn, float ceilingDb) noexcept
{
    const float c = limiterOn ? std::clamp (dbToGain (ceilingDb), 0.05f, 1.0f) : 1.0f;
    // The knee starts at t and has c - t of room: a ceiling gain of 0.5 gives t = 0.39 and k =
    // 0.11.
    const float t = c * (limiterOn ? 0.78f : 0.94f);
    return { c, t, std::max (c - t, 1.0e-4f) };
}

float OutputLimiter::softCeiling (float x, const Ceiling& l) noexcept
{
    const float a = std::abs (x);

    if (a <= l.t)
        return x;

    // The tanh has slope 1 at the knee, so the curve joins the straight part without a corner.
    // With the limiter off, an input of 1 gives 0.94 + 0.06 tanh(1), about 0.986.
    const float bent = std::min (l.c, l.t + l.k * (float) fastTanh ((double) ((a - l.t) / l.k)));
    return std::copysign (bent, x);
}

void OutputLimiter::prepare (int maxBlock)
{
    oversampler.prepare (maxBlock);
}

void OutputLimiter::reset() noexcept
{
    oversampler.reset();
}

void OutputLimiter::process (juce::AudioBuffer<float>& buffer, bool limiterOn, float ceilingDb, float amount) noexcept
{
    const auto ceiling = ceilingFor (limiterOn, ceilingDb);
    const float a = clamp01 (amount);
    // The amount counts only while the limiter is on.
    const bool blend = limiterOn && a < 0.999f;

    oversampler.process (buffer, [&ceiling, a, blend] (float* const* channels, int numChannels, int numSamples)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            float* x = channels[c];

            if (blend)
                for (int i = 0; i < numSamples; ++i)
                    x[i] = a * softCeiling (x[i], ceiling) + (1.0f - a) * x[i];
            else
                for (int i = 0; i < numSamples; ++i)
                    x[i] = softCeiling (x[i], ceiling);
        }
    });

    // Hard clip at the ceiling; with part of the unlimited signal mixed back
    // in, at the safety ceiling instead.
    const float limit = blend ? 1.0f : ceiling.c;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::clip (buffer.getWritePointer (c), buffer.getReadPointer (c), -limit, limit,
                                           buffer.getNumSamples());
}

} // namespace voxtram
