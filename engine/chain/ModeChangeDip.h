#pragma once

#include "engine/chain/EngineParameters.h"

#include <cmath>

namespace voxtram
{

// The switches and choices that change the chain's path rather than a
// setting within it (a saturation mode, the voice or wildcard mode, the
// linear-phase path with its extra latency, a microphone's or a speaker's
// voicing, the EQ switch, which acts at once): switching one in the middle
// of a sound steps the output. So the chain's output fades out over
// fadeSeconds (a raised cosine) while the chain still plays the old ones,
// takes the new ones at silence and fades back in. A change during the
// fade-in fades out again from where it is.
class ModeChangeDip
{
public:
    static constexpr double fadeSeconds = 0.01;

    void prepare (double sampleRate, const EngineParameters& params) noexcept
    {
        fs = sampleRate > 0.0 ? sampleRate : 44100.0;
        take (params);
        level = 1.0f;
        fadingOut = false;
    }

    // The parameters the chain plays now: `p` with the modes it holds.
    void holdModes (EngineParameters& p) const noexcept
    {
        p.mixMode = held.mixMode;
        p.voiceMode = held.voiceMode;
        p.wildcardMode = held.wildcardMode;
        p.wildcardHybridFx = held.wildcardHybridFx;
        p.linearEq = held.linearEq;
        p.eqOn = held.eqOn;
        p.responseProfile = held.responseProfile;
        p.venue = held.venue;
        p.mic = held.mic;
        p.speaker = held.speaker;
        p.output = held.output;
        p.lookahead = held.lookahead;
        p.feedbackNotch = held.feedbackNotch;
        p.popFilter = held.popFilter;
        p.cupped = held.cupped;
        p.autoGain = held.autoGain;
        p.airKnobOn = held.airKnobOn;
    }

    // Moves the fade numSamples on toward what `wanted` asks; returns the
    // output's level at the end of the slice (it was `level()` at its start).
    float advance (const EngineParameters& wanted, int numSamples) noexcept
    {
        EngineParameters probe = wanted;
        holdModes (probe);
        const bool changed = ! sameModes (probe, wanted);

        if (changed)
            fadingOut = true;

        if (! fadingOut && level >= 1.0f)
            return 1.0f;

        const auto step = (float) ((double) numSamples / (fadeSeconds * fs));
        phase = fadingOut ? std::max (0.0f, phase - step) : std::min (1.0f, phase + step);
        level = 0.5f - 0.5f * std::cos (3.14159265f * phase);

        if (fadingOut && phase <= 0.0f)
        {
            take (wanted);
            fadingOut = false;
            level = 0.0f;
        }

        if (phase >= 1.0f)
            level = 1.0f;

        return level;
    }

    float currentLevel() const noexcept { return level; }

    // No fade under way, none wanted.
    bool settledOn (const EngineParameters& wanted) const noexcept
    {
        EngineParameters probe = wanted;
        holdModes (probe);
        return level >= 1.0f && ! fadingOut && sameModes (probe, wanted);
    }

private:
    static bool sameModes (const EngineParameters& a, const EngineParameters& b) noexcept
    {
        return a.mixMode == b.mixMode && a.voiceMode == b.voiceMode && a.wildcardMode == b.wildcardMode
               && a.wildcardHybridFx == b.wildcardHybridFx && a.linearEq == b.linearEq && a.eqOn == b.eqOn
               && a.responseProfile == b.responseProfile && a.venue == b.venue && a.mic == b.mic && a.speaker == b.speaker
               && a.output == b.output && a.lookahead == b.lookahead && a.feedbackNotch == b.feedbackNotch
               && a.popFilter == b.popFilter && a.cupped == b.cupped && a.autoGain == b.autoGain && a.airKnobOn == b.airKnobOn;
    }

    void take (const EngineParameters& p) noexcept { held = p; }

    double fs = 44100.0;
    EngineParameters held;
    bool fadingOut = false;
    float phase = 1.0f, level = 1.0f;
};

} // namespace voxtram
