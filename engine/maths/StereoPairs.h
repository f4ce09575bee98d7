#pragma once

#include "engine/maths/FourLanes.h"
#include "engine/maths/StereoPair.h"

namespace voxtram
{

// Two stereo pairs in one register and back: so that two stages of a
// stereo filter (one a sample behind the other) or two followers of the
// same pair run as one four-lane operation.
inline FourLanes joined (StereoPair lower, StereoPair upper) noexcept
{
#if VOXTRAM_SSE2
    return { _mm_movelh_ps (lower.v, upper.v) };
#else
    return FourLanes::of (lower.left(), lower.right(), upper.left(), upper.right());
#endif
}

inline StereoPair lowerPair (FourLanes x) noexcept
{
#if VOXTRAM_SSE2
    return { _mm_movelh_ps (x.v, _mm_setzero_ps()) };
#else
    return StereoPair::of (x.lane<0>(), x.lane<1>());
#endif
}

inline StereoPair upperPair (FourLanes x) noexcept
{
#if VOXTRAM_SSE2
    return { _mm_movehl_ps (_mm_setzero_ps(), x.v) };
#else
    return StereoPair::of (x.lane<2>(), x.lane<3>());
#endif
}

// A biquad on four lanes with coefficients of its own in each pair (the
// arithmetic of StereoBiquad).
struct FourLaneBiquad
{
    FourLanes b0 = FourLanes::all (1.0f), b1 = FourLanes::all (0.0f), b2 = FourLanes::all (0.0f), a1 = FourLanes::all (0.0f),
              a2 = FourLanes::all (0.0f);
    FourLanes s1 = FourLanes::all (0.0f), s2 = FourLanes::all (0.0f);

    // The lower pair's {b0, b1, b2, a1, a2}, then the upper pair's.
    template <typename Array>
    void setCoefficients (const Array& lower, const Array& upper) noexcept
    {
        const auto both = [&] (int i)
        {
            return FourLanes::of ((float) lower[i], (float) lower[i], (float) upper[i], (float) upper[i]);
        };
        b0 = both (0), b1 = both (1), b2 = both (2), a1 = both (3), a2 = both (4);
    }

    void reset() noexcept { s1 = s2 = FourLanes::all (0.0f); }

    FourLanes process (FourLanes x) noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

} // namespace voxtram
