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

    // Allocates the detector's copy for blocks of up to maximumBlockSize.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Once per block.
    void setSettings (const Settings& settings) noexcept;

    void process (juce::AudioBuffer<float>& buffer) noexcept;

    float processSample (int channel, float x) noexcept
    {
        return applyGain (channel, x, state[(size_t) channel].lowPass.processSample (x));
    }

    float gainDb (int channel) const noexcept { return state[(size_t) channel].gainDb; }
    bool isActive() const noexcept { return active; }

private:
    // Follows the detector sample `low` and returns x with the smoothed gain.
    float applyGain (int channel, float x, float low) noexcept;

    struct ChannelState
    {
        juce::dsp::IIR::Filter<float> lowPass;
        float fast = 0.0f, slow = 0.0f, gainDb = 0.0f;
    };

    double sampleRate = 44100.0;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f, gainCoefficient = 0.0f, slowCoefficient = 0.0f;
    bool active = false;
    float attackShape = 0.0f, sustainShape = 1.0f;
    std::array<ChannelState, 2> state;
    juce::AudioBuffer<float> detection; // the low-passed block the envelopes follow
};

} // namespace voxtram
