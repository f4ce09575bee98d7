#pragma once

#include "engine/maths/DspMath.h"

#include <array>

namespace voxtram
{

// A JUCE design at `hz`, limited to 0.45 x the rate; a peak or shelf whose
// corner lies at or above Nyquist has no band to act on and passes the
// signal unchanged (designed there, it would be unstable).
template <typename Design>
std::array<float, 6> designedAt (double fs, float hz, Design&& design) noexcept
{
    const double corner = designableCornerHz (hz, fs);

    if (corner <= 0.0)
        return { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

    return design ((float) corner);
}

// The IIR 3-band EQ's sections as JUCE designs them (b0 b1 b2 a0 a1 a2, not
// yet normalised): a low shelf at 120 Hz (Q 0.75), a peak at 1.25 kHz (Q 0.9)
// and a high shelf at 6.2 kHz (Q 0.72). The EQ pass filters with them, and
// the linear-phase kernel takes their magnitude.
struct ThreeBandDesign
{
    std::array<float, 6> low, mid, high;

    static ThreeBandDesign at (double sampleRate, float lowDb, float midDb, float highDb) noexcept;
};

} // namespace voxtram
