/*
 * Adds up the tone filters' frequencies and gains from the microphone's voicing, the voice, stage
 * and pop switches, and the macro amounts, with no state of its own.
 */
#include "engine/chain/ToneTargets.h"

#include "engine/chain/MicVoicing.h"

#include <algorithm>

namespace voxtram
{

ToneTargets computeToneTargets (const EngineParameters& p, const MacroSet& m) noexcept
{
    const auto& mic = micVoicing (p.mic);
    const bool voice = p.voiceMode, pop = p.popFilter;
    const float smart = m.smartAmount, detail = m.detailAmount, smack = m.smackAmount, air = m.airAmount;
    ToneTargets t {};

    t.hpfHz = (p.onStage() ? 26.0f : 0.0f) + mic.hpfOffsetHz + (voice ? 138.0f : 40.0f) + (pop ? -4.0f : 0.0f);

    // The macro terms are subtracted, so they deepen the cut as they grow: outside voice mode,
    // smart and detail at 1 put it 3.67 dB below the microphone's own value.
    t.mudDb =
        mic.mudDb - (voice ? 0.6f + 0.58f * smart + 0.18f * detail : 1.0f + 1.95f * smart + 0.72f * detail) - (pop ? 0.5f : 0.0f);

    t.presenceHz = voice ? 2200.0f : 2600.0f;
    t.presenceQ = 0.78f;
    t.presenceDb = (voice ? 0.9f + 1.35f * detail + 0.48f * smart : 0.8f + 2.75f * detail + 1.62f * smack + 1.48f * smart)
                   + mic.presenceDb + (pop ? 0.9f : 0.0f);

    t.airDb = (voice ? 2.05f + 0.46f * smart : 4.2f + 0.9f * smart) * air + mic.airDb + (pop ? 0.6f + 0.15f * smart : 0.0f);
    // Air amounts from 0 to 1 give 7950 to 11350 Hz, so the limits act only on amounts outside
    // that range.
    t.airHz = std::clamp (7950.0f + 3400.0f * air, 7400.0f, 12200.0f);
    return t;
}

} // namespace voxtram
