#pragma once

// The test signals, deterministic sample for sample.

#include <cstddef>
#include <vector>

namespace voxtram::soundcheck
{
double dbToGain (double db);

// `peakAt`: a sample where it is at its positive peak (0: it starts at zero, rising).
std::vector<float> sine (double hz, double dbfs, double sampleRate, size_t length, size_t peakAt = 0);

// Gaussian white noise at `dbfs` RMS from a fixed seed.
std::vector<float> whiteNoise (double dbfs, size_t length, unsigned seed = 1);

// `x` with its gain moved linearly from `from` to `to` over `rampSamples`
// starting at `at` (0 samples: a jump).
std::vector<float> withGainRamp (std::vector<float> x, size_t at, size_t rampSamples, double from, double to);

} // namespace voxtram::soundcheck
