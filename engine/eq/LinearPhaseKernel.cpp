#include "engine/eq/LinearPhaseKernel.h"

#include "engine/filters/RbjDesign.h"
#include "engine/maths/DspMath.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace voxtram
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr int halfBins = LinearPhaseKernel::numBins / 2; // 256
constexpr int halfTaps = LinearPhaseKernel::centre;      // 128

double gainOf (float db) noexcept
{
    return db <= -100.0f ? 0.0 : std::pow (10.0, db / 20.0);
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
           || moved (airDb, o.airDb, 0.02f);
}

std::array<double, LinearPhaseKernel::numTaps> LinearPhaseKernel::lowPassPrototype (double sampleRate, double cutoffHz)
{
    const double fc = cutoffHz < 10.0 ? 10.0 : std::min (0.45 * sampleRate, cutoffHz);
    const double f = fc / sampleRate;
    std::array<double, numTaps> taps {};
    double sum = 0.0;

    for (int i = 0; i < numTaps; ++i)
    {
        const int d = i - centre;
        const double sinc = d == 0 ? 2.0 * f : std::sin (twoPi * f * d) / (juce::MathConstants<double>::pi * d);
        taps[(size_t) i] = sinc * (0.5 - 0.5 * std::cos (twoPi * i / (numTaps - 1)));
        sum += taps[(size_t) i];
    }

    if (sum > 1.0e-6)
        for (auto& t : taps)
            t /= sum;

    return taps;
}

void LinearPhaseKernel::prepare (double sampleRate)
{
    fs = std::max (1.0, sampleRate);
    lowPass220 = lowPassPrototype (fs, 220.0);
    lowPass3600 = lowPassPrototype (fs, 3600.0);

    cosines.assign ((size_t) (halfBins + 1) * (halfTaps + 1), 0.0);

    for (int k = 0; k <= halfBins; ++k)
        for (int d = 0; d <= halfTaps; ++d)
            cosines[(size_t) (k * (halfTaps + 1) + d)] = std::cos (twoPi * k * d / numBins);

    for (auto* table : { &cosW, &sinW, &cos2W, &sin2W })
        table->assign ((size_t) halfBins + 1, 0.0);

    for (int k = 0; k <= halfBins; ++k)
    {
        const double w = twoPi * k / numBins;
        cosW[(size_t) k] = std::cos (w);
        sinW[(size_t) k] = std::sin (w);
        cos2W[(size_t) k] = std::cos (2.0 * w);
        sin2W[(size_t) k] = std::sin (2.0 * w);
    }
}

void LinearPhaseKernel::design (const LinearPhaseInputs& in, float* taps) noexcept
{
    // The 3-band kernel's right half (it is symmetric about the centre tap).
    const double gL = gainOf (in.eqLowDb), gM = gainOf (in.eqMidDb), gH = gainOf (in.eqHighDb);
    double threeBand[halfTaps + 1];

    for (int d = 0; d <= halfTaps; ++d)
    {
        const size_t i = (size_t) (centre + d);
        const double delta = d == 0 ? 1.0 : 0.0;
        threeBand[d] = gL * lowPass220[i] + gM * (lowPass3600[i] - lowPass220[i]) + gH * (delta - lowPass3600[i]);
    }

    const BiquadCoefficients sections[] = {
        rbj::highPass (fs, in.hpfHz, 0.707),
        rbj::peak (fs, 320.0, 1.0, in.mudDb),
        rbj::peak (fs, in.presenceHz, in.presenceQ, in.presenceDb),
        rbj::highShelf (fs, in.airHz, 0.72, in.airDb),
    };

    // Target magnitude at bins 0..256 (bins above mirror them).
    for (int k = 0; k <= halfBins; ++k)
    {
        const double* c = cosines.data() + (size_t) k * (halfTaps + 1);
        double a = threeBand[0];

        for (int d = 1; d <= halfTaps; ++d)
            a += 2.0 * threeBand[d] * c[d];

        double tone = 1.0;
        const size_t kk = (size_t) k;

        for (const auto& s : sections)
        {
            // |b0 + b1 e^-jw + b2 e^-2jw|^2 / |1 + a1 e^-jw + a2 e^-2jw|^2
            const double nr = s.b0 + s.b1 * cosW[kk] + s.b2 * cos2W[kk], ni = -(s.b1 * sinW[kk] + s.b2 * sin2W[kk]);
            const double dr = 1.0 + s.a1 * cosW[kk] + s.a2 * cos2W[kk], di = -(s.a1 * sinW[kk] + s.a2 * sin2W[kk]);
            tone *= (nr * nr + ni * ni) / std::max (dr * dr + di * di, 1.0e-300);
        }

        magnitude[kk] = std::abs (a) * std::sqrt (tone);
    }

    // h[128 +/- d] = (1/512) sum over the 512 bins of M[k] cos (2 pi k d / 512).
    for (int d = 0; d <= halfTaps; ++d)
    {
        double sum = magnitude[0] + magnitude[halfBins] * (d % 2 == 0 ? 1.0 : -1.0);

        for (int k = 1; k < halfBins; ++k)
            sum += 2.0 * magnitude[(size_t) k] * cosines[(size_t) (k * (halfTaps + 1) + d)];

        const auto tap = (float) (sum / numBins);
        taps[centre + d] = tap;
        taps[centre - d] = tap;
    }
}

} // namespace voxtram
