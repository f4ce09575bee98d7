#pragma once

#include "engine/hits/HitProfile.h"
#include "engine/hits/RealFft.h"

#include <vector>

namespace voxtram
{

// Triangular bands evenly spaced on the mel scale over a power spectrum.
class MelBands
{
public:
    // For spectra of fftSize points at sampleRate; the bands span lowHz to
    // highHz (held under 0.45 x the rate). A band narrower than a bin takes
    // the nearest bin whole.
    void prepare (double sampleRate, int fftSize, int numBands, double lowHz, double highHz);

    int size() const noexcept { return (int) first.size(); }

    // The energy in each band of `power` (fftSize / 2 + 1 bins).
    void apply (const float* power, float* energies) const noexcept;

private:
    std::vector<int> first, count;
    std::vector<float> weights;
};

// What a hit sounds like over its first milliseconds, in two parts that do
// not depend on how loud it was played nor on the sample rate.
//
// The timbre (Timbre, 18 values):
//  [0..11]  cepstrum: the cosine transform (terms 1 to 12) of the log
//           energies in 24 mel bands from 40 Hz to 12 kHz (or 0.45 x the
//           rate), over the whole window;
//  [12]     spectral centroid, octaves above 1 kHz;
//  [13]     spectral flatness, in tens of dB (0 for white noise);
//  [14]     share of the energy below 250 Hz;
//  [15]     share of the energy above 4 kHz;
//  [16]     decay: the window's second half against its first, in tens of dB;
//  [17]     zero crossings per millisecond, in tens.
//
// The shape (Shape, 63 values), as the learned model reads it, every log
// energy less the log of the window's whole energy in the bands:
//  [0..23]  the 24 mel bands over the whole window;
//  [24..59] the window in three equal parts, 12 mel bands each;
//  [60..62] each part's whole energy.
class HitTimbreAnalyser
{
public:
    static constexpr int numBands = 24, numCepstra = 12, numParts = 3, partBands = 12;

    // Sizes the transforms and the bands for windows of `windowSamples`.
    void prepare (double sampleRate, int windowSamples);

    int windowLength() const noexcept { return length; }

    // The timbre and shape of windowLength() samples.
    void analyse (const float* samples, Timbre& timbre, Shape& shape) noexcept;

    // The timbre alone.
    Timbre analyse (const float* samples) noexcept
    {
        Timbre t {};
        Shape s {};
        analyse (samples, t, s);
        return t;
    }

private:
    double fs = 44100.0;
    int length = 0, partLength = 0;
    RealFft fft, partFft;
    MelBands bands, partBandsOf;
    std::vector<float> taper, partTaper, frame, partFrame, power, partPower, binHz;
    std::vector<float> cosines; // [k][b]
};

} // namespace voxtram
