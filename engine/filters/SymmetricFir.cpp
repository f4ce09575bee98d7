/*
 * Filters blocks in place with a symmetric kernel, straight from a per-channel history. Each block
 * is first copied behind the 256 inputs before it, then convolved from there back into the
 * caller's buffer, so outputs never overwrite inputs still needed. While a fade runs, the older
 * kernel filters the same history into a scratch buffer and the two results are mixed. Memory is
 * sized in prepare; kernels survive both reset and release.
 */
#include "engine/filters/SymmetricFir.h"

#include "engine/maths/Simd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace voxtram
{

void SymmetricFir::prepare (const juce::dsp::ProcessSpec& spec)
{
    maxSamples = std::max (1, (int) spec.maximumBlockSize);
    // At 48 kHz this is 2400 samples. At least 1, since process divides by it.
    fadeLength = std::max (1, (int) std::lround (fadeSeconds * spec.sampleRate));

    for (auto& h : history)
        h.assign ((size_t) (2 * centre + maxSamples), 0.0f);

    faded.assign ((size_t) maxSamples, 0.0f);
    reset();
}

void SymmetricFir::reset() noexcept
{
    for (auto& h : history)
        std::fill (h.begin(), h.end(), 0.0f);

    lastBlock.fill (0);
    fadeLeft = 0;
}

void SymmetricFir::release()
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    for (auto& h : history)
        std::vector<float>().swap (h);

    std::vector<float>().swap (faded);
    maxSamples = 0;
    lastBlock.fill (0);
    fadeLeft = 0;
}

void SymmetricFir::fold (const float* taps, Kernel& into) noexcept
{
    std::copy (taps, taps + centre + 1, into.begin());
}

void SymmetricFir::setKernel (const float* taps) noexcept
{
    fold (taps, current);
    fadeLeft = 0;
}

void SymmetricFir::fadeToKernel (const float* taps) noexcept
{
    // Must come before fold overwrites current. Only one older kernel is kept, so a fade should
    // start when isFading is false.
    previous = current;
    fold (taps, current);
    fadeLeft = fadeLength;
}

// y[i] = sum over the 257 taps h[j] x[256 + i - j], the taps j and 256 - j
// taken together; x[256 + i] is the block's sample i.
void SymmetricFir::convolve (const float* x, const Kernel& h, float* y, int n) const noexcept
{
    int i = 0;

#if VOXTRAM_SSE2
    // Eight outputs a pass in two registers. The pair for j = 0 reads x[i + 256] and x[i], the one
    // for j = 127 reads x[i + 129] and x[i + 127], closing in on the centre at x[i + 128].
    for (; i + 8 <= n; i += 8)
    {
        const __m128 middle = _mm_set1_ps (h[centre]);
        __m128 a = _mm_mul_ps (middle, _mm_loadu_ps (x + centre + i));
        __m128 b = _mm_mul_ps (middle, _mm_loadu_ps (x + centre + i + 4));

        for (int j = 0; j < centre; ++j)
        {
            const __m128 tap = _mm_set1_ps (h[(size_t) j]);
            const float* late = x + 2 * centre + i - j;
            const float* early = x + i + j;
            a = _mm_add_ps (a, _mm_mul_ps (tap, _mm_add_ps (_mm_loadu_ps (late), _mm_loadu_ps (early))));
            b = _mm_add_ps (b, _mm_mul_ps (tap, _mm_add_ps (_mm_loadu_ps (late + 4), _mm_loadu_ps (early + 4))));
        }

        _mm_storeu_ps (y + i, a);
        _mm_storeu_ps (y + i + 4, b);
    }
#endif

    // Takes what the passes of eight leave: of 67 samples, the last three. Without SSE2 it does
    // the whole block.
    for (; i < n; ++i)
    {
        float sum = h[centre] * x[centre + i];

        for (int j = 0; j < centre; ++j)
            sum += h[(size_t) j] * (x[2 * centre + i - j] + x[i + j]);

        y[i] = sum;
    }
}

void SymmetricFir::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    const int n = std::min (numSamples, maxSamples);
    const int used = std::min (numChannels, maxChannels);

    for (int c = 0; c < used; ++c)
    {
        // Copies the input out before convolve writes over channels[c]; the second convolve of a
        // fade reads the same x.
        const float* x = takeIntoHistory (c, channels[c], n);
        convolve (x, current, channels[c], n);

        if (fadeLeft > 0)
        {
            // The previous kernel's share falls by 1/fadeLength a sample, to
            // nothing at the fade's last.
            convolve (x, previous, faded.data(), n);
            float* y = channels[c];

            for (int i = 0; i < n; ++i)
            {
                // With fadeLeft at 2400 the first share is 2399/2400. A fade that ends inside the
                // block stays at 0 from there on, leaving the current kernel alone.
                const int left = std::max (0, fadeLeft - 1 - i);
                const float share = (float) left / (float) fadeLength;
                y[i] = y[i] * (1.0f - share) + faded[(size_t) i] * share;
            }
        }
    }

    // Moved on once, after the channel loop, so that both channels follow the same ramp.
    fadeLeft = std::max (0, fadeLeft - n);
}

float* SymmetricFir::takeIntoHistory (int channel, const float* input, int n) noexcept
{
    float* x = history[(size_t) channel].data();
    // The newest 256 inputs end where the last block did: after a block of 64 they sit at 64..319
    // and move to 0..255. Source and target overlap for blocks under 256, hence memmove. The
    // length is kept per channel because a mono block moves only the first.
    std::memmove (x, x + lastBlock[(size_t) channel], sizeof (float) * 2 * centre);
    std::memcpy (x + 2 * centre, input, sizeof (float) * (size_t) n);
    lastBlock[(size_t) channel] = n;
    return x;
}

void SymmetricFir::listen (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const int n = std::min (numSamples, maxSamples);

    for (int c = 0; c < std::min (numChannels, maxChannels); ++c)
        takeIntoHistory (c, channels[c], n);
}

} // namespace voxtram
