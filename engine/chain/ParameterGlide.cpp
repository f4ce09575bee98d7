/*
 * Turns a changed setting into a smooth curve for the sound to follow. One table of member
 * pointers lists the gliding fields, and a field's index there also picks its lag state and its
 * share per step. The caller folds knob switches into the targets first, then either jumps to them
 * before any sound or advances toward them slice by slice.
 */
#include "engine/chain/ParameterGlide.h"

#include <cmath>
#include <utility>

namespace voxtram
{
namespace
{
using P = EngineParameters;

// Two 20 ms lags take a jump halfway in about 35 ms and within 1 % in about
// 130 ms: quick enough for a knob played live, slow enough that the filters,
// designed afresh each 16-sample slice, move in steps too small to click.
constexpr float glideMs = 20.0f;

// Close enough to the target to land on it: far below anything audible in
// every unit these fields use (dB, Hz, seconds, 0..1 amounts).
bool near (float value, float target) noexcept
{
    // The tolerance grows with the target: 1e-6 around 0, but about 0.0068 at 6800, where floats
    // lie further apart.
    return std::abs (value - target) <= 1.0e-6f * (1.0f + std::abs (target));
}
} // namespace

const std::array<ParameterGlide::Row, 42>& ParameterGlide::rows() noexcept
{
    // clang-format off
    static const std::array<Row, 42> table { {
        { &P::gate, glideMs }, { &P::smack, glideMs }, { &P::transientAttack, glideMs }, { &P::transientSustain, glideMs },
        { &P::beast, glideMs }, { &P::sub, glideMs }, { &P::detail, glideMs }, { &P::loudness, glideMs },
        { &P::width, glideMs }, { &P::air, glideMs }, { &P::smart, glideMs }, { &P::live, glideMs },
        { &P::flavour, glideMs }, { &P::adaptMix, glideMs },
        { &P::revDecaySeconds, glideMs }, { &P::revDampingHz, glideMs }, { &P::revLowCutHz, glideMs },
        { &P::revLiveDecaySeconds, glideMs }, { &P::revLiveDampingHz, glideMs }, { &P::revLiveLowCutHz, glideMs },
        { &P::revLiveWidth, glideMs }, { &P::revFlavourDecaySeconds, glideMs }, { &P::revFlavourDampingHz, glideMs },
        { &P::revFlavourLowCutHz, glideMs }, { &P::revFlavourWidth, glideMs }, { &P::revDuckLive, glideMs },
        { &P::revDuckFlavour, glideMs },
        { &P::inputGainDb, glideMs }, { &P::outputGainDb, glideMs }, { &P::limiterCeilingDb, glideMs },
        { &P::eqLowDb, glideMs }, { &P::eqMidDb, glideMs }, { &P::eqHighDb, glideMs },
        { &P::eqPct, glideMs }, { &P::dynPct, glideMs }, { &P::satPct, glideMs }, { &P::revPct, glideMs },
        { &P::widPct, glideMs }, { &P::limPct, glideMs }, { &P::antiPopPct, glideMs }, { &P::makeupPct, glideMs },
        { &P::subHarmPct, glideMs },
    } };
    // clang-format on
    return table;
}

// Run this on the targets before settledOn, jumpTo or advance sees them. Running it twice changes
// nothing, since it leaves on each switch it reads.
void ParameterGlide::foldKnobSwitches (EngineParameters& p) noexcept
{
    const std::pair<bool EngineParameters::*, float EngineParameters::*> knobs[] = {
        { &P::gateKnobOn, &P::gate },       { &P::smackKnobOn, &P::smack }, { &P::loudKnobOn, &P::loudness },
        { &P::widthKnobOn, &P::width },     { &P::smartKnobOn, &P::smart }, { &P::liveKnobOn, &P::live },
        { &P::flavourKnobOn, &P::flavour }, { &P::beastKnobOn, &P::beast }, { &P::subKnobOn, &P::sub },
        { &P::detailKnobOn, &P::detail },
    };

    for (const auto& [on, value] : knobs)
    {
        if (! (p.*on))
            p.*value = 0.0f;

        // With the switch now reading on, code that tests it, such as flavourReverbSetting,
        // follows the gliding value down instead of dropping to 0 at once.
        p.*on = true;
    }

    if (! p.punchKnobOn)
    {
        // Sustain rests at 1, not 0: with attack 0 it is the pair for which
        // transientShaperSettings turns the shaper off.
        p.transientAttack = 0.0f;
        p.transientSustain = 1.0f;
        p.punchKnobOn = true;
    }
}

bool ParameterGlide::settledOn (const EngineParameters& targets) const noexcept
{
    const auto& table = rows();

    // Both lags must match exactly, and against the targets given here, so a new target counts as
    // unsettled before advance has seen it.
    for (size_t i = 0; i < table.size(); ++i)
        if (! (states[i].second == targets.*(table[i].field) && states[i].first == states[i].second))
            return false;

    return true;
}

void ParameterGlide::jumpTo (const EngineParameters& targets) noexcept
{
    const auto& table = rows();

    for (size_t i = 0; i < table.size(); ++i)
        states[i].first = states[i].second = targets.*(table[i].field);

    moving = 0;
}

void ParameterGlide::advance (const EngineParameters& targets, int numSamples, EngineParameters& glided) noexcept
{
    const auto& table = rows();
    // Switches, modes and resting floats pass straight through in this copy; only moving floats
    // are overwritten below.
    glided = targets;

    if (numSamples != lastLength)
    {
        lastLength = numSamples;

        // At 48 kHz a 20 ms lag spans 960 samples, so a 16-sample slice covers 1 - exp(-16/960),
        // about 0.0165 of the remaining distance. The shares hold until the length changes or
        // prepare clears lastLength.
        for (size_t i = 0; i < table.size(); ++i)
            shares[i] = (float) (1.0 - std::exp (-(double) numSamples / (1.0e-3 * table[i].milliseconds * fs)));
    }

    moving = 0;

    for (size_t i = 0; i < table.size(); ++i)
    {
        auto& s = states[i];
        const float target = targets.*(table[i].field);

        if (s.second == target && s.first == target)
            continue;

        s.first += (target - s.first) * shares[i];
        // This follows the first lag's new value: with a share of 0.5, a jump from 0 to 1 gives
        // 0.5 and 0.25, then 0.75 and 0.5.
        s.second += (s.first - s.second) * shares[i];

        if (near (s.first, target) && near (s.second, target))
            s.first = s.second = target;
        else
            ++moving;

        glided.*(table[i].field) = s.second;
    }
}

} // namespace voxtram
