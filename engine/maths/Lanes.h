/*
 * Lets per-sample code be written once and run on two or four floats together. Values enter
 * through of, all or load, pass through the operators, and leave through store or lane.
 * Comparisons give a Mask, which select uses to choose lane by lane where scalar code would
 * branch. The #if picks between two bodies for the same interface, an SSE register or a plain
 * array, so an operation added to one needs its twin in the other for callers to build on both
 * kinds of target.
 */
#pragma once

#include "engine/maths/FastTanh.h"
#include "engine/maths/Simd.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{

// N floats (2 or 4) worked on together: one SSE register where there is one
// (lanes past N unused), N floats where not. Each operation is the same IEEE
// operation on each lane, and minOf / maxOf pick exactly what std::min /
// std::max pick (the first argument unless the second is strictly less /
// greater), so code written with it gives, lane by lane, the same bits as the
// same code written for one float.
template <int N>
struct Lanes
{
    static_assert (N == 2 || N == 4, "one SSE register holds two or four lanes");

    // Each branch defines its own: a register of bit patterns with SSE2, an array of bools
    // without.
    struct Mask;

    // The two-lane spellings: a stereo pair's both sides, left and right.
    static Lanes both (float x) noexcept
    {
        // Member bodies of a template are instantiated only when used, so Lanes<4> can carry this
        // function and fails to build only if something calls it.
        static_assert (N == 2);
        return all (x);
    }
    float left() const noexcept
    {
        static_assert (N == 2);
        return lane<0>();
    }
    float right() const noexcept
    {
        static_assert (N == 2);
        return lane<1>();
    }

    Lanes& operator+= (Lanes o) noexcept { return *this = *this + o; }

#if VOXTRAM_SSE2
    // With N == 2 the upper two lanes still go through every operation. of and load zero them
    // while all fills them, and dividing two pairs made by of leaves NaN there (0 / 0), so no
    // result may depend on them.
    __m128 v;

