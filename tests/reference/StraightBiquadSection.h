#pragma once

#include "engine/filters/RbjDesign.h"

#include <algorithm>
#include <cmath>

namespace voxtram::reference
{

// The saturating section written the plain way: every channel glides its own
// coefficients every sample, tanh is the library's double tanh, and the
// band-limited cube is worked out term by term. The engine's section must
// agree with it to float precision; benchmarks measure against it.
struct StraightBiquadSection
{
    BiquadCoefficients current[2], target;
    double drive[2] { 1.0, 1.0 }, targetDrive = 1.0, mix[2] {}, targetMix = 0.0;
    double s1[2] {}, s2[2] {};

    // The band-limited cube: the companion's filter state and level, and
    // whether the companion restarts from the section's own state.
    bool cube = false, cold[2] {};
    double share = 0.0, t1[2] {}, t2[2] {}, level[2] {};

    void setTarget (const BiquadCoefficients& c, double newDrive, double newMix)
    {
        target = c;
        targetDrive = newDrive;
        targetMix = newMix;
    }

    void useCube (double sampleRate)
    {
        cube = true;
        share = 1.0 - std::exp (-2.0 * 3.14159265358979323846 * 10.0 / sampleRate);
    }

    float process (int ch, float input, double& band)
    {
        auto& c = current[ch];
        c.b0 += (target.b0 - c.b0) * 0.16;
        c.b1 += (target.b1 - c.b1) * 0.16;
        c.b2 += (target.b2 - c.b2) * 0.16;
        c.a1 += (target.a1 - c.a1) * 0.16;
        c.a2 += (target.a2 - c.a2) * 0.16;
        drive[ch] += (targetDrive - drive[ch]) * 0.09;
        mix[ch] += (targetMix - mix[ch]) * 0.09;

        if (std::abs (mix[ch] - targetMix) <= 1.0e-13)
            mix[ch] = targetMix;

        const double x = input;
        const double y = c.b0 * x + s1[ch];
        const double before1 = s1[ch], before2 = s2[ch];
        s1[ch] = c.b1 * x - c.a1 * y + s2[ch];
        s2[ch] = c.b2 * x - c.a2 * y;
        const double d = drive[ch], m = mix[ch];

        if (! cube)
            return (float) (x + m * (std::tanh (d * y) / d - x));

        if (m == 0.0)
        {
            cold[ch] = true;
            return input;
        }

        if (cold[ch])
        {
            t1[ch] = before1, t2[ch] = before2, level[ch] = 0.0;
            cold[ch] = false;
        }

        const double u = band;
        const double v = c.b0 * u + t1[ch];
        t1[ch] = c.b1 * u - c.a1 * v + t2[ch];
        t2[ch] = c.b2 * u - c.a2 * v;
        level[ch] += share * (v * v - level[ch]);

        const double e = level[ch], third = d * d / 3.0;
        const double g = 1.0 / std::pow (1.0 + 0.625 * d * d * e, 2.0);
        const double limit = std::sqrt (0.8) / d * (1.0 + 0.625 * d * d * e);
        const double vc = std::clamp (v, -limit, limit);
        const double z = y - 3.0 * third * g * e * (y - v) - third * g * vc * vc * vc - 0.8 * (v - vc);
        band = u + m * ((1.0 - 1.5 * third * g * e) * v - u);
        return (float) (x + m * (z - x));
    }
};

} // namespace voxtram::reference
