#include "OutputMeter.h"

#include "engine/filters/TruePeakFilter.h"
#include "engine/maths/Simd.h"
#include "engine/meters/LoudnessMeter.h"

#include <cmath>

namespace voxtram::render
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// The seven points between window[31] and window[32] of 64 samples, by tap
// (the eighth lane zero), from a Kaiser-windowed sinc (beta 10).
struct LongSinc
{
    static constexpr int taps = 64, lanes = 8;
    alignas (16) float byTap[taps][lanes] {};
    float gain = 1.0f; // the most a point can exceed the largest sample of its window

    LongSinc()
    {
        const auto i0 = [] (double x)
        {
            double sum = 1.0, term = 1.0;

            for (int k = 1; k < 60; ++k)
            {
                term *= (x / (2.0 * k)) * (x / (2.0 * k));
                sum += term;
            }

            return sum;
        };

        for (int p = 1; p < lanes; ++p)
        {
            float sum = 0.0f;

            for (int k = 0; k < taps; ++k)
            {
                const double t = (double) (taps / 2 - 1 - k) + (double) p / lanes;
                const double r = t / (taps / 2 + 1.0);
                const double w = i0 (10.0 * std::sqrt (std::max (0.0, 1.0 - r * r))) / i0 (10.0);
                byTap[k][p - 1] = (float) (std::sin (pi * t) / (pi * t) * w);
                sum += std::abs (byTap[k][p - 1]);
            }

            gain = std::max (gain, sum);
        }
    }

    float largestBetween (const float* window) const noexcept
    {
        float most = 0.0f;
#if VOXTRAM_SSE2
        __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();

        for (int k = 0; k < taps; ++k)
        {
            const __m128 x = _mm_set1_ps (window[k]);
            a = _mm_add_ps (a, _mm_mul_ps (x, _mm_load_ps (byTap[k])));
            b = _mm_add_ps (b, _mm_mul_ps (x, _mm_load_ps (byTap[k] + 4)));
        }

        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 m = _mm_max_ps (_mm_and_ps (a, magnitude), _mm_and_ps (b, magnitude));
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        m = _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
        most = _mm_cvtss_f32 (m);
#else
        for (int p = 0; p < lanes; ++p)
        {
            float v = 0.0f;

            for (int k = 0; k < taps; ++k)
                v += window[k] * byTap[k][p];

            most = std::max (most, std::abs (v));
        }
#endif
        return most;
    }
};

const LongSinc longSinc;
} // namespace

OutputMeter::OutputMeter (double sampleRate, int channels)
    : rate (sampleRate),
      numChannels (juce::jmax (1, channels)),
      weighting ((size_t) numChannels),
      history ((size_t) numChannels),
      longHistory ((size_t) numChannels),
      stepLength (juce::jmax (1, (int) std::lround (sampleRate * 0.1)))
{
    // The K-weighting of BS.1770 at this rate, from its analogue prototypes:
    // a high shelf of +4 dB above about 1.7 kHz, then a high-pass at 38 Hz.
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan (pi * f0 / rate), vh = std::pow (10.0, gainDb / 20.0), vb = std::pow (vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;

        for (auto& ch : weighting)
        {
            auto& s = ch[0];
            s.b0 = (vh + vb * k / q + k * k) / a0;
            s.b1 = 2.0 * (k * k - vh) / a0;
            s.b2 = (vh - vb * k / q + k * k) / a0;
            s.a1 = 2.0 * (k * k - 1.0) / a0;
            s.a2 = (1.0 - k / q + k * k) / a0;
        }
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan (pi * f0 / rate), a0 = 1.0 + k / q + k * k;

        for (auto& ch : weighting)
        {
            auto& h = ch[1];
            h.b0 = 1.0, h.b1 = -2.0, h.b2 = 1.0;
            h.a1 = 2.0 * (k * k - 1.0) / a0;
            h.a2 = (1.0 - k / q + k * k) / a0;
        }
    }

    for (auto& h : history)
        h.fill (0.0f);

    for (auto& h : longHistory)
        h.fill (0.0f);

    interpolate = rate < 192000.0;
}

