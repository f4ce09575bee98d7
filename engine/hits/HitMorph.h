#pragma once

#include "engine/hits/HitProfile.h"
#include "engine/maths/DspMath.h"

namespace voxtram
{

// Offsets a detected hit adds to five macro amounts, following the hits
// block by block.
struct HitMorph
{
    float sub = 0.0f, detail = 0.0f, smack = 0.0f, air = 0.0f, loudness = 0.0f;

    // Moves 0.22 of the way per block toward the targets of the hit.
    void follow (int hitClass, float strength, float adaptMixAmount, int numSamples, double sampleRate) noexcept
    {
        float target[5] {};

        if (strength > 0.01f)
        {
            const float x = strength * adaptMixAmount;

            // sub, detail, smack, air, loudness per unit of x
            static constexpr float perClass[5][5] = {
                { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },     // None
                { 0.24f, -0.04f, 0.0f, 0.0f, 0.10f }, // Kick
                { 0.0f, 0.20f, 0.25f, 0.0f, 0.05f },  // Snare
                { -0.10f, 0.16f, 0.0f, 0.28f, 0.0f }, // Hi-hat
                { 0.0f, 0.32f, 0.10f, 0.11f, 0.0f },  // Inward K
            };

            const int c = hitClass >= 0 && hitClass <= 4 ? hitClass : 0;

            for (int i = 0; i < 5; ++i)
                target[i] = perClass[c][i] * x;
        }

        moveToward (target, blockShare (0.22f, numSamples, sampleRate));
    }

    // Without the adaptive hit engine the offsets drift back to 0 (by 8 % a
    // block of 512 at 48 kHz).
    void relax (int numSamples, double sampleRate) noexcept
    {
        const float zero[5] {};
        moveToward (zero, blockShare (0.08f, numSamples, sampleRate));
    }

    void reset() noexcept { *this = {}; }

private:
    void moveToward (const float (&target)[5], float rate) noexcept
    {
        float* values[] = { &sub, &detail, &smack, &air, &loudness };

        for (int i = 0; i < 5; ++i)
            *values[i] += (target[i] - *values[i]) * rate;
    }
};

} // namespace voxtram
