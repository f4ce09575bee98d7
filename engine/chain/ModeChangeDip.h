#pragma once

#include "engine/chain/EngineParameters.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace voxtram
{

// The switches and choices that change the chain's path rather than a
// setting within it (a saturation mode, the voice or wildcard mode, the
// linear-phase path with its extra latency, a microphone's or a speaker's
// voicing, the EQ switch, which acts at once, the output target, whose
// limiter ceiling and staging step): switching one in the middle
// of a sound steps the output. So the chain's output fades out over
// fadeSeconds (a raised cosine) while the chain still plays the old ones,
// takes the new ones at silence, stays silent while the step they made
// travels through the chain's latency (the look-ahead and oversamplers hold
// the old path's last samples a while after the change) and fades back in.
// A change during the fade-in fades out again from where it is.
class ModeChangeDip
{
public:
    static constexpr double fadeSeconds = 0.02;

    void prepare (double sampleRate, const EngineParameters& params) noexcept
    {
        fs = sampleRate > 0.0 ? sampleRate : 44100.0;
        take (params);
        level = 1.0f;
        phase = 1.0f;
        fadingOut = false;
        silentLeft = 0;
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
        p.outputTarget = held.outputTarget;
    }

    // Moves the fade numSamples on toward what `wanted` asks; returns the
    // output's level at the end of the slice (it was `level()` at its start).
    // `silentSamples`: how long the output stays silent once the new modes
    // are taken (at least the chain's latency with them).
    float advance (const EngineParameters& wanted, int numSamples, int silentSamples) noexcept
    {
        EngineParameters probe = wanted;
        holdModes (probe);
        const bool changed = ! sameModes (probe, wanted);

        if (changed)
            fadingOut = true;

        if (! fadingOut && level >= 1.0f)
            return 1.0f;

        if (! fadingOut && silentLeft > 0)
        {
            silentLeft = std::max (0, silentLeft - numSamples);
            return level = 0.0f;
        }

        const auto step = (float) ((double) numSamples / (fadeSeconds * fs));
        phase = fadingOut ? std::max (0.0f, phase - step) : std::min (1.0f, phase + step);
        level = shape (phase);

        if (fadingOut && phase <= 0.0f)
        {
            take (wanted);
            fadingOut = false;
            level = 0.0f;
            silentLeft = std::max (0, silentSamples);
        }

        if (phase >= 1.0f)
            level = 1.0f;

        return level;
    }

    float currentLevel() const noexcept { return level; }
    float currentPhase() const noexcept { return level <= 0.0f ? 0.0f : phase; }

    // The output's level along the fade, 0 silent .. 1 whole: a raised
    // cosine of the fade's phase.
    static float shape (float phase) noexcept { return 0.5f - 0.5f * std::cos (3.14159265f * phase); }

    // Scales a slice by the fade from phase `from` at its start to `to` at
    // its end, sample by sample along the curve (a straight ramp between
    // slices would turn a corner every slice, and the corners ring).
    static void apply (juce::AudioBuffer<float>& slice, float from, float to) noexcept
    {
        const int n = slice.getNumSamples();

        for (int c = 0; c < slice.getNumChannels(); ++c)
        {
            float* x = slice.getWritePointer (c);

            for (int i = 0; i < n; ++i)
                x[i] *= shape (from + (to - from) * (float) (i + 1) / (float) n);
        }
    }

    // No fade under way, none wanted.
    bool settledOn (const EngineParameters& wanted) const noexcept
    {
        EngineParameters probe = wanted;
        holdModes (probe);
        return level >= 1.0f && ! fadingOut && silentLeft == 0 && sameModes (probe, wanted);
    }

private:
    static bool sameModes (const EngineParameters& a, const EngineParameters& b) noexcept
    {
        return a.mixMode == b.mixMode && a.voiceMode == b.voiceMode && a.wildcardMode == b.wildcardMode
               && a.wildcardHybridFx == b.wildcardHybridFx && a.linearEq == b.linearEq && a.eqOn == b.eqOn
               && a.responseProfile == b.responseProfile && a.venue == b.venue && a.mic == b.mic && a.speaker == b.speaker
               && a.output == b.output && a.lookahead == b.lookahead && a.feedbackNotch == b.feedbackNotch
               && a.popFilter == b.popFilter && a.cupped == b.cupped && a.autoGain == b.autoGain && a.airKnobOn == b.airKnobOn
               && a.outputTarget == b.outputTarget;
    }

    void take (const EngineParameters& p) noexcept { held = p; }

    double fs = 44100.0;
    EngineParameters held;
    bool fadingOut = false;
    float phase = 1.0f, level = 1.0f;
    int silentLeft = 0; // samples still silent after the modes were taken
};

} // namespace voxtram
