#pragma once

#include <juce_dsp/juce_dsp.h>

namespace voxtram
{

// The sub-harmonic enhancer: adds the distortion residue of the band below
// 155 Hz (tanh of the driven band minus the band itself), so the lows gain
// harmonics without the band being boosted.
class SubHarmonics
{
public:
    struct Settings
    {
        float subAmount = 0.0f; // 0..1, sets drive and level
        float amount = 1.0f;    // 0..1 (subharmpct), scales the residue
    };

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept { lowLeft = lowRight = 0.0f; }

    // Once per block.
    void setSettings (const Settings& settings) noexcept { block = settings; }

    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    Settings block;
    float coefficient = 0.0f;
    float lowLeft = 0.0f, lowRight = 0.0f;
};

} // namespace voxtram
