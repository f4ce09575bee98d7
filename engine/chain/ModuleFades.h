#pragma once

#include "engine/chain/EngineParameters.h"
#include "engine/maths/DspMath.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{

// Followers of the module switches: a switched-off module keeps running
// while it fades out, whatever the block. Each follows its switch through two
// lags of 10 ms in series (e^-1 left after about 20 ms), an S-shaped move with
// no corner at either end: a single lag starts at its steepest, which is itself
// a click. A module switched on from silence first runs unheard for warmSeconds,
// so that its filters and detectors have heard the signal before it is heard
// (from rest they would start with an onset of their own). The EQ follower
// moves too, but the EQ switch itself acts at once.
struct ModuleFades
{
    static constexpr double lagSeconds = 0.01, warmSeconds = 0.005;

    struct Follower
    {
        float first = 1.0f, level = 1.0f;
        int warmLeft = 0; // samples still to run unheard before fading in
        bool wasOn = true;

        void jumpTo (bool on) noexcept
        {
            first = level = on ? 1.0f : 0.0f;
            warmLeft = 0;
            wasOn = on;
        }

        void follow (bool on, int numSamples, float share, int warmSamples) noexcept
        {
            // Switched on with the module silent (so not running).
            if (on && ! wasOn && level <= 0.001f)
                warmLeft = warmSamples;

            if (! on)
                warmLeft = 0;

            wasOn = on;

            if (warmLeft > 0)
            {
                warmLeft = std::max (0, warmLeft - numSamples);
                return;
            }

            const float target = on ? 1.0f : 0.0f;
            first += (target - first) * share;
            level += (first - level) * share;

            // Within 1e-4 the rest of a fade is far below hearing: it lands.
            if (std::abs (first - target) < 1.0e-4f && std::abs (level - target) < 1.0e-4f)
                first = level = target;
        }

        bool settledOn (bool on) const noexcept { return warmLeft == 0 && level == (on ? 1.0f : 0.0f) && first == level; }
    };

    Follower eqFollower, dynamicsFollower, saturationFollower, reverbFollower, widthFollower;
    float eq = 1.0f, dynamics = 1.0f, saturation = 1.0f, reverb = 1.0f, width = 1.0f;

    void jumpTo (const EngineParameters& p) noexcept
    {
        eqFollower.jumpTo (p.eqOn);
        dynamicsFollower.jumpTo (p.dynamicsOn);
        saturationFollower.jumpTo (p.saturationOn);
        reverbFollower.jumpTo (p.reverbOn);
        widthFollower.jumpTo (p.widthOn);
        publish();
    }

    void update (const EngineParameters& p, int numSamples, double sampleRate) noexcept
    {
        const float u = shareOver (numSamples, lagSeconds, sampleRate);
        const auto warm = (int) std::lround (warmSeconds * std::max (1.0, sampleRate));
        eqFollower.follow (p.eqOn, numSamples, u, warm);
        dynamicsFollower.follow (p.dynamicsOn, numSamples, u, warm);
        saturationFollower.follow (p.saturationOn, numSamples, u, warm);
        reverbFollower.follow (p.reverbOn, numSamples, u, warm);
        widthFollower.follow (p.widthOn, numSamples, u, warm);
        publish();
    }

    static bool active (bool on, float fade) noexcept { return on || fade > 0.001f; }

    // Every follower on its switch, no fade or warm-up under way.
    bool settledOn (const EngineParameters& p) const noexcept
    {
        return eqFollower.settledOn (p.eqOn) && dynamicsFollower.settledOn (p.dynamicsOn)
               && saturationFollower.settledOn (p.saturationOn) && reverbFollower.settledOn (p.reverbOn)
               && widthFollower.settledOn (p.widthOn);
    }

private:
    void publish() noexcept
    {
        eq = eqFollower.level;
        dynamics = dynamicsFollower.level;
        saturation = saturationFollower.level;
        reverb = reverbFollower.level;
        width = widthFollower.level;
    }
};

} // namespace voxtram
