#include "engine/eq/LinearPhaseKernel.h"

#include "engine/eq/ThreeBandDesign.h"
#include "engine/eq/ToneFilterBank.h"
#include "engine/filters/RbjDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace voxtram
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// The fit's frequencies: 24 to the octave from 150 Hz (or a tenth of the
// rate, below 1.5 kHz) while that is closer than a 512th of the rate, then
// every 512th up to Nyquist.
std::vector<double> fitFrequencies (double fs)
{
    const double nyquist = 0.5 * fs, uniform = fs / 512.0, ratio = std::pow (2.0, 1.0 / 24.0);
    std::vector<double> hz;
    double f = std::min (LinearPhaseKernel::fitFromHz, 0.1 * fs);

    for (; f * (ratio - 1.0) < uniform && f < nyquist; f *= ratio)
        hz.push_back (f);

    for (; f < nyquist; f += uniform)
        hz.push_back (f);

    hz.push_back (nyquist);
    return hz;
}

// Each point weighs the octaves it stands for (half the distance to each
// neighbour, over its frequency), and up to 11 times that within a few tens
// of Hz of the fit's lower end: a least-squares fit left free below errs
// most at that end.
std::vector<double> fitWeights (const std::vector<double>& hz)
{
    std::vector<double> w (hz.size());

    for (size_t k = 0; k < hz.size(); ++k)
    {
        const double below = hz[k > 0 ? k - 1 : k], above = hz[k + 1 < hz.size() ? k + 1 : k];
        w[k] = 0.5 * (above - below) / hz[k] * (1.0 + 10.0 * std::exp (-(hz[k] - hz.front()) / 15.0));
    }

    return w;
}

// Solves L L^T x = b in place for the lower-triangular L (row-major, n x n).
void choleskySolve (const std::vector<double>& l, int n, double* b) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        double s = b[i];

        for (int j = 0; j < i; ++j)
            s -= l[(size_t) (i * n + j)] * b[j];

        b[i] = s / l[(size_t) (i * n + i)];
    }

    for (int i = n - 1; i >= 0; --i)
    {
        double s = b[i];

        for (int j = i + 1; j < n; ++j)
            s -= l[(size_t) (j * n + i)] * b[j];

        b[i] = s / l[(size_t) (i * n + i)];
    }
}

// A section's designed response at one frequency, as coefficients normalised by a0.
struct Section
{
    double b0, b1, b2, a1, a2;
};

Section normalised (const BiquadCoefficients& c) noexcept
{
    return { c.b0, c.b1, c.b2, c.a1, c.a2 };
}

// Normalised as JUCE's filter normalises its designs (in float, by 1/a0),
// so that the response is that of the coefficients the IIR path runs.
Section normalised (const std::array<float, 6>& c) noexcept
{
    const float a0inv = c[3] != 0.0f ? 1.0f / c[3] : 0.0f;
    return { c[0] * a0inv, c[1] * a0inv, c[2] * a0inv, c[4] * a0inv, c[5] * a0inv };
}

// The seven sections the kernel stands in for, designed as the IIR path designs them.
std::array<Section, 7> sectionsFor (double fs, const LinearPhaseInputs& in) noexcept
{
    const auto tone =
        ToneFilterBank::toneDesign (fs, in.hpfHz, in.mudDb, in.presenceHz, in.presenceQ, in.presenceDb, in.airHz, in.airDb);
    const auto threeBand = ThreeBandDesign::at (fs, in.eqLowDb, in.eqMidDb, in.eqHighDb);
    return { normalised (tone[0]),       normalised (tone[1]),       normalised (tone[2]),       normalised (tone[3]),
             normalised (threeBand.low), normalised (threeBand.mid), normalised (threeBand.high) };
}

// The seven sections' response at one frequency, the four values of cos
// and sin given: the numerators' product over the denominators'.
std::complex<double> responseOf (const std::array<Section, 7>& sections, double cw, double sw, double c2w, double s2w) noexcept
{
    std::complex<double> num (1.0, 0.0), den (1.0, 0.0);

    for (const auto& s : sections)
    {
        num *= std::complex<double> (s.b0 + s.b1 * cw + s.b2 * c2w, -(s.b1 * sw + s.b2 * s2w));
        den *= std::complex<double> (1.0 + s.a1 * cw + s.a2 * c2w, -(s.a1 * sw + s.a2 * s2w));
    }

    return std::norm (den) > 1.0e-300 ? num / den : std::complex<double> (0.0, 0.0);
}

// The amplitude A with (1 - w) + w A = |(1 - w) + w H|, written as
// (2 (1 - w) Re H + w |H|^2) / (|(1 - w) + w H| + (1 - w)) so that it holds
// down to w = 0 (where it is Re H) without cancelling.
double blendedAmplitude (std::complex<double> h, double w) noexcept
{
    const double dry = 1.0 - w;
    const double denominator = std::abs (dry + w * h) + dry;
    return denominator > 1.0e-300 ? (2.0 * dry * h.real() + w * std::norm (h)) / denominator : 0.0;
}

