#pragma once

// The magnitude response of a set-up, from white noise by the H1 estimate.

#include "StripRun.h"

#include <vector>

namespace voxtram::soundcheck
{
// ISO 1/3-octave centres, 20 Hz .. 20 kHz.
const std::vector<double>& thirdOctaveCentres();

struct Response
{
    std::vector<double> centresDb;      // at thirdOctaveCentres()
    std::vector<double> fineHz, fineDb; // every 1/48 octave, 20 Hz .. 20 kHz
};

constexpr double responseNoiseDbfs = -18.0;

// Noise at -18 dBFS RMS unless said (12 s; 4 quick), the first half second
// left out; each figure the mean |H|^2 over +-1/96 octave about its frequency
// (at least one bin: 1.5 Hz at 44.1 and 48 kHz). Left channel.
Response measureResponse (const Setup& setup, double sampleRate, bool quick, double noiseDbfs = responseNoiseDbfs);

} // namespace voxtram::soundcheck
