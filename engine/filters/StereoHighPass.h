#pragma once

// JUCE's TPT state-variable filter set to high-pass
// (juce::dsp::StateVariableTPTFilter, built here without its snap to zero:
// the audio thread runs with denormals off), with the very same
// arithmetic, for both sides of a pair in one pass: the two sides'
// recursions overlap instead of running one after the other.

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace voxtram
{

class StereoHighPass
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        fs = spec.sampleRate;
        update();
        reset();
    }

    void reset() noexcept { s1[0] = s1[1] = s2[0] = s2[1] = 0.0f; }

    void setCutoffFrequency (float hz) noexcept { cutoff = hz, update(); }
    void setResonance (float q) noexcept { resonance = q, update(); }

    // In place; without a right side, the left alone.
    void process (float* left, float* right, int numSamples) noexcept
    {
        if (right == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
                left[i] = step (0, left[i]);
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = step (0, left[i]);
                right[i] = step (1, right[i]);
            }
        }
    }

private:
    float step (int side, float x) noexcept
    {
        const float yHP = h * (x - s1[side] * (g + R2) - s2[side]);
        const float yBP = yHP * g + s1[side];
        s1[side] = yHP * g + yBP;
        const float yLP = yBP * g + s2[side];
        s2[side] = yBP * g + yLP;
        return yHP;
    }

    void update() noexcept
    {
        g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / fs));
        R2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }

    double fs = 44100.0;
    float cutoff = 1000.0f, resonance = 1.0f / juce::MathConstants<float>::sqrt2;
    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    float s1[2] {}, s2[2] {};
};

} // namespace voxtram
