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
// The taps over `n` samples (at 0 .. n - 1) that interpolate the point at
// `at` with the least squared error over the band from 0 to `band` of the
// rate: the normal equations of that fit, solved in double (a ridge of
// 1e-10 keeps the taps small where the band leaves them free).
template <int n>
std::array<double, (size_t) n> bandFittedTaps (double at, double band) noexcept
{
    const double w = 2.0 * juce::MathConstants<double>::pi * band;
    const auto integral = [w] (double d)
    {
        return std::abs (d) < 1.0e-12 ? w : std::sin (w * d) / d;
    };

    double m[(size_t) n][(size_t) n + 1];

    for (int i = 0; i < n; ++i)
    {
        for (int k = 0; k < n; ++k)
            m[i][k] = integral ((double) (i - k)) + (i == k ? 1.0e-10 : 0.0);

        m[i][n] = integral ((double) i - at);
    }

    for (int c = 0; c < n; ++c)
    {
        int pivot = c;

        for (int r = c + 1; r < n; ++r)
            if (std::abs (m[r][c]) > std::abs (m[pivot][c]))
                pivot = r;

        for (int k = 0; k <= n; ++k)
            std::swap (m[c][k], m[pivot][k]);

        for (int r = c + 1; r < n; ++r)
        {
            const double f = m[r][c] / m[c][c];

            for (int k = c; k <= n; ++k)
                m[r][k] -= f * m[c][k];
        }
    }

    std::array<double, (size_t) n> taps {};

    for (int r = n - 1; r >= 0; --r)
    {
        double sum = m[r][n];

        for (int k = r + 1; k < n; ++k)
            sum -= m[r][k] * taps[(size_t) k];

        taps[(size_t) r] = sum / m[r][r];
    }

    return taps;
}
// The largest of q[1] .. q[4] (points a quarter of a sample apart, q[0]
// and q[5] their outer neighbours) and of the peaks of the parabolas
// through each and its two neighbours, where it is the largest of the three:
// b - (a - c) d / 4 at d = (a - c) / (2 (a - 2 b + c)), within half a step.
float refinedPeak (const float* q) noexcept
{
#if VOXTRAM_TRUEPEAK_SSE
    const __m128 a = _mm_loadu_ps (q), b = _mm_loadu_ps (q + 1), c = _mm_loadu_ps (q + 2);
    const __m128 signBit = _mm_set1_ps (-0.0f), zero = _mm_setzero_ps();
    const __m128 absB = _mm_andnot_ps (signBit, b);
    const __m128 isTop =
        _mm_and_ps (_mm_cmpge_ps (absB, _mm_andnot_ps (signBit, a)), _mm_cmpge_ps (absB, _mm_andnot_ps (signBit, c)));
    const __m128 curvature = _mm_add_ps (_mm_sub_ps (a, _mm_mul_ps (_mm_set1_ps (2.0f), b)), c);
    const __m128 bends = _mm_and_ps (isTop, _mm_cmpneq_ps (curvature, zero));
    const __m128 difference = _mm_sub_ps (a, c);
    const __m128 safe = _mm_or_ps (_mm_and_ps (bends, curvature), _mm_andnot_ps (bends, _mm_set1_ps (1.0f)));
    const __m128 d = _mm_min_ps (_mm_max_ps (_mm_div_ps (difference, _mm_mul_ps (_mm_set1_ps (2.0f), safe)), _mm_set1_ps (-0.5f)),
                                 _mm_set1_ps (0.5f));
    const __m128 vertex = _mm_andnot_ps (signBit, _mm_sub_ps (b, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.25f), difference), d)));
    __m128 m = _mm_max_ps (absB, _mm_and_ps (bends, vertex));
    m = _mm_max_ps (m, _mm_movehl_ps (m, m));
    m = _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
    return _mm_cvtss_f32 (m);
#else
    float largest = 0.0f;

    for (int k = 1; k <= 4; ++k)
    {
        const float a = q[k - 1], b = q[k], c = q[k + 1];
        float peak = std::abs (b);
        const float curvature = (a - 2.0f * b) + c;

        if (peak >= std::abs (a) && peak >= std::abs (c) && curvature != 0.0f)
        {
            const float d = std::min (std::max ((a - c) / (2.0f * curvature), -0.5f), 0.5f);
            peak = std::max (peak, std::abs (b - 0.25f * (a - c) * d));
        }

        largest = std::max (largest, peak);
    }

    return largest;
#endif
}
} // namespace

//==============================================================================
void TruePeakLimiter::GainPath::prepare (int length, int hold)
{
    holdLength = hold;
    inverseLength = 1.0 / std::max (1, length);
    lowest.assign ((size_t) length + 1, {});
    averaged.assign ((size_t) length, 1.0f);
    reset();
}

