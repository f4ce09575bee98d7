/*
 * Finds where a sound begins by following its energy up to a threshold set by its own peak.
 * energyMs gives one value per sample of the search window, and soundStart takes the first that
 * reaches the threshold.
 */
#include "SoundStart.h"

#include <algorithm>
#include <cmath>

namespace voxtram::hiteval
{
namespace
{
std::vector<float> energyMs (const std::vector<float>& x, size_t from, size_t to, size_t width)
{
    std::vector<float> e;
    double sum = 0.0;

    for (size_t i = from; i < to; ++i)
    {
        sum += (double) x[i] * x[i];

        // Drops the sample that leaves the window, keeping a running sum. The first width - 1
        // values cover fewer samples and read low.
        if (i >= from + width)
            sum -= (double) x[i - width] * x[i - width];

        e.push_back ((float) std::max (0.0, sum / (double) width));
    }

    return e;
}
} // namespace

size_t soundStart (const std::vector<float>& x, double fs, double annotated)
{
    const auto from = (size_t) std::max (0.0, (annotated - 0.02) * fs);
    const auto to = std::min (x.size(), (size_t) std::max (0.0, (annotated + 0.06) * fs));

    if (to <= from + 2)
        return from;

    const auto e = energyMs (x, from, to, std::max<size_t> (1, (size_t) (0.001 * fs)));
    const float peak = *std::max_element (e.begin(), e.end());
    const auto first = std::find_if (e.begin(), e.end(),
                                     [peak] (float v)
                                     {
        // 0.01 in energy is 20 dB. The peak itself qualifies, so something is found; in silence
        // the first value does.
        return v >= 0.01f * peak;
    });
    // The energy is of the millisecond ending at each sample: the sound starts a millisecond before.
    const auto at = from + (size_t) (first - e.begin());
    // At 48 kHz a crossing 1000 samples in gives from + 952; one within the first 48 gives `from`.
    return at > from + (size_t) (0.001 * fs) ? at - (size_t) (0.001 * fs) : from;
}

} // namespace voxtram::hiteval
