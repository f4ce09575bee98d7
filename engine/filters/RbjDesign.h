#pragma once

namespace voxtram
{

// Biquad coefficients normalised by a0 (transposed direct form II convention:
// y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y).
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    bool operator== (const BiquadCoefficients& o) const noexcept
    {
        return b0 == o.b0 && b1 == o.b1 && b2 == o.b2 && a1 == o.a1 && a2 == o.a2;
    }
};

// Audio-EQ-cookbook designs in double precision. Frequencies are limited to
// 18 Hz .. 0.48 x sampleRate, Q to at least 0.2 and shelf slope to at least 0.1.
namespace rbj
{
BiquadCoefficients highPass (double sampleRate, double frequency, double q) noexcept;
BiquadCoefficients peak (double sampleRate, double frequency, double q, double gainDb) noexcept;
BiquadCoefficients highShelf (double sampleRate, double frequency, double slope, double gainDb) noexcept;
BiquadCoefficients harshBandPass (double sampleRate) noexcept; // min(0.48 fs, 6200 Hz), Q 0.85
} // namespace rbj

} // namespace voxtram
