#pragma once

// An independent, stricter reading of the true peak for the tests: eight
// times oversampled with a long Kaiser-windowed sinc (32 input samples each
// side, beta 10) in double precision. Far slower than a meter, and closer to
// the signal a converter reconstructs than the standard's 48 taps.

#include <algorithm>
#include <cmath>
#include <vector>

namespace voxtram::test
{
inline double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 60; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }

    return sum;
}

// The largest magnitude of the samples and of the seven points between each
// two (zeros before and after), in dB; minus infinity for silence.
inline double truePeakDb8x (const std::vector<float>& x)
{
    constexpr int factor = 8, span = 32;
    constexpr double beta = 10.0, pi = 3.14159265358979323846;
    std::vector<std::vector<double>> phases (factor, std::vector<double> (2 * span));

    for (int p = 1; p < factor; ++p)
        for (int k = 0; k < 2 * span; ++k)
        {
            // Input sample k lies (span - 1 - k) + p / factor before the point.
            const double t = (double) (span - 1 - k) + (double) p / factor;
            const double r = t / (span + 1.0);
            const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (beta);
            phases[(size_t) p][(size_t) k] = std::sin (pi * t) / (pi * t) * window;
        }

    const auto n = (long) x.size();
    const auto at = [&] (long i)
    {
        return i >= 0 && i < n ? (double) x[(size_t) i] : 0.0;
    };
    double peak = 0.0;

    for (long i = -span; i < n + span; ++i)
    {
        peak = std::max (peak, std::abs (at (i)));

        // The points between sample i and sample i + 1.
        for (int p = 1; p < factor; ++p)
        {
            double v = 0.0;

            for (int k = 0; k < 2 * span; ++k)
                v += at (i - span + 1 + k) * phases[(size_t) p][(size_t) k];

            peak = std::max (peak, std::abs (v));
        }
    }

    return peak > 0.0 ? 20.0 * std::log10 (peak) : -HUGE_VAL;
}
} // namespace voxtram::test
