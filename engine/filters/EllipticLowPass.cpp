#include "engine/filters/EllipticLowPass.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{
namespace
{
// The analogue prototype, its passband edge at 1 rad/s: each section
// (s^2 + zero^2) / (s^2 + 2 sigma s + |pole|^2), poles at -sigma +- j omega.
struct PrototypeSection
{
    double zero, sigma, omega;
};

// Laid out by hand: the fourth-order elliptic prototype with 0.5 dB of
// ripple and 50 dB of stop band.
// clang-format off
constexpr PrototypeSection prototype[2] = {
    { 2.2189845111252318, 0.44091010629288646, 0.46008113701090664 },
    { 5.1150809660187430, 0.15235590945144115, 1.01954688029435680 },
};
// clang-format on
constexpr double passbandFloorDb = -0.5; // the gain at DC of an even order
} // namespace

std::array<BiquadCoefficients, 2> ellipticLowPass4 (double sampleRate, double edgeHz) noexcept
{
    const double fs = std::max (1.0, sampleRate);
    const double k = 2.0 * fs;
    const double edge = k * std::tan (3.14159265358979323846 * std::clamp (edgeHz, 1.0, 0.45 * fs) / fs);
    std::array<BiquadCoefficients, 2> sections;

    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& p = prototype[i];
        const double zz = p.zero * p.zero * edge * edge;
        const double b = 2.0 * p.sigma * edge, c = (p.sigma * p.sigma + p.omega * p.omega) * edge * edge;

        // The bilinear transform, s = k (1 - 1/z) / (1 + 1/z); each section
        // 1 at DC, the prototype's gain at DC on the first.
        const double a0 = k * k + b * k + c;
        const double dc = (c / zz) * (i == 0 ? std::pow (10.0, passbandFloorDb / 20.0) : 1.0);
        sections[i] = { dc * (k * k + zz) / a0, dc * 2.0 * (zz - k * k) / a0, dc * (k * k + zz) / a0, 2.0 * (c - k * k) / a0,
                        (k * k - b * k + c) / a0 };
    }

    return sections;
}

} // namespace voxtram
