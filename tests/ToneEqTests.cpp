/*
 * Checks the tone stage at three levels: biquad coefficients evaluated on the unit circle, the
 * filter bank run sample by sample, and the EQ pass run on buffers. The last two are judged mostly
 * by sending in quiet sines and comparing levels once the filters have settled. Bank and pass are
 * prepared first, then given settings, then fed audio. For the pass, parameters go through the
 * macro and target functions into a settings struct, whose fields a test may override before
 * handing it over. Each test builds its own objects, so no filter state passes from one test to
 * another.
 */
#include "DspTestSupport.h"
#include "engine/chain/StageSettings.h"
#include "engine/eq/EqPass.h"
#include "engine/eq/ToneFilterBank.h"
#include "engine/filters/RbjDesign.h"

#include <gtest/gtest.h>

#include <complex>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// Evaluates the transfer function at one frequency instead of running audio, so there is no
// settling time. The denominator starts at 1, so the coefficients must already be divided by a0,
// with a1 and a2 added rather than subtracted.
double magnitudeDb (const BiquadCoefficients& c, double fs, double hz)
{
    const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / fs); // z^-1
    const auto h = (c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

// Steady-state gain of a stereo in-place processor for a low-level sine.
template <typename Process>
double measuredGainDb (Process&& process, double fs, double hz, double seconds = 0.5, float amplitude = 0.01f)
{
    // At 48 kHz the default half second is 24000 samples. Only those after index 12000 are summed,
    // which leaves the start-up transient and any fade out of the result.
    const int total = (int) (seconds * fs);
    double in = 0.0, out = 0.0;

    for (int i = 0; i < total; ++i)
    {
        const double x = amplitude * std::sin (juce::MathConstants<double>::twoPi * hz * i / fs);
        double l = x, r = x;
        process (l, r);

        if (i > total / 2)
        {
            in += x * x;
            out += l * l;
        }
    }

    // The sums hold squared samples, hence 10 and not 20 times the logarithm. Only the left
    // channel is measured, and hz must not be 0, or the input sum would stay at zero.
    return 10.0 * std::log10 (out / in);
}

// Level of channel 0 over the second half of the buffer, in dB.
float gainToDbOfTail (const juce::AudioBuffer<float>& buffer)
{
    // The window starts at half and is half long, so an odd length leaves out the last sample
    // instead of reading past the end.
    const int half = buffer.getNumSamples() / 2;
    return juce::Decibels::gainToDecibels (buffer.getRMSLevel (0, half, half), -200.0f);
}
} // namespace

TEST (ToneDesigns, CookbookSectionsHitTheirMarks)
{
    constexpr double fs = 48000.0;

    // A second-order high-pass has a gain equal to its Q at the corner: 20 log10 (0.707) is -3.01
    // dB.
    EXPECT_NEAR (magnitudeDb (rbj::highPass (fs, 100.0, 0.707), fs, 100.0), -3.01, 0.02);
    EXPECT_NEAR (magnitudeDb (rbj::highPass (fs, 100.0, 0.707), fs, 10000.0), 0.0, 0.01);
    EXPECT_NEAR (magnitudeDb (rbj::peak (fs, 320.0, 1.0, -4.5), fs, 320.0), -4.5, 1.0e-6);
    EXPECT_NEAR (magnitudeDb (rbj::peak (fs, 2600.0, 0.78, 6.0), fs, 2600.0), 6.0, 1.0e-6);
    // A shelf only approaches its full gain towards the Nyquist frequency, so this is read at 23
    // kHz with a wider tolerance than the peaks, which meet their gain exactly at the centre.
    EXPECT_NEAR (magnitudeDb (rbj::highShelf (fs, 8000.0, 0.72, 5.0), fs, 23000.0), 5.0, 0.1);
    EXPECT_NEAR (magnitudeDb (rbj::highShelf (fs, 8000.0, 0.72, 5.0), fs, 100.0), 0.0, 0.01);
    EXPECT_NEAR (magnitudeDb (rbj::harshBandPass (fs), fs, 6200.0), 0.0, 1.0e-6);
}

