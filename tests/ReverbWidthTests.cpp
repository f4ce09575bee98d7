// The two FDN reverbs and the width stage.

#include "EngineTestSupport.h"
#include "engine/chain/ReverbSends.h"
#include "engine/maths/DspMath.h"
#include "engine/space/FdnReverb.h"
#include "engine/space/WidthStage.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// Runs the reverb, the width stage and the whole processor on impulses, tones and noise, and
// checks what comes out against figures worked out in the test or against a second instance fed
// the same input. Wherever a stage is run it is prepared first, then given settings, then handed
// blocks that it overwrites with its output. Smoothed settings and filter state need time to
// arrive, so several tests discard an opening stretch before they measure. One test renders no
// audio and checks only how parameters become reverb settings. The tests share nothing but this
// sample rate.
constexpr double fs = 48000.0;

// RT60 of a reverb's impulse response: the Schroeder energy decay of both
// returns, its fall from -5 to -25 dB extrapolated to 60 dB (T20).
double measureRt60 (float sizeScale, float decaySeconds, float dampingHz = 18000.0f, float lowCutHz = 20.0f)
{
    FdnReverb reverb (sizeScale);
    reverb.prepare ({ fs, 512, 2 });
    // No pre-delay, full send, and by default a damping and low cut near the ends of the audible
    // band, so that the tail's length is governed mainly by the decay setting.
    reverb.setSettings ({ decaySeconds, 0.0f, dampingHz, lowCutHz, 1.0f, 1.0f });

    juce::AudioBuffer<float> block (2, 512);

    // Let the wet level and the smoothed settings arrive first.
    for (int i = 0; i < 40; ++i)
    {
        // Processing leaves its output in the same block, so without this clear the reverb would
        // be fed its own output on the next pass.
        block.clear();
        reverb.process (block);
    }

    // Records longer than the nominal decay so that the -25 dB point lies well inside: a decay of
    // 8 s gives 10.1 s, or 484800 samples.
    const int total = (int) ((1.2 * decaySeconds + 0.5) * fs);
    std::vector<double> energy ((size_t) total);

    for (int start = 0; start < total; start += 512)
    {
        block.clear();

        if (start == 0)
            block.setSample (0, 0, 1.0f), block.setSample (1, 0, 1.0f);

        reverb.process (block);

        for (int i = 0; i < 512 && start + i < total; ++i)
        {
            // The dry impulse comes through at unit level in the same buffer. Taking it off the
            // very first sample leaves the returns alone; otherwise it would dominate the energy
            // and shift the -5 dB point.
            const double l = block.getSample (0, i) - (start + i == 0 ? 1.0 : 0.0);
            const double r = block.getSample (1, i) - (start + i == 0 ? 1.0 : 0.0);
            energy[(size_t) (start + i)] = l * l + r * r;
        }
    }

    // Backward integration, then the times the curve crosses -5 and -25 dB.
    std::vector<double> curve ((size_t) total);
    // Summed from the end, curve[i] is the energy still to come from sample i on. It can't rise
    // with i, so the first sample below a level is the one true crossing.
    double sum = 0.0;

    for (int i = total - 1; i >= 0; --i)
        curve[(size_t) i] = (sum += energy[(size_t) i]);

    const auto crossing = [&] (double db)
    {
        // Levels are relative to the total energy, and the curve is one of energy, hence db / 10:
        // -5 dB is 0.316 of the total. A curve that stays above the level gives the end of the
        // recording.
        const double level = curve[0] * std::pow (10.0, db / 10.0);

        for (int i = 0; i < total; ++i)
            if (curve[(size_t) i] < level)
                return i / fs;

        return total / fs;
    };

    // The fall between the two crossings is 20 dB, a third of 60. Crossings at 0.15 s and 0.65 s
    // would make an RT60 of 1.5 s.
    return 3.0 * (crossing (-25.0) - crossing (-5.0));
}
} // namespace

