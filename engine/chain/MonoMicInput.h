#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace voxtram
{

// One microphone on one input of a pair: most performers plug a single
// dynamic microphone into a two-input interface, and the other input stays
// silent (not enabled, or nothing plugged in). While one side has stayed
// below silentDb for a quarter of a second and the other carries a signal,
// the live side feeds both, so the strip hears the microphone as a mono
// input: on both sides, at its own level, its hits as loud as they are.
// Switching fades over 10 ms. A mono block, or two live sides, pass as
// they are.
class MonoMicInput
{
public:
    static constexpr float silentDb = -80.0f; // below this a side is silent
    static constexpr float liveDb = -70.0f;   // above this a side carries a signal
    static constexpr double holdSeconds = 0.25;
    static constexpr double fadeSeconds = 0.01;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        const double fs = std::max (1000.0, spec.sampleRate);
        holdSamples = (int) std::lround (holdSeconds * fs);
        fadeStep = (float) (1.0 / (fadeSeconds * fs));
        reset();
    }

    // A stream starts as if both sides had been silent: a microphone on one
    // side is heard on both from its first sound.
    void reset() noexcept
    {
        quietFor[0] = quietFor[1] = holdSamples;
        live[0] = live[1] = false;
        copyLeft = copyRight = 0.0f;
    }

    // Which side, if any, now feeds both: 0 left, 1 right, -1 neither.
    int feedingSide() const noexcept { return copyLeft > 0.0f ? 0 : copyRight > 0.0f ? 1 : -1; }

    void process (juce::AudioBuffer<float>& buffer) noexcept
    {
        if (buffer.getNumChannels() < 2)
            return;

        const int n = buffer.getNumSamples();
        float* sides[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        const float silent = juce::Decibels::decibelsToGain (silentDb);
        const float signal = juce::Decibels::decibelsToGain (liveDb);

        for (int s = 0; s < 2; ++s)
        {
            const float peak = buffer.getMagnitude (s, 0, n);
            quietFor[s] = peak < silent ? std::min (quietFor[s] + n, holdSamples) : 0;
            live[s] = peak > signal || (live[s] && quietFor[s] < holdSamples);
        }

        // The side to copy from: the live one, when the other is silent.
        const float targetLeft = live[0] && quietFor[1] >= holdSamples ? 1.0f : 0.0f;
        const float targetRight = live[1] && quietFor[0] >= holdSamples && targetLeft == 0.0f ? 1.0f : 0.0f;

        if (targetLeft == 0.0f && copyLeft == 0.0f && targetRight == 0.0f && copyRight == 0.0f)
            return;

        // copyLeft of the left side goes into the right, copyRight of the
        // right into the left; each moves toward its target per sample.
        float* left = sides[0];
        float* right = sides[1];

        for (int i = 0; i < n; ++i)
        {
            copyLeft += std::clamp (targetLeft - copyLeft, -fadeStep, fadeStep);
            copyRight += std::clamp (targetRight - copyRight, -fadeStep, fadeStep);
            const float l = left[i], r = right[i];
            right[i] = r + copyLeft * (l - r);
            left[i] = l + copyRight * (r - l);
        }
    }

private:
    int holdSamples = 12000;
    float fadeStep = 1.0f / 480.0f;
    int quietFor[2] {};
    bool live[2] {};
    float copyLeft = 0.0f, copyRight = 0.0f;
};

} // namespace voxtram
