#pragma once

#include "engine/maths/StereoPair.h"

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

    struct Settings
    {
        float widthAmount = 0.0f; // 0..1, also the decorrelation's share
        float sideFactor = 1.0f;  // as sideFactor() gives it
    };

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void setSettings (const Settings& s) noexcept { settings = s; }

    // In place; a mono block gets only its left output.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    // JUCE's Linkwitz-Riley crossover (540 Hz) and first-order TPT all-passes
    // (2920 Hz on the left high, 6550 Hz on the right high), with JUCE's
    // arithmetic, both sides at once.
    float g = 0.0f, r2 = 0.0f, h = 0.0f;
    StereoPair s1, s2, s3, s4;
    StereoPair allPassG, allPassOn, allPassState;
    float follower = 0.0f, followerCoefficient = 0.0f;
    Settings settings;
};

} // namespace voxtram