void TruePeakLimiter::GainPath::reset() noexcept
{
    lowestFront = lowestCount = 0;
    reduction = 0.0f;
    holding = 0;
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
    // ... held for a while before it recovers, so that a steady tone,
    // whose reading moves a little with its phase against the samples,
    // meets one steady gain ...
    const float wantedReduction = 1.0f - lowest[(size_t) lowestFront].second;

    if (wantedReduction >= reduction)
    {
        reduction = wantedReduction;
        holding = holdLength;
    }
    else if (holding > 0)
        --holding;
    else
        reduction = std::max (wantedReduction, reduction * recoveryFactor);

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

    return (float) (averagedSum * inverseLength);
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
    // A millisecond, less what the interpolator reaches beyond the
    // standard's (so that the whole delay is the millisecond and the
    // standard's span, as it always was).
    lookahead = std::max (4, (int) std::lround (0.001 * fs) - (halfSpan - 1 - TruePeakFilter::before));
    recovery = (float) std::exp (-1.0 / (0.05 * fs));

    interpolatorGain = TruePeakFilter::largestGain();
    const double middle = halfSpan - 1;
    const double offsets[4] = { -0.25, 0.25, 0.5, 0.75 };

    for (int p = 0; p < 4; ++p)
    {
        const auto taps = bandFittedTaps<historyLength> (middle + offsets[p], 0.44);
        float sum = 0.0f;

        for (int j = 0; j < historyLength; ++j)
        {
            fineByTap[j][p] = (float) taps[(size_t) j];
            sum += std::abs (fineByTap[j][p]);
        }

        interpolatorGain = std::max (interpolatorGain, sum);
    }

    for (int p = 0; p < TruePeakFilter::factor; ++p)
        for (int j = 0; j < TruePeakFilter::taps; ++j)
            standardByTap[j][p] = TruePeakFilter::phases[p][j];

    for (auto& d : delayed)
        d.assign ((size_t) latencySamples(), 0.0f);

    for (auto& g : gains)
        g.prepare (lookahead, (int) std::lround (0.02 * fs));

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

float TruePeakLimiter::wantedGain (const float* window, float& before, float ceiling, float held) const noexcept
{
    const float sample = window[halfSpan - 1], next = window[halfSpan];
    const float samples = std::max (std::abs (sample), std::abs (next));
    float around = samples;

#if VOXTRAM_TRUEPEAK_SSE
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto largestOf = [] (__m128 m)
    {
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        m = _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
        return _mm_cvtss_f32 (m);
    };

    // The standard's four points between the middle sample and the next.
    __m128 standard = _mm_setzero_ps();

    for (int j = 0; j < TruePeakFilter::taps; ++j)
        standard = _mm_add_ps (standard, _mm_mul_ps (_mm_set1_ps (window[standardOffset + j]), _mm_load_ps (standardByTap[j])));

    around = std::max (around, largestOf (_mm_and_ps (standard, magnitude)));
#else
    for (int p = 0; p < TruePeakFilter::factor; ++p)
    {
        float v = 0.0f;

        for (int j = 0; j < TruePeakFilter::taps; ++j)
            v += window[standardOffset + j] * standardByTap[j][p];

        around = std::max (around, std::abs (v));
    }
#endif

    // They read a signal band-limited to 0.44 of the rate at most 1.5 dB
    // low (their filter's droop there and the spacing of their points):
    // where even that much more would need no lower gain than the one held,
    // the fine points cannot matter.
    if (around * held >= ceiling * fineFromBelow)
    {
        // Held to the standard's reading too, where it reads more (by up to
        // 0.2 dB at a quarter of the rate), or to the fine reading alone.
        if (! settings.standardToo)
            around = samples;

        // The sample, its next, and the fine points: q = (-1/4, 0, 1/4, 1/2, 3/4, 1).
        alignas (16) float q[8] {};
        q[1] = sample;
        q[5] = next;

#if VOXTRAM_TRUEPEAK_SSE
        __m128 fine = _mm_setzero_ps();

        for (int j = 0; j < historyLength; ++j)
            fine = _mm_add_ps (fine, _mm_mul_ps (_mm_set1_ps (window[j]), _mm_load_ps (fineByTap[j])));

        alignas (16) float f[4];
        _mm_store_ps (f, fine);
#else
        float f[4] {};

        for (int p = 0; p < 4; ++p)
            for (int j = 0; j < historyLength; ++j)
                f[p] += window[j] * fineByTap[j][p];
#endif
        q[0] = f[0];
        q[2] = f[1];
        q[3] = f[2];
        q[4] = f[3];
        around = std::max (around, refinedPeak (q));
    }

    const float peak = std::max (around, before);
    before = around;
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

        // It aims 0.12 dB under the ceiling: what is left of the
        // interpolator's error and of the parabolas' at the top of the band
        // it reads, with a little to spare for the gain's own movement.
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
                g.next (watch ? wantedGain (window, lastBetween[(size_t) c], aim, g.heldThrough (lookahead)) : 1.0f, now + i,
                        lookahead, recovery);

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
