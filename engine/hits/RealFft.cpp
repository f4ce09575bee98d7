/*
 * Gets the power spectrum of real samples from an in-place complex radix-2 FFT. prepare must run
 * first: it builds the tables that powerSpectrum reads, and the scratch buffer that each call
 * overwrites.
 */
#include "engine/hits/RealFft.h"

#include <cmath>

namespace voxtram
{

void RealFft::prepare (int size)
{
    // Rounds up to a power of two: 100 gives 128, and powerSpectrum then reads 128 samples.
    n = 2;

    while (n < size)
        n *= 2;

    work.assign ((size_t) n, {});
    twiddle.resize ((size_t) n / 2);
    bitReversed.resize ((size_t) n);

    for (int k = 0; k < n / 2; ++k)
    {
        const double angle = -2.0 * 3.14159265358979323846 * k / n;
        twiddle[(size_t) k] = { (float) std::cos (angle), (float) std::sin (angle) };
    }

    int bits = 0;

    while ((1 << bits) < n)
        ++bits;

    for (int i = 0; i < n; ++i)
    {
        int r = 0;

        // Mirrors the index's bits: with n = 8, 1 (001) becomes 4 (100).
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);

        bitReversed[(size_t) i] = r;
    }
}

void RealFft::powerSpectrum (const float* input, float* power) noexcept
{
    for (int i = 0; i < n; ++i)
        work[(size_t) bitReversed[(size_t) i]] = { input[i], 0.0f };

    // Iterative Cooley-Tukey butterflies; span doubles each stage.
    for (int span = 1; span < n; span *= 2)
    {
        // One table serves all stages: with n = 8, span 1 strides it by 4, span 4 by 1.
        const int step = n / (2 * span);

        for (int start = 0; start < n; start += 2 * span)
        {
            for (int k = 0; k < span; ++k)
            {
                const auto t = twiddle[(size_t) (k * step)] * work[(size_t) (start + k + span)];
                const auto u = work[(size_t) (start + k)];
                work[(size_t) (start + k)] = u + t;
                work[(size_t) (start + k + span)] = u - t;
            }
        }
    }

    for (int k = 0; k <= n / 2; ++k)
        power[k] = std::norm (work[(size_t) k]);
}

} // namespace voxtram
