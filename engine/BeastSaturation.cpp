#include "BeastSaturation.h"

#include "DspMath.h"
#include "FastTanh.h"

namespace voxtram
{

float BeastSaturation::drive (int mixMode, float beast, float sub, float punch) noexcept
{
    if (mixMode == totalBeast)
        return 1.0f + 2.05f * beast + 1.18f * sub + 2.08f * punch;

    return 1.0f + 1.22f * beast + 0.78f * sub + 1.22f * punch;
}

float BeastSaturation::shape (float x, float d) noexcept
{
    const auto t = (float) fastTanh ((double) (d * x));
    return d > 3.0f ? 0.9f * t + 0.1f * x : 0.82f * t + 0.18f * x;
}

void BeastSaturation::prepare (int maxBlock)
{
    oversampler.prepare (maxBlock);
}

void BeastSaturation::reset() noexcept
{
    oversampler.reset();
}

void BeastSaturation::process (juce::AudioBuffer<float>& buffer, float d, float amount) noexcept
{
    const float a = clamp01 (amount);
    const bool blend = a < 0.999f;

    oversampler.process (buffer, [d, a, blend] (float* const* channels, int numChannels, int numSamples)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            float* x = channels[c];

            if (blend)
                for (int i = 0; i < numSamples; ++i)
                    x[i] = a * shape (x[i], d) + (1.0f - a) * x[i];
            else
                for (int i = 0; i < numSamples; ++i)
                    x[i] = shape (x[i], d);
        }
    });
}

} // namespace voxtram