    static Lanes of (float a, float b) noexcept
    {
        static_assert (N == 2);
        // setr takes its arguments in lane order, so a lands in lane 0, the left side.
        return { _mm_setr_ps (a, b, 0.0f, 0.0f) };
    }
    static Lanes of (float a, float b, float c, float d) noexcept
    {
        static_assert (N == 4);
        return { _mm_setr_ps (a, b, c, d) };
    }
    static Lanes all (float x) noexcept
    {
        return { _mm_set1_ps (x) };
    }
    // N floats from p (lanes past N zero), and N floats to p.
    static Lanes load (const float* p) noexcept
    {
        // The two-lane form reads exactly eight bytes, so p may point at the last two floats of a
        // buffer. Neither form needs p aligned.
        if constexpr (N == 4)
            return { _mm_loadu_ps (p) };
        else
            return { _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))) };
    }
    void store (float* p) const noexcept
    {
        // Only N floats are written; for a pair, whatever follows p[1] stays untouched.
        if constexpr (N == 4)
            _mm_storeu_ps (p, v);
        else
            _mm_storel_pi (reinterpret_cast<__m64*> (p), v);
    }
    template <int i>
    float lane() const noexcept
    {
        // Lane 0 can be read straight from the register; another lane is first copied across so
        // that it sits in lane 0.
        if constexpr (i == 0)
            return _mm_cvtss_f32 (v);
        else
            return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (i, i, i, i)));
    }
    // Four lanes from two pairs, and a pair back: lanes 0-1 (h = 0) or 2-3.
    static Lanes pairOf (Lanes<2> a, Lanes<2> b) noexcept
    {
        static_assert (N == 4);
        // movelh joins the low halves, giving {a0, a1, b0, b1}; the unused lanes of both pairs
        // drop out.
        return { _mm_movelh_ps (a.v, b.v) };
    }
    template <int h>
    Lanes<2> half() const noexcept
    {
        static_assert (N == 4);

        // Both forms zero the unused upper lanes of the pair. movehl takes its low half from the
        // high half of its second argument, so v comes second.
        if constexpr (h == 0)
            return { _mm_movelh_ps (v, _mm_setzero_ps()) };
        else
            return { _mm_movehl_ps (_mm_setzero_ps(), v) };
    }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept
    {
        return { _mm_add_ps (a.v, b.v) };
    }
    friend Lanes operator- (Lanes a, Lanes b) noexcept
    {
        return { _mm_sub_ps (a.v, b.v) };
    }
    friend Lanes operator* (Lanes a, Lanes b) noexcept
    {
        return { _mm_mul_ps (a.v, b.v) };
    }
    friend Lanes operator/ (Lanes a, Lanes b) noexcept
    {
        return { _mm_div_ps (a.v, b.v) };
    }
    friend Lanes abs (Lanes a) noexcept
    {
        // -0.0f has only the sign bit set, so andnot clears the sign and keeps the other bits.
        return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) };
    }
    friend Lanes sqrt (Lanes a) noexcept
    {
        return { _mm_sqrt_ps (a.v) };
    }
    friend Lanes clamp (Lanes a, float lo, float hi) noexcept
    {
        return { _mm_min_ps (_mm_max_ps (a.v, _mm_set1_ps (lo)), _mm_set1_ps (hi)) };
    }
    // To float precision (the scalar form below works in double).
    friend Lanes tanh (Lanes a) noexcept
    {
        return { fastTanh (a.v) };
    }
    // _mm_min_ps (x, y) is x < y ? x : y, so the arguments swap.
    friend Lanes minOf (Lanes a, Lanes b) noexcept
    {
        return { _mm_min_ps (b.v, a.v) };
    }
    friend Lanes maxOf (Lanes a, Lanes b) noexcept
    {
        // Swapped as in minOf: on a tie, or with a NaN on either side, _mm_max_ps returns its
        // second operand, here a, as std::max does.
        return { _mm_max_ps (b.v, a.v) };
    }

    // Every lane the greatest of the four.
    Lanes greatest() const noexcept
    {
        static_assert (N == 4);
        // The first step compares neighbours, the second the two halves: {1, 4, 3, 2} becomes {4,
        // 4, 3, 3}, then 4 in every lane.
        const __m128 pairs = _mm_max_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)));
        return { _mm_max_ps (pairs, _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (1, 0, 3, 2))) };
    }

    // Each lane is all ones or all zeros. The bitwise operators and select rely on this, so a mask
    // must come from a comparison, none, every or a combination of these.
    struct Mask
    {
        __m128 m;

        static Mask none() noexcept { return { _mm_setzero_ps() }; }
        // Sets the unused lanes of a pair as well; bits masks them off.
        static Mask every() noexcept { return { _mm_castsi128_ps (_mm_set1_epi32 (-1)) }; }
        friend Mask operator&& (Mask a, Mask b) noexcept { return { _mm_and_ps (a.m, b.m) }; }
        friend Mask operator|| (Mask a, Mask b) noexcept { return { _mm_or_ps (a.m, b.m) }; }
        // Bit i set where lane i is.
        int bits() const noexcept { return _mm_movemask_ps (m) & ((1 << N) - 1); }
        // The lowest lane that is set, or -1.
        int firstSet() const noexcept
        {
            // __builtin_ctz is undefined for 0, so the empty mask is tested first. Lanes 2 and 3
            // set give binary 1100, hence 2.
            const int set = bits();
            return set == 0 ? -1 : __builtin_ctz ((unsigned) set);
        }
    };

    // As with plain floats, a lane holding NaN on either side compares false in all three
    // comparisons, so a lane that is not less is not necessarily greater or equal.
    friend Mask operator<(Lanes a, Lanes b) noexcept
    {
        return { _mm_cmplt_ps (a.v, b.v) };
    }
    friend Mask operator> (Lanes a, Lanes b) noexcept
    {
        return { _mm_cmpgt_ps (a.v, b.v) };
    }
    friend Mask operator>= (Lanes a, Lanes b) noexcept
    {
        return { _mm_cmpge_ps (a.v, b.v) };
    }
    friend Lanes select (Mask m, Lanes ifSet, Lanes otherwise) noexcept
    {
        // Merges bits without branching: ifSet survives where the mask is ones, otherwise where it
        // is zeros. Both values are computed before the call, whichever lanes are chosen.
        return { _mm_or_ps (_mm_and_ps (m.m, ifSet.v), _mm_andnot_ps (m.m, otherwise.v)) };
    }
