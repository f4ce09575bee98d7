/*
 * Measures a steady sine in two ways. The harmonics and the worst spur are read from one windowed
 * power spectrum, each as the sum of a main lobe against the fundamental's. The THD+N instead fits
 * the sine in the time domain, subtracts it and takes the spectrum of the residual. `y` must reach
 * at least to start + length, and f0 must lie between 0 and half the sample rate.
 */
#include "ToneAnalysis.h"

#include "Spectrum.h"

#include <algorithm>
#include <cmath>

namespace voxtram::soundcheck
{
double foldedHz (double hz, double sampleRate)
{
    // At 48 kHz, 50 kHz wraps to 2 kHz, while 30 kHz lies in the upper half and mirrors to 18 kHz.
    const double folded = std::fmod (hz, sampleRate);
    return folded > sampleRate / 2 ? sampleRate - folded : folded;
}

ToneFigures analyseTone (const std::vector<float>& y, double f0, double sampleRate, size_t start, int length, double guardHz)
{
    const auto power = powerSpectrum (y, start, blackmanHarris (length));
    const double binHz = sampleRate / length;
    const auto bins = (long) power.size();
    const auto binOf = [&] (double hz)
    {
        return (long) std::lround (hz / binHz);
    };
    // At least 6 bins, so that the excluded span covers the +-4 bins of a main lobe even when
    // guardHz is small.
    const long guard = std::max (6L, (long) std::ceil (guardHz / binHz));

    // A component's power: the bins of its main lobe (+-4 for this window).
    const auto componentAt = [&] (double hz)
    {
        const long centre = binOf (hz);
        double sum = 0.0;

        for (long k = std::max (0L, centre - 4); k <= std::min (bins - 1, centre + 4); ++k)
            sum += power[(size_t) k];

        return sum;
    };

    ToneFigures f;
    const double fundamental = componentAt (f0);
    const int harmonicsBelowNyquist = (int) std::floor (sampleRate / 2 / f0);
    std::vector<char> excluded ((size_t) bins, 0);
    const auto exclude = [&] (long centre)
    {
        for (long k = std::max (0L, centre - guard); k <= std::min (bins - 1, centre + guard); ++k)
            excluded[(size_t) k] = 1;
    };

    exclude (0);

    // Harmonics above Nyquist are not excluded, so their aliases can turn up as the spur.
    for (int k = 1; k <= harmonicsBelowNyquist; ++k)
        exclude (binOf (k * f0));

    for (int k = 2; k <= 7; ++k)
        f.harmonicDbc[(size_t) k] = toDb (componentAt (foldedHz (k * f0, sampleRate)) / fundamental);

    // The worst spur: the loudest main lobe centred on an excluded-free bin.
    long worst = -1;

    for (long k = 0; k < bins; ++k)
        if (! excluded[(size_t) k] && (worst < 0 || power[(size_t) k] > power[(size_t) worst]))
            worst = k;

    if (worst >= 0)
    {
        f.worstSpurHz = worst * binHz;
        f.worstSpurDbc = toDb (componentAt (f.worstSpurHz) / fundamental);

        // The lowest matching order wins: with f0 = 5 kHz at 48 kHz, a spur at 18 kHz gets 6,
        // since 30 kHz folds there.
        for (int k = harmonicsBelowNyquist + 1; k <= 200; ++k)
            if (std::abs (foldedHz (k * f0, sampleRate) - f.worstSpurHz) <= 4 * binHz)
            {
                f.worstSpurOrder = k;
                break;
            }
    }

    // THD+N: the fundamental fitted (least squares, its frequency known) and
    // taken away in the time domain, so that no window's leakage counts as
    // distortion; what is left from 20 Hz to 20 kHz against the fitted sine,
    // under the same window.
    const auto window = blackmanHarris (length);
    const double w0 = 2.0 * M_PI * f0 / sampleRate;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;

    for (int i = 0; i < length; ++i)
    {
        const double s = std::sin (w0 * i), c = std::cos (w0 * i), v = y[start + (size_t) i];
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += v * s;
        yc += v * c;
    }

    // Solves the 2x2 normal equations; a sine and a cosine together fit a tone of whatever phase.
    const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    std::vector<float> residual ((size_t) length);
    double fitted = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double model = a * std::sin (w0 * i) + b * std::cos (w0 * i);
        residual[(size_t) i] = (float) (y[start + (size_t) i] - model);
        fitted += model * model * window[(size_t) i] * window[(size_t) i];
    }

    const auto rest = powerSpectrum (residual, 0, window);
    double inBand = 0.0;

    for (long k = std::max (1L, binOf (20.0)); k <= std::min (bins - 1, binOf (20000.0)); ++k)
        inBand += rest[(size_t) k];

    // By Parseval the full spectrum sums to length times the windowed energy, and the bins up to
    // Nyquist hold about half of it, hence length / 2.
    f.thdPlusNDb = toDb (inBand / (fitted * length / 2.0));
    return f;
}

} // namespace voxtram::soundcheck
