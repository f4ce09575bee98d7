/*
 * Low-passes a stereo signal through three biquads in series, one frame or one block at a time. A
 * fixed analog prototype is turned into digital coefficients for the sample rate, which must
 * happen before any audio and again when the rate changes. Both processing paths use the same
 * coefficients and advance the same history, so they can alternate on one stream.
 */
#include "engine/filters/CubeBandLimit.h"

#include "engine/maths/Simd.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{
namespace
{
// The analog prototype, passband edge at 1 rad/s: elliptic, sixth order,
// 0.1 dB ripple, 55 dB stopband. Each stage (s^2 + zero) / (s^2 + damping s
// + pole), its poles paired with the nearest zeros, the gentlest first.
struct PrototypeStage
{
    // The zero and pole fields are squared frequencies, and damping is the whole coefficient of s.
    // The last stage's zero of 2.19 puts a notch at 1.48 rad/s, which at 48 kHz lands near 9.6
    // kHz.
    double zero, damping, pole;
};

// clang-format off
constexpr PrototypeStage prototype[CubeBandLimit::numStages] = {
    { 23.246914114052295, 0.98913739624505781, 0.37273658033961427 },
    {  3.5851402464158246, 0.54586193936030902, 0.80422935674736418 },
    {  2.1896916551506909, 0.15421823380655666, 1.0951471700838054 },
};
// clang-format on

constexpr double pi = 3.141592653589793238462643383279502884;
} // namespace

void CubeBandLimit::prepare (double sampleRate) noexcept
{
    const double fs = std::max (1.0, sampleRate);
    // The edge stays at or below 0.15873 of the rate, so the tangent below has a small positive
    // argument and k is finite; at 32 kHz the edge is about 5079 Hz.
    const double edge = std::min (7000.0, 0.15873 * fs);

    // The bilinear transform, warped so that the passband edge lands on edge;
    // each stage scaled to unity at DC.
    const double k = 1.0 / std::tan (pi * edge / fs), kk = k * k;

    for (int i = 0; i < numStages; ++i)
    {
        const auto& p = prototype[i];
        const double d0 = kk + p.damping * k + p.pole;
        // At s = 0 a stage's gain is zero / pole, about 62.4 for the first, so the inverse brings
        // it to 1.
        const double dc = p.pole / p.zero;
        design[(size_t) i] = { dc * (kk + p.zero) / d0, dc * 2.0 * (p.zero - kk) / d0, dc * (kk + p.zero) / d0,
                               2.0 * (p.pole - kk) / d0, (kk - p.damping * k + p.pole) / d0 };
    }

    // History gathered under the old coefficients would ring through the new ones.
    reset();
}

void CubeBandLimit::reset() noexcept
{
    for (int i = 0; i < numStages; ++i)
        for (int ch = 0; ch < 2; ++ch)
            x1[i][ch] = x2[i][ch] = y1[i][ch] = y2[i][ch] = 0.0;
}

void CubeBandLimit::process (double left, double right, double& bandLeft, double& bandRight) noexcept
{
    double v[2] = { left, right };

    for (int i = 0; i < numStages; ++i)
    {
        const auto& c = design[(size_t) i];

        for (int ch = 0; ch < 2; ++ch)
        {
            const double x = v[ch];
            // The a1 term comes last because y1 is the newest value; the rest can be worked out
            // before it is ready.
            const double y = c.b0 * x + c.b1 * x1[i][ch] + c.b2 * x2[i][ch] - c.a2 * y2[i][ch] - c.a1 * y1[i][ch];
            // The older value must be shifted first, or both would hold x.
            x2[i][ch] = x1[i][ch];
            x1[i][ch] = x;
            y2[i][ch] = y1[i][ch];
            y1[i][ch] = y;
            v[ch] = y;
        }
    }

    bandLeft = v[0];
    bandRight = v[1];
}

void CubeBandLimit::processBlock (const float* left, const float* right, double* band, int numSamples) noexcept
{
#if VOXTRAM_SSE2
    // Both channels in one register, the same operations in the same order
    // as process().
    __m128d b0[numStages], b1[numStages], b2[numStages], a1[numStages], a2[numStages];
    __m128d px1[numStages], px2[numStages], py1[numStages], py2[numStages];

    for (int i = 0; i < numStages; ++i)
    {
        const auto& c = design[(size_t) i];
        b0[i] = _mm_set1_pd (c.b0), b1[i] = _mm_set1_pd (c.b1), b2[i] = _mm_set1_pd (c.b2);
        a1[i] = _mm_set1_pd (c.a1), a2[i] = _mm_set1_pd (c.a2);
        // _mm_set_pd takes the high lane first, so left sits in the low lane.
        px1[i] = _mm_set_pd (x1[i][1], x1[i][0]), px2[i] = _mm_set_pd (x2[i][1], x2[i][0]);
        py1[i] = _mm_set_pd (y1[i][1], y1[i][0]), py2[i] = _mm_set_pd (y2[i][1], y2[i][0]);
    }

    for (int n = 0; n < numSamples; ++n)
    {
        __m128d x = _mm_cvtps_pd (_mm_setr_ps (left[n], right[n], 0.0f, 0.0f));

        for (int i = 0; i < numStages; ++i)
        {
            const __m128d y = _mm_sub_pd (_mm_sub_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (b0[i], x), _mm_mul_pd (b1[i], px1[i])),
                                                                  _mm_mul_pd (b2[i], px2[i])),
                                                      _mm_mul_pd (a2[i], py2[i])),
                                          _mm_mul_pd (a1[i], py1[i]));
            px2[i] = px1[i];
            px1[i] = x;
            py2[i] = py1[i];
            py1[i] = y;
            x = y;
        }

        // The band buffer needs room for 2 * numSamples doubles, with no special alignment.
        _mm_storeu_pd (band + 2 * n, x);
    }

    const auto store = [] (double* lanes, __m128d value)
    {
        lanes[0] = _mm_cvtsd_f64 (value);
        lanes[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (value, value));
    };

    // Without this write-back the next call would resume from the history before this block.
    for (int i = 0; i < numStages; ++i)
        store (x1[i], px1[i]), store (x2[i], px2[i]), store (y1[i], py1[i]), store (y2[i], py2[i]);
#else
    for (int n = 0; n < numSamples; ++n)
        process (left[n], right[n], band[2 * n], band[2 * n + 1]);
#endif
}

} // namespace voxtram