TEST (FdnReverb, MeasuredDecayTracksTheDecaySettingWhereTheFeedbackLimitAllows)
{
    // Two things bound the tail the network can give: the feedback limit
    // (0.93) sets the longest, and the input diffusers, whose longest
    // all-pass (27.7 ms x size, gain 0.62) rings on for its own RT60 of
    // 0.40 s x size, set a floor under the shortest.
    for (const float scale : { 0.84f, 1.56f })
    {
        // Never fed any audio. It has the size and rate of the reverbs measured below, so its loop
        // delay and feedback are theirs too.
        FdnReverb probe (scale);
        probe.prepare ({ fs, 512, 2 });
        // 60 dB is a factor of 1000 in amplitude, so a loop gain g needs 3 / -log10 (g) trips
        // round the loop, each lasting the mean delay. A gain of 0.9 would need about 66 trips.
        const double longest =
            3.0 * probe.meanLoopDelaySeconds() / -std::log10 ((double) FdnReverb::maxFeedback * FdnReverb::loopLoss);
        // Each trip round the longest diffuser loses 4.15 dB, so 60 dB takes 14.45 trips of 27.7
        // ms: 0.34 s at size 0.84 and 0.62 s at size 1.56.
        const double diffuserRt60 = 60.0 / -gainToDb (0.62f) * 0.0277 * scale;
        double previous = 0.0;

        for (const float decay : { 0.3f, 1.6f, 3.6f, 8.0f })
        {
            const double rt60 = measureRt60 (scale, decay);
            SCOPED_TRACE ("size " + std::to_string (scale) + ", decay " + std::to_string (decay) + " s, measured "
                          + std::to_string (rt60) + " s");

            const bool limited = probe.feedbackForDecay (decay) >= FdnReverb::maxFeedback;
            const double target = limited ? longest : (double) decay;
            // The reverb's own feedback calculation and the limit derived above must agree on
            // which decays are out of reach.
            EXPECT_EQ (limited, longest < decay);

            // Only a target well clear of the diffusers' ringing can be held to 25%. Below that
            // both contribute, so only bounds are checked: at size 0.84 a target of 0.3 s must
            // measure between about 0.30 and 0.80 s.
            if (target >= 2.0 * diffuserRt60)
            {
                EXPECT_NEAR (rt60, target, 0.25 * target);
            }
            else
            {
                EXPECT_GE (rt60, 0.9 * std::max (target, diffuserRt60));
                EXPECT_LE (rt60, 1.25 * (target + diffuserRt60));
            }

            // Decays past the limit share one feedback, so their tails should match, and the 0.9
            // allows for measuring error. The comparison relies on the decays being listed in
            // rising order.
            if (! limited)
                EXPECT_GT (rt60, previous * 1.05) << "a longer decay gives a longer tail";
            else
                EXPECT_GT (rt60, previous * 0.9) << "and at the limit no shorter";

            previous = rt60;
        }
    }
}

TEST (FdnReverb, InputDiffusersAreAllPasses)
{
    // The four diffusers of the live reverb at 48 kHz: the impulse response
    // keeps its energy, and every frequency passes at unit gain.
    const float gains[] = { 0.54f, 0.58f, 0.52f, 0.62f };
    const double ms[] = { 4.1, 8.7, 13.9, 27.7 };

    // Each all-pass keeps a bare pointer into the caller's storage, which must therefore hold four
    // rings, outlive the chain and not be resized while it is in use.
    const auto makeChain = [&] (std::vector<std::vector<float>>& storage)
    {
        std::array<FdnReverb::AllPass, 4> chain;

        for (size_t a = 0; a < 4; ++a)
        {
            // Ring lengths are whole samples at size 0.84: 4.1 ms becomes 165 samples and 27.7 ms
            // becomes 1117.
            storage[a].assign ((size_t) std::lround (fs * ms[a] * 0.001 * 0.84), 0.0f);
            chain[a] = { storage[a].data(), (int) storage[a].size(), 0, gains[a] };
        }

        return chain;
    };

    std::vector<std::vector<float>> storage (4);
    auto chain = makeChain (storage);
    double energy = 0.0;

    for (int i = 0; i < (int) fs * 4; ++i)
    {
        float u = i == 0 ? 1.0f : 0.0f;

        for (auto& a : chain)
            u = a.process (u);

        energy += (double) u * u;
    }

    // A chain with unit gain at every frequency preserves energy, so a unit impulse must come out
    // with a sum of squares of 1. The four seconds give the ringing time to die away.
    EXPECT_NEAR (energy, 1.0, 1.0e-3);

    for (const double hz : { 100.0, 725.0, 3000.0, 11000.0 })
    {
        std::vector<std::vector<float>> s (4);
        auto c = makeChain (s);
        std::vector<float> out (48000);

        for (int i = 0; i < 48000; ++i)
        {
            float u = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / fs);

            for (auto& a : c)
                u = a.process (u);

            out[(size_t) i] = u;
        }

        // Only the second half second is measured, once the rings have settled. The tone went in
        // at amplitude 0.5, so it must come out at -6.02 dB.
        EXPECT_NEAR (toneLevelDb (out.data() + 24000, 24000, fs, hz), gainToDb (0.5f), 0.05f) << hz << " Hz";
    }
}

