/*
 * Limits peaks, including those between the samples, by delaying the audio and turning the gain
 * down before a peak comes out. For each sample, wantedGain interpolates the signal and asks for
 * the gain that would bring the highest value to the ceiling. GainPath turns these requests into a
 * smooth gain through a running minimum, a slow recovery and an average. The two channels have
 * their own histories and gains but share the positions and the clock, which move on once per
 * block. prepare has to run before process, as it sizes the delay lines and computes the filter
 * taps.
 */
#include "TruePeakLimiter.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VOXTRAM_TRUEPEAK_SSE 1
#else
 #define VOXTRAM_TRUEPEAK_SSE 0
#endif

namespace voxtram
{

// A sinc under a raised-cosine window, with m counted in steps of 1/factor sample. The tap is 1 at
// m = 0 and falls to 0 at m = half; m = 0 is handled apart because x would divide by itself as
// 0/0.
double truePeakInterpolatorTap (int m, int factor, int half) noexcept
{
    if (std::abs (m) > half)
        return 0.0;

    const double pi = juce::MathConstants<double>::pi;
    const double x = pi * m / factor;
    const double sinc = m == 0 ? 1.0 : std::sin (x) / x;
    return sinc * 0.5 * (1.0 + std::cos (pi * m / half));
}

//==============================================================================
void TruePeakLimiter::GainPath::prepare (int length)
{
    // One slot more than the window, because next adds the new entry before it drops the expired
    // one.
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

// length must be the one given to prepare, since both rings were sized for it. Example with length
// 44: a gain of 0.8 wanted at sample 100 stays in the minimum through sample 143, where the
// average covers samples 100 to 143, all held at 0.8 or lower.
float TruePeakLimiter::GainPath::next (float wanted, juce::int64 time, int length, float recoveryFactor) noexcept
{
    // The lowest wanted gain of the last `length` samples ...
    const int capacity = (int) lowest.size();
    const auto slotOf = [capacity] (int i)
    {
        return (size_t) (i < capacity ? i : i - capacity);
    };

    // An older entry that is not lower than the new one can never be the minimum again, so it
    // goes. The queue therefore rises from front to back and its front is the lowest.
    while (lowestCount > 0 && lowest[slotOf (lowestFront + lowestCount - 1)].second >= wanted)
        --lowestCount;

    lowest[slotOf (lowestFront + lowestCount)] = { time, wanted };
    ++lowestCount;

    // The entry just added carries the current time and is never expired, so the loop stops with
    // at least one entry left.
    while (lowest[(size_t) lowestFront].first <= time - length)
    {
        lowestFront = (int) slotOf (lowestFront + 1);
        --lowestCount;
    }

    // ... recovering no faster than its time constant (kept as the distance
    // below 1, which a float resolves however small; under a millionth it
    // is none) ...
    reduction = std::max (1.0f - lowest[(size_t) lowestFront].second, reduction * recoveryFactor);

    // Without this cut-off the recovery would creep towards 1 for a long time, and belowOne could
    // not drop to 0 until the remainder was lost in rounding.
    if (reduction < 1.0e-6f)
        reduction = 0.0f;

    const float held = 1.0f - reduction;

    // ... and averaged over the look-ahead, so that the gain has come down
    // to every lowest value by the sample that asked for it.
    float& slot = averaged[(size_t) averagedPosition];
    // Counts the slots below 1 by adding the new value and taking off the one it replaces. A
    // count, unlike the running sum, tells exactly when all slots are back at 1.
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
void TruePeakLimiter::prepare (double sampleRate)
{
    const double fs = std::max (1.0, sampleRate);
    // One millisecond, at least 4 samples: 44 at 44100 Hz, 48 at 48000 Hz.
    lookahead = std::max (4, (int) std::lround (0.001 * fs));
    // A time constant of 50 ms: after that time about 37 % of the reduction is left.
    recovery = (float) std::exp (-1.0 / (0.05 * fs));

    // Starts at 1 because the samples themselves count as peaks too. The loop raises it to the
    // largest sum of absolute taps, the most a phase can make of input within +/-1.
    interpolatorGain = 1.0f;

    for (int p = 1; p < factor; ++p)
    {
        auto& phase = phases[p - 1];
        float sum = 0.0f;

        for (int j = 0; j < historyLength; ++j)
        {
            // Sample j lies halfSpan - 1 - j samples before the point's left neighbour.
            phase[j] = (float) truePeakInterpolatorTap (factor * (halfSpan - 1 - j) + p, factor, factor * halfSpan);
            sum += std::abs (phase[j]);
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

// window holds the newest historyLength samples, oldest first. before brings in the highest value
// found in the previous gap and leaves with that of the current one.
float TruePeakLimiter::wantedGain (const float* window, float& before, float ceiling) const noexcept
{
    static_assert (historyLength == 12, "three registers of four");
    float between = 0.0f;

#if VOXTRAM_TRUEPEAK_SSE
    // The window can start at any float and needs unaligned loads; the taps are read with aligned
    // loads, so each phase must stay on a 16-byte boundary.
    const __m128 w0 = _mm_loadu_ps (window), w1 = _mm_loadu_ps (window + 4), w2 = _mm_loadu_ps (window + 8);

    for (const auto& phase : phases)
    {
        __m128 v = _mm_add_ps (_mm_add_ps (_mm_mul_ps (w0, _mm_load_ps (phase)), _mm_mul_ps (w1, _mm_load_ps (phase + 4))),
                               _mm_mul_ps (w2, _mm_load_ps (phase + 8)));
        // Folds the four partial sums into one: the upper pair onto the lower, then the second
        // lane onto the first.
        v = _mm_add_ps (v, _mm_movehl_ps (v, v));
        v = _mm_add_ss (v, _mm_shuffle_ps (v, v, 1));
        between = std::max (between, std::abs (_mm_cvtss_f32 (v)));
    }
#else
    for (const auto& phase : phases)
    {
        float v = 0.0f;

        for (int j = 0; j < historyLength; ++j)
            v += window[j] * phase[j];

        between = std::max (between, std::abs (v));
    }
#endif

    // Takes the sample together with the gaps on both sides of it, since its gain shapes both. A
    // peak of 1.25 under a ceiling of 1 asks for 0.8.
    const float peak = std::max ({ std::abs (window[halfSpan - 1]), between, before });
    before = between;
    return peak > ceiling ? ceiling / peak : 1.0f;
}

void TruePeakLimiter::process (juce::AudioBuffer<float>& buffer, float ceiling) noexcept
{
    const int channels = std::min (2, buffer.getNumChannels());
    const int n = buffer.getNumSamples();
    const int length = latencySamples();

    // With no channels, or delay lines of another size, the block is left as it is.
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

        // The last samples of the previous block are still in the interpolator's window, so they
        // count as well.
        for (int j = 0; j < historyLength; ++j)
            largest = std::max (largest, std::abs (h[j]));

        const bool watch = ceiling > 0.0f && largest * interpolatorGain >= ceiling;
        int position = delayPosition, at = historyPosition;

        // Nothing is interpolated in this block, so the stored value would be out of date when
        // watching starts again.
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
            // Each sample is written twice, historyLength apart, so the window can be read in one
            // piece without wrapping. With at = 3 it spans h[4] to h[15], and h[15] is the newest.
            h[at] = h[at + historyLength] = samples[i];
            const float* window = h + at + 1;
            at = at + 1 < historyLength ? at + 1 : 0;

            // When the block is not watched the path still runs with a wanted gain of 1, so an
            // earlier reduction recovers smoothly.
            const float gain =
                g.next (watch ? wantedGain (window, lastBetween[(size_t) c], ceiling) : 1.0f, now + i, lookahead, recovery);

            const float x = samples[i];
            samples[i] = gain * d[(size_t) position];
            d[(size_t) position] = x;
            position = position + 1 < length ? position + 1 : 0;
        }
    }

    // Moved on after the channel loop, so that both channels start from the same positions and
    // time.
    delayPosition = (int) ((delayPosition + n) % length);
    historyPosition = (int) ((historyPosition + n) % historyLength);
    now += n;
}

} // namespace voxtram
