#pragma once

#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
 #define VOXTRAM_BIQUAD_SSE2 1
#else
 #define VOXTRAM_BIQUAD_SSE2 0
#endif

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

#if VOXTRAM_BIQUAD_SSE2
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

    const auto c = [] (double v) { return _mm_set1_pd (v); };
    const __m128d t = _mm_mul_pd (x, x);
    const __m128d p = _mm_add_pd (c (654729075.0), _mm_mul_pd (t, _mm_add_pd (c (91891800.0), _mm_mul_pd (t,
                      _mm_add_pd (c (2837835.0), _mm_mul_pd (t, _mm_add_pd (c (25740.0), _mm_mul_pd (t, c (55.0)))))))));
    const __m128d q = _mm_add_pd (c (654729075.0), _mm_mul_pd (t, _mm_add_pd (c (310134825.0), _mm_mul_pd (t,
                      _mm_add_pd (c (18918900.0), _mm_mul_pd (t, _mm_add_pd (c (315315.0), _mm_mul_pd (t,
                      _mm_add_pd (c (1485.0), t)))))))));
    return _mm_div_pd (_mm_mul_pd (x, p), q);
}
#endif

} // namespace voxtram
