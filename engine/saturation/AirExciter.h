#pragma once

#include "engine/maths/StereoPair.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace voxtram
{

// The air exciter: harmonics of the band above 9.8 kHz, added in place. Its
// level follows the band's energy (26 ms), never falls below a small floor,
// and backs off while the de-harsh detector hears harshness.
class AirExciter
{
public:
    struct Settings
    {
        float amount = 0.0f;    // 0..0.3, scale of the added harmonics
        float drive = 1.75f;    // tanh drive of the high band
        float unguarded = 0.0f; // the amount before the harshness guard
    };

    // The amount at a harshness envelope: the guard takes up to 45 % off.
    static float guardedAmount (float unguarded, float harshEnvelope) noexcept
    {
        return std::clamp (unguarded * std::clamp (1.0f - 2.4f * harshEnvelope, 0.55f, 1.0f), 0.0f, 0.3f);
    }

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Once per block.
    void setSettings (const Settings& settings) noexcept { block = settings; }

    // At sample rates where the 9.8 kHz corner lies above Nyquist there is
    // no air band, and the exciter adds nothing.
    bool hasAirBand() const noexcept { return cornerHz > 0.0; }

    // harshTrace, when given, holds the EQ's harshness envelope at every
    // sample of the block: the guard then follows it sample by sample
    // rather than holding the settings' amount over the block.
    void process (juce::AudioBuffer<float>& buffer, const float* harshTrace = nullptr) noexcept;

    float energy (int channel) const noexcept { return channel == 0 ? energies.left() : energies.right(); }

private:
    Settings block;
    StereoBiquad highPass;                         // 9.8 kHz, both sides
    StereoPair energies = StereoPair::both (0.0f); // mean square of the air band
    double cornerHz = 9800.0;
    float envelopeCoefficient = 0.0f;
};

} // namespace voxtram
