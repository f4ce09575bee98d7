#pragma once

#include <array>

namespace voxtram
{

// Every parameter the engine reads, as plain values taken once per block.
// Floats are in their own units, choices are indices, switches are bools.
struct EngineParameters
{
    // Macro knobs, 0..1
    float gate = 0.04f, smack = 0.48f, transientAttack = 0.38f, transientSustain = 0.66f, beast = 0.36f, sub = 0.52f,
          detail = 0.64f, loudness = 0.42f, width = 0.28f, air = 0.3f, smart = 0.76f, live = 0.12f, flavour = 0.1f,
          adaptMix = 0.58f;

    // Reverbs
    float revDecaySeconds = 2.1f, revDampingHz = 6800.0f, revLowCutHz = 95.0f;
    float revLiveDecaySeconds = 1.6f, revLiveDampingHz = 7600.0f, revLiveLowCutHz = 105.0f, revLiveWidth = 0.74f;
    float revFlavourDecaySeconds = 3.6f, revFlavourDampingHz = 5400.0f, revFlavourLowCutHz = 130.0f, revFlavourWidth = 0.82f;
    float revDuckLive = 1.0f, revDuckFlavour = 1.0f;

    // Levels and amounts
    float inputGainDb = 0.0f, outputGainDb = -3.0f, limiterCeilingDb = -1.0f;
    float eqLowDb = 0.0f, eqMidDb = 0.0f, eqHighDb = 0.0f;
    float eqPct = 0.82f, dynPct = 0.62f, satPct = 0.52f, revPct = 1.0f, widPct = 1.0f, limPct = 1.0f;
    float antiPopPct = 1.0f, makeupPct = 1.0f, subHarmPct = 1.0f;

    // Hit engine: how readily a sound counts as a hit, 0..1 (0.5 as tuned)
    float hitSensitivity = 0.5f;

    // Switches
    bool bypass = false, autoGain = false, wildcardMode = false, wildcardHybridFx = false, adaptiveHit = false;
    bool eqOn = true, dynamicsOn = true, saturationOn = true, reverbOn = true, widthOn = true, limiterOn = true;
    bool linearEq = false, voiceMode = false, cupped = false, popFilter = false;
    bool gateKnobOn = true, smackKnobOn = true, punchKnobOn = true, loudKnobOn = true, widthKnobOn = true, airKnobOn = true,
         smartKnobOn = true, liveKnobOn = true, flavourKnobOn = true, beastKnobOn = true, subKnobOn = true, detailKnobOn = true;

    // Choices
    int responseProfile = 1, outputTarget = 2, lookahead = 1, mixMode = 0, venue = 1, mic = 0, speaker = 0, output = 1;
    std::array<int, 3> feedbackNotch { 0, 0, 0 };

    // Derived
    bool wildcardPure() const noexcept { return wildcardMode && ! wildcardHybridFx; }
    bool onStage() const noexcept { return venue == 0; } // the venue is a stage, not home
};

} // namespace voxtram
