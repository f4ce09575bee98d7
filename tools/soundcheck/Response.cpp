/*
 * Measures a set-up's magnitude response by playing fixed-seed noise through the strip and
 * estimating the transfer function from input and left output. The one estimate is then averaged
 * in narrow bands, at the 1/3-octave centres and on a finer grid.
 */
#include "Response.h"

#include "Measures.h"
#include "Signals.h"
#include "Spectrum.h"

#include <cmath>

namespace voxtram::soundcheck
{
const std::vector<double>& thirdOctaveCentres()
{
    // clang-format off
    static const std::vector<double> centres { 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630,
                                               800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000,
                                               12500, 16000, 20000 };
    // clang-format on
    return centres;
}

Response measureResponse (const Setup& setup, double sampleRate, bool quick, double noiseDbfs)
{
    // Doubling the segment at high rates keeps the bins about as narrow: 48000 / 32768 and 96000 /
    // 65536 are both 1.46 Hz.
    const int segment = sampleRate > 64000.0 ? 65536 : 32768;
    const auto start = (size_t) (0.5 * sampleRate);
    const auto length = start + (size_t) ((quick ? 4.0 : 12.0) * sampleRate);
    const auto input = whiteNoise (noiseDbfs, length + (size_t) (tailSeconds * sampleRate));
    const auto out = runStrip (setup, { sampleRate, 512, {} }, input);
    const auto h = responseH1 (input, out.left, start, length - start, segment);
    const double binHz = sampleRate / segment;
    constexpr double halfBand = 1.0 / 96.0;

    Response r;

    for (double c : thirdOctaveCentres())
        r.centresDb.push_back (bandGainDb (h, binHz, c, halfBand));

    // Steps of 1/48 octave with bands of +-1/96 abut, leaving no gap between points. The grid has
    // 479 points, the last near 19.9 kHz.
    for (double f = 20.0; f <= 20000.0 * 1.0001; f *= std::pow (2.0, 1.0 / 48.0))
    {
        r.fineHz.push_back (f);
        r.fineDb.push_back (bandGainDb (h, binHz, f, halfBand));
    }

    return r;
}

} // namespace voxtram::soundcheck
