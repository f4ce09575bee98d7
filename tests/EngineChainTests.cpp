#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include "engine/output/OutputLimiter.h"
#include "engine/output/TruePeakLimiter.h"
#include "engine/saturation/BeastSaturation.h"

#include <deque>
#include <functional>

using namespace voxtram;
using namespace voxtram::test;

TEST (SignalChain, AntiPopCornerFollowsVenueAndPopFilter)
{
    struct Case
    {
        int venue;
        bool pop;
        double cornerHz;
    };
    const Case cases[] = { { 1, false, 35.0 }, { 0, false, 55.0 }, { 0, true, 90.0 }, { 1, true, 70.0 } };

    for (const auto& c : cases)
    {
        ZoreVizuroProcessor p;
        setIdentityChain (p);
        p.setParameterValue ("venue", (float) c.venue);
        p.setParameterValue ("popfilter", c.pop ? 1.0f : 0.0f);

        const float atCorner = sineGainDb (p, 48000.0, c.cornerHz, 0.1f, 256, 2.0);
        const float passBand = sineGainDb (p, 48000.0, 2000.0, 0.1f);
        EXPECT_NEAR (atCorner - passBand, -3.01f, 0.1f) << "corner " << c.cornerHz << " Hz";
        EXPECT_LT (sineGainDb (p, 48000.0, c.cornerHz / 4.0, 0.1f, 256, 2.0) - passBand, -20.0f);
    }
}

TEST (SignalChain, WithEverythingOffOutputIsHighPassedInputTimesBodyGainThroughTheSafetyCeiling)
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 256;
    ZoreVizuroProcessor p;
    setIdentityChain (p);
    p.prepareToPlay (fs, blockSize);

    juce::dsp::StateVariableTPTFilter<float> reference;
    reference.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    reference.setResonance (1.0f / std::sqrt (2.0f));
    reference.prepare ({ fs, (juce::uint32) blockSize, 2 });
    reference.setCutoffFrequency (35.0f);
    const float body = 1.0f + (1.02f * 1.02f - 1.0f);

    // The safety ceiling runs at four times the rate: below full scale it
    // is the oversampler's round trip, then the limiter's band-limit. The
    // saturation that does not saturate and the limiter's look-ahead delay
    // everything by whole samples.
    juce::dsp::Oversampling<float> ceiling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    ceiling.initProcessing ((size_t) blockSize);
    std::vector<juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>> bandLimit;

    for (auto* section : OutputLimiter::bandLimitDesign (fs))
    {
        bandLimit.emplace_back();
        bandLimit.back().state = section;
        bandLimit.back().prepare ({ fs, (juce::uint32) blockSize, 2 });
    }

    TruePeakLimiter lookahead;
    lookahead.prepare ({ fs, (juce::uint32) blockSize, 2 });
    const auto delay = (size_t) (BeastSaturation::delaySamples() + lookahead.latencySamples());
    std::vector<std::deque<float>> delayed (2, std::deque<float> (delay, 0.0f));

    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, blockSize), expected (2, blockSize);
    juce::MidiBuffer midi;
    float worst = 0.0f;

    for (int block = 0; block < 200; ++block)
    {
        fillNoise (buffer, random, 0.3f); // stays below the ceiling's soft knee
        expected.makeCopyOf (buffer);
        juce::dsp::AudioBlock<float> view (expected);
        reference.process (juce::dsp::ProcessContextReplacing<float> (view));
        expected.applyGain (body);

        ceiling.processSamplesUp (view);
        ceiling.processSamplesDown (view);

        for (auto& section : bandLimit)
            section.process (juce::dsp::ProcessContextReplacing<float> (view));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                delayed[(size_t) c].push_back (expected.getSample (c, i));
                expected.setSample (c, i, delayed[(size_t) c].front());
                delayed[(size_t) c].pop_front();
            }

        p.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                worst = std::max (worst, std::abs (buffer.getSample (c, i) - expected.getSample (c, i)));
    }

    EXPECT_LT (worst, 1.0e-6f);
}

