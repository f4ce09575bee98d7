#pragma once

#include "engine/maths/Simd.h"

#include <cmath>

namespace voxtram
{

// tanh in double precision, accurate to about 3e-14 relative: far finer than
// the float signal it shapes, at a fraction of the library call's cost.
// Below |x| = 2 it is the [9/10] Pade approximant (the ninth convergent of
// tanh's continued fraction x/(1 + x^2/(3 + x^2/(5 + ...)))), one division;
// above, 1 - 2/(e^2|x| + 1), which has no cancellation there.
inline double fastTanh (double x) noexcept
{
    const double a = std::abs (x);

    if (a < 2.0)
    {
        const double t = x * x;
        const double p = 654729075.0 + t * (91891800.0 + t * (2837835.0 + t * (25740.0 + t * 55.0)));
        const double q = 654729075.0 + t * (310134825.0 + t * (18918900.0 + t * (315315.0 + t * (1485.0 + t))));
        return x * p / q;
    }

    if (a > 20.0)
        return std::copysign (1.0, x);

    return std::copysign (1.0 - 2.0 / (std::exp (2.0 * a) + 1.0), x);
}

#if VOXTRAM_SSE2
// Two lanes at once: the same approximant with the same operations; a lane
// at 2 or above takes the scalar form.
inline __m128d fastTanh (__m128d x) noexcept
{
    const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x);

    if (_mm_movemask_pd (_mm_cmplt_pd (magnitude, _mm_set1_pd (2.0))) != 3)
    {
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, x);
        return _mm_set_pd (fastTanh (lanes[1]), fastTanh (lanes[0]));
    }

    const auto c = [] (double v)
    {
        return _mm_set1_pd (v);
    };
    const __m128d t = _mm_mul_pd (x, x);
    // Laid out by hand: the two polynomials in Horner form, a power a line.
    // clang-format off
    const __m128d p = _mm_add_pd (c (654729075.0), _mm_mul_pd (t, _mm_add_pd (c (91891800.0), _mm_mul_pd (t,
                      _mm_add_pd (c (2837835.0), _mm_mul_pd (t, _mm_add_pd (c (25740.0), _mm_mul_pd (t, c (55.0)))))))));
    const __m128d q = _mm_add_pd (c (654729075.0), _mm_mul_pd (t, _mm_add_pd (c (310134825.0), _mm_mul_pd (t,
                      _mm_add_pd (c (18918900.0), _mm_mul_pd (t, _mm_add_pd (c (315315.0), _mm_mul_pd (t,
                      _mm_add_pd (c (1485.0), t)))))))));
    // clang-format on
    return _mm_div_pd (_mm_mul_pd (x, p), q);
}

// tanh of four floats to float precision (a few units in the last place): a
// [13/6] minimax rational in x over |x| <= 7.90531, beyond which tanh rounds
// to +/-1 in float (the approximation Eigen uses for float tanh). One
// division for four values.
inline __m128 fastTanh (__m128 x) noexcept
{
    const auto c = [] (float v)
    {
        return _mm_set1_ps (v);
    };
    const __m128 clamped = _mm_max_ps (_mm_min_ps (x, c (7.90531110763549805f)), c (-7.90531110763549805f));
    const __m128 x2 = _mm_mul_ps (clamped, clamped);

    __m128 p = _mm_add_ps (_mm_mul_ps (x2, c (-2.76076847742355e-16f)), c (2.00018790482477e-13f));
    p = _mm_add_ps (_mm_mul_ps (x2, p), c (-8.60467152213735e-11f));
    p = _mm_add_ps (_mm_mul_ps (x2, p), c (5.12229709037114e-08f));
    p = _mm_add_ps (_mm_mul_ps (x2, p), c (1.48572235717979e-05f));
    p = _mm_add_ps (_mm_mul_ps (x2, p), c (6.37261928875436e-04f));
    p = _mm_add_ps (_mm_mul_ps (x2, p), c (4.89352455891786e-03f));
    p = _mm_mul_ps (clamped, p);

    __m128 q = _mm_add_ps (_mm_mul_ps (x2, c (1.19825839466702e-06f)), c (1.18534705686654e-04f));
    q = _mm_add_ps (_mm_mul_ps (x2, q), c (2.26843463243900e-03f));
    q = _mm_add_ps (_mm_mul_ps (x2, q), c (4.89352518554385e-03f));

    // Below 0.0004 tanh(x) is x to float precision.
    const __m128 tiny = _mm_cmplt_ps (_mm_andnot_ps (c (-0.0f), x), c (0.0004f));
    const __m128 r = _mm_div_ps (p, q);
    return _mm_or_ps (_mm_and_ps (tiny, x), _mm_andnot_ps (tiny, r));
}
#endif

} // namespace voxtram