TEST (ToneDesigns, FrequenciesAreLimitedSoNoDesignIsUnstable)
{
    // Several pairs lie above the Nyquist frequency, such as 5000 Hz at a rate of 8000 Hz. Used as
    // it stands, such a frequency makes the sine in the cookbook formulas negative and pushes the
    // poles outside the unit circle.
    for (const double fs : { 8000.0, 16000.0, 44100.0 })
        for (const double hz : { 1.0, 5000.0, 12000.0, 30000.0 })
            for (const auto& c :
                 { rbj::highPass (fs, hz, 0.707), rbj::peak (fs, hz, 16.0, -8.0), rbj::highShelf (fs, hz, 0.72, 6.0) })
            {
                // Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
                EXPECT_LT (std::abs (c.a2), 1.0) << fs << " " << hz;
                EXPECT_LT (std::abs (c.a1), 1.0 + c.a2) << fs << " " << hz;
            }
}

TEST (ToneDesigns, HarshnessBandSitsAt6200HzOrBelowTheTopOfLowRates)
{
    // At 8 kHz a 6200 Hz centre would lie above the 4 kHz Nyquist frequency, so 3840 Hz is
    // expected there, 0.48 of the rate.
    const std::pair<double, double> cases[] = { { 16000.0, 6200.0 }, { 48000.0, 6200.0 }, { 8000.0, 3840.0 } };

    for (const auto& [fs, centre] : cases)
    {
        const auto c = rbj::harshBandPass (fs);
        EXPECT_NEAR (magnitudeDb (c, fs, centre), 0.0, 1.0e-6) << fs;
        EXPECT_LT (magnitudeDb (c, fs, centre * 0.5), -3.0) << fs;
    }
}

TEST (ToneFilterBank, NotchDepthAtItsCentreFollowsTheVenue)
{
    constexpr double fs = 48000.0;
    struct Case
    {
        bool stage;
        double depthDb;
    };

    for (const auto& c : { Case { true, -8.0 }, Case { false, -6.5 } })
    {
        ToneFilterBank bank;
        bank.prepare ({ fs, 512, 2 });
        const auto shape = notchShape (c.stage);
        // A frequency of 0 leaves that notch off, so only the one at 1000 Hz shapes the two
        // readings.
        bank.setNotches (1000.0, 0.0, 0.0, shape.q, shape.depthDb, true);

        EXPECT_NEAR (measuredGainDb (
                         [&] (double& l, double& r)
                         {
            bank.processNotches (l, r);
                         },
                         fs, 1000.0),
                     c.depthDb, 0.05);
        // The same bank goes on with the state the 1000 Hz tone left in it. The discarded first
        // half of this measurement lets that ring out.
        EXPECT_NEAR (measuredGainDb (
                         [&] (double& l, double& r)
                         {
            bank.processNotches (l, r);
                         },
                         fs, 1500.0),
                     0.0, 0.3);
    }
}

TEST (ToneFilterBank, ANotchSwitchedOffFadesOutWhileTheOthersStay)
{
    constexpr double fs = 48000.0;
    ToneFilterBank bank;
    bank.prepare ({ fs, 512, 2 });
    bank.setNotches (1000.0, 2000.0, 4000.0, 16.0, -8.0, true);
    // Run for its side effect and not its result: 0.1 s of audio brings all three notches in, so
    // that the next call has something to fade out.
    measuredGainDb (
        [&] (double& l, double& r)
        {
        bank.processNotches (l, r);
        },
        fs, 500.0, 0.1);
    bank.setNotches (0.0, 2000.0, 4000.0, 16.0, -8.0, true);

    const auto through = [&] (double& l, double& r)
    {
        bank.processNotches (l, r);
    };
    EXPECT_NEAR (measuredGainDb (through, fs, 1000.0), 0.0, 0.05);
    EXPECT_NEAR (measuredGainDb (through, fs, 2000.0), -8.0, 0.05);
    EXPECT_NEAR (measuredGainDb (through, fs, 4000.0), -8.0, 0.05);
    // Exact equality: the mix has to land on 0, not just come near it. It is read last, after 1.5
    // s of audio has given the fade time to finish.
    EXPECT_EQ (bank.section (8).currentMix(), 0.0);
}

TEST (ToneFilterBank, FreshSectionsPassAudioUnchanged)
{
    ToneFilterBank bank;
    bank.prepare ({ 48000.0, 512, 2 });

    for (int i = 0; i < 100; ++i)
    {
        double l = 0.3 * std::sin (i * 0.1), r = -l;
        const double inL = l, inR = r;
        bank.processNotches (l, r);
        // The expected value is the input rounded to single precision, since the samples come back
        // as floats. Comparing with inL itself would fail wherever the double has no exact float.
        EXPECT_EQ (l, (double) (float) inL);
        EXPECT_EQ (r, (double) (float) inR);
    }
}

