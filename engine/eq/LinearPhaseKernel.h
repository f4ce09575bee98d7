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

    // The share of the kernel's output in its blend with the dry signal
    // (0..1; the linear-phase EQ sets it from its EQ amount).
    float eqAmount = 1.0f;

    // Whether `other` lies far enough away to need a new kernel: 0.02 dB
    // (EQ gains, presence, air), 0.35 Hz (high-pass), 0.015 dB (mud), 1.5 Hz
    // (presence), 0.01 (presence Q), 2.5 Hz (air), 0.005 (EQ amount).
    bool differsEnoughFrom (const LinearPhaseInputs& other) const noexcept;
};

// The 257-tap linear-phase kernel in place of the IIR tone sections
// (high-pass, mud cut, presence, air shelf) and the IIR 3-band EQ, fitted so
// that the linear path sounds as the IIR one: from the seven sections'
// responses H, designed as the IIR path designs them, and the EQ amount w,
// the kernel's amplitude A is the one for which the linear path's blend
// (1 - w) + w A has the IIR path's magnitude |(1 - w) + w H|. At w = 1 that
// is |H|; below, A allows for the IIR sections' phase, with which the IIR
// path's blend sums (a blend of magnitudes alone is up to 1.5 dB off at
// 0.82 where the phase turns: a high-pass near 150 Hz, a deep cut).
//
// A symmetric kernel's response is c0 + sum over d = 1..128 of
// c_d cos(d w), 129 free coefficients, and 257 taps span 257 samples: no
// such kernel follows detail narrower than about a 256th of the rate (172 Hz
// at 44.1 kHz, 375 Hz at 96 kHz). The IIR high-pass and the low shelf's
// corner lie below 150 Hz; the fit is made from 150 Hz to Nyquist alone, by
// weighted least squares on a grid of about 330 frequencies (24 to the
// octave from 150 Hz, then every 512th of the rate), each weighted by the
// octaves it stands for and more near 150 Hz, where a fit left free below
// errs most. Below 150 Hz the kernel goes on smoothly from there: the
// high-pass is not realised (at 20 Hz the kernel passes what the IIR cuts).
//
// The fit's weights never change at a rate, so prepare computes the
// projection from the grid's target amplitudes to the coefficients (the
// weighted normal equations solved once, 129 x grid values); design()
// evaluates the seven sections on the grid and applies it, allocating
// nothing.
class LinearPhaseKernel
{
public:
    static constexpr int numTaps = 257;
    static constexpr int centre = 128;
    static constexpr double fitFromHz = 150.0;

    void prepare (double sampleRate);

    // Writes the kernel's 257 taps.
    void design (const LinearPhaseInputs& inputs, float* taps) noexcept;

private:
    static constexpr int numCoefficients = centre + 1;

    double fs = 44100.0;
    int gridSize = 0;
    std::vector<double> cosW, sinW, cos2W, sin2W; // e^-jw and e^-2jw at the grid's frequencies
    std::vector<double> projection;               // [d][k]: coefficient d's share of the target at grid point k
    std::vector<double> target;                   // the target amplitude at the grid, written by design()
};

} // namespace voxtram
