#include "TruePeakLimiter.h"

#include <cmath>

namespace voxtram
{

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
void TruePeakLimiter::GainPath::prepare (int lookahead)
{
    lowest.assign ((size_t) lookahead + 1, {});
    averaged.assign ((size_t) lookahead, 1.0f);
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

float TruePeakLimiter::GainPath::next (float wanted, juce::int64 now, int lookahead, float recovery) noexcept
{
    // The lowest wanted gain of the last `lookahead` samples ...
    const int capacity = (int) lowest.size();

    while (lowestCount > 0 && lowest[(size_t) ((lowestFront + lowestCount - 1) % capacity)].second >= wanted)
        --lowestCount;

    lowest[(size_t) ((lowestFront + lowestCount) % capacity)] = { now, wanted };
    ++lowestCount;

    while (lowest[(size_t) lowestFront].first <= now - lookahead)
    {
        lowestFront = (lowestFront + 1) % capacity;
        --lowestCount;
    }

    // ... recovering no faster than its time constant (kept as the distance
    // below 1, which a float resolves however small; under a millionth it
    // is none) ...
    reduction = std::max (1.0f - lowest[(size_t) lowestFront].second, reduction * recovery);

    if (reduction < 1.0e-6f)
        reduction = 0.0f;

    const float held = 1.0f - reduction;

    // ... and averaged over the look-ahead, so that the gain has come down
    // to every lowest value by the sample that asked for it.
    float& slot = averaged[(size_t) averagedPosition];
    belowOne += (held < 1.0f ? 1 : 0) - (slot < 1.0f ? 1 : 0);
    averagedSum += (double) held - (double) slot;
    slot = held;
    averagedPosition = averagedPosition + 1 < lookahead ? averagedPosition + 1 : 0;

    if (belowOne == 0)
    {
        averagedSum = (double) lookahead; // exactly, after any rounding on the way
        return 1.0f;
    }

    return (float) (averagedSum / lookahead);
}

//==============================================================================
void TruePeakLimiter::prepare (double sampleRate)
{
    const double fs = std::max (1.0, sampleRate);
    lookahead = std::max (4, (int) std::lround (0.001 * fs));
    recovery = (float) std::exp (-1.0 / (0.05 * fs));

    interpolatorGain = 1.0f;

    for (int p = 1; p < factor; ++p)
    {
        auto& phase = phases[(size_t) p - 1];
        float sum = 0.0f;

        for (int j = 0; j < historyLength; ++j)
        {
            // Sample j lies halfSpan - 1 - j samples before the point's left neighbour.
            phase[(size_t) j] = (float) truePeakInterpolatorTap (factor * (halfSpan - 1 - j) + p, factor, factor * halfSpan);
            sum += std::abs (phase[(size_t) j]);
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

    lastBetween.fill (0.0f);

    for (auto& d : delayed)
        std::fill (d.begin(), d.end(), 0.0f);

    for (auto& g : gains)
        g.reset();

    delayPosition = 0;
    now = 0;
}

float TruePeakLimiter::wantedGain (int channel, float ceiling) noexcept
{
    // The middle sample (halfSpan behind the newest) with the inter-sample
    // values on both its sides.
    const auto& h = history[(size_t) channel];
    float between = 0.0f;

    for (const auto& phase : phases)
    {
        float v = 0.0f;

        for (int j = 0; j < historyLength; ++j)
            v += h[(size_t) j] * phase[(size_t) j];

        between = std::max (between, std::abs (v));
    }

    const float peak = std::max ({ std::abs (h[halfSpan - 1]), between, lastBetween[(size_t) channel] });
    lastBetween[(size_t) channel] = between;
    return peak > ceiling ? ceiling / peak : 1.0f;
}

void TruePeakLimiter::process (juce::AudioBuffer<float>& buffer, float ceiling) noexcept
{
    const int channels = std::min (2, buffer.getNumChannels());
    const int n = buffer.getNumSamples();
    const int length = latencySamples();

    if (channels == 0 || (int) delayed[0].size() != length)
        return;

    for (int c = 0; c < channels; ++c)
    {
        float* samples = buffer.getWritePointer (c);
        auto& h = history[(size_t) c];
        auto& d = delayed[(size_t) c];
        auto& g = gains[(size_t) c];

        // Values between the samples never pass interpolatorGain times the
        // largest sample the interpolator sees: that far below the ceiling,
        // nothing needs a gain and nothing is interpolated.
        float largest = buffer.getMagnitude (c, 0, n);

        for (const float v : h)
            largest = std::max (largest, std::abs (v));

        const bool watch = ceiling > 0.0f && largest * interpolatorGain >= ceiling;
        int position = delayPosition;

        if (! watch)
            lastBetween[(size_t) c] = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            std::copy (h.begin() + 1, h.end(), h.begin());
            h.back() = samples[i];

            const float gain = g.next (watch ? wantedGain (c, ceiling) : 1.0f, now + i, lookahead, recovery);

            const float x = samples[i];
            samples[i] = gain * d[(size_t) position];
            d[(size_t) position] = x;
            position = position + 1 < length ? position + 1 : 0;
        }
    }

    delayPosition = (int) ((delayPosition + n) % length);
    now += n;
}

} // namespace voxtram
