/*
 * Filters stereo audio through a biquad and shapes the result with a tanh curve or with a cube
 * taken from a band-limited companion. setTarget stores where coefficients, drive and mix are to
 * go, and glide moves them one step per sample until all have arrived; the block forms then run on
 * constants. The filter state keeps running at mix 0, where the audio passes unchanged, so a
 * section fades in from a filter that already follows the signal. The register loops repeat the
 * scalar arithmetic in the same order, which keeps their results alike.
 */
#include "engine/filters/BiquadSection.h"

#include "engine/maths/Simd.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{
namespace
{
// Moves value toward target; true once it is there. The last step snaps:
// a remaining distance below 1e-13 of the value changes nothing audible in a
// float signal, and lets a settled section skip the glide altogether.
bool approach (double& value, double target, double rate) noexcept
{
    const double distance = target - value;

    // For targets between -1 and 1 the tolerance is an absolute 1e-13, so a value heading for 0
    // can arrive as well; a purely relative tolerance would shrink to nothing there.
    if (std::abs (distance) <= 1.0e-13 * std::max (1.0, std::abs (target)))
    {
        value = target;
        return true;
    }

    // Covers a fixed share of what is left: from 0 towards 1 at a rate of 0.1 the value runs 0.1,
    // 0.19, 0.271.
    value += distance * rate;
    return false;
}
} // namespace

void BiquadSection::reset() noexcept
{
    current = target = BiquadCoefficients {};
    drive = targetDrive = inverseDrive = 1.0;
    mix = targetMix = 0.0;
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0;
    // Holds because values and targets were just made equal. The cubic choice and levelShare are
    // not touched, so they outlive a reset.
    settled = true;

    for (int ch = 0; ch < 2; ++ch)
        t1[ch] = t2[ch] = e1[ch] = 0.0;

    // The companion's state was cleared together with the filter's, so it no longer counts as left
    // behind.
    companionCold = false;
}

void BiquadSection::useBandLimitedCube (double sampleRate) noexcept
{
    cubic = true;
    // The share of a one-pole smoother with a 10 Hz corner: about 0.00131 per sample at 48 kHz, a
    // time constant of some 764 samples or 16 ms.
    levelShare = 1.0 - std::exp (-6.283185307179586476925286766559 * 10.0 / std::max (1.0, sampleRate));
}

void BiquadSection::setTarget (const BiquadCoefficients& coefficients, double newDrive, double newMix) noexcept
{
    // Compared with the target rather than the current values, so repeating a setting neither
    // disturbs a glide under way nor sends a settled section back to the slower per-sample path.
    if (coefficients == target && newDrive == targetDrive && newMix == targetMix)
        return;

    target = coefficients;
    targetDrive = newDrive;
    targetMix = newMix;
    settled = false;
}

void BiquadSection::glide() noexcept
{
    bool done = approach (current.b0, target.b0, coefficientGlide);
    // The compound form evaluates approach each time; a short-circuiting && would hold back the
    // later values until the earlier ones had arrived.
    done &= approach (current.b1, target.b1, coefficientGlide);
    done &= approach (current.b2, target.b2, coefficientGlide);
    done &= approach (current.a1, target.a1, coefficientGlide);
    done &= approach (current.a2, target.a2, coefficientGlide);
    done &= approach (drive, targetDrive, levelGlide);
    // Has to follow the drive on each step: tanh (drive * y) * inverseDrive then keeps a gain near
    // 1 for small signals whatever the drive. The drive must not be 0.
    inverseDrive = 1.0 / drive;
    done &= approach (mix, targetMix, levelGlide);
    settled = done;
}