double amountOf (float eqAmount) noexcept
{
    return std::clamp ((double) eqAmount, 0.0, 1.0);
}
} // namespace

bool LinearPhaseInputs::differsEnoughFrom (const LinearPhaseInputs& o) const noexcept
{
    const auto moved = [] (float a, float b, float threshold)
    {
        return std::abs (a - b) > threshold;
    };
    return moved (eqLowDb, o.eqLowDb, 0.02f) || moved (eqMidDb, o.eqMidDb, 0.02f) || moved (eqHighDb, o.eqHighDb, 0.02f)
           || moved (hpfHz, o.hpfHz, 0.35f) || moved (mudDb, o.mudDb, 0.015f) || moved (presenceHz, o.presenceHz, 1.5f)
           || moved (presenceQ, o.presenceQ, 0.01f) || moved (presenceDb, o.presenceDb, 0.02f) || moved (airHz, o.airHz, 2.5f)
           || moved (airDb, o.airDb, 0.02f) || moved (eqAmount, o.eqAmount, 0.005f);
}

void LinearPhaseKernel::prepare (double sampleRate)
{
    fs = std::max (1.0, sampleRate);
    const auto hz = fitFrequencies (fs);
    const auto weight = fitWeights (hz);
    gridSize = (int) hz.size();
    const auto points = (size_t) gridSize;

    for (auto* table : { &cosW, &sinW, &cos2W, &sin2W })
        table->assign (points, 0.0);

    // The basis at the grid: cos (d w_k), d = 0..128.
    std::vector<double> basis (points * numCoefficients);

    for (size_t k = 0; k < points; ++k)
    {
        const double w = twoPi * hz[k] / fs;
        cosW[k] = std::cos (w);
        sinW[k] = std::sin (w);
        cos2W[k] = std::cos (2.0 * w);
        sin2W[k] = std::sin (2.0 * w);

        for (int d = 0; d < numCoefficients; ++d)
            basis[k * numCoefficients + (size_t) d] = std::cos (d * w);
    }

    // The weighted normal equations' matrix, and its Cholesky factor in place.
    const int n = numCoefficients;
    std::vector<double> l ((size_t) (n * n), 0.0);

    for (size_t k = 0; k < points; ++k)
    {
        const double* phi = basis.data() + k * numCoefficients;

        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                l[(size_t) (i * n + j)] += weight[k] * phi[i] * phi[j];
    }

    for (int j = 0; j < n; ++j)
    {
        double diagonal = l[(size_t) (j * n + j)];

        for (int m = 0; m < j; ++m)
            diagonal -= l[(size_t) (j * n + m)] * l[(size_t) (j * n + m)];

        l[(size_t) (j * n + j)] = std::sqrt (std::max (diagonal, 1.0e-300));

        for (int i = j + 1; i < n; ++i)
        {
            double s = l[(size_t) (i * n + j)];

            for (int m = 0; m < j; ++m)
                s -= l[(size_t) (i * n + m)] * l[(size_t) (j * n + m)];

            l[(size_t) (i * n + j)] = s / l[(size_t) (j * n + j)];
        }
    }

    // Column k of the projection: the coefficients that fit a target of 1
    // at grid point k and 0 elsewhere.
    projection.assign ((size_t) numCoefficients * points, 0.0);
    double column[numCoefficients];

    for (size_t k = 0; k < points; ++k)
    {
        for (int d = 0; d < n; ++d)
            column[d] = weight[k] * basis[k * numCoefficients + (size_t) d];

        choleskySolve (l, n, column);

        for (int d = 0; d < n; ++d)
            projection[(size_t) d * points + k] = column[d];
    }

    target.assign (points, 0.0);
}

void LinearPhaseKernel::design (const LinearPhaseInputs& in, float* taps) noexcept
{
    const auto sections = sectionsFor (fs, in);
    const auto points = (size_t) gridSize;

    const double amount = amountOf (in.eqAmount);

    for (size_t k = 0; k < points; ++k)
        target[k] = blendedAmplitude (responseOf (sections, cosW[k], sinW[k], cos2W[k], sin2W[k]), amount);

    // c_d = sum over k of projection[d][k] target[k]; the kernel is
    // h[128] = c_0 and h[128 +/- d] = c_d / 2.
    for (int d = 0; d < numCoefficients; ++d)
    {
        const double* p = projection.data() + (size_t) d * points;
        double c = 0.0;

        for (size_t k = 0; k < points; ++k)
            c += p[k] * target[k];

        const auto tap = (float) (d == 0 ? c : 0.5 * c);
        taps[centre + d] = tap;
        taps[centre - d] = tap;
    }
}

} // namespace voxtram
