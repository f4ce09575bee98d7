#include "engine/output/OutputLimiter.h"

#include "engine/maths/DspMath.h"
#include "engine/maths/FastTanh.h"
#include "engine/maths/Simd.h"

namespace voxtram
{

OutputLimiter::Ceiling OutputLimiter::ceilingFor (bool limiterOn, float ceilingDb) noexcept
{
    const float c = limiterOn ? std::clamp (dbToGain (ceilingDb), 0.05f, 1.0f) : 1.0f;
    const float t = c * (limiterOn ? 0.78f : 0.94f);
    return { c, t, std::max (c - t, 1.0e-4f) };
}

float OutputLimiter::softCeiling (float x, const Ceiling& l) noexcept
{
    const float a = std::abs (x);

    if (a <= l.t)
        return x;

    const float bent = std::min (l.c, l.t + l.k * (float) fastTanh ((double) ((a - l.t) / l.k)));
    return std::copysign (bent, x);
}

void OutputLimiter::prepare (const juce::dsp::ProcessSpec& spec)
{
    oversampler.prepare (spec);
    truePeak.prepare (spec);
}

void OutputLimiter::reset() noexcept
{
    oversampler.reset();
    truePeak.reset();
}

void OutputLimiter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const bool limiterOn = settings.limiterOn;
    const auto ceiling = ceilingFor (limiterOn, settings.ceilingDb);
    const float a = clamp01 (settings.amount);
    const bool blend = limiterOn && a < 0.999f;
    const float wet = blend ? a : 1.0f;

    // At the high rate, both channels' frames interleaved, four samples at a
    // time; a group wholly below the threshold passes untouched.
    const auto atHighRate = [&ceiling, wet] (float* frames, int numFrames)
    {
        const int count = 2 * numFrames;
        int i = 0;
#if VOXTRAM_SSE2
        const __m128 t = _mm_set1_ps (ceiling.t), k = _mm_set1_ps (ceiling.k), c = _mm_set1_ps (ceiling.c);
        const __m128 signBit = _mm_set1_ps (-0.0f), w = _mm_set1_ps (wet), dry = _mm_set1_ps (1.0f - wet);

        for (; i + 4 <= count; i += 4)
        {
            const __m128 x = _mm_loadu_ps (frames + i);
            const __m128 magnitude = _mm_andnot_ps (signBit, x);
            const __m128 over = _mm_cmpgt_ps (magnitude, t);

            if (_mm_movemask_ps (over) == 0)
                continue;

            const __m128 bent =
                _mm_min_ps (c, _mm_add_ps (t, _mm_mul_ps (k, fastTanh (_mm_div_ps (_mm_sub_ps (magnitude, t), k)))));
            const __m128 limited = _mm_or_ps (_mm_and_ps (signBit, x), bent);
            const __m128 y = _mm_or_ps (_mm_and_ps (over, limited), _mm_andnot_ps (over, x));
            _mm_storeu_ps (frames + i, _mm_add_ps (_mm_mul_ps (w, y), _mm_mul_ps (dry, x)));
        }
#endif
        for (; i < count; ++i)
            frames[i] = wet * softCeiling (frames[i], ceiling) + (1.0f - wet) * frames[i];
    };

    oversampler.process (buffer, atHighRate);

    // The downsampling filters overshoot what the soft ceiling left: the
    // look-ahead gain takes the true peak back to the ceiling, then a hard
    // clip holds every sample there. With part of the unlimited signal mixed
    // back in, or switched off, only the 0 dBFS safety clip (the signal
    // delayed alike).
    const bool holdTruePeak = limiterOn && ! blend;
    const float limit = holdTruePeak ? ceiling.c : 1.0f;
    truePeak.setSettings ({ holdTruePeak ? ceiling.c : 0.0f });
    truePeak.process (buffer);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::clip (buffer.getWritePointer (ch), buffer.getReadPointer (ch), -limit, limit,
                                           buffer.getNumSamples());
}

} // namespace voxtram
