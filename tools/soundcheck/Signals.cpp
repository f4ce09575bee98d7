/*
 * Generates the tones, noise and gain moves the measures use, computed from their arguments alone
 * so that runs can be compared.
 */
#include "Signals.h"

#include <cmath>
#include <cstdint>

namespace voxtram::soundcheck
{
double dbToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

// The phase is chosen so that the sine's argument is pi / 2 at `peakAt`; fmod takes out the whole
// turns first.
std::vector<float> sine (double hz, double dbfs, double sampleRate, size_t length, size_t peakAt)
{
    std::vector<float> x (length);
    const double a = dbToGain (dbfs), w = 2.0 * M_PI * hz / sampleRate;
    const double phase = peakAt == 0 ? 0.0 : M_PI / 2 - std::fmod (w * (double) peakAt, 2.0 * M_PI);

    for (size_t i = 0; i < length; ++i)
        x[i] = (float) (a * std::sin (w * (double) i + phase));

    return x;
}

std::vector<float> whiteNoise (double dbfs, size_t length, unsigned seed)
{
    // xorshift64* and Box-Muller: the same samples from every library.
    uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
    // Takes the top 53 bits and adds a half, so the result is never 0 and the logarithm below
    // stays finite.
    const auto uniform = [&]
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return ((double) ((state * 0x2545F4914F6CDD1Dull) >> 11) + 0.5) / 9007199254740992.0;
    };

    std::vector<float> x (length);
    const double sigma = dbToGain (dbfs);

    for (size_t i = 0; i < length; i += 2)
    {
        const double r = std::sqrt (-2.0 * std::log (uniform())), t = 2.0 * M_PI * uniform();
        x[i] = (float) (sigma * r * std::cos (t));

        // Each pass makes two samples; an odd length drops the second of the last pair.
        if (i + 1 < length)
            x[i + 1] = (float) (sigma * r * std::sin (t));
    }

    return x;
}

// Sample `at` still has gain `from`, and `at + rampSamples` is the first at `to`: 1 -> 0 over 960
// samples is at 0.5 after 480. With 0 samples the middle branch is never taken, so nothing divides
// by zero and `at` already has `to`.
std::vector<float> withGainRamp (std::vector<float> x, size_t at, size_t rampSamples, double from, double to)
{
    for (size_t i = 0; i < x.size(); ++i)
    {
        double g = to;

        if (i < at)
            g = from;
        else if (i < at + rampSamples)
            g = from + (to - from) * (double) (i - at) / (double) rampSamples;

        x[i] = (float) (x[i] * g);
    }

    return x;
}

} // namespace voxtram::soundcheck
