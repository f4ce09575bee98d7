/*
 * Puts a ZoreVizuroProcessor into a near-neutral state, measures its gain on a sine by running it
 * block by block, and makes noise for tests that need a broadband signal.
 */
#include "EngineTestSupport.h"

#include <cmath>

namespace voxtram::test
{

void setIdentityChain (ZoreVizuroProcessor& p)
{
    for (const auto* id : { "eqon",         "dynamicson",  "saturationon",  "reverbon",    "widthon",     "limiteron",
                            "gateknobon",   "smackknobon", "punchknobon",   "loudknobon",  "widthknobon", "airknobon",
                            "smartknobon",  "liveknobon",  "flavourknobon", "beastknobon", "subknobon",   "detailknobon",
                            "wildcardmode", "voicemode",   "autogain",      "adaptivehit", "popfilter",   "cupped" })
        p.setParameterValue (id, 0.0f);

    const std::pair<const char*, float> values[] = {
        { "mic", 0.0f },       { "outputtarget", 0.0f }, { "output", 0.0f },     { "outputgain", 0.0f },
        { "inputgain", 0.0f }, { "speaker", 0.0f },      { "antipoppct", 1.0f }, { "makeuppct", 1.0f },
    };

    for (const auto& [id, value] : values)
        p.setParameterValue (id, value);
}

float sineGainDb (ZoreVizuroProcessor& p, double sampleRate, double hz, float amplitude, int blockSize, double seconds,
                  int channels)
{
    p.prepareToPlay (sampleRate, blockSize);
    const auto total = (juce::int64) (seconds * sampleRate);
    // The first three quarters only let the processor settle: 1 s at 48 kHz gives 48000 samples,
    // measured from 36000.
    const auto measureFrom = total - total / 4;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    double inEnergy = 0.0, outEnergy = 0.0;

    // The last block runs whole even past total: 188 blocks of 256 make 48128 samples, and the
    // extra 128 count in both sums.
    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        fillSine (buffer, sampleRate, hz, amplitude, start);

        // The input must be summed before processBlock, which overwrites the buffer in place.
        for (int i = 0; i < blockSize; ++i)
            if (start + i >= measureFrom)
                inEnergy += (double) buffer.getSample (0, i) * buffer.getSample (0, i);

        p.processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
            if (start + i >= measureFrom)
                outEnergy += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    }

    // Both sums cover equally many samples, so the energy ratio equals the squared RMS ratio,
    // hence 10 and not 20. Silent output gives minus infinity, and zero amplitude with silent
    // output gives NaN.
    return (float) (10.0 * std::log10 (outEnergy / inEnergy));
}

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // nextFloat lies in [0, 1), so v spans -amplitude up to amplitude; one draw serves all
        // channels.
        const float v = (random.nextFloat() * 2.0f - 1.0f) * amplitude;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, v);
    }
}

} // namespace voxtram::test
