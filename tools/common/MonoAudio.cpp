/*
 * Mixes a reader's channels down to one and finds the least energetic window of a signal by trying
 * start after start.
 */
#include "tools/common/MonoAudio.h"

#include <algorithm>

namespace voxtram
{

std::vector<float> monoSamples (juce::AudioFormatReader& reader)
{
    const int n = (int) reader.lengthInSamples;
    const int channels = (int) std::max (1u, reader.numChannels);
    juce::AudioBuffer<float> buffer (channels, n);
    reader.read (&buffer, 0, n, 0, true, true);

    std::vector<float> samples ((size_t) n, 0.0f);

    // Each channel is divided before it is added, so full-scale channels can't sum past full
    // scale.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            samples[(size_t) i] += buffer.getSample (c, i) / (float) channels;

    return samples;
}

std::vector<float> quietestStretch (const std::vector<float>& x, size_t length, size_t step)
{
    length = std::max ((size_t) 1, length);
    step = std::max ((size_t) 1, step);
    size_t best = 0;
    double bestEnergy = -1.0;

    for (size_t from = 0; from + length <= x.size(); from += step)
    {
        double e = 0.0;

        for (size_t i = from; i < from + length; ++i)
            e += (double) x[i] * x[i];

        // The negative initial value lets the first window in; the strict comparison then keeps
        // the earlier of two equal ones.
        if (bestEnergy < 0.0 || e < bestEnergy)
        {
            bestEnergy = e;
            best = from;
        }
    }

    // The loop made no turn in this case, so best points at no real window.
    if (x.size() < length)
        return std::vector<float> (length, 0.0f);

    return { x.begin() + (long) best, x.begin() + (long) (best + length) };
}

} // namespace voxtram
