#pragma once

#include "Sessions.h"

#include "engine/hits/HitOnsets.h"

#include <array>

namespace voxtram::hiteval
{

// Rolls made of a performer's own sounds: one annotated sound of a class,
// cut where it really starts (the annotation can be tens of milliseconds
// off), laid eight times at a fixed spacing over the recording's own room
// noise, each copy cut short where the next begins.
struct RollTally
{
    static constexpr int copies = 8;
    static constexpr double toleranceSeconds = 0.015;

    // [class 1..3] sounds laid, found (a hit within the tolerance of its
    // start, each hit used once), named as their class, and hits that
    // matched no sound.
    std::array<int, 4> laid {}, found {}, named {}, extra {};

    void add (const RollTally& other);
};

// The rolls of every class the session has single-sound takes (or a
// phrase) for, at `spacingSeconds`, from up to three sounds of each class.
RollTally evaluateRolls (const Session& session, double spacingSeconds, int blockSize, juce::AudioFormatManager& formats,
                         const HitOnsetTuning& tuning);

} // namespace voxtram::hiteval