TEST (FdnReverb, AnAllPassOverARunIsItsSamplesOneByOne)
{
    // A run goes four samples at a time until its ring wraps: rings shorter
    // than a run, rings a run crosses the end of, and runs of every size up
    // to 32 must give what the samples one by one give, bit for bit.
    for (const int length : { 5, 8, 37, 199 })
    {
        std::vector<float> ringA ((size_t) length, 0.0f), ringB ((size_t) length, 0.0f);
        FdnReverb::AllPass byRun { ringA.data(), length, 0, 0.58f }, bySample { ringB.data(), length, 0, 0.58f };
        juce::Random random (length);
        int differing = 0;

        for (int r = 0; r < 300; ++r)
        {
            // 13 and 32 have no common factor, so the lengths go through all of 1 to 32 every 32
            // runs: 1, 14, 27, 8 and so on. The starting position in the ring shifts with them.
            const int n = 1 + (r * 13) % 32;
            float run[32], one[32];

            for (int t = 0; t < n; ++t)
                run[t] = one[t] = random.nextFloat() - 0.5f;

            byRun.processRun (run, n);

            // The run was processed in place and is compared exactly, without tolerance. Both
            // rings carry on from run to run, so an error left in a ring can show up later.
            for (int t = 0; t < n; ++t)
                differing += bySample.process (one[t]) != run[t] ? 1 : 0;
        }

        EXPECT_EQ (differing, 0) << "ring of " << length;
        // Equal positions mean a ring can be carried on by either method after the other.
        EXPECT_EQ (byRun.index, bySample.index) << "ring of " << length;
    }
}

TEST (FdnReverb, AMonoBlockGetsTheLeftReturn)
{
    FdnReverb mono (0.84f), stereo (0.84f);
    mono.prepare ({ fs, 256, 1 });
    stereo.prepare ({ fs, 256, 2 });
    juce::Random random (3);
    float worst = 0.0f, side = 0.0f;

    for (int block = 0; block < 100; ++block)
    {
        juce::AudioBuffer<float> m (1, 256), s (2, 256);

        for (int i = 0; i < 256; ++i)
        {
            // Noise for ten blocks, then silence, so the comparison covers the bare tail as well
            // as the build-up.
            const float v = block < 10 ? random.nextFloat() - 0.5f : 0.0f;
            m.setSample (0, i, v);
            s.setSample (0, i, v);
            s.setSample (1, i, v);
        }

        for (auto* r : { &mono, &stereo })
            r->setSettings ({ 1.6f, 0.0f, 7000.0f, 100.0f, 0.5f, 1.0f });

        mono.process (m);
        stereo.process (s);

        for (int i = 0; i < 256; ++i)
        {
            worst = std::max (worst, std::abs (m.getSample (0, i) - s.getSample (0, i)));
            // Guards the test itself: if both returns were the same, matching the left one would
            // prove nothing.
            side = std::max (side, std::abs (s.getSample (0, i) - s.getSample (1, i)));
        }
    }

    EXPECT_EQ (worst, 0.0f);
    EXPECT_GT (side, 1.0e-3f) << "the two returns differ";
}

