#include "engine/output/TruePeakLimiter.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VOXTRAM_TRUEPEAK_SSE 1
#else
 #define VOXTRAM_TRUEPEAK_SSE 0
#endif

namespace voxtram
{
namespace
{
// A tap of a Kaiser-windowed sinc d input samples from the point it
// interpolates, over the limiter's 12-sample window.
double windowedSincTap (double d) noexcept
{
    constexpr double beta = 5.0, halfWidth = 6.5;
    const auto i0 = [] (double x)
    {
        double sum = 1.0, term = 1.0;

        for (int k = 1; k < 40; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }

        return sum;
    };

    const double pi = juce::MathConstants<double>::pi;
    const double r = d / halfWidth;

    if (std::abs (r) >= 1.0)
        return 0.0;

    const double sinc = d == 0.0 ? 1.0 : std::sin (pi * d) / (pi * d);
    return sinc * i0 (beta * std::sqrt (1.0 - r * r)) / i0 (beta);
}
} // namespace

//==============================================================================
void TruePeakLimiter::GainPath::prepare (int length)
{
    lowest.assign ((size_t) length + 1, {});
    averaged.assign ((size_t) length, 1.0f);
    reset();
}

void TruePeakLimiter::GainPath::reset() noexcept
{
    lowestFront = lowestCount = 0;
    reduction = 0.0f;
    std::fill (averaged.begin(), averaged.end(), 1.0f);
    averagedPosition = belowOne = 0;
    averagedSum = (double) averaged.size();
}

float TruePeakLimiter::GainPath::next (float wanted, juce::int64 time, int length, float recoveryFactor) noexcept
{
    // The lowest wanted gain of the last `length` samples ...
    const int capacity = (int) lowest.size();
    const auto slotOf = [capacity] (int i)
    {
        return (size_t) (i < capacity ? i : i - capacity);
    };

    while (lowestCount > 0 && lowest[slotOf (lowestFront + lowestCount - 1)].second >= wanted)
        --lowestCount;

    lowest[slotOf (lowestFront + lowestCount)] = { time, wanted };
    ++lowestCount;

    while (lowest[(size_t) lowestFront].first <= time - length)
    {
        lowestFront = (int) slotOf (lowestFront + 1);
        --lowestCount;
    }

    // ... recovering no faster than its time constant (kept as the distance
    // below 1, which a float resolves however small; under a millionth it
    // is none) ...
    reduction = std::max (1.0f - lowest[(size_t) lowestFront].second, reduction * recoveryFactor);

    if (reduction < 1.0e-6f)
        reduction = 0.0f;

    const float held = 1.0f - reduction;

    // ... and averaged over the look-ahead, so that the gain has come down
    // to every lowest value by the sample that asked for it.
    float& slot = averaged[(size_t) averagedPosition];
    belowOne += (held < 1.0f ? 1 : 0) - (slot < 1.0f ? 1 : 0);
    averagedSum += (double) held - (double) slot;
    slot = held;
    averagedPosition = averagedPosition + 1 < length ? averagedPosition + 1 : 0;

    if (belowOne == 0)
    {
        averagedSum = (double) length; // exactly, after any rounding on the way
        return 1.0f;
    }

    return (float) (averagedSum / length);
}

void TruePeakLimiter::GainPath::restAt (juce::int64 time) noexcept
{
    // Every queued gain is 1 when nothing is recovering and the average
    // holds only ones: what a run of wanted gains of 1 leaves.
    lowestFront = 0;
    lowestCount = 1;
    lowest[0] = { time, 1.0f };
}

//==============================================================================
void TruePeakLimiter::prepare (const juce::dsp::ProcessSpec& spec)
{
    const double fs = std::max (1.0, spec.sampleRate);
    lookahead = std::max (4, (int) std::lround (0.001 * fs));
    recovery = (float) std::exp (-1.0 / (0.05 * fs));

    // Phases 0..3: the standard's; 4..6: 2/8, 4/8 and 6/8 of the way from
    // window[halfSpan - 1] to window[halfSpan]; 7: unused (zeros).
    float phases[8][historyLength] {};

    for (int p = 0; p < TruePeakFilter::factor; ++p)
        std::copy (std::begin (TruePeakFilter::phases[p]), std::end (TruePeakFilter::phases[p]), phases[p]);

    for (int p = 0; p < 3; ++p)
        for (int j = 0; j < historyLength; ++j)
            phases[TruePeakFilter::factor + p][j] = (float) windowedSincTap ((halfSpan - 1 + (p + 1) * 0.25) - j);

    interpolatorGain = 1.0f;

    for (int p = 0; p < 8; ++p)
    {
        float sum = 0.0f;

        for (int j = 0; j < historyLength; ++j)
        {
            byTap[j][p] = phases[p][j];
            sum += std::abs (phases[p][j]);
        }

        interpolatorGain = std::max (interpolatorGain, sum);
    }

    for (auto& d : delayed)
        d.assign ((size_t) latencySamples(), 0.0f);

    for (auto& g : gains)
        g.prepare (lookahead);

    reset();
}

void TruePeakLimiter::reset() noexcept
{
    for (auto& h : history)
        h.fill (0.0f);

    historyPosition = 0;
    lastBetween.fill (0.0f);

    for (auto& d : delayed)
        std::fill (d.begin(), d.end(), 0.0f);

    for (auto& g : gains)
        g.reset();

    delayPosition = 0;
    now = 0;
}

float TruePeakLimiter::wantedGain (const float* window, float& before, float ceiling) const noexcept
{
    float between = 0.0f;

#if VOXTRAM_TRUEPEAK_SSE
    __m128 standard = _mm_setzero_ps(), finer = _mm_setzero_ps();

    for (int j = 0; j < historyLength; ++j)
    {
        const __m128 x = _mm_set1_ps (window[j]);
        standard = _mm_add_ps (standard, _mm_mul_ps (x, _mm_load_ps (byTap[j])));
        finer = _mm_add_ps (finer, _mm_mul_ps (x, _mm_load_ps (byTap[j] + 4)));
    }

    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 m = _mm_max_ps (_mm_and_ps (standard, magnitude), _mm_and_ps (finer, magnitude));
    m = _mm_max_ps (m, _mm_movehl_ps (m, m));
    m = _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
    between = _mm_cvtss_f32 (m);
#else
    for (int p = 0; p < 8; ++p)
    {
        float v = 0.0f;

        for (int j = 0; j < historyLength; ++j)
            v += window[j] * byTap[j][p];

        between = std::max (between, std::abs (v));
    }
#endif

    const float peak = std::max ({ std::abs (window[halfSpan - 1]), between, before });
    before = between;
    return peak > ceiling ? ceiling / peak : 1.0f;
}

void TruePeakLimiter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const float ceiling = settings.ceiling;

