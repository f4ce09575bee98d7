#pragma once

#include <complex>
#include <vector>

namespace voxtram
{

// A radix-2 FFT of real input giving its power spectrum, sized at
// preparation; transforming allocates nothing and takes no lock.
class RealFft
{
public:
    // Prepares for `size` points, a power of two of at least 2.
    void prepare (int size);
    int size() const noexcept { return n; }

    // power[k] = |X[k]|^2 for k = 0 .. size/2, from `input[0 .. size-1]`.
    void powerSpectrum (const float* input, float* power) noexcept;

private:
    int n = 0;
    std::vector<std::complex<float>> work, twiddle;
    std::vector<int> bitReversed;
};

} // namespace voxtram
