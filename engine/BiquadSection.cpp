#include "BiquadSection.h"

namespace voxtram
{
namespace
{
// Moves value toward target; true once it is there. The last step snaps:
// a remaining distance below 1e-13 of the value changes nothing audible in a
// float signal, and lets a settled section skip the glide altogether.
bool approach (double& value, double target, double rate) noexcept
{
    const double distance = target - value;

    if (std::abs (distance) <= 1.0e-13 * std::max (1.0, std::abs (target)))
    {
        value = target;
        return true;
    }

    value += distance * rate;
    return false;
}
} // namespace

void BiquadSection::reset() noexcept
{
    current = target = BiquadCoefficients {};
    drive = targetDrive = 1.0;
    mix = targetMix = 0.0;
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0;
    settled = true;
}

void BiquadSection::setTarget (const BiquadCoefficients& coefficients, double newDrive, double newMix) noexcept
{
    if (coefficients == target && newDrive == targetDrive && newMix == targetMix)
        return;

    target = coefficients;
    targetDrive = newDrive;
    targetMix = newMix;
    settled = false;
}

void BiquadSection::glide() noexcept
{
    bool done = approach (current.b0, target.b0, coefficientGlide);
    done &= approach (current.b1, target.b1, coefficientGlide);
    done &= approach (current.b2, target.b2, coefficientGlide);
    done &= approach (current.a1, target.a1, coefficientGlide);
    done &= approach (current.a2, target.a2, coefficientGlide);
    done &= approach (drive, targetDrive, levelGlide);
    done &= approach (mix, targetMix, levelGlide);
    settled = done;
}

void BiquadSection::processBlock (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (! settled)
            glide();

        left[i] = (float) step (0, left[i]);
        right[i] = (float) step (1, right[i]);
    }
}

} // namespace voxtram
