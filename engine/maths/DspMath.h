#pragma once

#include <algorithm>
#include <cmath>

namespace voxtram
{

inline float clamp01 (float x) noexcept
{
    return std::clamp (x, 0.0f, 1.0f);
}

// 10^(dB/20); -100 dB and below give silence.
inline float dbToGain (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db * 0.05f);
}

// 20 log10(gain), floored at -100 dB.
inline float gainToDb (float gain) noexcept
{
    return gain > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
}

// One-pole smoothing coefficient for a time constant of `seconds`.
inline float onePoleCoefficient (double sampleRate, double seconds) noexcept
{
    return (float) (1.0 - std::exp (-1.0 / (std::max (1.0, sampleRate) * seconds)));
}

// The share of the distance to its target a one-pole follower with a time
// constant of `seconds` covers over numSamples at this rate.
inline float shareOver (int numSamples, double seconds, double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-(double) numSamples / (seconds * std::max (1.0, sampleRate))));
}

// A follower that covers `shareAt512` of the distance to its target once a
// block of 512 samples at 48 kHz: the share it covers over a block of
// numSamples at this rate, so that it moves alike in time whatever the
// host's block.
inline float blockShare (float shareAt512, int numSamples, double sampleRate) noexcept
{
    const double blocks = (double) std::max (0, numSamples) * (48000.0 / 512.0) / std::max (1.0, sampleRate);
    return (float) (1.0 - std::pow (1.0 - (double) shareAt512, blocks));
}

// The frequency a filter corner can be designed at for this sample rate:
// limited to 0.45 x the rate, and 0 when the corner lies at or above Nyquist,
// where the filter has no band to act on and is left out.
inline double designableCornerHz (double hz, double sampleRate) noexcept
{
    const double fs = std::max (1.0, sampleRate);
    return hz >= 0.5 * fs ? 0.0 : std::min (hz, 0.45 * fs);
}

} // namespace voxtram
