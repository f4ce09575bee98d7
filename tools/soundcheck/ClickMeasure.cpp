#include "ClickMeasure.h"

#include "Spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

namespace voxtram::soundcheck
{
namespace
{
// `x` less its harmonics 2 .. Nyquist of clickToneHz, each tracked by a sliding
// least-squares fit of its amplitude and phase: x times the harmonic's conjugate
// phasor, averaged over a triangle of two clickFitSeconds boxcars centred on the
// sample. A boxcar of whole periods nulls every other harmonic of a steady tone
// (the fundamental too), doubly so through the triangle: at 44.1 kHz, where the
// boxcar is a fifth of a sample off, the fundamental still leaks in far under
// -100 dB. So the chain's own steady harmonics, which pass the high-pass, are
// taken away however they change: the fit follows a harmonic's amplitude and
// phase through any glide (a stage's harmonics fading in, a gain moving them)
// as fast as the high-pass forgives the fundamental's, so that the same gain
// ramp reads alike on a pure tone and on one with strong harmonics. The price:
// what a click puts within a few hundred Hz of a harmonic goes with the fit (a
// step of the tone's gain reads 4 to 5 dB lower than by the high-pass alone).
// The fundamental is left to the high-pass, which sets the calibration.
std::vector<double> withoutHarmonics (const std::vector<float>& x, double fs)
{
    const auto period = (size_t) std::lround (clickFitSeconds * fs);
    const auto n = x.size();
    std::vector<double> y (x.begin(), x.end());

    if (n < 2 * period + 1)
        return y;

    // The fundamental's phasor over the samples after which it repeats exactly
    // (48 at 48 kHz, 441 at 44.1 kHz).
    const auto cycle = (size_t) std::lround (fs) / std::gcd ((size_t) std::lround (fs), (size_t) clickToneHz);
    std::vector<std::complex<double>> phasor (cycle);

    for (size_t i = 0; i < cycle; ++i)
        phasor[i] = std::polar (1.0, 2.0 * M_PI * clickToneHz * (double) i / fs);

    std::vector<std::complex<double>> demod (n), once (n);

    for (int k = 2; k * clickToneHz < fs / 2.0; ++k)
    {
        for (size_t i = 0; i < n; ++i)
            demod[i] = (double) x[i] * std::conj (phasor[(i * (size_t) k) % cycle]);

        // Two running means of `period` samples: the triangle spans 2 period - 1
        // samples, its centre `period - 1` after its first.
        std::complex<double> sum {};

        for (size_t i = 0; i < n; ++i)
        {
            sum += demod[i];

            if (i >= period)
                sum -= demod[i - period];

            once[i] = sum / (double) period;
        }

        sum = {};

        for (size_t i = 0; i < n; ++i)
        {
            sum += once[i];

            if (i >= period)
                sum -= once[i - period];

            if (i + 2 >= 2 * period)
            {
                const auto centre = i + 1 - period;
                y[centre] -= 2.0 * (sum / (double) period * phasor[(centre * (size_t) k) % cycle]).real();
            }
        }
    }

    return y;
}

double peakDbfs (const std::vector<double>& r, double fromSeconds, double toSeconds, double fs, size_t origin)
{
    const auto from = (long) origin + (long) std::lround (fromSeconds * fs);
    const auto to = (long) origin + (long) std::lround (toSeconds * fs);
    double peak = 0.0;

    for (long i = std::max (0L, from); i < std::min ((long) r.size(), to); ++i)
        peak = std::max (peak, std::abs (r[(size_t) i]));

    return 20.0 * std::log10 (std::max (peak, 1.0e-15));
}
} // namespace

// A Butterworth high-pass of clickResidualOrder as biquads, in double.
std::vector<double> clickHighPass (std::vector<double> y, double fc, double fs)
{
    constexpr int order = clickResidualOrder;

    for (int k = 1; k <= order / 2; ++k)
    {
        const double q = 1.0 / (2.0 * std::sin ((2 * k - 1) * M_PI / (2.0 * order)));
        const double w = 2.0 * M_PI * fc / fs, alpha = std::sin (w) / (2.0 * q), cw = std::cos (w);
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 + cw) / 2.0 / a0, b1 = -(1.0 + cw) / a0, b2 = b0;
        const double a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        for (auto& v : y)
        {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }

    return y;
}

ClickFigures measureClick (const std::vector<float>& output, double sampleRate, size_t jumpAt)
{
    const auto r = clickHighPass (withoutHarmonics (output, sampleRate), clickResidualHz, sampleRate);
    return { peakDbfs (r, -0.4, -0.05, sampleRate, jumpAt), peakDbfs (r, -0.005, 0.3, sampleRate, jumpAt),
             peakDbfs (r, 0.5, 0.7, sampleRate, jumpAt) };
}

} // namespace voxtram::soundcheck
