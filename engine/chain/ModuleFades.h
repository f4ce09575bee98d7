#pragma once

#include "engine/chain/EngineParameters.h"
#include "engine/maths/DspMath.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{

// Followers of the module switches: a switched-off module keeps running
// while it fades out (a time constant of 20 ms, whatever the block). The EQ follower moves too, but the EQ
// switch itself acts at once.
struct ModuleFades
{
    float eq = 1.0f, dynamics = 1.0f, saturation = 1.0f, reverb = 1.0f, width = 1.0f;

    void jumpTo (const EngineParameters& p) noexcept
    {
        eq = p.eqOn ? 1.0f : 0.0f;
        dynamics = p.dynamicsOn ? 1.0f : 0.0f;
        saturation = p.saturationOn ? 1.0f : 0.0f;
        reverb = p.reverbOn ? 1.0f : 0.0f;
        width = p.widthOn ? 1.0f : 0.0f;
    }

    void update (const EngineParameters& p, int numSamples, double sampleRate) noexcept
    {
        const float u = shareOver (numSamples, 0.02, sampleRate);
        const auto follow = [u] (float& level, bool on)
        {
            level += ((on ? 1.0f : 0.0f) - level) * u;
        };
        follow (eq, p.eqOn);
        follow (dynamics, p.dynamicsOn);
        follow (saturation, p.saturationOn);
        follow (reverb, p.reverbOn);
        follow (width, p.widthOn);
    }

    static bool active (bool on, float fade) noexcept { return on || fade > 0.001f; }

    // Every follower within 1e-4 of its switch: what is left of a fade is
    // far below hearing.
    bool settledOn (const EngineParameters& p) const noexcept
    {
        const auto near = [] (float level, bool on)
        {
            return std::abs (level - (on ? 1.0f : 0.0f)) < 1.0e-4f;
        };
        return near (eq, p.eqOn) && near (dynamics, p.dynamicsOn) && near (saturation, p.saturationOn)
               && near (reverb, p.reverbOn) && near (width, p.widthOn);
    }
};

} // namespace voxtram
