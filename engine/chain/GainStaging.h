#pragma once

#include "engine/chain/EngineParameters.h"
#include "engine/chain/MacroCurves.h"

#include <juce_dsp/juce_dsp.h>

namespace voxtram
{

// Body/loudness makeup: the gain that restores level after tone and dynamics,
// 1.02 x 1.02 with every knob at zero, scaled toward unity by makeuppct.
float makeupGain (const EngineParameters& params, const MacroSet& macros) noexcept;

// Output auto gain: follows the level difference between the input (before
// the EQ pass) and the chain's output, ignores differences within +/-1 dB and
// corrects by at most +3 / -4 dB.
class AutoGain
{
public:
    static constexpr float maxBoostDb = 3.0f;
    static constexpr float maxCutDb = -4.0f;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        fs = spec.sampleRate;
        reset();
    }

    void reset() noexcept
    {
        inLevel = outLevel = 0.08f;
        gain = 1.0f;
    }

    // Energies are block sums of (L^2 + R^2)/2. Returns the gain to apply
    // when engaged; when not engaged the gain drifts back to 1 and 1 is returned.
    float update (bool engaged, double inputEnergy, double outputEnergy, int numSamples) noexcept;

    float currentGain() const noexcept { return gain; }

private:
    double fs = 44100.0;
    float inLevel = 0.08f, outLevel = 0.08f, gain = 1.0f;
};

} // namespace voxtram
