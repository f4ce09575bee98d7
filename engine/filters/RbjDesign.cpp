/*
 * Turns a filter's frequency, width and gain into biquad coefficients. Each design gets its angle
 * from omega, builds six raw terms from the sine and cosine, and has normalise divide a0 out. No
 * state is kept, so equal arguments give equal coefficients.
 */
#include "engine/filters/RbjDesign.h"

#include <algorithm>
#include <cmath>

namespace voxtram::rbj
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

double omega (double sampleRate, double frequency) noexcept
{
    const double fs = std::max (1.0, sampleRate);
    // At 48 kHz a request for 30 kHz is held at 23040 Hz. The inner max serves rates under 37.5
    // Hz, where 0.48 fs drops below 18: std::clamp needs its bounds in order.
    return twoPi * std::clamp (frequency, 18.0, std::max (18.0, 0.48 * fs)) / fs;
}

BiquadCoefficients normalise (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    // A divisor near zero keeps its sign but is held 1e-9 away, so the divisions below never meet
    // a zero.
    if (std::abs (a0) < 1.0e-9)
        a0 = a0 < 0.0 ? -1.0e-9 : 1.0e-9;

    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}
} // namespace

BiquadCoefficients highPass (double sampleRate, double frequency, double q) noexcept
{
    const double w = omega (sampleRate, frequency);
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * std::max (q, 0.2));
    return normalise ((1.0 + cosW) / 2.0, -(1.0 + cosW), (1.0 + cosW) / 2.0, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
}

BiquadCoefficients peak (double sampleRate, double frequency, double q, double gainDb) noexcept
{
    const double w = omega (sampleRate, frequency);
    const double cosW = std::cos (w);
    // Square root of the linear gain: the numerator takes a, the denominator 1/a, so the centre
    // gets a squared. +6 dB gives a = 1.41 and a gain of about 2; at 0 dB both halves match and
    // the input passes unchanged.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double alpha = std::sin (w) / (2.0 * std::max (q, 0.2));
    return normalise (1.0 + alpha * a, -2.0 * cosW, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cosW, 1.0 - alpha / a);
}

BiquadCoefficients highShelf (double sampleRate, double frequency, double slope, double gainDb) noexcept
{
    const double w = omega (sampleRate, frequency);
    const double cosW = std::cos (w);
    const double a = std::pow (10.0, gainDb / 40.0);
    const double s = std::max (slope, 0.1);
    // At slope 1 the product drops out, leaving sqrt 2 whatever the gain.
    const double alpha = std::sin (w) / 2.0 * std::sqrt ((a + 1.0 / a) * (1.0 / s - 1.0) + 2.0);
    const double twoRootAAlpha = 2.0 * std::sqrt (a) * alpha;

    return normalise (a * ((a + 1.0) + (a - 1.0) * cosW + twoRootAAlpha), -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW),
                      a * ((a + 1.0) + (a - 1.0) * cosW - twoRootAAlpha), (a + 1.0) - (a - 1.0) * cosW + twoRootAAlpha,
                      2.0 * ((a - 1.0) - (a + 1.0) * cosW), (a + 1.0) - (a - 1.0) * cosW - twoRootAAlpha);
}

BiquadCoefficients harshBandPass (double sampleRate) noexcept
{
    const double w = omega (sampleRate, std::min (0.48 * std::max (1.0, sampleRate), 6200.0));
    const double alpha = std::sin (w) / 1.7;
    return normalise (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * std::cos (w), 1.0 - alpha);
}

} // namespace voxtram::rbj
