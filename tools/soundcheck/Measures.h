#pragma once

// The tables, each from runs of the strip at one sample rate.

#include "StripRun.h"
#include "Table.h"

#include <string>
#include <vector>

namespace voxtram::soundcheck
{
struct Conditions
{
    double sampleRate = 48000.0;
    bool quick = false;                // a smaller set, for a test
    std::vector<std::string> controls; // the clicks table's controls alone (empty: every one)
    std::vector<Setup> setups;         // the aliasing table's set-ups instead of its own (empty: its own)
};

std::vector<Table> aliasingTables (const Conditions& c);
Table splitTable (const Conditions& c);
Table thdTable (const Conditions& c);
Table clicksTable (const Conditions& c);
Table linearEqTable (const Conditions& c);

// The measures on known cases: a pure gain ramp and jump for the click
// measure, a sine through the strip bypassed. Sets `passed` false on a miss.
Table checksTable (const Conditions& c, bool& passed);

// The length the tone tables analyse: a power of two of at least a second.
int analysisLength (double sampleRate);
constexpr double settleSeconds = 0.5;

// The strip hears this much more than is analysed: the limiter's lookahead
// hears the input end early, and that is not the strip's steady sound.
constexpr double tailSeconds = 0.25;

} // namespace voxtram::soundcheck
