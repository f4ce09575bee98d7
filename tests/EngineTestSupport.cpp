#include "EngineTestSupport.h"

#include "engine/DspMath.h"

namespace voxtram::test
{

void setIdentityChain (ZoreVizuroProcessor& p)
{
    for (const auto* id : { "eqon", "dynamicson", "saturationon", "reverbon", "widthon", "limiteron",
                            "gateknobon", "smackknobon", "punchknobon", "loudknobon", "widthknobon", "airknobon",
                            "smartknobon", "liveknobon", "flavourknobon", "beastknobon", "subknobon", "detailknobon",
                            "wildcardmode", "voicemode", "autogain", "adaptivehit", "popfilter", "cupped" })
        p.setParameterValue (id, 0.0f);

    const std::pair<const char*, float> values[] = {
        { "mic", 0.0f }, { "outputtarget", 0.0f }, { "output", 0.0f }, { "outputgain", 0.0f },
        { "inputgain", 0.0f }, { "speaker", 0.0f }, { "antipoppct", 1.0f }, { "makeuppct", 1.0f },
    };

    for (const auto& [id, value] : values)
        p.setParameterValue (id, value);
}

void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, double hz, float amplitude, juce::int64 start)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * hz * (double) (start + i) / sampleRate;
        const auto v = (float) (amplitude * std::sin (phase));

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, v);
    }
}

float sineGainDb (ZoreVizuroProcessor& p, double sampleRate, double hz, float amplitude, int blockSize, double seconds,
                  int channels)
{
    p.prepareToPlay (sampleRate, blockSize);
    const auto total = (juce::int64) (seconds * sampleRate);
    const auto measureFrom = total - total / 4;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    double inEnergy = 0.0, outEnergy = 0.0;

    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        fillSine (buffer, sampleRate, hz, amplitude, start);

        for (int i = 0; i < blockSize; ++i)
            if (start + i >= measureFrom)
                inEnergy += (double) buffer.getSample (0, i) * buffer.getSample (0, i);

        p.processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
            if (start + i >= measureFrom)
                outEnergy += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    }

    return (float) (10.0 * std::log10 (outEnergy / inEnergy));
}

float rmsDb (const juce::AudioBuffer<float>& buffer, int channel)
{
    return gainToDb (buffer.getRMSLevel (channel, 0, buffer.getNumSamples()));
}

float toneLevelDb (const float* x, int n, double sampleRate, double hz)
{
    const double w = juce::MathConstants<double>::twoPi * hz / sampleRate;
    double re = 0.0, im = 0.0, windowSum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (n - 1));
        re += window * x[i] * std::cos (w * i);
        im -= window * x[i] * std::sin (w * i);
        windowSum += window;
    }

    return gainToDb ((float) (2.0 * std::sqrt (re * re + im * im) / windowSum));
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float d = std::abs (a.getSample (c, i) - b.getSample (c, i));

            if (std::isnan (d)) // a NaN on either side is as far off as can be
                return std::numeric_limits<float>::infinity();

            worst = std::max (worst, d);
        }

    return worst;
}

} // namespace voxtram::test
