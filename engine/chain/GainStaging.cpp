/*
 * Computes two level corrections for a block. makeupGain is stateless and derives its gain from
 * the shaped macros, the microphone and the voice switch. AutoGain::update carries smoothed levels
 * and a smoothed gain between calls, so its result depends on earlier blocks.
 */
#include "engine/chain/GainStaging.h"

#include "engine/chain/MicVoicing.h"
#include "engine/maths/DspMath.h"

namespace voxtram
{

float makeupGain (const EngineParameters& p, const MacroSet& m) noexcept
{
    const float mk = micVoicing (p.mic).makeup;
    const float loud = m.loudAmount, sub = m.subAmount;
    float a, body;

    if (p.voiceMode)
    {
        a = 1.04f + 0.18f * loud;
        body = 1.0f + 0.05f * mk - 0.22f * (p.popFilter ? 0.015f : 0.0f);
    }
    else
    {
        a = 1.02f + 0.20f * loud + 0.08f * sub;
        body = 1.02f + 0.07f * sub + 0.05f * loud + 0.04f * std::max (0.0f, mk);
    }

    // Only the excess over unity is scaled: 1.02 x 1.02 = 1.0404 at half makeupPct gives 1.0202.
    return 1.0f + (a * body - 1.0f) * clamp01 (p.makeupPct);
}

float AutoGain::update (bool engaged, double inputEnergy, double outputEnergy, int numSamples) noexcept
{
    const double n = (double) std::max (1, numSamples);
    const auto rate = [this, numSamples] (double seconds)
    {
        return shareOver (numSamples, seconds, fs);
    };

    // inLevel and outLevel freeze here, so re-engaging resumes from the old readings.
    if (! engaged)
    {
        gain += (1.0f - gain) * rate (0.2);
        return 1.0f;
    }

    const auto inRms = (float) std::sqrt (std::max (0.0, inputEnergy) / n);
    const auto outRms = (float) std::sqrt (std::max (0.0, outputEnergy) / n);
    const float c = rate (0.6);
    inLevel += (inRms - inLevel) * c;
    outLevel += (outRms - outLevel) * c;

    float correctionDb = 0.0f;

    // Below 0.005 on either side the target stays 0 dB, so near-silence is not boosted.
    if (inLevel > 0.005f && outLevel > 0.005f)
    {
        const float d = gainToDb (inLevel / (outLevel + 1.0e-4f));

        // Taking off the 1 dB margin avoids a jump at its edge: d = 3 gives 1.1 dB, d = -3 gives
        // -0.9 dB.
        if (std::abs (d) > 1.0f)
            correctionDb = std::clamp (d > 0.0f ? (d - 1.0f) * 0.55f : (d + 1.0f) * 0.45f, maxCutDb, maxBoostDb);
    }

    const float target = dbToGain (correctionDb);
    gain += (target - gain) * (gain > target ? rate (0.08) : rate (0.12));
    return gain;
}

} // namespace voxtram
