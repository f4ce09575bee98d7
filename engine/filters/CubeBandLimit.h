#pragma once

#include "engine/filters/RbjDesign.h"

#include <array>

namespace voxtram
{

// The low-pass whose output the saturating sections cube: flat within 0.1 dB
// up to 7 kHz (or 0.159 of the rate below 44.1 kHz), 55 dB down from about
// 9.5 kHz (a sixth-order elliptic, three biquads, unity at DC). The cube of
// anything it passes lies wholly below Nyquist from 44.1 kHz up, so the cube
// adds no alias; a cube of a tone it stops is 165 dB down. Both channels, in
// double, each stage in direct form I: the recursion from one sample to the
// next is a multiply and a subtraction, so the three stages keep pace with
// the sections after them.
class CubeBandLimit
{
public:
    static constexpr int numStages = 3;

    // Designs for the rate and clears the state.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // One frame: the low-passed left and right.
    void process (double left, double right, double& bandLeft, double& bandRight) noexcept;

    // A block of both channels into band, interleaved (left, right, left, ...):
    // sample for sample the same as process().
    void processBlock (const float* left, const float* right, double* band, int numSamples) noexcept;

    const std::array<BiquadCoefficients, numStages>& stages() const noexcept { return design; }

private:
    std::array<BiquadCoefficients, numStages> design {};
    // By stage and channel: the stage's last two inputs and outputs.
    double x1[numStages][2] {}, x2[numStages][2] {}, y1[numStages][2] {}, y2[numStages][2] {};
};

} // namespace voxtram
