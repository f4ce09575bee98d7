#pragma once

// What a windowed spectrum of a steady sine through the strip shows: its
// harmonics, the worst component that is neither a harmonic nor DC (an
// alias, a spur), and the THD+N.

#include <array>
#include <cstddef>
#include <vector>

namespace voxtram::soundcheck
{
struct ToneFigures
{
    double worstSpurDbc = -300.0, worstSpurHz = 0.0; // not DC, not the fundamental, not a harmonic below Nyquist
    int worstSpurOrder = 0;                          // k when it lies on k*f0 folded about Nyquist, else 0
    std::array<double, 8> harmonicDbc {};            // [k] for k = 2..7
    double thdPlusNDb = -300.0;                      // all but the fitted fundamental, 20 Hz .. 20 kHz
};

// The spectrum from `start` over `length` samples (a power of two) with the
// 4-term Blackman-Harris window. Bins within `guardHz` of DC, the fundamental
// and its true harmonics are left out of the spur search.
ToneFigures analyseTone (const std::vector<float>& y, double f0, double sampleRate, size_t start, int length,
                         double guardHz = 10.0);

// Where k*f0 lands after folding about Nyquist.
double foldedHz (double hz, double sampleRate);

} // namespace voxtram::soundcheck