TEST (SignalChain, MonoBlockEqualsTheLeftOfIdenticalStereo)
{
    // The width stage decorrelates even identical sides, and a mono block has
    // no right side to carry that into the reverbs and meters: compare with
    // the width module off, or in pure wildcard mode where nothing follows it.
    // The reverbs' two returns still differ a little, and the loudness meter
    // behind the output trim hears both of a stereo block: where the trim
    // works (a programme louder than its target), mono and stereo part by
    // float rounding, which the limiter's true-peak gain, where it acts on
    // the bursts, carries a little further.
    struct Case
    {
        std::vector<std::pair<const char*, float>> settings;
        float tolerance;
    };

    const Case cases[] = {
        // Defaults otherwise: the reverbs run, and a mono block's rounds
        // differently from a pair's through their send (-88 dBFS at most).
        { { { "widthon", 0.0f } }, 4.0e-5f },
        { { { "widthon", 0.0f },
            { "cupped", 1.0f },
            { "fbfreq1", 9.0f },
            { "fbfreq3", 14.0f },
            { "transientattack", 0.9f },
            { "mixmode", 2.0f },
            { "speaker", 2.0f } },
          3.0e-6f }, // the multiband's blend of its own bands changes the programme into the trim: 2.7e-6
        { { { "widthon", 0.0f }, { "voicemode", 1.0f }, { "autogain", 1.0f }, { "dynpct", 0.2f } }, 0.0f },
        { { { "wildcardmode", 1.0f }, { "eqhigh", 6.0f } }, 0.0f },
    };

    for (const auto& c : cases)
    {
        ZoreVizuroProcessor mono, stereo;

        for (auto* p : { &mono, &stereo })
        {
            for (const auto& [id, value] : c.settings)
                p->setParameterValue (id, value);

            p->prepareToPlay (48000.0, 128);
        }

        juce::Random random (9);
        juce::AudioBuffer<float> m (1, 128), s (2, 128);
        juce::MidiBuffer midi;
        float worst = 0.0f;

        for (int block = 0; block < 300; ++block)
        {
            fillNoise (s, random, block % 40 < 8 ? 0.7f : 0.02f); // bursts over a low floor
            m.copyFrom (0, 0, s, 0, 0, 128);
            mono.processBlock (m, midi);
            stereo.processBlock (s, midi);

            for (int i = 0; i < 128; ++i)
                worst = std::max (worst, std::abs (m.getSample (0, i) - s.getSample (0, i)));
        }

        EXPECT_LE (worst, c.tolerance) << "case #" << (&c - cases);
    }
}

TEST (SignalChain, ModulesFadeOutOverAbout20msAndTheEqSwitchDipsTheOutputAroundIt)
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 96; // 2 ms

    struct Case
    {
        const char* module;
        bool fades;
    };
    const Case cases[] = { { "dynamicson", true }, { "eqon", false } };

    for (const auto& c : cases)
    {
        // The same signal through a chain whose module switches off after 100 ms,
        // and through one where it was never on.
        ZoreVizuroProcessor switching, never;

        for (auto* p : { &switching, &never })
        {
            setIdentityChain (*p);
            p->setParameterValue ("eqlow", 9.0f);
            p->setParameterValue (c.module, p == &switching ? 1.0f : 0.0f);
            p->prepareToPlay (fs, blockSize);
        }

        juce::Random random (5);
        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> difference;

        for (int block = 0; block < 200; ++block)
        {
            if (block == 50)
                switching.setParameterValue (c.module, 0.0f);

            fillNoise (a, random, 0.3f);
            b.makeCopyOf (a);
            switching.processBlock (a, midi);
            never.processBlock (b, midi);

            float worst = 0.0f;

            for (int i = 0; i < blockSize; ++i)
                worst = std::max (worst, std::abs (a.getSample (0, i) - b.getSample (0, i)));

            difference.push_back (worst);
        }

        EXPECT_GT (difference[49], 1.0e-3f) << c.module << " changes the sound while on";

        if (c.fades)
        {
            EXPECT_GT (difference[50], 1.0e-3f) << "still mixed in on the first block after switching off";
            EXPECT_GT (difference[51], 0.1f * difference[49]) << "and on the next";
            EXPECT_LT (switching.getEngine()->moduleFades().dynamics, 0.001f);
            EXPECT_EQ (difference.back(), 0.0f) << "gone once faded out";

            // The fade level itself: e^-1 after about 20 ms (ten 2 ms blocks).
            ModuleFades fades;
            EngineParameters on, off;
            off.dynamicsOn = false;
            fades.jumpTo (on);

            for (int block = 0; block < 10; ++block)
                fades.update (off, blockSize, fs);

            EXPECT_NEAR (fades.dynamics, std::exp (-1.0f), 0.06f);
        }
        else
        {
            // The EQ switch changes the path: the output fades out with the
            // EQ still on, the EQ goes at silence, the output stays silent
            // for the chain's latency (62 samples here) and 5 ms more, and
            // fades back in, 20 ms each way (ten 2 ms blocks): 46 ms in all.
            EXPECT_GT (difference[50], 1.0e-3f) << "the output fades out with the EQ still on";
            EXPECT_LT (difference[75], 0.01f * difference[49]) << "the EQ gone once the output is back";
            EXPECT_LT (difference.back(), 1.0e-6f);
        }
    }
}

