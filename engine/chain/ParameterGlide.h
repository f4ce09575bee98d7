#pragma once

#include "engine/chain/EngineParameters.h"

#include <array>
#include <cstddef>

namespace voxtram
{

// The continuous parameters' glide toward the values the host last set: each
// float the engine reads follows its target through two one-pole lags in
// series, with a time constant in milliseconds, so that a jump becomes an
// S-shaped move with no corner at either end (a single lag starts at its
// steepest, which is itself a click). The chain advances it once a slice of
// the block; near enough to its target (well within rounding), a value lands
// on it exactly, so a set-up at rest reads exactly what the host set.
class ParameterGlide
{
public:
    struct Row
    {
        float EngineParameters::*field;
        float milliseconds; // the time constant of each lag
    };

    // Every float of EngineParameters that shapes the sound; the hit
    // engine's sensitivity steers no sound and is read as it stands.
    static const std::array<Row, 42>& rows() noexcept;

    void prepare (double sampleRate) noexcept
    {
        fs = sampleRate > 0.0 ? sampleRate : 44100.0;
        lastLength = -1;
    }

    // Every value at its target, no move under way.
    void jumpTo (const EngineParameters& targets) noexcept;

    // Moves every value numSamples toward `targets`; `glided` becomes
    // `targets` with each gliding float at its value now.
    void advance (const EngineParameters& targets, int numSamples, EngineParameters& glided) noexcept;

    bool atRest() const noexcept { return moving == 0; }

    // At rest on these targets: every value already on its own.
    bool settledOn (const EngineParameters& targets) const noexcept;

    // A knob's switch off sounds as the knob at 0 (the transient shaper's
    // pair: attack 0, sustain 1), so the targets say that instead and the
    // switch moves the knob as a glide rather than a jump. The air knob's
    // switch also takes the exciter out, and stays a switch.
    static void foldKnobSwitches (EngineParameters& targets) noexcept;

private:
    struct State
    {
        float first = 0.0f, second = 0.0f;
    };

    std::array<State, 42> states {};
    double fs = 44100.0;
    int moving = 0;
    int lastLength = -1;
    std::array<float, 42> shares {};
};

} // namespace voxtram
