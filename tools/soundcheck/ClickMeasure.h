#pragma once

// A click as the residual after the steady tone is taken away. The tone's
// harmonics (2 kHz up to Nyquist) are tracked by a sliding least-squares fit and
// subtracted; what is left is high-passed above the 1 kHz fundamental
// (24th-order Butterworth at 1.7 kHz). Its peak around a jump is read against
// its peak in the steady state before and after.

#include <cstddef>
#include <vector>

namespace voxtram::soundcheck
{
constexpr double clickToneHz = 1000.0, clickToneDbfs = -12.0;
constexpr double clickResidualHz = 1700.0; // calibrated: see the checks table
constexpr int clickResidualOrder = 24;
constexpr double clickBeforeSeconds = 1.0, clickAfterSeconds = 0.8;

// The harmonics' fit: two boxcars of 2 ms (two periods of the tone) in a row,
// a triangle of 4 ms; calibrated with the high-pass (see the checks table).
constexpr double clickFitSeconds = 0.002;

struct ClickFigures
{
    double beforeDbfs, aroundDbfs, afterDbfs;
};

// `jumpAt` the first sample after the move; the steady windows are 0.4 s to
// 0.05 s before it and 0.5 .. 0.7 s after it (the end of the input, which the
// limiter's lookahead hears early, left out); around it, from 5 ms before to
// 0.3 s after.
// The Butterworth high-pass of clickResidualOrder the residual is read
// through (biquads in double), corner fc.
std::vector<double> clickHighPass (std::vector<double> y, double fc, double fs);

ClickFigures measureClick (const std::vector<float>& output, double sampleRate, size_t jumpAt);

} // namespace voxtram::soundcheck
