#pragma once

#include "engine/maths/Lanes.h"

namespace voxtram
{

// Two floats, left and right, worked on together, so that a filter written
// with them gives, per side, exactly what the same filter gives written for
// one channel.
using StereoPair = Lanes<2>;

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