void BiquadSection::processBlock (float* left, float* right, int numSamples) noexcept
{
    // Shared by the loops below: if the glide ends after 100 samples of a 512-sample block, the
    // settled loop carries on at sample 100.
    int i = 0;

    // While gliding, every sample first moves the coefficients.
    for (; i < numSamples && ! settled; ++i)
    {
        glide();
        left[i] = (float) step (0, left[i]);
        right[i] = (float) step (1, right[i]);
    }

    if (i == numSamples)
        return;

    // Settled for the rest of the block. Legend: b0..a2 the coefficients;
    // l1, l2 and r1, r2 the two state registers of the left and right channel;
    // m the mix, d the drive and id its inverse.
    const double b0 = current.b0, b1 = current.b1, b2 = current.b2, a1 = current.a1, a2 = current.a2;
    const double m = mix, d = drive, id = inverseDrive;
    double l1 = s1[0], l2 = s2[0], r1 = s1[1], r2 = s2[1];

#if VOXTRAM_SSE2
    // At mix 0 the output needs no work, so that case is left to the scalar loop, which advances
    // the state and writes nothing.
    if (m != 0.0)
    {
        // Both channels in one register: the same operations in the same
        // order as the scalar form, so the same results.
        const __m128d vb0 = _mm_set1_pd (b0), vb1 = _mm_set1_pd (b1), vb2 = _mm_set1_pd (b2);
        const __m128d va1 = _mm_set1_pd (a1), va2 = _mm_set1_pd (a2);
        const __m128d vm = _mm_set1_pd (m), vd = _mm_set1_pd (d), vid = _mm_set1_pd (id);
        __m128d v1 = _mm_set_pd (r1, l1), v2 = _mm_set_pd (r2, l2);

        for (; i < numSamples; ++i)
        {
            const __m128d x = _mm_cvtps_pd (_mm_setr_ps (left[i], right[i], 0.0f, 0.0f));
            const __m128d y = _mm_add_pd (_mm_mul_pd (vb0, x), v1);
            // The first register takes the old value of the second, so it has to be updated before
            // v2.
            v1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (vb1, x), _mm_mul_pd (va1, y)), v2);
            v2 = _mm_sub_pd (_mm_mul_pd (vb2, x), _mm_mul_pd (va2, y));

            const __m128d t = fastTanh (_mm_mul_pd (vd, y));
            // A blend from input to shaped output: x = 0.4, a shaped value of 0.8 and a mix of
            // 0.25 give 0.5.
            const __m128d out = _mm_add_pd (x, _mm_mul_pd (vm, _mm_sub_pd (_mm_mul_pd (t, vid), x)));
            const __m128 rounded = _mm_cvtpd_ps (out);
            left[i] = _mm_cvtss_f32 (rounded);
            right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (rounded, rounded, 1));
        }

        // The low lane is the left channel and the high lane the right, as loaded above, where
        // _mm_set_pd takes the high lane first.
        l1 = _mm_cvtsd_f64 (v1);
        r1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (v1, v1));
        l2 = _mm_cvtsd_f64 (v2);
        r2 = _mm_cvtsd_f64 (_mm_unpackhi_pd (v2, v2));
    }
#endif

    // With SSE2 this loop has samples left only at mix 0; without it, it does all the settled
    // work.
    for (; i < numSamples; ++i)
    {
        const double xl = left[i], xr = right[i];
        const double yl = b0 * xl + l1;
        const double yr = b0 * xr + r1;
        l1 = b1 * xl - a1 * yl + l2;
        r1 = b1 * xr - a1 * yr + r2;
        l2 = b2 * xl - a2 * yl;
        r2 = b2 * xr - a2 * yr;

        if (m != 0.0) // with the mix at 0 the input passes as it is
        {
            left[i] = (float) (xl + m * (fastTanh (d * yl) * id - xl));
            right[i] = (float) (xr + m * (fastTanh (d * yr) * id - xr));
        }
    }

    s1[0] = l1;
    s2[0] = l2;
    s1[1] = r1;
    s2[1] = r2;
}

// band holds the two channels' companions interleaved. It enters as the companion of this
// section's input and leaves as that of its output, ready for the next section.
void BiquadSection::processBlock (float* left, float* right, double* band, int numSamples) noexcept
{
    int i = 0;

    // While gliding, every sample first moves the coefficients.
    for (; i < numSamples && ! settled; ++i)
    {
        double l = left[i], r = right[i];
        process (l, r, band[2 * i], band[2 * i + 1]);
        left[i] = (float) l;
        right[i] = (float) r;
    }

    if (i == numSamples)
        return;

    // passSideBySide advances the filter but not the companion, and marks the section for it. This
    // has to come before the settled loop reads t1, t2 and e1.
    warmCompanion();
    // The drive no longer moves once settled, so one shape serves the rest of the block.
    const auto k = shapeFor (drive, inverseDrive);

    // An exact comparison is enough, because approach snaps the mix onto its target. The template
    // argument then keeps the blend out of the inner loop.
    if (mix == 1.0)
        settledBlock<true> (left + i, right + i, band + 2 * i, numSamples - i, k);
    else
        settledBlock<false> (left + i, right + i, band + 2 * i, numSamples - i, k);
}