TEST (ToneTargets, CornerVoicingAndPresenceFollowTheSetUp)
{
    struct Case
    {
        int venue;
        bool voice, pop;
        int mic;
        float hpfHz;
    };
    // The first row is the baseline at 40 Hz. The next three change one setting each, to 66 Hz for
    // the venue, 138 Hz for voice mode and 36 Hz for the pop filter; the last combines them with
    // another mic.
    const Case cases[] = {
        { 1, false, false, 0, 40.0f }, { 0, false, false, 0, 66.0f }, { 1, true, false, 0, 138.0f },
        { 1, false, true, 0, 36.0f },  { 0, true, true, 10, 172.0f },
    };

    for (const auto& c : cases)
    {
        EngineParameters p;
        p.venue = c.venue;
        p.voiceMode = c.voice;
        p.popFilter = c.pop;
        p.mic = c.mic;
        const auto t = computeToneTargets (p, shapeMacros (p));
        EXPECT_FLOAT_EQ (t.hpfHz, c.hpfHz);
        EXPECT_FLOAT_EQ (t.presenceHz, c.voice ? 2200.0f : 2600.0f);
        EXPECT_GE (t.airHz, 7400.0f);
        EXPECT_LE (t.airHz, 12200.0f);
    }
}

TEST (EqPass, ZeroAmountReturnsTheInputUntouched)
{
    EqPass eq;
    eq.prepare ({ 48000.0, 512, 2 });
    EngineParameters p;
    // The low band and the notches are set so that there is something to apply. With everything
    // flat, an untouched output would prove little about the zero amount.
    p.eqLowDb = 9.0f;
    p.feedbackNotch = { 5, 9, 12 };
    auto settings = eqPassSettings (p, shapeMacros (p), computeToneTargets (p, shapeMacros (p)), false);
    settings.smartAmount = 0.5f;
    settings.eqAmount = 0.0f;
    eq.setSettings (settings);

    juce::AudioBuffer<float> buffer (2, 512);
    fillSine (buffer, 48000.0, 400.0, 0.5f, 0);
    // A deep copy, taken before the pass overwrites the buffer in place.
    const juce::AudioBuffer<float> input (buffer);
    eq.process (buffer);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), input.getReadPointer (c), 512 * sizeof (float)), 0);
}

TEST (EqPass, ThreeBandEqMovesItsBandsByTheShelfAndPeakResponses)
{
    constexpr double fs = 48000.0;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    struct Case
    {
        // A pointer to member lets one loop set a different band in each case.
        float EngineParameters::*band;
        double hz;
        Coefficients::Ptr expected;
    };
    const Case cases[] = {
        { &EngineParameters::eqLowDb, 80.0,
          Coefficients::makeLowShelf (fs, 120.0f, 0.75f, juce::Decibels::decibelsToGain (6.0f)) },
        { &EngineParameters::eqMidDb, 1250.0,
          Coefficients::makePeakFilter (fs, 1250.0f, 0.9f, juce::Decibels::decibelsToGain (6.0f)) },
        { &EngineParameters::eqHighDb, 12000.0,
          Coefficients::makeHighShelf (fs, 6200.0f, 0.72f, juce::Decibels::decibelsToGain (6.0f)) },
    };

    for (const auto& c : cases)
    {
        // Index 0 holds the level with the band flat, index 1 the level with it at 6 dB. Their
        // difference cancels the tone's own level and whatever else the pass does to it equally in
        // both runs.
        float gainDb[2] {};

        for (const float setting : { 0.0f, 6.0f })
        {
            EqPass eq;
            eq.prepare ({ fs, 512, 2 });
            EngineParameters p;
            p.*(c.band) = setting;
            const auto m = shapeMacros (p);
            auto settings = eqPassSettings (p, m, computeToneTargets (p, m), false);
            settings.voiceMode = true; // no de-harsh
            settings.eqAmount = 1.0f;
            eq.setSettings (settings);

            juce::AudioBuffer<float> buffer (2, (int) fs);
            fillSine (buffer, fs, c.hz, 0.01f, 0);
            eq.process (buffer);
            gainDb[setting > 0.0f] = gainToDbOfTail (buffer);
        }

        const double expectedDb = 20.0 * std::log10 (c.expected->getMagnitudeForFrequency (c.hz, fs));
        EXPECT_NEAR (gainDb[1] - gainDb[0], expectedDb, 0.05) << c.hz << " Hz";
    }
}

