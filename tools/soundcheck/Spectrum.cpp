/*
 * Turns stretches of samples into spectra, and spectra into band levels in dB. powerSpectrum() and
 * responseH1() window their samples, run the in-place fft() and keep bins 0 to n/2, as the rest
 * mirror them for real input. bandGainDb() then averages a response over a band and hands the mean
 * power to toDb(). Nothing is kept between calls.
 */
#include "Spectrum.h"

#include <algorithm>
#include <cmath>

namespace voxtram::soundcheck
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
}

void fft (std::vector<Complex>& x)
{
    const size_t n = x.size();

    // Bit-reversed reordering: j counts up with its bits mirrored, the carry running down from the
    // top bit. For n = 8, i = 1, 2, 3 gives j = 4, 2, 6; testing i < j swaps each pair once, not
    // back again.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -twoPi / (double) len;

        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                const Complex w = std::polar (1.0, angle * (double) k);
                const Complex u = x[i + k], v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
    }
}

std::vector<double> blackmanHarris (int n)
{
    std::vector<double> w ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        const double a = twoPi * i / n;
        w[(size_t) i] = 0.35875 - 0.48829 * std::cos (a) + 0.14128 * std::cos (2 * a) - 0.01168 * std::cos (3 * a);
    }

    return w;
}

std::vector<double> hann (int n)
{
    std::vector<double> w ((size_t) n);

    for (int i = 0; i < n; ++i)
        w[(size_t) i] = 0.5 - 0.5 * std::cos (twoPi * i / n);

    return w;
}

std::vector<double> powerSpectrum (const std::vector<float>& x, size_t start, const std::vector<double>& window)
{
    const size_t n = window.size();
    std::vector<Complex> buffer (n);

    for (size_t i = 0; i < n; ++i)
        buffer[i] = (double) x[start + i] * window[i];

    fft (buffer);
    std::vector<double> power (n / 2 + 1);

    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (buffer[k]);

    return power;
}

std::vector<Complex> responseH1 (const std::vector<float>& x, const std::vector<float>& y, size_t start, size_t length,
                                 int segment)
{
    const auto n = (size_t) segment;
    const auto window = hann (segment);
    std::vector<Complex> cross (n / 2 + 1), a (n), b (n);
    std::vector<double> auto_ (n / 2 + 1);

    // A segment runs only when it fits whole in both signals and in the stretch; a remainder is
    // dropped.
    for (size_t at = start; at + n <= std::min ({ x.size(), y.size(), start + length }); at += n / 2)
    {
        for (size_t i = 0; i < n; ++i)
        {
            a[i] = (double) x[at + i] * window[i];
            b[i] = (double) y[at + i] * window[i];
        }

        fft (a);
        fft (b);

        for (size_t k = 0; k < cross.size(); ++k)
        {
            // Summed as complex numbers before the division, so output unrelated to the input
            // tends to cancel over the segments.
            cross[k] += std::conj (a[k]) * b[k];
            auto_[k] += std::norm (a[k]);
        }
    }

    // A bin without input energy gives 0, not a division by zero.
    for (size_t k = 0; k < cross.size(); ++k)
        cross[k] = auto_[k] > 0.0 ? cross[k] / auto_[k] : Complex {};

    return cross;
}

double bandGainDb (const std::vector<Complex>& h, double binHz, double hz, double halfOctaves)
{
    const double lo = hz * std::pow (2.0, -halfOctaves), hi = hz * std::pow (2.0, halfOctaves);
    const auto last = h.size() - 1;
    // For 1000 Hz, 1/96 octave and 1.5 Hz bins this takes bins 662 to 671. At 40 Hz it gives 27
    // and 26, an empty range, so the nearest bin, 27, is used alone.
    auto first = std::min (last, (size_t) std::ceil (lo / binHz)), end = std::min (last, (size_t) std::floor (hi / binHz));

    if (first > end)
        first = end = std::min (last, (size_t) std::lround (hz / binHz));

    double sum = 0.0;

    for (auto k = first; k <= end; ++k)
        sum += std::norm (h[k]);

    return toDb (sum / (double) (end - first + 1));
}

double toDb (double powerRatio)
{
    // The floor turns a zero ratio into -300 dB instead of minus infinity.
    return 10.0 * std::log10 (std::max (powerRatio, 1.0e-30));
}

} // namespace voxtram::soundcheck
