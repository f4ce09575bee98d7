#pragma once

#include "engine/filters/RbjDesign.h"

#include <array>

namespace voxtram
{

// A fourth-order elliptic low-pass as two biquads: within 0.5 dB (between
// -0.5 and 0 dB) up to edgeHz, at least 50 dB down from 2.07 times edgeHz
// (the analogue prototype's; the bilinear transform brings it a little
// lower), the edge kept in place by prewarping. edgeHz is limited to
// 0.45 x sampleRate.
std::array<BiquadCoefficients, 2> ellipticLowPass4 (double sampleRate, double edgeHz) noexcept;

} // namespace voxtram
