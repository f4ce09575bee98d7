/*
 * Measures how audibly the strip reacts when one control is moved while a steady tone plays. The
 * parameter table gives one move per control, from one end of its range to the other, and the
 * table function adds the reverse of each. Every move is then run once per block size as a jump,
 * and again as a 50 ms ramp if the control is continuous. The control changes from the callback
 * that runs before a block, and the left output goes to measureClick with the same jump sample
 * that placed the tone's peak.
 */
#include "ClickMeasure.h"
#include "Measures.h"
#include "Setups.h"
#include "Signals.h"

#include "core/parameters/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace voxtram::soundcheck
{
namespace
{
// One control going from one value to another; `continuous` decides whether a ramped run makes
// sense for it.
struct Move
{
    std::string id;
    float from, to;
    bool continuous;
};

// The two filters add up: a control must pass both, so a quick run asked for a control outside its
// three gives no moves. An id that is not in the parameter table matches nothing and is dropped
// without a message.
std::vector<Move> everyMove (bool quick, const std::vector<std::string>& controls)
{
    std::vector<Move> moves;

    for (const auto& spec : parameterTable())
    {
        const std::string id (spec.id);

        if (quick && id != "gate" && id != "bypass" && id != "outputgain")
            continue;

        if (! controls.empty() && std::find (controls.begin(), controls.end(), id) == controls.end())
            continue;

        switch (spec.kind)
        {
            case ParameterSpec::Kind::Float:
                moves.push_back ({ id, spec.start, spec.end, true });
                break;
            case ParameterSpec::Kind::Bool:
                moves.push_back ({ id, 0.0f, 1.0f, false });
                break;
            // Goes from the first choice straight to the last: four choices give 0 -> 3, and those
            // between are not visited.
            case ParameterSpec::Kind::Choice:
                moves.push_back ({ id, 0.0f, (float) (spec.choices.size - 1), false });
                break;
        }
    }

    return moves;
}

// The move at the block boundary nearest clickBeforeSeconds; over `rampSeconds`
// one step a block, as a host automates it (0: a jump).
ClickFigures clickOf (const Move& move, double fs, int block, double rampSeconds)
{
    // Rounded to whole blocks because the control can only change between blocks. At 48 kHz,
    // blocks of 32 give sample 48000, while blocks of 1024 give 46.875, rounded to 47 blocks, or
    // sample 48128.
    const auto jumpAt = (size_t) std::lround (clickBeforeSeconds * fs / block) * (size_t) block;
    const auto length = jumpAt + (size_t) (clickAfterSeconds * fs);
    // At 48 kHz, 50 ms is 75 blocks of 32 but only 2 of 1024. The minimum of 1 turns a ramp of 0 s
    // into a single step and keeps the division below from being by zero.
    const auto rampBlocks = std::max<size_t> (1, (size_t) std::lround (rampSeconds * fs / block));
    auto setup = defaults();
    setup.settings.push_back ({ move.id, move.from });

    RunOptions options { fs, block, {} };
    options.beforeBlock = [&] (ChannelStrip& strip, size_t at)
    {
        if (at < jumpAt || at >= jumpAt + rampBlocks * (size_t) block)
            return;

        // The + 1 makes the first block of the ramp move already and the last one land exactly on
        // `to`: two blocks give 0.5 and 1, a jump gives 1 at once. Later blocks leave the control
        // alone.
        const double step = (double) ((at - jumpAt) / (size_t) block + 1) / (double) rampBlocks;
        strip.setParameterValue (move.id, (float) (move.from + (move.to - move.from) * step));
    };

    const auto out = runStrip (setup, options, sine (clickToneHz, clickToneDbfs, fs, length, jumpAt));
    return measureClick (out.left, fs, jumpAt);
}
} // namespace

Table clicksTable (const Conditions& c)
{
    const double fs = c.sampleRate;
    const std::vector<int> blocks = c.quick ? std::vector<int> { 32 } : std::vector<int> { 32, 512, 1024 };
    Table t { "Clicks at " + hz (fs) + "Hz",
              { "A 1 kHz tone at -12 dBFS through the chain at defaults with one control at one end of its range; at the "
                "block boundary nearest 1 s, the tone at its peak there, it jumps to the other end (a host's change reaches "
                "the strip with the next block), or is ramped there over 50 ms, one step a block (floats only). Each move "
                "both ways, a row each. The residual is the output less its harmonics 2 kHz .. Nyquist, each tracked in "
                "amplitude and phase by a sliding least-squares fit (a 4 ms triangle), then high-passed at 1.7 kHz "
                "(24th-order Butterworth): its peak from 5 ms before to 0.3 s after the move (jump), against its peak "
                "0.4 .. 0.05 s before (steady) and 0.5 .. 0.7 s after (after), in dBFS. Left channel.",
                "Calibrated on the tone alone: a gain ramp 1 -> 0 over 20 ms reads about -75, the steady tone about -120; "
                "on a tanh-shaped tone (H3 -25 dBc) the same ramp reads about -75 and no move the floor (see the checks "
                "table). The chain's own steady harmonics are taken away, so the steady figures are the floor of what "
                "is neither the tone nor its harmonics." },
              { "control", "from -> to" },
              {} };

    // The column order must match the rows built below: three jump figures for each block size
    // first, then the ramped figures of all block sizes together. That is why `ramped` is gathered
    // apart and appended last.
    for (int b : blocks)
        for (const char* what : { "steady", "jump", "after" })
            t.header.push_back ("block " + std::to_string (b) + " " + what);

    for (int b : blocks)
        t.header.push_back ("block " + std::to_string (b) + " ramped 50 ms");

    char range[64];

    // Each move both ways: a stage switched in and out, a knob up and down.
    std::vector<Move> moves;

    for (const auto& move : everyMove (c.quick, c.controls))
        moves.insert (moves.end(), { move, { move.id, move.to, move.from, move.continuous } });

    for (const auto& move : moves)
    {
        std::snprintf (range, sizeof range, "%g -> %g", move.from, move.to);
        std::vector<std::string> row { move.id, range }, ramped;

        for (int b : blocks)
        {
            const auto jump = clickOf (move, fs, b, 0.0);
            row.insert (row.end(), { db (jump.beforeDbfs), db (jump.aroundDbfs), db (jump.afterDbfs) });
            // A switch or choice has no values between its ends to ramp through; the dash keeps
            // its row as long as the others.
            ramped.push_back (move.continuous ? db (clickOf (move, fs, b, 0.05).aroundDbfs) : "-");
        }

        row.insert (row.end(), ramped.begin(), ramped.end());
        t.rows.push_back (row);
    }

    return t;
}

} // namespace voxtram::soundcheck