template <bool whole>
void BiquadSection::settledBlock (float* left, float* right, double* band, int numSamples, const Shape& k) noexcept
{
    int i = 0;

#if VOXTRAM_SSE2
    if (mix != 0.0)
    {
        // Both channels in one register: the same operations in the same
        // order as stepCubic(), so the same results. Legend: b0..a2 the
        // coefficients; v1, v2 the filter's state, w1, w2 the companion's,
        // level its level.
        const auto c = [] (double value)
        {
            return _mm_set1_pd (value);
        };
        const __m128d b0 = c (current.b0), b1 = c (current.b1), b2 = c (current.b2), a1 = c (current.a1), a2 = c (current.a2);
        const __m128d share = c (levelShare), cube = c (k.c), weight = c (k.levelWeight), clamp = c (k.clamp);
        const __m128d m = c (mix), one = c (1.0), three = c (3.0), half = c (0.5), slope = c (clampedSlope);
        // Minus zero has only its sign bit set, so an exclusive or with it negates a value.
        const __m128d sign = c (-0.0);
        __m128d v1 = _mm_set_pd (s1[1], s1[0]), v2 = _mm_set_pd (s2[1], s2[0]);
        __m128d w1 = _mm_set_pd (t1[1], t1[0]), w2 = _mm_set_pd (t2[1], t2[0]);
        __m128d level = _mm_set_pd (e1[1], e1[0]);

        for (; i < numSamples; ++i)
        {
            const __m128d x = _mm_cvtps_pd (_mm_setr_ps (left[i], right[i], 0.0f, 0.0f));
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), v1);
            v1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), v2);
            v2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));

            const __m128d u = _mm_loadu_pd (band + 2 * i);

            // The companion passes through the same coefficients with a state of its own, so v is
            // to the band-limited input what y is to the full one.
            const __m128d v = _mm_add_pd (_mm_mul_pd (b0, u), w1);
            w1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, u), _mm_mul_pd (a1, v)), w2);
            w2 = _mm_sub_pd (_mm_mul_pd (b2, u), _mm_mul_pd (a2, v));
            // A running mean square of v for each channel: a steady v of 0.5 brings it to 0.25.
            level = _mm_add_pd (level, _mm_mul_pd (share, _mm_sub_pd (_mm_mul_pd (v, v), level)));

            // Louder signals get a weaker cube with a wider range. Where weight * level is 1, r is
            // 2, so the cube's factor falls to a quarter and the limit doubles; cg * limit * limit
            // stays the same at any level.
            const __m128d r = _mm_add_pd (one, _mm_mul_pd (weight, level));
            const __m128d cg = _mm_div_pd (cube, _mm_mul_pd (r, r));
            // The slope of cg * v^3 is 3 cg v^2, and with the mean square in place of v^2 this is
            // its average, the gain the cube takes away.
            const __m128d t = _mm_mul_pd (three, _mm_mul_pd (cg, level));
            const __m128d limit = _mm_mul_pd (clamp, r);
            const __m128d vc = _mm_min_pd (_mm_max_pd (v, _mm_xor_pd (limit, sign)), limit);
            // The part of y outside the companion loses that average gain, while v itself goes
            // through the cube. Within the limit vc equals v and the last term is 0; beyond it the
            // cubic term stays constant and the excess is reduced by the fixed slope.
            const __m128d z = _mm_sub_pd (_mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (t, _mm_sub_pd (y, v))),
                                                      _mm_mul_pd (cg, _mm_mul_pd (_mm_mul_pd (vc, vc), vc))),
                                          _mm_mul_pd (slope, _mm_sub_pd (v, vc)));

            // A sine of amplitude A has a mean square of A^2 / 2, so half of t is 3/4 cg A^2, just
            // what a cube takes from the sine's fundamental. The companion handed on thus follows
            // the level without gaining harmonics.
            const __m128d shaped = _mm_sub_pd (v, _mm_mul_pd (_mm_mul_pd (half, t), v));
            __m128d out;

            if constexpr (whole)
            {
                out = z;
                _mm_storeu_pd (band + 2 * i, shaped);
            }
            else
            {
                out = _mm_add_pd (x, _mm_mul_pd (m, _mm_sub_pd (z, x)));
                // The companion is blended by the same mix as the audio, so that it still matches
                // what the next section hears.
                _mm_storeu_pd (band + 2 * i, _mm_add_pd (u, _mm_mul_pd (m, _mm_sub_pd (shaped, u))));
            }

            const __m128 rounded = _mm_cvtpd_ps (out);
            left[i] = _mm_cvtss_f32 (rounded);
            right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (rounded, rounded, 1));
        }

        const auto store = [] (double* lanes, __m128d value)
        {
            lanes[0] = _mm_cvtsd_f64 (value);
            lanes[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (value, value));
        };
        store (s1, v1), store (s2, v2), store (t1, w1), store (t2, w2), store (e1, level);
    }
#endif

    for (; i < numSamples; ++i)
    {
        double l = left[i], r = right[i];
        l = stepCubic (0, l, band[2 * i], k);
        r = stepCubic (1, r, band[2 * i + 1], k);
        left[i] = (float) l;
        right[i] = (float) r;
    }
}