TEST (FdnReverb, AReverbThatWasSilencedComesBackWithoutAStaleTail)
{
    // `off` is the value that stops the reverb and `on` the one that brings it back, whatever the
    // parameter's own sense: for voicemode, 1 is the value that stops it. `other` names a second
    // send to silence, or is null.
    struct Case
    {
        const char* id;
        float off, on;
        const char* other;
    };
    const Case cases[] = { { "live", 0.0f, 0.9f, "flavour" },
                           { "flavour", 0.0f, 0.9f, "live" },
                           { "voicemode", 1.0f, 0.0f, nullptr },
                           { "reverbon", 0.0f, 1.0f, nullptr } };

    for (const auto& c : cases)
    {
        ZoreVizuroProcessor p;
        p.setParameterValue ("live", 0.9f);
        p.setParameterValue ("flavour", 0.9f);

        if (c.other != nullptr)
            p.setParameterValue (c.other, 0.0f); // its own tail would still ring
        p.setParameterValue ("gateknobon", 0.0f);
        p.prepareToPlay (fs, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (4);
        float tailWhileOn = 0.0f, afterReturn = 0.0f;

        // Blocks last 5.3 ms. The reverb stops at block 200, the noise at 300, and the reverb
        // returns at 400, after half a second of silence in which the rest of the chain can die
        // away.
        for (int block = 0; block < 600; ++block)
        {
            if (block == 200)
                p.setParameterValue (c.id, c.off); // the reverb stops while the programme plays on

            if (block == 400)
                p.setParameterValue (c.id, c.on); // and returns during silence

            const bool playing = block < 300;

            for (int i = 0; i < 256; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, playing ? (random.nextFloat() - 0.5f) * 0.6f : 0.0f);

            p.processBlock (buffer, midi);

            // The noise is still playing here, so this reference level is programme and reverb
            // together.
            if (block >= 120 && block < 200)
                tailWhileOn = std::max (tailWhileOn, buffer.getMagnitude (0, 0, 256));

            // (Leaving voice mode, the sub-harmonic low band resumes from
            // where it stopped and decays within a few milliseconds.)
            if (block >= 410)
                afterReturn = std::max (afterReturn, buffer.getMagnitude (0, 0, 256));
        }

        // Shows that there was a signal to compare with, since the next check is relative to it
        // and asks for a level 60 dB lower.
        EXPECT_GT (tailWhileOn, 1.0e-2f) << c.id;
        // Kept, the old tail would come back at about the level it had.
        EXPECT_LT (afterReturn, 1.0e-3f * tailWhileOn) << c.id << ": nothing of the old tail comes back";
    }
}

TEST (FdnReverb, DuckingScalesTheSendsByTheDryLevel)
{
    EngineParameters p;
    MacroSet m;
    m.liveSend = 0.5f;
    p.revDuckLive = 1.0f;
    p.flavour = 0.6f;

    const auto liveQuiet = liveReverbSetting (p, m, 0.0f, 1.0f), liveLoud = liveReverbSetting (p, m, 0.96f, 1.0f);
    // With full ducking a dry level of 0.96 leaves 1 - 0.96 = 0.04 of the send. The flavour reverb
    // ducks by at most 0.88, so there 0.155 remains.
    EXPECT_NEAR (liveLoud.send / liveQuiet.send, 0.04f, 1.0e-5f);
    EXPECT_NEAR (liveQuiet.send, 0.5f * 0.034f, 1.0e-7f);

    const auto flavourQuiet = flavourReverbSetting (p, 0.0f, 1.0f), flavourLoud = flavourReverbSetting (p, 0.96f, 1.0f);
    EXPECT_NEAR (flavourLoud.send / flavourQuiet.send, 1.0f - 0.96f * 0.88f, 1.0e-5f);

    // Global settings scale both reverbs' own, and the damping maps onto each one's range.
    p.revDecaySeconds = 4.2f;
    EXPECT_FLOAT_EQ (liveReverbSetting (p, m, 0.0f, 1.0f).decaySeconds, 2.0f * p.revLiveDecaySeconds);

    // Each tuple is the damping set, then what the live and the flavour reverb make of it. The
    // ranges differ, so a setting of 1200 Hz is raised to 1500 for the live one.
    for (const auto& [hz, live, flavour] :
         { std::tuple { 18000.0f, 12000.0f, 9800.0f }, std::tuple { 1200.0f, 1500.0f, 1200.0f } })
    {
        p.revLiveDampingHz = p.revFlavourDampingHz = hz;
        EXPECT_FLOAT_EQ (liveReverbSetting (p, m, 0.0f, 1.0f).dampingHz, live);
        EXPECT_FLOAT_EQ (flavourReverbSetting (p, 0.0f, 1.0f).dampingHz, flavour);
    }
}

TEST (FdnReverb, ASettingMovedAfterTheOthersCameToRestStillTakesEffect)
{
    // Two reverbs run to rest on the same settings, then one moves a single
    // setting: a second later it must sound different, and its settings
    // must have arrived.
    struct Move
    {
        const char* what;
        float decay, preDelayMs, dampingHz, lowCutHz, send, width;
    };
    const Move before { "nothing", 2.0f, 0.0f, 6000.0f, 100.0f, 0.5f, 0.7f };
    // Each entry differs from `before` in exactly one field, so a failure names the setting whose
    // change was missed.
    const Move moves[] = {
        { "decay", 5.0f, 0.0f, 6000.0f, 100.0f, 0.5f, 0.7f },   { "pre-delay", 2.0f, 40.0f, 6000.0f, 100.0f, 0.5f, 0.7f },
        { "damping", 2.0f, 0.0f, 1500.0f, 100.0f, 0.5f, 0.7f }, { "low-cut", 2.0f, 0.0f, 6000.0f, 500.0f, 0.5f, 0.7f },
        { "send", 2.0f, 0.0f, 6000.0f, 100.0f, 0.2f, 0.7f },    { "width", 2.0f, 0.0f, 6000.0f, 100.0f, 0.5f, 0.1f },
    };

    const auto settingsOf = [] (const Move& m) -> FdnReverb::Settings
    {
        return { m.decay, m.preDelayMs, m.dampingHz, m.lowCutHz, m.send, m.width };
    };

    for (const auto& move : moves)
    {
        FdnReverb still, moved;
        juce::Random random (4);
        juce::AudioBuffer<float> a (2, 512), b (2, 512);
        float difference = 0.0f;

        for (auto* r : { &still, &moved })
        {
            r->prepare ({ fs, 512, 2 });
            r->setSettings (settingsOf (before));
        }

        for (int block = 0; block < 400; ++block)
        {
            // The move comes after 200 blocks, 2.1 s in, when smoothing has come to rest.
            // Differences count only from block 300, a further 1.07 s on, so a change that fades
            // away again would not pass.
            const bool afterMove = block >= 200;
            const auto& m = afterMove ? move : before;

            moved.setSettings (settingsOf (m));

            for (int i = 0; i < 512; ++i)
                a.setSample (0, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f)), a.setSample (1, i, a.getSample (0, i));
            // Copied before either reverb runs, because each overwrites its input.
            b.makeCopyOf (a);
            still.process (a);
            moved.process (b);

            for (int c = 0; c < 2 && block >= 300; ++c)
                for (int i = 0; i < 512; ++i)
                    difference = std::max (difference, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        }

        EXPECT_GT (difference, 1.0e-3f) << move.what << " moved after the settings came to rest";
        EXPECT_NEAR (moved.wetLevel(), move.send, 1.0e-4f) << move.what;
        EXPECT_FLOAT_EQ (moved.feedbackTarget(), moved.feedbackForDecay (move.decay)) << move.what;
    }
}

TEST (WidthStage, BelowTheCrossoverTheOutputIsMono)
{
    WidthStage width;
    width.prepare ({ fs, 256, 2 });
    width.setSettings ({ 0.5f, WidthStage::sideFactor (false, 0, 0.5f) });
    juce::AudioBuffer<float> buffer (2, 256);
    double sideEnergy = 0.0, energy = 0.0;

    // A pure side signal: lows of it vanish, highs of it are widened.
    for (const double hz : { 80.0, 3000.0 })
    {
        // Clears the filters so that nothing of the 80 Hz tone rings on into the 3 kHz
        // measurement.
        width.reset();
        sideEnergy = energy = 0.0;

        for (int start = 0; start < 48000; start += 256)
        {
            for (int i = 0; i < 256; ++i)
            {
                const auto v = (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * hz * (start + i) / fs));
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, -v);
            }

            width.process (buffer);

            for (int i = 0; i < 256 && start >= 24000; ++i)
            {
                const double l = buffer.getSample (0, i), r = buffer.getSample (1, i);
                // The side is (l - r) / 2, so its square is a quarter of the squared difference.
                // Input and output are summed over the same samples, from the first block starting
                // at or after 24000, which makes their ratio a power gain.
                sideEnergy += 0.25 * (l - r) * (l - r);
                energy += 0.045; // the input's side power, 0.3^2 / 2
            }
        }

        const auto sideGainDb = (float) (10.0 * std::log10 (sideEnergy / energy));

        // 540 Hz is the crossover: the 80 Hz side must all but vanish, while the 3 kHz side must
        // follow the side factor.
        if (hz < 540.0)
            EXPECT_LT (sideGainDb, -40.0f);
        else
            EXPECT_NEAR (sideGainDb, gainToDb (WidthStage::sideFactor (false, 0, 0.5f)), 1.5f);
    }
}

