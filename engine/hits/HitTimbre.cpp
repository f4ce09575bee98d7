/*
 * Turns a window of samples into two sets of numbers, a timbre and a shape. Preparing fixes the
 * window length, tapers, transforms and mel bands for one sample rate and must come first; the
 * analysis then reuses those buffers, so one analyser serves one call at a time. The samples are
 * tapered and transformed, and the logs of their band energies give the shape's first values and
 * the timbre's cepstra. Shorter transforms of the window's parts then add how the sound changes
 * within it.
 */
#include "engine/hits/HitTimbre.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{
namespace
{
constexpr double pi = 3.14159265358979323846;

double hzToMel (double hz)
{
    return 2595.0 * std::log10 (1.0 + hz / 700.0);
}
double melToHz (double mel)
{
    return 700.0 * (std::pow (10.0, mel / 2595.0) - 1.0);
}

// The half-sample offset keeps the window symmetric and its ends above zero: n = 4 gives about
// 0.146, 0.854, 0.854, 0.146.
std::vector<float> hann (int n)
{
    std::vector<float> w ((size_t) n);

    for (int i = 0; i < n; ++i)
        w[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * (i + 0.5) / n));

    return w;
}
} // namespace

// Triangular bands on numBands + 2 points evenly spaced in mel: band b climbs from point b to b +
// 1 and falls to b + 2, so neighbours overlap.
void MelBands::prepare (double sampleRate, int fftSize, int numBands, double lowHz, double highHz)
{
    const double fs = std::max (1000.0, sampleRate);
    // The top stays below half the sample rate: at 16 kHz a highHz of 12000 becomes 7200.
    const double low = hzToMel (lowHz), high = hzToMel (std::min (highHz, 0.45 * fs));
    first.clear();
    count.clear();
    weights.clear();

    for (int b = 0; b < numBands; ++b)
    {
        const double left = melToHz (low + (high - low) * b / (numBands + 1));
        const double centre = melToHz (low + (high - low) * (b + 1) / (numBands + 1));
        const double right = melToHz (low + (high - low) * (b + 2) / (numBands + 1));
        int from = -1, size = 0;

        for (int k = 0; k <= fftSize / 2; ++k)
        {
            const double f = k * fs / fftSize;
            const double w = f <= left || f >= right ? 0.0
                             : f <= centre           ? (f - left) / (centre - left)
                                                     : (right - f) / (right - centre);

            if (w <= 0.0)
                continue;

            if (from < 0)
                from = k;

            weights.push_back ((float) w);
            ++size;
        }

        // A narrow band can fall between two bins and would always read empty, so it takes the
        // nearest one. With bins 375 Hz apart, a band from 400 to 500 Hz centred on 450 takes bin
        // 1.
        if (size == 0)
        {
            from = std::clamp ((int) std::lround (centre * fftSize / fs), 0, fftSize / 2);
            weights.push_back (1.0f);
            size = 1;
        }

        first.push_back (from);
        count.push_back (size);
    }
}

// The weights of all bands lie end to end, so w must run on from band to band in the order they
// were prepared.
void MelBands::apply (const float* power, float* energies) const noexcept
{
    size_t w = 0;

    for (size_t b = 0; b < first.size(); ++b)
    {
        double e = 0.0;

        for (int j = 0; j < count[b]; ++j)
            e += weights[w++] * power[first[b] + j];

        energies[b] = (float) e;
    }
}

void HitTimbreAnalyser::prepare (double sampleRate, int windowSamples)
{
    fs = std::max (1000.0, sampleRate);
    length = std::max (numParts * 8, windowSamples);
    // Rounds down: up to numParts - 1 samples at the end belong to no part, though the whole
    // window still reads them.
    partLength = length / numParts;
    fft.prepare (length);
    partFft.prepare (partLength);
    const int n = fft.size();

    taper = hann (length);
    partTaper = hann (partLength);
    frame.assign ((size_t) n, 0.0f);
    partFrame.assign ((size_t) partFft.size(), 0.0f);
    power.assign ((size_t) n / 2 + 1, 0.0f);
    partPower.assign ((size_t) partFft.size() / 2 + 1, 0.0f);
    binHz.resize ((size_t) n / 2 + 1);

    for (int k = 0; k <= n / 2; ++k)
        binHz[(size_t) k] = (float) (k * fs / n);

    bands.prepare (fs, n, numBands, 40.0, 12000.0);
    partBandsOf.prepare (fs, partFft.size(), partBands, 40.0, 12000.0);

    cosines.resize ((size_t) (numCepstra * numBands));

    // Rows start at k + 1, leaving out the constant one. A row's cosines sum to zero, so a gain
    // that shifts all log bands alike leaves the cepstra unchanged.
    for (int k = 0; k < numCepstra; ++k)
        for (int b = 0; b < numBands; ++b)
            cosines[(size_t) (k * numBands + b)] = (float) (std::cos (pi * (k + 1) * (b + 0.5) / numBands) / numBands);
}