void BiquadSection::bendBlock (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Rare: only a sample beyond the knee is worked on.
        if (std::abs (left[i]) > (float) kneeStart)
            left[i] = (float) bend (left[i]);

        if (std::abs (right[i]) > (float) kneeStart)
            right[i] = (float) bend (right[i]);
    }
}

void BiquadSection::passSideBySide (BiquadSection* const* run, int count, const float* left, const float* right,
                                    int numSamples) noexcept
{
    // The loops below leave t1, t2 and e1 where they are, so the sections are marked before their
    // companions are used again.
    for (int k = 0; k < count; ++k)
        run[k]->companionCold = true;

    // Four at a time at most: the states stay in registers.
    for (int k = 0; k < count; k += 4)
    {
        // Seven passing sections go as a run of four and a run of three. The fixed counts let the
        // templates below size their arrays at compile time.
        switch (std::min (4, count - k))
        {
            case 1:
                passSideBySide<1> (run + k, left, right, numSamples);
                break;
            case 2:
                passSideBySide<2> (run + k, left, right, numSamples);
                break;
            case 3:
                passSideBySide<3> (run + k, left, right, numSamples);
                break;
            default:
                passSideBySide<4> (run + k, left, right, numSamples);
        }
    }
}

template <int count>
void BiquadSection::passSideBySide (BiquadSection* const* run, const float* left, const float* right, int numSamples) noexcept
{
#if VOXTRAM_SSE2
    // Each section's state, both channels in one register: the same
    // operations in the same order as processBlock()'s.
    __m128d b0[count], b1[count], b2[count], a1[count], a2[count], v1[count], v2[count];

    for (int k = 0; k < count; ++k)
    {
        // The coefficients are read once for the whole block, so the sections must be settled; a
        // glide would not move here.
        const auto& c = run[k]->current;
        b0[k] = _mm_set1_pd (c.b0), b1[k] = _mm_set1_pd (c.b1), b2[k] = _mm_set1_pd (c.b2);
        a1[k] = _mm_set1_pd (c.a1), a2[k] = _mm_set1_pd (c.a2);
        v1[k] = _mm_set_pd (run[k]->s1[1], run[k]->s1[0]), v2[k] = _mm_set_pd (run[k]->s2[1], run[k]->s2[0]);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const __m128d x = _mm_cvtps_pd (_mm_setr_ps (left[i], right[i], 0.0f, 0.0f));

        for (int k = 0; k < count; ++k)
        {
            // The output serves only the feedback and is then dropped, since at mix 0 the audio
            // stays as it is.
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0[k], x), v1[k]);
            v1[k] = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1[k], x), _mm_mul_pd (a1[k], y)), v2[k]);
            v2[k] = _mm_sub_pd (_mm_mul_pd (b2[k], x), _mm_mul_pd (a2[k], y));
        }
    }

    for (int k = 0; k < count; ++k)
    {
        // Only the filter state goes back to the section, which lets a later block take it up at
        // the next sample.
        run[k]->s1[0] = _mm_cvtsd_f64 (v1[k]), run[k]->s1[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (v1[k], v1[k]));
        run[k]->s2[0] = _mm_cvtsd_f64 (v2[k]), run[k]->s2[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (v2[k], v2[k]));
    }
#else
    // Each section's state, both channels side by side: the same operations
    // in the same order as processBlock()'s.
    double b0[count], b1[count], b2[count], a1[count], a2[count], l1[count], l2[count], r1[count], r2[count];

    for (int k = 0; k < count; ++k)
    {
        const auto& c = run[k]->current;
        b0[k] = c.b0, b1[k] = c.b1, b2[k] = c.b2, a1[k] = c.a1, a2[k] = c.a2;
        l1[k] = run[k]->s1[0], l2[k] = run[k]->s2[0], r1[k] = run[k]->s1[1], r2[k] = run[k]->s2[1];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Read once per sample for all the sections, which is right only because none of them
        // changes the audio.
        const double xl = left[i], xr = right[i];

        for (int k = 0; k < count; ++k)
        {
            const double yl = b0[k] * xl + l1[k];
            const double yr = b0[k] * xr + r1[k];
            // As in the register form, the first state takes the old second one, so l2 and r2 are
            // updated last.
            l1[k] = b1[k] * xl - a1[k] * yl + l2[k];
            r1[k] = b1[k] * xr - a1[k] * yr + r2[k];
            l2[k] = b2[k] * xl - a2[k] * yl;
            r2[k] = b2[k] * xr - a2[k] * yr;
        }
    }

    for (int k = 0; k < count; ++k)
        run[k]->s1[0] = l1[k], run[k]->s2[0] = l2[k], run[k]->s1[1] = r1[k], run[k]->s2[1] = r2[k];
#endif
}

} // namespace voxtram
