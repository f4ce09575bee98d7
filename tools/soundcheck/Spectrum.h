#pragma once

// Spectra in double precision: a radix-2 FFT, the windows, a windowed power
// spectrum of one stretch and the H1 estimate of a response from noise.

#include <complex>
#include <vector>

namespace voxtram::soundcheck
{
using Complex = std::complex<double>;

// In place; the size must be a power of two.
void fft (std::vector<Complex>& x);

// The 4-term Blackman-Harris window (side lobes at -92 dB), and the periodic Hann.
std::vector<double> blackmanHarris (int n);
std::vector<double> hann (int n);

// |X[k]|^2 of `x` from `start`, `window.size()` samples windowed, k = 0 .. n/2.
// Only ratios of its bins are used, so it is left unscaled.
std::vector<double> powerSpectrum (const std::vector<float>& x, size_t start, const std::vector<double>& window);

// The response of y to x as the cross-spectrum over the input's auto-spectrum
// (Hann segments of `segment` samples, half overlapping, over `length`
// samples from `start`), k = 0 .. segment/2.
std::vector<Complex> responseH1 (const std::vector<float>& x, const std::vector<float>& y, size_t start, size_t length,
                                 int segment);

// The mean |H|^2 of the bins within a fraction of an octave either side of
// `hz`, in dB (the nearest bin when none is that close).
double bandGainDb (const std::vector<Complex>& h, double binHz, double hz, double halfOctaves);

double toDb (double powerRatio);

} // namespace voxtram::soundcheck