TEST (WidthStage, AtZeroWidthItOnlyFoldsTheLows)
{
    WidthStage width;
    width.prepare ({ fs, 128, 2 });
    width.setSettings ({ 0.0f, WidthStage::sideFactor (false, 2, 0.0f) });
    // A reference split, one filter per channel. Its two bands add up to an all-pass and not to
    // the input, so the expected output has to be built from the same kind of filter instead of
    // from the dry signal.
    juce::dsp::LinkwitzRileyFilter<float> splitL, splitR;

    for (auto* s : { &splitL, &splitR })
    {
        s->setCutoffFrequency (540.0f);
        s->prepare ({ fs, 128, 1 });
    }

    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, 128);
    float worst = 0.0f;

    for (int block = 0; block < 200; ++block)
    {
        for (int i = 0; i < 128; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        juce::AudioBuffer<float> expected (buffer);

        for (int i = 0; i < 128; ++i)
        {
            float lowL, highL, lowR, highR;
            splitL.processSample (0, buffer.getSample (0, i), lowL, highL);
            splitR.processSample (0, buffer.getSample (1, i), lowR, highR);
            // Both channels get the average of the lows and keep their own highs: lows of 0.2 and
            // 0 become 0.1 in each.
            expected.setSample (0, i, 0.5f * (lowL + lowR) + highL);
            expected.setSample (1, i, 0.5f * (lowL + lowR) + highR);
        }

        width.process (buffer);
        worst = std::max (worst, largestDifference (buffer, expected));
    }

    EXPECT_LT (worst, 1.0e-6f);
}

TEST (WidthStage, StaysFiniteWhereItsAllPassCornersLieAboveNyquist)
{
    // These rates put Nyquist at 4, 6 and 8 kHz. Full width is set so that the widening is at
    // work.
    for (const double rate : { 8000.0, 12000.0, 16000.0 })
    {
        WidthStage width;
        width.prepare ({ rate, 128, 2 });
        width.setSettings ({ 1.0f, WidthStage::sideFactor (false, 2, 1.0f) });
        juce::Random random (2);
        juce::AudioBuffer<float> buffer (2, 128);
        float peak = 0.0f;

        for (int block = 0; block < 400; ++block)
        {
            for (int i = 0; i < 128; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            width.process (buffer);
            peak = std::max ({ peak, buffer.getMagnitude (0, 0, 128), buffer.getMagnitude (1, 0, 128) });
        }

        EXPECT_TRUE (std::isfinite (peak)) << rate;
        // The noise stays within 0.5, so this bound leaves room for widening but catches a filter
        // whose output keeps growing over the 400 blocks.
        EXPECT_LT (peak, 10.0f) << rate;
    }
}