void OutputMeter::add (const juce::AudioBuffer<float>& block, int numSamples)
{
    const int channels = juce::jmin (numChannels, block.getNumChannels());

    // The true peak, channel by channel. A point between the samples never
    // passes interpolatorGain times the largest sample its window holds:
    // where that stays at or under the peak already found, nothing is
    // interpolated, and the figure is the same.
    static const float interpolatorGain = TruePeakFilter::largestGain();

    for (int c = 0; c < channels; ++c)
    {
        const float* x = block.getReadPointer (c);
        auto& h = history[(size_t) c];
        float largest = numSamples > 0 ? block.getMagnitude (c, 0, numSamples) : 0.0f;

        for (const float v : h)
            largest = std::max (largest, std::abs (v));

        samplePeak = std::max (samplePeak, largest);
        const bool watch = interpolate && largest * interpolatorGain > truePeak;
        int at = historyPosition;

        for (int i = 0; i < numSamples; ++i)
        {
            h[(size_t) at] = h[(size_t) (at + historyLength)] = x[i];

            if (watch)
                truePeak = std::max (truePeak, TruePeakFilter::largestBetween (h.data() + at + 1));

            at = at + 1 < historyLength ? at + 1 : 0;
        }
    }

    historyPosition = (historyPosition + numSamples) % historyLength;

    // The same eight times over, with the long sinc.
    for (int c = 0; c < channels; ++c)
    {
        const float* x = block.getReadPointer (c);
        auto& h = longHistory[(size_t) c];
        float largest = numSamples > 0 ? block.getMagnitude (c, 0, numSamples) : 0.0f;

        for (const float v : h)
            largest = std::max (largest, std::abs (v));

        const bool watch = largest * longSinc.gain > truePeak8x;
        int at = longPosition;

        for (int i = 0; i < numSamples; ++i)
        {
            h[(size_t) at] = h[(size_t) (at + longLength)] = x[i];

            if (watch)
                truePeak8x = std::max (truePeak8x, longSinc.largestBetween (h.data() + at + 1));

            at = at + 1 < longLength ? at + 1 : 0;
        }
    }

    longPosition = (longPosition + numSamples) % longLength;

    // The loudness, frame by frame.
    for (int i = 0; i < numSamples; ++i)
    {
        double sum = 0.0;

        for (int c = 0; c < channels; ++c)
        {
            auto& w = weighting[(size_t) c];
            const double y = w[1].process (w[0].process (block.getSample (c, i)));
            sum += y * y;
        }

        stepEnergy += sum;

        if (++inStep == stepLength)
        {
            steps.push_back (stepEnergy / stepLength);
            stepEnergy = 0.0;
            inStep = 0;
        }
    }
}

void OutputMeter::addAsWritten (const juce::AudioBuffer<float>& block, int numSamples, int bits)
{
    if (bits >= 32)
    {
        add (block, numSamples);
        return;
    }

    // The writers' conversion: to a 32-bit integer, rounded, full scale
    // clamped; then the top `bits` of it. Read back, that integer over 2^31.
    const int channels = juce::jmin (numChannels, block.getNumChannels()), shift = 32 - bits;
    written.setSize (channels, numSamples, false, false, true);

    for (int c = 0; c < channels; ++c)
    {
        const float* in = block.getReadPointer (c);
        float* out = written.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            const double x = in[i];
            const int full = x <= -1.0  ? std::numeric_limits<int>::min()
                             : x >= 1.0 ? std::numeric_limits<int>::max()
                                        : juce::roundToInt (std::numeric_limits<int>::max() * x);
            const auto held = (int) ((unsigned int) (full >> shift) << shift);
            out[i] = (float) held * (1.0f / (float) std::numeric_limits<int>::max());
        }
    }

    add (written, numSamples);
}

OutputFigures OutputMeter::finish() const
{
    OutputFigures f;
    f.channels = numChannels;

    // The last samples' neighbours between them and the end: zeros.
    auto tail = *this;
    juce::AudioBuffer<float> zeros (numChannels, longLength);
    zeros.clear();
    tail.inStep = 0; // not part of any loudness block
    tail.add (zeros, longLength);

    f.samplePeakDb = 20.0 * std::log10 (std::max (1.0e-30, (double) samplePeak));
    f.truePeakDb = 20.0 * std::log10 (std::max (1.0e-30, (double) std::max (tail.truePeak, samplePeak)));
    f.truePeak8xDb = 20.0 * std::log10 (std::max (1.0e-30, (double) std::max (tail.truePeak8x, samplePeak)));
    if (samplePeak == 0.0f)
        f.samplePeakDb = f.truePeakDb = f.truePeak8xDb = -HUGE_VAL;

    // 400 ms blocks every 100 ms, both gates: the engine meter's rule.
    std::vector<float> blocks;
    for (size_t i = 3; i < steps.size(); ++i)
        blocks.push_back ((float) ((steps[i - 3] + steps[i - 2] + steps[i - 1] + steps[i]) / 4.0));

    const float lufs = IntegratedLoudnessMeter::gatedLoudness (blocks.data(), (int) blocks.size());
    if (lufs > IntegratedLoudnessMeter::silenceLufs) // nothing passed the absolute gate otherwise
        f.loudnessLufs = lufs;

    return f;
}

OutputFigures OutputMeter::measureFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // By its contents: a file being written has no audio file's extension yet.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file.createInputStream()));

    if (reader == nullptr)
        return {};

    OutputMeter meter (reader->sampleRate, (int) reader->numChannels);
    juce::AudioBuffer<float> block ((int) reader->numChannels, 8192);

    for (juce::int64 at = 0; at < reader->lengthInSamples; at += block.getNumSamples())
    {
        const int n = (int) std::min<juce::int64> (block.getNumSamples(), reader->lengthInSamples - at);
        reader->read (&block, 0, n, at, true, true);
        meter.add (block, n);
    }

    return meter.finish();
}

} // namespace voxtram::render
