#pragma once

#include "HitProfile.h"
#include "RealFft.h"

#include <vector>

namespace voxtram
{

// What a hit sounds like over its first milliseconds, as a short vector that
// does not depend on how loud it was played nor on the sample rate:
//  [0..11]  cepstrum: the cosine transform (terms 1 to 12) of the log
//           energies in 24 bands spaced evenly on the mel scale from 40 Hz
//           to 12 kHz (or 0.45 x the rate), over the whole window;
//  [12]     spectral centroid, octaves above 1 kHz;
//  [13]     spectral flatness, in tens of dB (0 for white noise);
//  [14]     share of the energy below 250 Hz;
//  [15]     share of the energy above 4 kHz;
//  [16]     decay: the window's second half against its first, in tens of dB;
//  [17]     zero crossings per millisecond, in tens.
class HitTimbreAnalyser
{
public:
    static constexpr int numBands = 24, numCepstra = 12;

    // Sizes the transform and the bands for windows of `windowSamples`.
    void prepare (double sampleRate, int windowSamples);

    int windowLength() const noexcept { return length; }

    // The timbre of windowLength() samples.
    Timbre analyse (const float* samples) noexcept;

private:
    double fs = 44100.0;
    int length = 0;
    RealFft fft;
    std::vector<float> taper, frame, power, binHz;
    // Each band's triangle over the bins: first bin and weights, one after another.
    std::vector<int> bandFirst, bandSize;
    std::vector<float> bandWeights;
    std::vector<float> cosines; // [k][b]
};

} // namespace voxtram
