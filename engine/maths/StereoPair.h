#pragma once

#include "engine/maths/FastTanh.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{

// Two floats, left and right, worked on together: one SSE register where
// there is one, two floats where not. Each operation is the same IEEE
// operation on each side, so a filter written with it gives, per side,
// exactly what the same filter gives written for one channel.
struct StereoPair
{
#if VOXTRAM_BIQUAD_SSE2
    __m128 v;

    static StereoPair of (float l, float r) noexcept
    {
        return { _mm_setr_ps (l, r, 0.0f, 0.0f) };
    }
    static StereoPair both (float x) noexcept
    {
        return { _mm_set1_ps (x) };
    }
    float left() const noexcept
    {
        return _mm_cvtss_f32 (v);
    }
    float right() const noexcept
    {
        return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept
    {
        return { _mm_add_ps (a.v, b.v) };
    }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept
    {
        return { _mm_sub_ps (a.v, b.v) };
    }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept
    {
        return { _mm_mul_ps (a.v, b.v) };
    }
    friend StereoPair abs (StereoPair a) noexcept
    {
        return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) };
    }
    friend StereoPair sqrt (StereoPair a) noexcept
    {
        return { _mm_sqrt_ps (a.v) };
    }
    friend StereoPair clamp (StereoPair a, float lo, float hi) noexcept
    {
        return { _mm_min_ps (_mm_max_ps (a.v, _mm_set1_ps (lo)), _mm_set1_ps (hi)) };
    }
    friend StereoPair tanh (StereoPair a) noexcept
    {
        return { fastTanh (a.v) };
    } // float precision
#else
    float l, r;

    static StereoPair of (float left, float right) noexcept
    {
        return { left, right };
    }
    static StereoPair both (float x) noexcept
    {
        return { x, x };
    }
    float left() const noexcept
    {
        return l;
    }
    float right() const noexcept
    {
        return r;
    }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept
    {
        return { a.l + b.l, a.r + b.r };
    }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept
    {
        return { a.l - b.l, a.r - b.r };
    }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept
    {
        return { a.l * b.l, a.r * b.r };
    }
    friend StereoPair abs (StereoPair a) noexcept
    {
        return { std::abs (a.l), std::abs (a.r) };
    }
    friend StereoPair sqrt (StereoPair a) noexcept
    {
        return { std::sqrt (a.l), std::sqrt (a.r) };
    }
    friend StereoPair clamp (StereoPair a, float lo, float hi) noexcept
    {
        return { std::clamp (a.l, lo, hi), std::clamp (a.r, lo, hi) };
    }
    friend StereoPair tanh (StereoPair a) noexcept
    {
        return { (float) fastTanh ((double) a.l), (float) fastTanh ((double) a.r) };
    }
#endif

    StereoPair& operator+= (StereoPair o) noexcept
    {
        return *this = *this + o;
    }
};

// A biquad with JUCE's coefficient layout and arithmetic (transposed direct
// form II: y = b0 x + s1; s1 = (b1 x - a1 y) + s2; s2 = b2 x - a2 y), on
// both sides at once.
struct StereoBiquad
{
    StereoPair b0 = StereoPair::both (1.0f), b1 = StereoPair::both (0.0f), b2 = StereoPair::both (0.0f),
               a1 = StereoPair::both (0.0f), a2 = StereoPair::both (0.0f);
    StereoPair s1 = StereoPair::both (0.0f), s2 = StereoPair::both (0.0f);

    // From JUCE's normalised coefficient array {b0, b1, b2, a1, a2}.
    template <typename Array>
    void setCoefficients (const Array& c) noexcept
    {
        b0 = StereoPair::both (c[0]);
        b1 = StereoPair::both (c[1]);
        b2 = StereoPair::both (c[2]);
        a1 = StereoPair::both (c[3]);
        a2 = StereoPair::both (c[4]);
    }

    void reset() noexcept { s1 = s2 = StereoPair::both (0.0f); }

    StereoPair process (StereoPair x) noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

} // namespace voxtram