TEST (SignalChain, ParametersNoStageReadsLeaveTheAudioAlone)
{
    const std::pair<const char*, float> changes[] = {
        { "kickpunch", 0.9f },     { "revpredelay", 80.0f }, { "revlivepredelay", 40.0f }, { "revflavourpredelay", 100.0f },
        { "loudnessmeter", 0.0f }, { "antifeedback", 0.0f },
    };

    ZoreVizuroProcessor plain, changed;

    for (const auto& [id, value] : changes)
        changed.setParameterValue (id, value);

    for (auto* p : { &plain, &changed })
        p->prepareToPlay (48000.0, 256);

    // Preparation switches anti-feedback on again; take it back off.
    changed.setParameterValue ("antifeedback", 0.0f);

    juce::Random random (2);
    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 50; ++block)
    {
        fillNoise (a, random, 0.4f);
        b.makeCopyOf (a);
        plain.processBlock (a, midi);
        changed.processBlock (b, midi);

        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), 256 * sizeof (float)), 0);
    }
}

namespace
{
// Runs the same noise through two processors set up by `setUp` and returns
// the largest difference between their outputs.
float largestDifference (const std::function<void (ZoreVizuroProcessor&)>& setUpA,
                         const std::function<void (ZoreVizuroProcessor&)>& setUpB, int blocks = 100)
{
    // Set-up comes before preparation, so both chains start with their fades settled and the
    // result shows the settings rather than a fade-in.
    ZoreVizuroProcessor a, b;
    setUpA (a);
    setUpB (b);
    a.prepareToPlay (48000.0, 128);
    b.prepareToPlay (48000.0, 128);

    juce::Random random (14);
    juce::AudioBuffer<float> x (2, 128), y (2, 128);
    juce::MidiBuffer midi;
    float worst = 0.0f;

    for (int block = 0; block < blocks; ++block)
    {
        // Bursts of 16 ms every 80 ms over a quiet floor, so stages that react to level or onsets
        // have something to respond to. The default 100 blocks hold three full cycles.
        fillNoise (x, random, block % 30 < 6 ? 0.6f : 0.02f);
        y.makeCopyOf (x);
        a.processBlock (x, midi);
        b.processBlock (y, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                worst = std::max (worst, std::abs (x.getSample (c, i) - y.getSample (c, i)));
    }

    return worst;
}
} // namespace

TEST (SignalChain, WildcardWithHybridEffectsRunsTheFullChain)
{
    const auto plain = [] (ZoreVizuroProcessor&) {};
    const auto hybrid = [] (ZoreVizuroProcessor& p)
    {
        p.setParameterValue ("wildcardmode", 1.0f);
        p.setParameterValue ("wildcardhybridfx", 1.0f);
    };
    const auto pure = [] (ZoreVizuroProcessor& p)
    {
        p.setParameterValue ("wildcardmode", 1.0f);
    };

    EXPECT_EQ (largestDifference (plain, hybrid), 0.0f);
    EXPECT_GT (largestDifference (plain, pure), 1.0e-3f);
}

TEST (SignalChain, VoiceModeTakesTheTransientShaperOut)
{
    const auto voice = [] (float attack)
    {
        return [attack] (ZoreVizuroProcessor& p)
        {
            p.setParameterValue ("voicemode", 1.0f);
            p.setParameterValue ("transientattack", attack);
            };
    };

    EXPECT_EQ (largestDifference (voice (0.0f), voice (1.0f)), 0.0f);

    const auto beatbox = [] (float attack)
    {
        return [attack] (ZoreVizuroProcessor& p)
        {
            p.setParameterValue ("transientattack", attack);
            };
    };

    EXPECT_GT (largestDifference (beatbox (0.0f), beatbox (1.0f)), 1.0e-3f);
}

// The chain at defaults folds nothing back: a sine at -6 dBFS near the top
// of the band comes out with nothing at its harmonics folded about Nyquist
// within 90 dB of it. The dynamics' high band compressor and the punch
// detector, reading |x| at the sample rate, beat with the tone's folded
// harmonics: -36 dBc at 11 kHz and -60 dBc at 15 kHz at 44.1 kHz.
TEST (SignalChain, AtDefaultsATopToneFoldsNothingBack)
{
    constexpr double fs = 44100.0;
    constexpr int blockSize = 512, skipped = 22050, measured = 1 << 15;

    for (const double hz : { 11000.0, 15000.0 })
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (fs, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> out;

        for (juce::int64 start = 0; (int) out.size() < skipped + measured; start += blockSize)
        {
            fillSine (buffer, fs, hz, 0.5f, start);
            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        const double fundamental = amplitudeAt (out, skipped, measured, fs, hz);
        double worst = 0.0;
        int worstOrder = 0;

        for (int k = 2; k <= 15; ++k)
        {
            const double folded = std::abs (std::remainder (k * hz, fs));

            if (k * hz < 0.5 * fs || folded < 50.0 || std::abs (std::remainder (folded, hz)) < 50.0)
                continue; // a true harmonic, DC, or on one

            const double alias = amplitudeAt (out, skipped, measured, fs, folded);

            if (alias > worst)
                worst = alias, worstOrder = k;
        }

        EXPECT_LT (20.0 * std::log10 (worst / fundamental), -90.0) << hz << " Hz: H" << worstOrder;
    }
}
