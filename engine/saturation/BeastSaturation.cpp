/*
 * Runs a block through a tanh curve at the oversampled rate or, with saturation off, through a
 * plain delay. process() picks the path from the stored settings. Both paths record their input in
 * the same short rings, so the delay has real samples to give right after a saturated block.
 * prepare() has to come first, as it sets the delay and readies the oversampler.
 */
#include "engine/saturation/BeastSaturation.h"

#include "engine/maths/DspMath.h"
#include "engine/maths/FastTanh.h"
#include "engine/maths/Simd.h"

namespace voxtram
{

float BeastSaturation::drive (int mixMode, float beast, float sub, float punch) noexcept
{
    // Modes other than totalBeast, transparent included, take the milder weights. With beast and
    // punch at 0.5 and sub at 0, totalBeast gives 3.065 and the others 2.22, so only the first
    // passes the threshold of 3 in shape().
    if (mixMode == totalBeast)
        return 1.0f + 2.05f * beast + 1.18f * sub + 2.08f * punch;

    return 1.0f + 1.22f * beast + 0.78f * sub + 1.22f * punch;
}

float BeastSaturation::shape (float x, float d) noexcept
{
    const auto t = (float) fastTanh ((double) (d * x));
    return d > 3.0f ? 0.9f * t + 0.1f * x : 0.82f * t + 0.18f * x;
}

int BeastSaturation::delaySamples()
{
    return (int) std::lround (Oversampler4x::delaySamples());
}

void BeastSaturation::prepare (const juce::dsp::ProcessSpec& spec)
{
    oversampler.prepare (spec);
    delay = delaySamples();
    jassert (delay < ringLength);
    reset();
}

void BeastSaturation::reset() noexcept
{
    oversampler.reset();

    for (auto& r : ring)
        r.fill (0.0f);

    ringPosition = 0;
}

void BeastSaturation::delayLine (juce::AudioBuffer<float>& buffer, bool replace) noexcept
{
    const int channels = std::min (2, buffer.getNumChannels());
    const int n = buffer.getNumSamples();

    for (int c = 0; c < channels; ++c)
    {
        float* x = buffer.getWritePointer (c);
        auto& r = ring[(size_t) c];
        int position = ringPosition;

        for (int i = 0; i < n; ++i)
        {
            const float in = x[i];

            // The slot is read before this sample overwrites it. Adding ringLength keeps the index
            // from going negative: position 2 with a delay of 5 reads slot 13.
            if (replace)
                x[i] = r[(size_t) ((position - delay + ringLength) % ringLength)];

            r[(size_t) position] = in;
            position = (position + 1) % ringLength;
        }
    }

    // Moves once for the whole block, since each channel started from the same position.
    ringPosition = (ringPosition + n) % ringLength;
}

void BeastSaturation::passThrough (juce::AudioBuffer<float>& buffer) noexcept
{
    delayLine (buffer, true);
}

void BeastSaturation::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (block.saturating)
        saturate (buffer, block.drive, block.amount);
    else
        passThrough (buffer);
}

void BeastSaturation::saturate (juce::AudioBuffer<float>& buffer, float d, float amount) noexcept
{
    delayLine (buffer, false); // for a switch to passThrough()
    const float a = clamp01 (amount);
    const float wet = a < 0.999f ? a : 1.0f; // no blend from 0.999 up
    // Must match the weights in shape(), which the scalar loops use.
    const float curve = d > 3.0f ? 0.9f : 0.82f;

    // At the high rate: y = wet (curve tanh(d x) + (1 - curve) x) + (1 - wet) x,
    // with the clean parts gathered: y = wet curve tanh(d x) + (1 - wet curve) x.
    // Both channels' frames are interleaved; four samples at a time.
    const auto atHighRate = [d, wet, curve] (float* frames, int numFrames)
    {
        const int count = 2 * numFrames;
#if VOXTRAM_SSE2
        // At amount 0.5 and d = 4 the tanh part weighs 0.45 and the clean part 0.55.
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

    // Overwrites the buffer, so delayLine() has to record the input before this.
    oversampler.process (buffer, atHighRate);
}

} // namespace voxtram
