#include "ClickMeasure.h"

#include "Spectrum.h"

#include <algorithm>
#include <cmath>

namespace voxtram::soundcheck
{
namespace
{
// A Butterworth high-pass of clickResidualOrder as biquads, in double.
std::vector<double> highPass (const std::vector<float>& x, double fc, double fs)
{
    std::vector<double> y (x.begin(), x.end());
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

ClickFigures measureClick (const std::vector<float>& output, double sampleRate, size_t jumpAt)
{
    const auto r = highPass (output, clickResidualHz, sampleRate);
    return { peakDbfs (r, -0.4, -0.05, sampleRate, jumpAt), peakDbfs (r, -0.005, 0.3, sampleRate, jumpAt),
             peakDbfs (r, 0.5, 0.7, sampleRate, jumpAt) };
}

} // namespace voxtram::soundcheck
