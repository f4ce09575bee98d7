#pragma once

#include "engine/filters/RbjDesign.h"
#include "engine/maths/FastTanh.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{

// One saturating biquad for both channels. Coefficients, drive and mix glide
// toward their targets every sample (coefficients by 0.16 of the distance,
// drive and mix by 0.09); the filtered sample y is saturated and mixed
// against the input, and the result is rounded to float. Both channels always
// get the same targets and the same number of samples, so they share one
// glide.
//
// Two saturations. Plain: tanh(drive y)/drive. Band-limited, for audio: the
// section also filters a band-limited companion of its input (the input
// through a CubeBandLimit, then every section before it), and shapes y with
// the cube of its own filtered companion v, which lies wholly below Nyquist:
//   out = (1 - 3 c g e) y + c g (3 e v - v^3),   c = drive^2 / 3,
// e the mean square of v (a one-pole smoother at 10 Hz) and g = 1 / (1 +
// 0.625 drive^2 e)^2. The linear path is y itself, so the response is the
// filter's; for a tone, the fundamental loses 3/4 c g A^2 and the cube adds
// H3 at c g A^2 / 4, as tanh does to its first terms, and g falls with the
// level as tanh's H3 falls behind the cube (matched to first order). The
// term in e compresses what the companion lacks (the harmonics the sections
// before made, and what lies above the band limit) as tanh's slope would.
// A steady tone never folds the curve over, at any level; a peak too quick
// for e is clamped where the curve's slope falls to 0.2, and the curve goes
// on at that slope. The companion moves on as (1 - 3/2 c g e) v: the
// fundamental as the section compressed it, without the cube's harmonics,
// which the next section therefore never cubes again.
class BiquadSection
{
public:
    // Passes audio unchanged: b0 = 1, every other coefficient 0, drive 1,
    // mix 0; the companion's filter and level at rest. The saturation stays
    // as chosen.
    void reset() noexcept;

    // The band-limited saturation, its level smoothers set for the rate.
    void useBandLimitedCube (double sampleRate) noexcept;
    bool bandLimited() const noexcept { return cubic; }

    void setTarget (const BiquadCoefficients& coefficients, double drive, double mix) noexcept;

    // One sample of each channel, in place (plain saturation).
    void process (double& left, double& right) noexcept
    {
        if (! settled)
            glide();

        left = step (0, left);
        right = step (1, right);
    }

    // One sample of each channel and of their companions, in place
    // (band-limited saturation).
    void process (double& left, double& right, double& bandLeft, double& bandRight) noexcept
    {
        if (! settled)
            glide();

        warmCompanion();
        const auto k = shapeFor (drive, inverseDrive);
        left = stepCubic (0, left, bandLeft, k);
        right = stepCubic (1, right, bandRight, k);
    }

    // A block of both channels, in place. Sample for sample the same as
    // process(); the only dependency from one sample to the next is the
    // filter state, so the saturation of successive samples overlaps.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // The same with the companions, band interleaved (left, right, left, ...).
    void processBlock (float* left, float* right, double* band, int numSamples) noexcept;

    // Settled with the mix at 0: the section passes audio as it is, and only
    // its filter state moves.
    bool passesThrough() const noexcept { return settled && mix == 0.0; }

    // Sections that all pass audio through, over one block side by side:
    // each one's state moves exactly as its processBlock() would move it,
    // and the block (and any companion) is left as it is.
    static void passSideBySide (BiquadSection* const* run, int count, const float* left, const float* right,
                                int numSamples) noexcept;

    const BiquadCoefficients& currentCoefficients() const noexcept { return current; }
    double currentMix() const noexcept { return mix; }

private:
    static constexpr double coefficientGlide = 0.16;
    static constexpr double levelGlide = 0.09;

    void glide() noexcept;
    template <int count>
    static void passSideBySide (BiquadSection* const* run, const float* left, const float* right, int numSamples) noexcept;

