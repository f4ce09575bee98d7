#pragma once

#include <array>
#include <vector>

namespace voxtram
{

// What the linear-phase EQ's kernel is designed from: the 3-band EQ gains
// and the four tone-chain sections it stands in for.
struct LinearPhaseInputs
{
    float eqLowDb = 0.0f, eqMidDb = 0.0f, eqHighDb = 0.0f;
    float hpfHz = 0.0f, mudDb = 0.0f, presenceHz = 1000.0f, presenceQ = 0.78f, presenceDb = 0.0f, airHz = 8000.0f, airDb = 0.0f;

    // Whether `other` lies far enough away to need a new kernel: 0.02 dB
    // (EQ gains, presence, air), 0.35 Hz (high-pass), 0.015 dB (mud), 1.5 Hz
    // (presence), 0.01 (presence Q), 2.5 Hz (air).
    bool differsEnoughFrom (const LinearPhaseInputs& other) const noexcept;
};

// The 257-tap linear-phase kernel: the magnitude of the 3-band EQ (a
// three-way split of windowed-sinc low-passes at 220 Hz and 3.6 kHz) times
// that of the tone sections (high-pass, mud cut, presence, air shelf), at
// 512 frequencies, turned into a zero-phase response delayed by 128 taps.
//
// The straightforward design sums 512 x 257 complex terms and 257 x 512
// cosines. Both the 3-band kernel and the result are symmetric about their
// centre tap, and a real kernel's magnitude is symmetric about half the
// rate, so one table of cos(2 pi k d / 512) for k = 0..256, d = 0..128
// serves both sums at a quarter of the work; it and the two low-pass
// prototypes are built in prepare. design() allocates nothing.
class LinearPhaseKernel
{
public:
    static constexpr int numTaps = 257;
    static constexpr int centre = 128;
    static constexpr int numBins = 512;

    void prepare (double sampleRate);

    // Writes the kernel's 257 taps.
    void design (const LinearPhaseInputs& inputs, float* taps) noexcept;

    // The windowed-sinc low-pass prototype of the design, normalised to unit sum.
    static std::array<double, numTaps> lowPassPrototype (double sampleRate, double cutoffHz);

private:
    double fs = 44100.0;
    std::array<double, numTaps> lowPass220 {}, lowPass3600 {};
    std::vector<double> cosines;                  // [k][d], k = 0..256, d = 0..128
    std::vector<double> cosW, sinW, cos2W, sin2W; // e^-jw and e^-2jw at bins 0..256
    std::array<double, numBins / 2 + 1> magnitude {};
};

} // namespace voxtram
