// A control moved from one end to the other must not click, whatever the
// host's block, and a move must sound the same at any block: the
// strip run as a tool runs it, a 1 kHz tone at -12 dBFS through it, and the
// click read as an analyser would, from the output high-passed well above
// the tone.

#include "core/parameters/EngineParameterRows.h"
#include "core/strip/ChannelStrip.h"
#include "core/strip/ParameterSet.h"
#include "engine/chain/ParameterGlide.h"
#include "tools/soundcheck/ClickMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace voxtram;

namespace
{
constexpr double fs = 48000.0;
constexpr size_t moveAt = 48 * 1024; // a multiple of every block tried, the tone at its peak there

struct Setting
{
    const char* id;
    float value;
};

// Every module and knob switch off: the chain's steady tone is then clean
// enough (no stage's harmonics) for a click far below -70 dBFS to show.
std::vector<Setting> cleanChain()
{
    std::vector<Setting> s;

    for (const auto* id : { "eqon", "dynamicson", "saturationon", "reverbon", "widthon", "limiteron", "gateknobon", "smackknobon",
                            "punchknobon", "loudknobon", "widthknobon", "airknobon", "smartknobon", "liveknobon", "flavourknobon",
                            "beastknobon", "subknobon", "detailknobon" })
        s.push_back ({ id, 0.0f });

    return s;
}

// Runs `input` through a strip set up by `settings` in blocks of `block`,
// `moved` set to `to` at the block that starts at moveAt; the output with the
// latency taken off, left channel.
std::vector<float> run (const std::vector<Setting>& settings, int block, const std::vector<float>& input,
                        const char* moved = nullptr, float to = 0.0f, bool hostBypassFromMove = false)
{
    ParameterSet parameters;
    ChannelStrip strip { parameters };

    for (const auto& s : settings)
        strip.setParameterValue (s.id, s.value);

    strip.prepare (fs, block, 2);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> out;
    int toSkip = strip.reportedLatency();

    for (size_t at = 0; out.size() < input.size(); at += (size_t) block)
    {
        if (moved != nullptr && at == moveAt)
            strip.setParameterValue (moved, to);

        for (int i = 0; i < block; ++i)
        {
            const float x = at + (size_t) i < input.size() ? input[at + (size_t) i] : 0.0f;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        if (hostBypassFromMove && at >= moveAt)
            strip.processBypassed (buffer, midi, 2);
        else
            strip.process (buffer, midi, 2);

        const int start = std::min (toSkip, block);
        toSkip -= start;

        for (int i = start; i < block && out.size() < input.size(); ++i)
            out.push_back (buffer.getSample (0, i));
    }

    return out;
}

std::vector<float> tone (size_t length)
{
    std::vector<float> x (length);
    const float a = std::pow (10.0f, -12.0f / 20.0f);

    // Phase 0 at moveAt - a quarter period, so the tone peaks at the move.
    for (size_t i = 0; i < length; ++i)
        x[i] = a * (float) std::sin (2.0 * M_PI * 1000.0 * ((double) i - (double) moveAt) / fs + M_PI / 2.0);

    return x;
}

// The output high-passed at 1.7 kHz (a 24th-order Butterworth, in double):
// what is left of a steady 1 kHz tone is the chain's rounding, what a move
// adds is its click.
std::vector<double> residual (const std::vector<float>& x)
{
    return soundcheck::clickHighPass ({ x.begin(), x.end() }, 1700.0, fs);
}

double peakDbfs (const std::vector<double>& r, double fromSeconds, double toSeconds)
{
    double peak = 1.0e-15;

    for (auto i = (size_t) ((double) moveAt + fromSeconds * fs);
         i < std::min (r.size(), (size_t) ((double) moveAt + toSeconds * fs)); ++i)
        peak = std::max (peak, std::abs (r[i]));

    return 20.0 * std::log10 (peak);
}
} // namespace

// Each move at the smallest and a large host block: a block's worth of
// stepping would read -10 to -30 dBFS here, a 20 ms gain ramp about -75.
// Bypass crossfades, the gains glide, and a mode (the voice mode, the
// speaker's voicing) dips the output around its change.
TEST (SmoothMoves, AControlJumpedEndToEndDoesNotClickAtAnyBlock)
{
    struct Move
    {
        const char* id;
        float from, to;
    };

    const Move moves[] = { { "bypass", 0, 1 },       { "bypass", 1, 0 },      { "outputgain", -12, 6 },
                           { "outputgain", 6, -12 }, { "inputgain", -12, 6 }, { "inputgain", 6, -12 },
                           { "voicemode", 0, 1 },    { "voicemode", 1, 0 },   { "speaker", 0, 3 } };
    const auto input = tone (moveAt + (size_t) fs / 2);

    for (const auto& move : moves)
        for (const int block : { 32, 1024 })
        {
            SCOPED_TRACE (std::string (move.id) + " " + std::to_string (move.from) + " -> " + std::to_string (move.to)
                          + ", blocks of " + std::to_string (block));
            auto settings = cleanChain();
            settings.push_back ({ move.id, move.from });
            const auto r = residual (run (settings, block, input, move.id, move.to));

            ASSERT_LT (peakDbfs (r, -0.4, -0.05), -90.0) << "the steady tone is clean enough to hear a click";
            EXPECT_LT (peakDbfs (r, -0.005, 0.3), -70.0);
        }
}

// While a setting moves, the chain runs slices of its own whatever the
// host's block: the same move sounds the same at blocks of 32 and 1024.
TEST (SmoothMoves, AMoveSoundsTheSameAtEveryBlock)
{
    std::vector<float> input (moveAt + 48000);
    juce::Random random (11);

    for (auto& x : input)
        x = (random.nextFloat() - 0.5f) * 0.5f;

    for (const auto& [id, to] : { std::pair { "outputgain", 6.0f }, std::pair { "eqhigh", 9.0f }, std::pair { "speaker", 2.0f } })
    {
        auto settings = cleanChain();
        settings.push_back ({ "eqon", 1.0f });
        const auto small = run (settings, 32, input, id, to), large = run (settings, 1024, input, id, to);
        float worst = 0.0f;

        for (size_t i = 0; i < input.size(); ++i)
            worst = std::max (worst, std::abs (small[i] - large[i]));

        EXPECT_LE (worst, 1.0e-6f) << id;
    }
}

// Every float the engine reads glides, except those that steer no sound.
TEST (SmoothMoves, EveryContinuousParameterGlides)
{
    for (const auto& row : engineFloatRows())
    {
        const auto& glides = ParameterGlide::rows();
        const bool glided = std::any_of (glides.begin(), glides.end(),
                                         [&] (const auto& g)
                                         {
            return g.field == row.field;
        });
        EXPECT_EQ (glided, std::string (row.id) != "hitsensitivity") << row.id;
    }
}

// The dynamics amount blends the multiband's processed bands with their own
// unprocessed sum: jumped from one end to the other, that blend glides sample
// by sample as every blend does. The tone 40 dB under the others' keeps the
// bands below every threshold (fixed gains, apart with the detail knob on),
// so the steady output is clean, and the click bound lies 40 dB lower too; a
// blend that stepped from one of the chain's slices to the next reads about
// -100 dBFS here.
TEST (SmoothMoves, TheDynamicsAmountJumpedDoesNotClickAtAnyBlock)
{
    auto input = tone (moveAt + (size_t) fs / 2);

    for (auto& x : input)
        x *= 0.01f;

    for (const auto& [from, to] : { std::pair { 1.0f, 0.0f }, std::pair { 0.0f, 1.0f } })
        for (const int block : { 32, 1024 })
        {
            SCOPED_TRACE ("dynpct " + std::to_string (from) + " -> " + std::to_string (to) + ", blocks of "
                          + std::to_string (block));
            auto settings = cleanChain();
            settings.push_back ({ "dynamicson", 1.0f });
            settings.push_back ({ "detailknobon", 1.0f });
            settings.push_back ({ "dynpct", from });
            const auto r = residual (run (settings, block, input, "dynpct", to));

            ASSERT_LT (peakDbfs (r, -0.4, -0.05), -130.0) << "the steady tone is clean enough to hear a click";
            EXPECT_LT (peakDbfs (r, -0.005, 0.3), -110.0);
        }
}

// Moves whose clicks lay in the chain rather than in a gain: a path change
// taken while the look-ahead still held the old path (and the linear-phase
// path starting from a silent delay), the EQ's coefficients and the
// blends stepping at every slice, a module switched on from rest with a
// single lag, the glue beside the multiband stopping at a dynamics amount
// of 0.35, the width knob's first step at 0.001. Each read as the sound
// check reads it (the chain's own harmonics tracked and taken away), with
// the EQ's and the saturation's harmonics in the steady tone; each used to
// read -32 to -63 dBFS (eqhigh at 32-sample slices, -45).
TEST (SmoothMoves, APathOrModuleChangeDoesNotClick)
{
    struct Move
    {
        const char* id;
        float from, to;
        std::vector<Setting> with;
    };

    const std::vector<Move> moves = {
        { "lineareq", 0, 1, { { "eqon", 1 } } },     { "lineareq", 1, 0, { { "eqon", 1 } } },
        { "eqhigh", 12, -12, { { "eqon", 1 } } },    { "dynamicson", 0, 1, {} },
        { "dynpct", 0, 1, { { "dynamicson", 1 } } }, { "width", 1, 0, { { "widthon", 1 }, { "widthknobon", 1 } } },
    };
    const auto input = tone (moveAt + (size_t) fs);

    for (const auto& move : moves)
        for (const int block : { 32, 1024 })
        {
            SCOPED_TRACE (std::string (move.id) + " " + std::to_string (move.from) + " -> " + std::to_string (move.to)
                          + ", blocks of " + std::to_string (block));
            auto settings = cleanChain();
            settings.insert (settings.end(), move.with.begin(), move.with.end());
            settings.push_back ({ move.id, move.from });
            const auto click = soundcheck::measureClick (run (settings, block, input, move.id, move.to), fs, moveAt);

            ASSERT_LT (click.beforeDbfs, -100.0) << "the steady tone is clean enough to hear a click";
            EXPECT_LT (click.aroundDbfs, -70.0);
        }
}

// The host's own bypass crossfades from the chain as the bypass parameter
// does (it used to cut to the delayed input at once, a step of the whole tone).
TEST (SmoothMoves, TheHostsBypassDoesNotClick)
{
    const auto input = tone (moveAt + (size_t) fs / 2);

    for (const int block : { 32, 1024 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (block));
        const auto r = residual (run (cleanChain(), block, input, nullptr, 0.0f, true));

        ASSERT_LT (peakDbfs (r, -0.4, -0.05), -90.0) << "the steady tone is clean enough to hear a click";
        EXPECT_LT (peakDbfs (r, -0.005, 0.3), -70.0);
    }
}
