#pragma once

#include <juce_dsp/juce_dsp.h>

namespace voxtram
{

// Low-keyed transient shaper: the detector follows the signal below 160 Hz
// with a fast (0.8 ms attack, 20 ms release) and a slow envelope; their
// difference lifts attacks by up to +5.8 dB and a steady level pulls the
// sustain down by up to -4.8 dB. The gain acts on the full-band sample.
class TransientShaper
{
public:
    static constexpr float maxBoostDb = 5.8f;
    static constexpr float maxCutDb = -4.8f;

    struct Settings
    {
        bool active = false;  // off, the gain glides back to unity
        float attack = 0.0f;  // 0..1, how far an attack lifts the gain
        float sustain = 1.0f; // 0..1, how much of a steady level stays (1: all of it)
    };

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Once per block.
    void setSettings (const Settings& settings) noexcept;

    // Both sides (the first two channels) in one pass.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // One sample of one side, as process gives it.
    float processSample (int channel, float x) noexcept;

    float gainDb (int channel) const noexcept { return side[(size_t) channel].gainDb; }
    bool isActive() const noexcept { return active; }

private:
    // The detector's low-pass (JUCE's 160 Hz biquad, its coefficients in
    // JUCE's order b0, b1, b2, a1, a2, and its arithmetic), its states, and
    // the envelopes, per side.
    struct SideState
    {
        float s1 = 0.0f, s2 = 0.0f;
        float power[4] {}; // the detector's square through its low-passes
        float fast = 0.0f, slow = 0.0f, gainDb = 0.0f;
    };

    double sampleRate = 44100.0;
    float lowPass[5] { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    float smoothing = 0.0f, attackCoefficient = 0.0f, releaseCoefficient = 0.0f, gainCoefficient = 0.0f, slowCoefficient = 0.0f;
    bool active = false;
    float attackShape = 0.0f, sustainShape = 1.0f;
    std::array<SideState, 2> side;
};

} // namespace voxtram
