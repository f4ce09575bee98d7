#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace voxtram
{

// The sub-harmonic enhancer: adds the distortion residue of the band below
// 155 Hz (tanh of the driven band minus the band itself), so the lows gain
// harmonics without the band being boosted.
class SubHarmonics
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept { lowLeft = lowRight = 0.0f; }

    // subAmount 0..1 sets drive and level; amount (subharmpct) scales the residue.
    void process (juce::AudioBuffer<float>& buffer, float subAmount, float amount) noexcept;

private:
    float coefficient = 0.0f;
    float lowLeft = 0.0f, lowRight = 0.0f;
};

} // namespace voxtram