    // The band-limited saturation's constants for a drive: c, the level's
    // weight in g, and the companion's clamp at e = 0 (where 3 c v^2 = 0.8).
    struct Shape
    {
        double c, levelWeight, clamp;
    };

    static Shape shapeFor (double drive, double inverseDrive) noexcept
    {
        const double squared = drive * drive;
        return { squared / 3.0, 0.625 * squared, 0.89442719099991588 * inverseDrive };
    }

    // The curve's slope where the clamp holds it.
    static constexpr double clampedSlope = 0.8;

    // A section fading in after passing audio through starts its companion's
    // filter from its own filter's state, and its level from silence.
    void warmCompanion() noexcept
    {
        if (! companionCold || mix == 0.0)
            return;

        for (int ch = 0; ch < 2; ++ch)
        {
            t1[ch] = s1[ch];
            t2[ch] = s2[ch];
            e1[ch] = 0.0;
        }

        companionCold = false;
    }

public:
    // Beyond a knee at 1.5 a sample bends toward a ceiling of 2 (above
    // anything a -6 dBFS tone reaches through the strongest tone set-up):
    // a run of band-limited sections, each monotone but not bounded alone,
    // ends bounded.
    static constexpr double kneeStart = 1.5, ceiling = 2.0;

    static double bend (double z) noexcept
    {
        const double a = std::abs (z);

        if (a <= kneeStart)
            return z;

        const double over = a - kneeStart;
        return std::copysign (kneeStart + over / (1.0 + over / (ceiling - kneeStart)), z);
    }

    // bend() on a block of both channels, in place.
    static void bendBlock (float* left, float* right, int numSamples) noexcept;

private:
    double stepCubic (int channel, double x, double& band, const Shape& k) noexcept
    {
        const double y = current.b0 * x + s1[channel];
        s1[channel] = current.b1 * x - current.a1 * y + s2[channel];
        s2[channel] = current.b2 * x - current.a2 * y;

        if (mix == 0.0)
        {
            companionCold = true;
            return (double) (float) x;
        }

        // The companion through the same filter, and its level.
        const double u = band;
        const double v = current.b0 * u + t1[channel];
        t1[channel] = current.b1 * u - current.a1 * v + t2[channel];
        t2[channel] = current.b2 * u - current.a2 * v;
        e1[channel] += levelShare * (v * v - e1[channel]);

        const double e = e1[channel];
        const double r = 1.0 + k.levelWeight * e;
        const double cg = k.c / (r * r);
        const double cge = cg * e;
        const double limit = k.clamp * r;
        const double vc = std::min (std::max (v, -limit), limit);
        const double t = 3.0 * cge;
        const double z = y - t * (y - v) - cg * (vc * vc * vc) - clampedSlope * (v - vc);
        const double shaped = v - 0.5 * t * v;

        if (mix == 1.0)
        {
            band = shaped;
            return (double) (float) z;
        }

        band = u + mix * (shaped - u);
        return (double) (float) (x + mix * (z - x));
    }

    double step (int channel, double x) noexcept
    {
        // Transposed direct form II; s1, s2 are the two state registers.
        const double y = current.b0 * x + s1[channel];
        s1[channel] = current.b1 * x - current.a1 * y + s2[channel];
        s2[channel] = current.b2 * x - current.a2 * y;

        if (mix == 0.0)
            return (double) (float) x;

        return (double) (float) (x + mix * (fastTanh (drive * y) * inverseDrive - x));
    }

    BiquadCoefficients current, target;
    double drive = 1.0, targetDrive = 1.0, mix = 0.0, targetMix = 0.0, inverseDrive = 1.0;
    double s1[2] {}, s2[2] {};
    bool settled = true;

    // The band-limited saturation: the companion's filter state (t1, t2) and
    // level (e1), the level smoother's share a sample.
    bool cubic = false, companionCold = false;
    double levelShare = 0.0;
    double t1[2] {}, t2[2] {}, e1[2] {};

    template <bool whole>
    void settledBlock (float* left, float* right, double* band, int numSamples, const Shape& k) noexcept;
};

} // namespace voxtram