TEST (EqPass, CuppedLevelFollowsTheSwitchSlowly)
{
    constexpr double fs = 48000.0;
    EqPass eq;
    eq.prepare ({ fs, 512, 2 });
    // The smoothing moves one step per 512-sample block, not per sample: 1 - exp (-1 / 480), about
    // 0.00208. After 100 blocks the level is 1 - exp (-100 / 480), about 0.19, just under the 0.2
    // checked below.
    const double step = 1.0 - std::exp (-1.0 / (0.01 * fs));

    for (int block = 1; block <= 100; ++block)
    {
        eq.updateCuppedLevel (true, 512);
        EXPECT_NEAR (eq.cuppedLevel(), 1.0 - std::pow (1.0 - step, block), 1.0e-5) << block;
    }

    EXPECT_LT (eq.cuppedLevel(), 0.2f) << "a hundred blocks in, the correction is still coming in";

    // The glide is the same in time whatever the host's block.
    for (const int blockSize : { 32, 2560 })
    {
        EqPass other;
        other.prepare ({ fs, (juce::uint32) blockSize, 2 });

        // Both sizes divide the 51200 samples evenly, into 1600 blocks of 32 or 20 of 2560, so
        // each glide is read at the same moment as the reference.
        for (int done = 0; done < 100 * 512; done += blockSize)
            other.updateCuppedLevel (true, blockSize);

        EXPECT_NEAR (other.cuppedLevel(), eq.cuppedLevel(), 1.0e-4) << blockSize;
    }
}

// The de-harsh gain, read as the ratio of the pass with it to the pass
// without (the 3-band EQ flat, so nothing else differs), on a steady harsh
// tone at levels that take it partway and all the way down: it comes down,
// and once down it no longer rides the tone's cycles. Its ripple over the last 0.1 s, peak to
// peak, below 1.2e-4 of the gain puts the sidebands it writes around the
// tone under -90 dBc.
TEST (EqPass, DeHarshGainComesDownWithoutRidingTheTone)
{
    struct Case
    {
        double hz;
        float amplitude;
    };

    for (const double fs : { 44100.0, 48000.0 })
        for (const auto [hz, amplitude] : { Case { 6200.0, 0.12f }, Case { 6200.0, 0.18f }, Case { 11000.0, 0.5f } })
        {
            juce::AudioBuffer<float> out[2];

            for (const bool deHarsh : { false, true })
            {
                EqPass eq;
                eq.prepare ({ fs, 512, 2 });
                EngineParameters p;
                const auto m = shapeMacros (p);
                auto settings = eqPassSettings (p, m, computeToneTargets (p, m), false);
                // Voice mode is what turns the de-harsh off, so out[0] is the pass without it and
                // out[1] the pass with it.
                settings.voiceMode = ! deHarsh;
                settings.eqAmount = 1.0f;
                settings.targets.eqLowDb = settings.targets.eqMidDb = settings.targets.eqHighDb = 0.0f;
                eq.setSettings (settings);

                auto& buffer = out[deHarsh];
                buffer.setSize (2, (int) (0.5 * fs));
                fillSine (buffer, fs, hz, amplitude, 0);

                for (int start = 0; start < buffer.getNumSamples(); start += 512)
                {
                    // This buffer only refers to the samples of the larger one, so processing
                    // writes straight into out. The last block is shorter: 34 samples at 44.1 kHz,
                    // 448 at 48 kHz.
                    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start,
                                                    std::min (512, buffer.getNumSamples() - start));
                    eq.process (block);
                }
            }

            const int n = out[0].getNumSamples();
            float lowest = 1.0f, highest = 0.0f;

            for (int i = n - (int) (0.1 * fs); i < n; ++i)
            {
                const float without = out[0].getSample (0, i);

                // Near the tone's zero crossings the division would magnify rounding errors far
                // beyond the ripple being measured.
                if (std::abs (without) < 0.05f)
                    continue;

                // Both runs get the same sine from the same phase, so dividing sample by sample
                // cancels the tone and leaves the gain.
                const float g = out[1].getSample (0, i) / without;
                lowest = std::min (lowest, g);
                highest = std::max (highest, g);
            }

            EXPECT_LT (highest, 0.97f) << fs << " Hz rate, " << hz << " Hz: the gain came down";
            EXPECT_GT (lowest, 0.615f) << fs << " Hz rate, " << hz << " Hz: -4.2 dB at most";
            // A peak-to-peak ripple of 1.2e-4 is an amplitude of 6e-5, which splits into two
            // sidebands of 3e-5 each, about -90.5 dB against the tone.
            EXPECT_LT ((highest - lowest) / highest, 1.2e-4f) << fs << " Hz rate, " << hz << " Hz";
        }
}
