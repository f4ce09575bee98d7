#include "HitTimbre.h"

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
} // namespace

void HitTimbreAnalyser::prepare (double sampleRate, int windowSamples)
{
    fs = std::max (1000.0, sampleRate);
    length = std::max (8, windowSamples);
    fft.prepare (length);
    const int n = fft.size();

    taper.resize ((size_t) length);

    for (int i = 0; i < length; ++i)
        taper[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * (i + 0.5) / length));

    frame.assign ((size_t) n, 0.0f);
    power.assign ((size_t) n / 2 + 1, 0.0f);
    binHz.resize ((size_t) n / 2 + 1);

    for (int k = 0; k <= n / 2; ++k)
        binHz[(size_t) k] = (float) (k * fs / n);

    // Triangles between mel-spaced edges; a band narrower than a bin takes
    // the nearest bin whole.
    const double low = hzToMel (40.0), high = hzToMel (std::min (12000.0, 0.45 * fs));
    bandFirst.clear();
    bandSize.clear();
    bandWeights.clear();

    for (int b = 0; b < numBands; ++b)
    {
        const double left = melToHz (low + (high - low) * b / (numBands + 1));
        const double centre = melToHz (low + (high - low) * (b + 1) / (numBands + 1));
        const double right = melToHz (low + (high - low) * (b + 2) / (numBands + 1));
        int first = -1, size = 0;

        for (int k = 0; k <= n / 2; ++k)
        {
            const double f = binHz[(size_t) k];
            const double w = f <= left || f >= right ? 0.0
                             : f <= centre           ? (f - left) / (centre - left)
                                                     : (right - f) / (right - centre);

            if (w <= 0.0)
                continue;

            if (first < 0)
                first = k;

            bandWeights.push_back ((float) w);
            ++size;
        }

        if (size == 0)
        {
            first = std::clamp ((int) std::lround (centre * n / fs), 0, n / 2);
            bandWeights.push_back (1.0f);
            size = 1;
        }

        bandFirst.push_back (first);
        bandSize.push_back (size);
    }

    cosines.resize ((size_t) (numCepstra * numBands));

    for (int k = 0; k < numCepstra; ++k)
        for (int b = 0; b < numBands; ++b)
            cosines[(size_t) (k * numBands + b)] = (float) (std::cos (pi * (k + 1) * (b + 0.5) / numBands) / numBands);
}

Timbre HitTimbreAnalyser::analyse (const float* samples) noexcept
{
    Timbre t {};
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

    if (total <= 1.0e-20 || bins == 0)
        return t; // silence: nothing to tell

    // Log band energies, floored a little under the total so that bands
    // with nothing in them do not swing the cepstrum.
    float logBand[numBands];
    const double floor = 1.0e-5 * total / numBands;
    size_t w = 0;

    for (int b = 0; b < numBands; ++b)
    {
        double e = 0.0;

        for (int j = 0; j < bandSize[(size_t) b]; ++j)
            e += bandWeights[w++] * power[(size_t) (bandFirst[(size_t) b] + j)];

        logBand[b] = (float) std::log (e + floor);
    }

    for (int k = 0; k < numCepstra; ++k)
    {
        float c = 0.0f;

        for (int b = 0; b < numBands; ++b)
            c += cosines[(size_t) (k * numBands + b)] * logBand[b];

        t[(size_t) k] = c;
    }

    const double centroid = std::max (20.0, weighted / total);
    const double flatness = std::exp (logSum / bins) / (total / bins);
    t[12] = (float) std::log2 (centroid / 1000.0);
    t[13] = (float) (std::log10 (std::max (1.0e-12, flatness)));
    t[14] = (float) (low / total);
    t[15] = (float) (high / total);
    t[16] = (float) (std::log10 ((secondHalf + 1.0e-12) / (firstHalf + 1.0e-12)));
    t[17] = (float) (crossings * 0.1 * fs / 1000.0 / length);
    return t;
}

} // namespace voxtram