    const int channels = std::min (2, buffer.getNumChannels());
    const int n = buffer.getNumSamples();
    const int length = latencySamples();

    if (channels == 0 || (int) delayed[0].size() != length)
        return;

    for (int c = 0; c < channels; ++c)
    {
        float* samples = buffer.getWritePointer (c);
        float* h = history[(size_t) c].data();
        auto& d = delayed[(size_t) c];
        auto& g = gains[(size_t) c];

        // Values between the samples never pass interpolatorGain times the
        // largest sample the interpolator sees: that far below the ceiling,
        // nothing needs a gain and nothing is interpolated.
        float largest = buffer.getMagnitude (c, 0, n);

        for (int j = 0; j < historyLength; ++j)
            largest = std::max (largest, std::abs (h[j]));

        // It aims 0.12 dB under the ceiling: what a tone up to 20 kHz at
        // 48 kHz can still do between the eight points it watches (1 -
        // cos (pi 0.42 / 8)). A fiftieth of a dB, as it aimed before, covers
        // only tones up to about 8 kHz, and dense material with its energy
        // near the top of the band (noise driven into the saturation, a
        // hi-hat the de-harsh gain meets a few milliseconds late) read up
        // to 0.17 dB over the ceiling at eight times the rate.
        const float aim = ceiling * aimBelowCeiling;
        const bool watch = ceiling > 0.0f && largest * interpolatorGain >= aim;
        int position = delayPosition, at = historyPosition;

        if (! watch)
            lastBetween[(size_t) c] = 0.0f;

        if (! watch && g.atRest())
        {
            // Nothing to lower and nothing recovering: only the delay.
            for (int i = 0; i < n; ++i)
            {
                h[at] = h[at + historyLength] = samples[i];
                at = at + 1 < historyLength ? at + 1 : 0;

                const float x = samples[i];
                samples[i] = d[(size_t) position];
                d[(size_t) position] = x;
                position = position + 1 < length ? position + 1 : 0;
            }

            g.restAt (now + n - 1);
            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            h[at] = h[at + historyLength] = samples[i];
            const float* window = h + at + 1;
            at = at + 1 < historyLength ? at + 1 : 0;

            const float gain =
                g.next (watch ? wantedGain (window, lastBetween[(size_t) c], aim) : 1.0f, now + i, lookahead, recovery);

            const float x = samples[i];
            samples[i] = gain * d[(size_t) position];
            d[(size_t) position] = x;
            position = position + 1 < length ? position + 1 : 0;
        }
    }

    delayPosition = (int) ((delayPosition + n) % length);
    historyPosition = (int) ((historyPosition + n) % historyLength);
    now += n;
}

} // namespace voxtram
