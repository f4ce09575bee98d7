#pragma once

#include "engine/filters/RbjDesign.h"

#include <cmath>

namespace voxtram::reference
{

// The saturating section written the plain way: every channel glides its own
// coefficients every sample, and tanh is the library's double tanh. The
// engine's section must agree with it to float precision; benchmarks measure
// against it.
struct StraightBiquadSection
{
    BiquadCoefficients current[2], target;
    double drive[2] { 1.0, 1.0 }, targetDrive = 1.0, mix[2] {}, targetMix = 0.0;
    double s1[2] {}, s2[2] {};

    void setTarget (const BiquadCoefficients& c, double newDrive, double newMix)
    {
        target = c;
        targetDrive = newDrive;
        targetMix = newMix;
    }

    float process (int ch, float input)
    {
        auto& c = current[ch];
        c.b0 += (target.b0 - c.b0) * 0.16;
        c.b1 += (target.b1 - c.b1) * 0.16;
        c.b2 += (target.b2 - c.b2) * 0.16;
        c.a1 += (target.a1 - c.a1) * 0.16;
        c.a2 += (target.a2 - c.a2) * 0.16;
        drive[ch] += (targetDrive - drive[ch]) * 0.09;
        mix[ch] += (targetMix - mix[ch]) * 0.09;

        const double x = input;
        const double y = c.b0 * x + s1[ch];
        s1[ch] = c.b1 * x - c.a1 * y + s2[ch];
        s2[ch] = c.b2 * x - c.a2 * y;
        return (float) (x + mix[ch] * (std::tanh (drive[ch] * y) / drive[ch] - x));
    }
};

} // namespace voxtram::reference
