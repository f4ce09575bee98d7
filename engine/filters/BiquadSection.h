#pragma once

#include "engine/filters/RbjDesign.h"
#include "engine/maths/FastTanh.h"

namespace voxtram
{

// One saturating biquad for both channels. Coefficients, drive and mix glide
// toward their targets every sample (coefficients by 0.16 of the distance,
// drive and mix by 0.09); the filtered sample is soft-clipped by
// tanh(drive y)/drive and mixed against the input, and the result is rounded
// to float. Both channels always get the same targets and the same number of
// samples, so they share one glide.
class BiquadSection
{
public:
    // Passes audio unchanged: b0 = 1, every other coefficient 0, drive 1, mix 0.
    void reset() noexcept;

    void setTarget (const BiquadCoefficients& coefficients, double drive, double mix) noexcept;

    // One sample of each channel, in place.
    void process (double& left, double& right) noexcept
    {
        if (! settled)
            glide();

        left = step (0, left);
        right = step (1, right);
    }

    // A block of both channels, in place. Sample for sample the same as
    // process(); the only dependency from one sample to the next is the
    // filter state, so the saturation of successive samples overlaps.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // Settled with the mix at 0: the section passes audio as it is, and only
    // its filter state moves.
    bool passesThrough() const noexcept { return settled && mix == 0.0; }

    // Sections that all pass audio through, over one block side by side:
    // each one's state moves exactly as its processBlock() would move it,
    // and the block is left as it is.
    static void passSideBySide (BiquadSection* const* run, int count, const float* left, const float* right,
                                int numSamples) noexcept;

    const BiquadCoefficients& currentCoefficients() const noexcept { return current; }
    double currentMix() const noexcept { return mix; }

private:
    static constexpr double coefficientGlide = 0.16;
    static constexpr double levelGlide = 0.09;

    void glide() noexcept;
    template <int count>
    static void passSideBySide (BiquadSection* const* run, const float* left, const float* right, int numSamples) noexcept;

    double step (int channel, double x) noexcept
    {
        // Transposed direct form II; s1, s2 are the two state registers.
        const double y = current.b0 * x + s1[channel];
        s1[channel] = current.b1 * x - current.a1 * y + s2[channel];
        s2[channel] = current.b2 * x - current.a2 * y;

        if (mix == 0.0)
            return (double) (float) x;

        return (double) (float) (x + mix * (fastTanh (drive * y) * inverseDrive - x));
    }

    BiquadCoefficients current, target;
    double drive = 1.0, targetDrive = 1.0, mix = 0.0, targetMix = 0.0, inverseDrive = 1.0;
    double s1[2] {}, s2[2] {};
    bool settled = true;
};

} // namespace voxtram
