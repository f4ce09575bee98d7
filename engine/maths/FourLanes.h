#pragma once

#include "engine/maths/FastTanh.h"

#include <algorithm>

namespace voxtram
{

// Four floats worked on together, with the comparisons a per-sample detector
// needs: one SSE register where there is one, four floats where not. Each
// operation is the same IEEE operation on each lane, and minOf / maxOf pick
// exactly what std::min / std::max pick (the first argument unless the
// second is strictly less / greater), so code written with it gives, lane by
// lane, the same bits as the same code written for one float.
struct FourLanes
{
    struct Mask;

#if VOXTRAM_BIQUAD_SSE2
    __m128 v;

    static FourLanes of (float a, float b, float c, float d) noexcept
    {
        return { _mm_setr_ps (a, b, c, d) };
    }
    static FourLanes all (float x) noexcept
    {
        return { _mm_set1_ps (x) };
    }
    static FourLanes load (const float* p) noexcept
    {
        return { _mm_loadu_ps (p) };
    }
    void store (float* p) const noexcept
    {
        _mm_storeu_ps (p, v);
    }

    friend FourLanes operator+ (FourLanes a, FourLanes b) noexcept
    {
        return { _mm_add_ps (a.v, b.v) };
    }
    friend FourLanes operator- (FourLanes a, FourLanes b) noexcept
    {
        return { _mm_sub_ps (a.v, b.v) };
    }
    friend FourLanes operator* (FourLanes a, FourLanes b) noexcept
    {
        return { _mm_mul_ps (a.v, b.v) };
    }
    // _mm_min_ps (x, y) is x < y ? x : y, so the arguments swap.
    friend FourLanes minOf (FourLanes a, FourLanes b) noexcept
    {
        return { _mm_min_ps (b.v, a.v) };
    }
    friend FourLanes maxOf (FourLanes a, FourLanes b) noexcept
    {
        return { _mm_max_ps (b.v, a.v) };
    }

    // Every lane the greatest of the four.
    FourLanes greatest() const noexcept
    {
        const __m128 pairs = _mm_max_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)));
        return { _mm_max_ps (pairs, _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (1, 0, 3, 2))) };
    }

    struct Mask
    {
        __m128 m;

        static Mask none() noexcept { return { _mm_setzero_ps() }; }
        static Mask every() noexcept { return { _mm_castsi128_ps (_mm_set1_epi32 (-1)) }; }
        friend Mask operator&& (Mask a, Mask b) noexcept { return { _mm_and_ps (a.m, b.m) }; }
        friend Mask operator|| (Mask a, Mask b) noexcept { return { _mm_or_ps (a.m, b.m) }; }
        // The lowest lane that is set, or -1.
        int firstSet() const noexcept
        {
            const int bits = _mm_movemask_ps (m);
            return bits == 0 ? -1 : __builtin_ctz ((unsigned) bits);
        }
    };

    friend Mask operator<(FourLanes a, FourLanes b) noexcept
    {
        return { _mm_cmplt_ps (a.v, b.v) };
    }
    friend Mask operator> (FourLanes a, FourLanes b) noexcept
    {
        return { _mm_cmpgt_ps (a.v, b.v) };
    }
    friend Mask operator>= (FourLanes a, FourLanes b) noexcept
    {
        return { _mm_cmpge_ps (a.v, b.v) };
    }
    friend FourLanes select (Mask m, FourLanes ifSet, FourLanes otherwise) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (m.m, ifSet.v), _mm_andnot_ps (m.m, otherwise.v)) };
    }
#else
    float v[4];

    static FourLanes of (float a, float b, float c, float d) noexcept
    {
        return { { a, b, c, d } };
    }
    static FourLanes all (float x) noexcept
    {
        return { { x, x, x, x } };
    }
    static FourLanes load (const float* p) noexcept
    {
        return { { p[0], p[1], p[2], p[3] } };
    }
    void store (float* p) const noexcept
    {
        std::copy (v, v + 4, p);
    }

    template <typename Op>
    static FourLanes each (FourLanes a, FourLanes b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }
    friend FourLanes operator+ (FourLanes a, FourLanes b) noexcept
    {
        return each (a, b,
                     [] (float x, float y)
                     {
            return x + y;
        });
    }
    friend FourLanes operator- (FourLanes a, FourLanes b) noexcept
    {
        return each (a, b,
                     [] (float x, float y)
                     {
            return x - y;
        });
    }
    friend FourLanes operator* (FourLanes a, FourLanes b) noexcept
    {
        return each (a, b,
                     [] (float x, float y)
                     {
            return x * y;
        });
    }
    friend FourLanes minOf (FourLanes a, FourLanes b) noexcept
    {
        return each (a, b,
                     [] (float x, float y)
                     {
            return std::min (x, y);
        });
    }
    friend FourLanes maxOf (FourLanes a, FourLanes b) noexcept
    {
        return each (a, b,
                     [] (float x, float y)
                     {
            return std::max (x, y);
        });
    }

    FourLanes greatest() const noexcept
    {
        return all (std::max (std::max (v[0], v[1]), std::max (v[2], v[3])));
    }

    struct Mask
    {
        bool m[4];

        static Mask none() noexcept { return { { false, false, false, false } }; }
        static Mask every() noexcept { return { { true, true, true, true } }; }
        friend Mask operator&& (Mask a, Mask b) noexcept
        {
            return { { a.m[0] && b.m[0], a.m[1] && b.m[1], a.m[2] && b.m[2], a.m[3] && b.m[3] } };
        }
        friend Mask operator|| (Mask a, Mask b) noexcept
        {
            return { { a.m[0] || b.m[0], a.m[1] || b.m[1], a.m[2] || b.m[2], a.m[3] || b.m[3] } };
        }
        int firstSet() const noexcept
        {
            for (int i = 0; i < 4; ++i)
                if (m[i])
                    return i;

            return -1;
        }
    };

    template <typename Op>
    static Mask test (FourLanes a, FourLanes b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }
    friend Mask operator<(FourLanes a, FourLanes b) noexcept
    {
        return test (a, b,
                     [] (float x, float y)
                     {
            return x < y;
        });
    }
    friend Mask operator> (FourLanes a, FourLanes b) noexcept
    {
        return test (a, b,
                     [] (float x, float y)
                     {
            return x > y;
        });
    }
    friend Mask operator>= (FourLanes a, FourLanes b) noexcept
    {
        return test (a, b,
                     [] (float x, float y)
                     {
            return x >= y;
        });
    }
    friend FourLanes select (Mask m, FourLanes ifSet, FourLanes otherwise) noexcept
    {
        FourLanes r;

        for (int i = 0; i < 4; ++i)
            r.v[i] = m.m[i] ? ifSet.v[i] : otherwise.v[i];

        return r;
    }
#endif
};

} // namespace voxtram
