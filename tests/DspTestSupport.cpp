/*
 * Makes test tones and measures levels and differences in sample data. The two tone meters
 * correlate the samples with a cosine and a sine at the asked frequency under a window, so the
 * frequency need not fall on an FFT bin. amplitudeAt gives a linear amplitude, toneLevelDb
 * decibels.
 */
#include "DspTestSupport.h"

#include "engine/maths/DspMath.h"

#include <cmath>
#include <limits>

namespace voxtram::test
{

// The amplitude of the component at `hz` over n samples from `start`
// (4-term Blackman-Harris window, side lobes at -92 dB, in double: no floor).
double amplitudeAt (const std::vector<float>& x, size_t start, int n, double fs, double hz)
{
    const double twoPi = juce::MathConstants<double>::twoPi, w = twoPi * hz / fs;
    double re = 0.0, im = 0.0, sum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double t = twoPi * i / n;
        const double window = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2.0 * t) - 0.01168 * std::cos (3.0 * t);
        re += window * x[start + (size_t) i] * std::cos (w * i);
        im -= window * x[start + (size_t) i] * std::sin (w * i);
        sum += window;
    }

    // A sine of amplitude A correlates to A * sum / 2, so 0.5 gives 0.25 * sum, and 2 / sum brings
    // back 0.5.
    return 2.0 * std::sqrt (re * re + im * im) / sum;
}

void fillSine (juce::AudioBuffer<float>& buffer, double sampleRate, double hz, float amplitude, juce::int64 start)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The phase comes from the absolute sample index, so a block of 512 from 0 and the next
        // from 512 join without a jump.
        const auto phase = juce::MathConstants<double>::twoPi * hz * (double) (start + i) / sampleRate;
        const auto v = (float) (amplitude * std::sin (phase));

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, v);
    }
}

float rmsDb (const juce::AudioBuffer<float>& buffer, int channel)
{
    // A full-scale sine has an RMS of 0.707, so it reads about 3 dB lower here than in
    // toneLevelDb.
    return gainToDb (buffer.getRMSLevel (channel, 0, buffer.getNumSamples()));
}

float toneLevelDb (const float* x, int n, double sampleRate, double hz)
{
    const double w = juce::MathConstants<double>::twoPi * hz / sampleRate;
    double re = 0.0, im = 0.0, windowSum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        // Dividing by n - 1 brings the window to zero at both ends; n must be at least 2.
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

            // Tested before the max, because std::max (worst, NaN) keeps worst and the NaN would
            // go unnoticed.
            if (std::isnan (d)) // a NaN on either side is as far off as can be
                return std::numeric_limits<float>::infinity();

            worst = std::max (worst, d);
        }

    return worst;
}

} // namespace voxtram::test
