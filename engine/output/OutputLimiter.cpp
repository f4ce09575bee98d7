#include "engine/output/OutputLimiter.h"

#include "engine/maths/DspMath.h"
#include "engine/maths/FastTanh.h"
#include "engine/maths/Simd.h"
#include "engine/maths/StereoPair.h"

namespace voxtram
{

OutputLimiter::Ceiling OutputLimiter::ceilingFor (bool limiterOn, float ceilingDb) noexcept
{
    const float c = limiterOn ? std::clamp (dbToGain (ceilingDb), 0.05f, 1.0f) : 1.0f;
    const float t = c * (limiterOn ? 0.78f : 1.0f);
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

juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>> OutputLimiter::bandLimitDesign (double sampleRate)
{
    // Elliptic: flat within 0.05 dB to 0.44 of the rate and 40 dB down from
    // 0.46 (at 48 kHz flat to 21.1 kHz, at 44.1 to 19.4), in three sections.
    const double fs = std::max (1.0, sampleRate);
    return juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderEllipticMethod ((float) (0.45 * fs), fs, 0.02f, -0.05f,
                                                                                    -40.0f);
}

void OutputLimiter::prepare (const juce::dsp::ProcessSpec& spec)
{
    oversampler.prepare (spec);
    truePeak.prepare (spec);

    const auto sections = bandLimitDesign (spec.sampleRate);
    bandLimitSections = std::min ((int) sections.size(), (int) bandLimit.size());

    for (int k = 0; k < bandLimitSections; ++k)
    {
        // JUCE's normalised coefficients: b0 b1 b2 a1 a2, or b0 b1 a1 for a first-order section.
        const auto& c = sections.getObjectPointer (k)->coefficients;
        const auto five = c.size() >= 5 ? std::array<float, 5> { c[0], c[1], c[2], c[3], c[4] }
                                        : std::array<float, 5> { c[0], c[1], 0.0f, c[2], 0.0f };
        bandLimit[(size_t) k].setCoefficients (five);
    }

    reset();
}

void OutputLimiter::reset() noexcept
{
    oversampler.reset();
    truePeak.reset();

    for (auto& section : bandLimit)
        section.reset();
}

void OutputLimiter::limitBand (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() == 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        auto v = StereoPair::of (left[i], right != nullptr ? right[i] : left[i]);

        for (int k = 0; k < bandLimitSections; ++k)
            v = bandLimit[(size_t) k].process (v);

        left[i] = v.left();

        if (right != nullptr)
            right[i] = v.right();
    }
}

void OutputLimiter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const bool limiterOn = settings.limiterOn;
    const auto ceiling = ceilingFor (limiterOn, settings.ceilingDb);
    const float a = clamp01 (settings.amount);
    const bool blend = limiterOn && a < 0.999f;
    const float wet = blend ? a : 1.0f;

    // At the high rate, both channels' frames interleaved, four samples at a
    // time; a group wholly below the threshold passes untouched. Switched
    // off, nothing bends: the round trip alone, so that the sound and the
    // delay are the same either way.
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

    if (limiterOn)
        oversampler.process (buffer, atHighRate);
    else
        oversampler.process (buffer, [] (float*, int) {});

    // What the downsampling filters leave between 0.44 of the rate and
    // Nyquist (the soft ceiling's harmonics folding back, and whatever the
    // chain put there) is where interpolators disagree most about the peak
    // between the samples: taken away, every meter reads what the look-ahead
    // holds.
    limitBand (buffer);

    // The look-ahead gain takes the true peak back to the ceiling; without
    // the full amount, or switched off, to full scale: the safety ceiling is
    // a gain, not a clip, and follows the fine reading alone, whose gain does
    // not ride a steady tone. The clip after it holds every sample there and
    // does not act on what the gain has held.
    const bool holdTruePeak = limiterOn && ! blend;
    const float limit = holdTruePeak ? ceiling.c : 1.0f;
    truePeak.setSettings ({ limit, holdTruePeak });
    truePeak.process (buffer);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::clip (buffer.getWritePointer (ch), buffer.getReadPointer (ch), -limit, limit,
                                           buffer.getNumSamples());
}

} // namespace voxtram
