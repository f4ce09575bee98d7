#pragma once

#include <juce_dsp/juce_dsp.h>

namespace voxtram
{

// The WIDTH module: below 540 Hz the output is mono; above it the side
// signal (above 235 Hz) is scaled by the side factor and a decorrelation
// term (two different all-passes on the two highs) is added, which shrinks
// to nothing when the highs are already wide.
class WidthStage
{
public:
    // f = 1 + 0.75 w in voice mode, else 1 + w x (3.2 Total Beast, 2.7 Small Beast, 2.25 Transparent).
    static float sideFactor (bool voiceMode, int mixMode, float widthAmount) noexcept;

    void prepare (double sampleRate, int maxBlock);
    void reset() noexcept;

    // In place; a mono block gets only its left output.
    void process (juce::AudioBuffer<float>& buffer, float widthAmount, float sideFactor) noexcept;

private:
    using Crossover = juce::dsp::LinkwitzRileyFilter<float>;
    using AllPass = juce::dsp::FirstOrderTPTFilter<float>;

    Crossover splitLeft, splitRight;
    AllPass allPassA, allPassB; // 2920 Hz on the left high, 6550 Hz on the right high
    bool hasAllPassA = true, hasAllPassB = true;
    float follower = 0.0f, followerCoefficient = 0.0f;
};

} // namespace voxtram
