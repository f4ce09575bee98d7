/*
 * Builds a 257-tap symmetric kernel in three steps: an FIR for the low, mid and high gains, its
 * magnitude times that of four biquads at 512 frequencies, and an inverse cosine sum centred on
 * tap 128.
 */
#pragma once

// The linear-phase kernel design written the straightforward way, term for
// term as described: 512 x 257 complex terms for the 3-band magnitude, the
// tone sections' complex responses, and 257 x 512 cosines for the kernel.
// A reference for the engine's table-driven design.

#include "engine/eq/LinearPhaseKernel.h"
#include "engine/filters/RbjDesign.h"

#include <complex>
#include <vector>

namespace voxtram::reference
{

inline std::vector<double> straightLinearPhaseKernel (double fs, const LinearPhaseInputs& in)
{
    constexpr int taps = 257, bins = 512;
    const double twoPi = 6.283185307179586476925286766559;
    const auto lp220 = LinearPhaseKernel::lowPassPrototype (fs, 220.0);
    const auto lp3600 = LinearPhaseKernel::lowPassPrototype (fs, 3600.0);
    const auto gain = [] (float db)
    {
        // At -100 dB and below a band is exactly zero, not merely small; -20 dB gives 0.1.
        return db <= -100.0f ? 0.0 : std::pow (10.0, db / 20.0);
    };

    std::vector<double> k3 (taps);

    // With all three gains at 0 dB both low-passes cancel out and a unit impulse at tap 128 is
    // left.
    for (int i = 0; i < taps; ++i)
        k3[(size_t) i] = gain (in.eqLowDb) * lp220[(size_t) i] + gain (in.eqMidDb) * (lp3600[(size_t) i] - lp220[(size_t) i])
                         + gain (in.eqHighDb) * ((i == 128 ? 1.0 : 0.0) - lp3600[(size_t) i]);

    const BiquadCoefficients sections[] = {
        rbj::highPass (fs, in.hpfHz, 0.707),
        rbj::peak (fs, 320.0, 1.0, in.mudDb),
        rbj::peak (fs, in.presenceHz, in.presenceQ, in.presenceDb),
        rbj::highShelf (fs, in.airHz, 0.72, in.airDb),
    };

    std::vector<double> m (bins);

    for (int k = 0; k < bins; ++k)
    {
        const double w = twoPi * k / bins;
        std::complex<double> sum;

        for (int i = 0; i < taps; ++i)
            sum += k3[(size_t) i] * std::exp (std::complex<double> (0.0, -w * i));

        const auto z1 = std::exp (std::complex<double> (0.0, -w)), z2 = z1 * z1;
        std::complex<double> tone (1.0, 0.0);

        for (const auto& s : sections)
            tone *= (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);

        // Only magnitudes are kept, so the phase of the biquads and the delay of the FIR drop out
        // here.
        m[(size_t) k] = std::abs (sum) * std::abs (tone);
    }

    std::vector<double> h (taps);

    for (int i = 0; i < taps; ++i)
    {
        double sum = 0.0;

        // The magnitudes mirror around bin 256, so the sine parts cancel and cosines suffice; taps
        // 127 and 129 come out alike.
        for (int k = 0; k < bins; ++k)
            sum += m[(size_t) k] * std::cos (twoPi * k / bins * (i - 128));

        h[(size_t) i] = sum / bins;
    }

    return h;
}

} // namespace voxtram::reference
