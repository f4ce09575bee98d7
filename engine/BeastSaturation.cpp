#include "BeastSaturation.h"

#include "DspMath.h"
#include "FastTanh.h"

namespace voxtram
{

// With all three amounts at 0.5, totalBeast gives 3.655 and any other mode 2.61, so only the
// former crosses the threshold of 3 in shape().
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
    const float wet = a < 0.999f ? a : 1.0f; // no blend from 0.999 up
    const float curve = d > 3.0f ? 0.9f : 0.82f;

    // At the high rate: y = wet (curve tanh(d x) + (1 - curve) x) + (1 - wet) x,
    // with the clean parts gathered: y = wet curve tanh(d x) + (1 - wet curve) x.
    // Both channels' frames are interleaved; four samples at a time.
    const auto atHighRate = [d, wet, curve] (float* frames, int numFrames)
    {
        const int count = 2 * numFrames;
#if VOXTRAM_BIQUAD_SSE2
        const __m128 drive = _mm_set1_ps (d), shaped = _mm_set1_ps (wet * curve), clean = _mm_set1_ps (1.0f - wet * curve);
        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            const __m128 x = _mm_loadu_ps (frames + i);
            _mm_storeu_ps (frames + i, _mm_add_ps (_mm_mul_ps (shaped, fastTanh (_mm_mul_ps (drive, x))), _mm_mul_ps (clean, x)));
        }

        for (; i < count; ++i)
            frames[i] = wet * shape (frames[i], d) + (1.0f - wet) * frames[i];
#else
        for (int i = 0; i < count; ++i)
            frames[i] = wet * shape (frames[i], d) + (1.0f - wet) * frames[i];
#endif
    };

    oversampler.process (buffer, atHighRate);
}

} // namespace voxtram