#else
    // v has another type here than in the SSE branch, so code that touches it directly has to sit
    // under the same #if.
    float v[N];

    static Lanes of (float a, float b) noexcept
    {
        static_assert (N == 2);
        return { { a, b } };
    }
    static Lanes of (float a, float b, float c, float d) noexcept
    {
        static_assert (N == 4);
        return { { a, b, c, d } };
    }
    static Lanes all (float x) noexcept
    {
        return each (
            [x] (int)
            {
            return x;
        });
    }
    static Lanes load (const float* p) noexcept
    {
        return each (
            [p] (int i)
            {
            return p[i];
        });
    }
    void store (float* p) const noexcept
    {
        std::copy (v, v + N, p);
    }
    template <int i>
    float lane() const noexcept
    {
        return v[i];
    }
    static Lanes pairOf (Lanes<2> a, Lanes<2> b) noexcept
    {
        static_assert (N == 4);
        return { { a.v[0], a.v[1], b.v[0], b.v[1] } };
    }
    template <int h>
    Lanes<2> half() const noexcept
    {
        static_assert (N == 4);
        // h = 0 gives lanes 0 and 1, h = 1 gives lanes 2 and 3.
        return { { v[2 * h], v[2 * h + 1] } };
    }

    // A lane by lane result from the lane's index.
    template <typename Op>
    static Lanes each (Op op) noexcept
    {
        // r starts uninitialised; the loop fills every lane before it is returned. This helper
        // belongs to the scalar branch alone, so code shared by both branches cannot call it.
        Lanes r;

        for (int i = 0; i < N; ++i)
            r.v[i] = op (i);

        return r;
    }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept
    {
        return each (
            [&] (int i)
            {
            return a.v[i] + b.v[i];
        });
    }
    friend Lanes operator- (Lanes a, Lanes b) noexcept
    {
        return each (
            [&] (int i)
            {
            return a.v[i] - b.v[i];
        });
    }
    friend Lanes operator* (Lanes a, Lanes b) noexcept
    {
        return each (
            [&] (int i)
            {
            return a.v[i] * b.v[i];
        });
    }
    friend Lanes operator/ (Lanes a, Lanes b) noexcept
    {
        return each (
            [&] (int i)
            {
            return a.v[i] / b.v[i];
        });
    }
    friend Lanes abs (Lanes a) noexcept
    {
        return each (
            [&] (int i)
            {
            return std::abs (a.v[i]);
        });
    }
    friend Lanes sqrt (Lanes a) noexcept
    {
        return each (
            [&] (int i)
            {
            return std::sqrt (a.v[i]);
        });
    }
    friend Lanes clamp (Lanes a, float lo, float hi) noexcept
    {
        return each (
            [&] (int i)
            {
            // lo must not exceed hi, or std::clamp has undefined behaviour.
            return std::clamp (a.v[i], lo, hi);
        });
    }
    friend Lanes tanh (Lanes a) noexcept
    {
        return each (
            [&] (int i)
            {
            // The value is worked out in double and rounded to float once, at the end.
            return (float) fastTanh ((double) a.v[i]);
        });
    }
    friend Lanes minOf (Lanes a, Lanes b) noexcept
    {
        return each (
            [&] (int i)
            {
            // The arguments keep their order, so a tie returns a, which matters for the sign when
            // the lanes hold 0 and -0.
            return std::min (a.v[i], b.v[i]);
        });
    }
    friend Lanes maxOf (Lanes a, Lanes b) noexcept
    {
        return each (
            [&] (int i)
            {
            return std::max (a.v[i], b.v[i]);
        });
    }

    Lanes greatest() const noexcept
    {
        static_assert (N == 4);
        return all (std::max (std::max (v[0], v[1]), std::max (v[2], v[3])));
    }

    struct Mask
    {
        bool m[N];

        template <typename Op>
        static Mask each (Op op) noexcept
        {
            Mask r;

            for (int i = 0; i < N; ++i)
                r.m[i] = op (i);

            return r;
        }

        static Mask none() noexcept
        {
            return each (
                [] (int)
                {
                return false;
            });
        }
        static Mask every() noexcept
        {
            return each (
                [] (int)
                {
                return true;
            });
        }
        friend Mask operator&& (Mask a, Mask b) noexcept
        {
            return each (
                [&] (int i)
                {
                return a.m[i] && b.m[i];
            });
        }
        friend Mask operator|| (Mask a, Mask b) noexcept
        {
            return each (
                [&] (int i)
                {
                return a.m[i] || b.m[i];
            });
        }
        // Packs the lanes as the SSE form does, lane 0 in the lowest bit: lanes 0 and 2 set give 1
        // + 4 = 5.
        int bits() const noexcept
        {
            int set = 0;

            for (int i = 0; i < N; ++i)
                set |= m[i] ? 1 << i : 0;

            return set;
        }
        int firstSet() const noexcept
        {
            // Going upwards makes the first hit the lowest set lane, the one the SSE form finds by
            // counting trailing zeros.
            for (int i = 0; i < N; ++i)
                if (m[i])
                    return i;

            return -1;
        }
    };

    friend Mask operator<(Lanes a, Lanes b) noexcept
    {
        return Mask::each (
            [&] (int i)
            {
            return a.v[i] < b.v[i];
        });
    }
    friend Mask operator> (Lanes a, Lanes b) noexcept
    {
        return Mask::each (
            [&] (int i)
            {
            return a.v[i] > b.v[i];
        });
    }
    friend Mask operator>= (Lanes a, Lanes b) noexcept
    {
        return Mask::each (
            [&] (int i)
            {
            return a.v[i] >= b.v[i];
        });
    }
    friend Lanes select (Mask m, Lanes ifSet, Lanes otherwise) noexcept
    {
        return each (
            [&] (int i)
            {
            // Only the pick is made per lane; both arguments were already evaluated in full, as in
            // the SSE form.
            return m.m[i] ? ifSet.v[i] : otherwise.v[i];
        });
    }
#endif
};

} // namespace voxtram