void HitTimbreAnalyser::analyse (const float* samples, Timbre& t, Shape& shape) noexcept
{
    t = {};
    shape = {};
    const int n = fft.size();
    double firstHalf = 0.0, secondHalf = 0.0;
    int crossings = 0;

    for (int i = 0; i < length; ++i)
    {
        const float x = samples[i];
        frame[(size_t) i] = x * taper[(size_t) i];
        (i < length / 2 ? firstHalf : secondHalf) += (double) x * x;

        if (i > 0)
            crossings += (x >= 0.0f) != (samples[i - 1] >= 0.0f) ? 1 : 0;
    }

    std::fill (frame.begin() + length, frame.end(), 0.0f);
    fft.powerSpectrum (frame.data(), power.data());

    double total = 0.0, weighted = 0.0, low = 0.0, high = 0.0, logSum = 0.0;
    int bins = 0;

    for (int k = 1; k <= n / 2; ++k)
    {
        const double p = power[(size_t) k], f = binHz[(size_t) k];

        if (f > 0.45 * fs)
            break;

        total += p;
        weighted += p * f;
        low += f < 250.0 ? p : 0.0;
        high += f > 4000.0 ? p : 0.0;
        logSum += std::log (p + 1.0e-20);
        ++bins;
    }

    // Both results stay all zero, and the divisions by total and bins below are never reached with
    // zero.
    if (total <= 1.0e-20 || bins == 0)
        return; // silence: nothing to tell

    // Log band energies, floored a little under the total so that bands
    // with nothing in them do not swing the cepstrum.
    float energy[numBands];
    float logBand[numBands];
    bands.apply (power.data(), energy);
    double bandTotal = 0.0;

    for (const float e : energy)
        bandTotal += e;

    // The floor follows the loudness: at twice the amplitude, energies, total and floor all grow
    // fourfold, each log rises by 1.386, and the difference from logTotal stays put.
    const double floor = 1.0e-5 * total / numBands;
    const float logTotal = (float) std::log (bandTotal + numBands * floor);

    for (int b = 0; b < numBands; ++b)
    {
        logBand[b] = (float) std::log (energy[b] + floor);
        shape[(size_t) b] = logBand[b] - logTotal;
    }

    for (int k = 0; k < numCepstra; ++k)
    {
        float c = 0.0f;

        for (int b = 0; b < numBands; ++b)
            c += cosines[(size_t) (k * numBands + b)] * logBand[b];

        t[(size_t) k] = c;
    }

    const double centroid = std::max (20.0, weighted / total);
    // Geometric over arithmetic mean of the bins: 1 for a flat spectrum, near 0 for a pure tone.
    const double flatness = std::exp (logSum / bins) / (total / bins);
    // In octaves from 1 kHz: 2000 Hz reads 1, 500 Hz reads -1.
    t[12] = (float) std::log2 (centroid / 1000.0);
    t[13] = (float) (std::log10 (std::max (1.0e-12, flatness)));
    t[14] = (float) (low / total);
    t[15] = (float) (high / total);
    t[16] = (float) (std::log10 ((secondHalf + 1.0e-12) / (firstHalf + 1.0e-12)));
    t[17] = (float) (crossings * 0.1 * fs / 1000.0 / length);

    // The window's three parts. A part's transform is shorter: its energy
    // is scaled to the whole window's transform so that a steady sound
    // reads alike in every part and in the whole.
    const double partScale = (double) length / (double) partLength;
    // Spread over fewer or more bands, the floors of a part still add up to those of the whole
    // window.
    const double partFloor = floor * numBands / partBands;

    for (int part = 0; part < numParts; ++part)
    {
        const float* x = samples + part * partLength;

        for (int i = 0; i < partLength; ++i)
            partFrame[(size_t) i] = x[i] * partTaper[(size_t) i];

        std::fill (partFrame.begin() + partLength, partFrame.end(), 0.0f);
        partFft.powerSpectrum (partFrame.data(), partPower.data());

        float e[partBands];
        partBandsOf.apply (partPower.data(), e);
        double sum = 0.0;

        for (int b = 0; b < partBands; ++b)
        {
            const double scaled = partScale * e[b];
            sum += scaled;
            // Measured against the whole window's total, not the part's own, so a decay stays
            // visible from part to part.
            shape[(size_t) (numBands + part * partBands + b)] = (float) std::log (scaled + partFloor) - logTotal;
        }

        shape[(size_t) (numBands + numParts * partBands + part)] = (float) std::log (sum + numBands * floor) - logTotal;
    }
}

} // namespace voxtram
