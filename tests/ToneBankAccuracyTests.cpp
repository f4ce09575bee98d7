/*
 * Checks the filter bank against a plain section-by-section reference, against itself run by block
 * and by sample, and against limits on the aliases its saturation may leave; the fast tanh is
 * checked against the library's. The comparisons drive both sides with the same settings and input
 * while the filters keep moving, because both carry state from sample to sample. The alias test
 * instead holds its settings and measures a settled tone.
 */
#include "DspTestSupport.h"
#include "engine/eq/ToneFilterBank.h"
#include "engine/filters/CubeBandLimit.h"
#include "engine/maths/FastTanh.h"
#include "reference/StraightBiquadSection.h"

#include <gtest/gtest.h>

using namespace voxtram;

TEST (ToneFilterBank, MatchesTheStraightforwardFormToFloatPrecision)
{
    constexpr double fs = 48000.0;
    ToneFilterBank bank;
    bank.prepare ({ fs, 512, 2 });
    // Sections 0 to 3 are the tone group, 4 to 6 the cupped group, 7 the harsh band and 8 to 10
    // the notches. The loops and index lists below depend on this layout.
    reference::StraightBiquadSection straight[11];
    CubeBandLimit limits[3]; // cupped, tone, notches

    for (int i = 0; i < 11; ++i)
        if (i != 7)
            straight[i].useCube (fs);

    for (auto& limit : limits)
        limit.prepare (fs);

    // Gives both forms the same moving targets before each block. The high-pass swings between 20
    // and 60 Hz, so the coefficients are still gliding while the outputs are compared. The first
    // notch is on for 10 of every 20 blocks; the third is off for the first 5 of every 30.
    const auto aimBoth = [&] (int block)
    {
        const double wobble = std::sin (block * 0.3);
        const double hpf = 40.0 + 20.0 * wobble, mud = -1.5 + wobble, presence = 3.0 + 2.0 * wobble;
        const double airHz = 9000.0 + 1000.0 * wobble, air = 2.0 * wobble;
        const double notch[3] = { block % 20 < 10 ? 1000.0 : 0.0, 2500.0, block % 30 < 5 ? 0.0 : 6300.0 };

        bank.setTone (hpf, mud, 2600.0, 0.78, presence, airHz, air);
        bank.setNotches (notch[0], notch[1], notch[2], 16.0, -8.0, true);

        straight[0].setTarget (rbj::highPass (fs, hpf, 0.707), 1.1, 1.0);
        straight[1].setTarget (rbj::peak (fs, 320.0, 1.0, mud), 1.05, 1.0);
        straight[2].setTarget (rbj::peak (fs, 2600.0, 0.78, presence), 1.09, 1.0);
        straight[3].setTarget (rbj::highShelf (fs, airHz, 0.72, air), 1.06, 1.0);

        // A frequency of 0 means the notch is off. The reference then aims at 30 Hz, to keep the
        // filter design away from 0 Hz, with a last argument of 0 instead of 1.
        for (int i = 0; i < 3; ++i)
            straight[8 + i].setTarget (rbj::peak (fs, std::max (30.0, notch[i]), 16.0, -8.0), 1.02, notch[i] > 0.0 ? 1.0 : 0.0);
    };

    // These four are aimed once, because nothing in this test moves the bank's cupped and harsh
    // band groups.
    straight[4].setTarget (rbj::peak (fs, 350.0, 1.1, -6.0), 1.07, 1.0);
    straight[5].setTarget (rbj::peak (fs, 2800.0, 0.9, 3.0), 1.08, 1.0);
    straight[6].setTarget (rbj::highShelf (fs, 5000.0, 0.72, 5.0), 1.1, 1.0);
    straight[7].setTarget (rbj::harshBandPass (fs), 1.0, 1.0);

    juce::Random random (17);
    double worst = 0.0, loudest = 0.0;

    for (int block = 0; block < 400; ++block)
    {
        aimBoth (block);

        for (int i = 0; i < 128; ++i)
        {
            const float in[2] = { (random.nextFloat() * 2.0f - 1.0f) * 0.9f, 0.7f * std::sin ((block * 128 + i) * 0.01f) };
            double l = in[0], r = in[1];
            bank.processCupped (l, r);
            bank.processTone (l, r);
            bank.processNotches (l, r);
            // The harsh band works on copies, as it overwrites its arguments and l and r are still
            // to be compared as the notches left them.
            double hl = l, hr = r;
            bank.processHarshBand (hl, hr);

            // Each group from its own band limit, as the bank runs groups
            // one at a time.
            double xs[2] = { in[0], in[1] };
            // Runs one group of the reference: a single band limit on the group's input, then its
            // sections in list order, then one bend at the end. The result goes back into xs,
            // where the next group picks it up, so the three calls below must keep the bank's
            // order.
            const auto runGroup = [&] (CubeBandLimit& limit, std::initializer_list<int> indices)
            {
                double band[2];
                limit.process (xs[0], xs[1], band[0], band[1]);

                for (int ch = 0; ch < 2; ++ch)
                {
                    float x = (float) xs[ch];

                    for (const int s : indices)
                        x = straight[s].process (ch, x, band[ch]);

                    xs[ch] = (float) BiquadSection::bend (x);
                }
            };
            runGroup (limits[0], { 4, 5, 6 });
            runGroup (limits[1], { 0, 1, 2, 3 });
            runGroup (limits[2], { 8, 9, 10 });

            for (int ch = 0; ch < 2; ++ch)
            {
                double unused = 0.0;
                const float h = straight[7].process (ch, (float) xs[ch], unused);
                worst = std::max ({ worst, std::abs ((ch == 0 ? l : r) - xs[ch]), std::abs ((ch == 0 ? hl : hr) - h) });
                loudest = std::max (loudest, std::abs (xs[ch]));
            }
        }
    }

    // The allowance grows with the output once that passes 1: a peak of 3 permits 3.0e-6. Quieter
    // output keeps the fixed 1.0e-6.
    EXPECT_LT (worst, 1.0e-6 * std::max (1.0, loudest));
}

TEST (FastTanh, AgreesWithTheLibraryTanhFarBelowFloatPrecision)
{
    double worst = 0.0;

    // The error is relative, so small results are held as tightly as large ones. The floor of
    // 1.0e-300 avoids dividing by zero at x = 0.
    for (double x = -30.0; x <= 30.0; x += 0.000731)
        worst = std::max (worst, std::abs (fastTanh (x) - std::tanh (x)) / std::max (1.0e-300, std::abs (std::tanh (x))));

    // Probes close to zero and on both sides of 2 and 20, which the sweep's steps need not hit.
    // Flushing 1.0e-300 to zero would be a relative error of 1 and fail.
    for (const double x : { 0.0, 1.0e-300, -1.0e-12, 1.9999999, 2.0, 2.0000001, 19.99, 20.01 })
        worst = std::max (worst, std::abs (fastTanh (x) - std::tanh (x)) / std::max (1.0e-300, std::abs (std::tanh (x))));

    EXPECT_LT (worst, 1.0e-12);
    EXPECT_EQ (fastTanh (0.0), 0.0);
}

TEST (ToneFilterBank, BlockProcessingEqualsSampleBySampleBitForBit)
{
    using Group = ToneFilterBank::Group;
    constexpr double fs = 44100.0;
    ToneFilterBank blockwise, samplewise;
    juce::Random random (23);

    for (auto* bank : { &blockwise, &samplewise })
        bank->prepare ({ fs, 512, 2 });

    for (int block = 0; block < 60; ++block)
    {
        for (auto* bank : { &blockwise, &samplewise })
        {
            // The targets move with every block: by block 59 the first argument has gone from 40
            // to 99 and the fifth from 3 to -2.9, passing zero at block 30.
            bank->setTone (40.0 + block, -2.0, 2600.0, 0.78, 3.0 - 0.1 * block, 9000.0, 2.0);
            // Notches come and go, alone, in pairs and all three, long
            // enough for a run of them to settle mixed out.
            bank->setNotches (block % 10 < 5 ? 800.0 : 0.0, block % 15 < 7 ? 2000.0 : 0.0, 5000.0, 16.0, -8.0,
                              (block / 12) % 2 == 0);
        }

        // Lengths from 1 to 300, so that very short and odd blocks are covered as well.
        const int n = 1 + random.nextInt (300);
        std::vector<float> l ((size_t) n), r ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            l[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
            r[(size_t) i] = 0.5f * l[(size_t) i] + 0.2f;
        }

        auto expectedL = l, expectedR = r;

        for (int i = 0; i < n; ++i)
        {
            double dl = expectedL[(size_t) i], dr = expectedR[(size_t) i];

            samplewise.process (Group::cupped, dl, dr);
            samplewise.process ({ Group::tone, Group::notches }, dl, dr);
            samplewise.process (Group::harshBand, dl, dr);

            expectedL[(size_t) i] = (float) dl;
            expectedR[(size_t) i] = (float) dr;
        }

        // As the EQ runs them: tone and notches in one chain.
        blockwise.processBlock (Group::cupped, l.data(), r.data(), n);
        blockwise.processBlock ({ Group::tone, Group::notches }, l.data(), r.data(), n);
        blockwise.processBlock (Group::harshBand, l.data(), r.data(), n);

        // Stops at the first block that differs: both banks carry their state onward, so later
        // blocks would mostly repeat the same failure.
        ASSERT_EQ (l, expectedL) << "block " << block;
        ASSERT_EQ (r, expectedR) << "block " << block;
    }
}

namespace
{
// The level of one frequency against another in a block, by a 4-term
// Blackman-Harris window (side lobes -92 dB), both on bin centres.
double levelAgainstDb (const std::vector<float>& x, double fs, double hz, double referenceHz)
{
    // Left unscaled, since the window's gain is the same for both frequencies and cancels in the
    // ratio.
    const auto amplitude = [&] (double f)
    {
        const double n = (double) x.size(), w = juce::MathConstants<double>::twoPi * f / fs;
        double re = 0.0, im = 0.0;

        for (size_t i = 0; i < x.size(); ++i)
        {
            const double t = juce::MathConstants<double>::twoPi * (double) i / n;
            const double window = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
            re += window * x[i] * std::cos (w * (double) i);
            im -= window * x[i] * std::sin (w * (double) i);
        }

        return std::hypot (re, im);
    };

    return 20.0 * std::log10 (amplitude (hz) / amplitude (referenceHz) + 1.0e-30);
}
} // namespace

// A -6 dBFS tone through the tone chain as the defaults set it (presence
// +6.65 dB, air +5.1 dB), alone and with three notches after it: what the
// cube puts above Nyquist would fold back onto H3's (or, at 7 kHz, H5's)
// alias. The saturation must still colour a 1 kHz tone.
TEST (ToneFilterBank, SaturationAddsNoAliasYetKeepsItsThirdHarmonic)
{
    using Group = ToneFilterBank::Group;
    constexpr int length = 16384;

    for (const double fs : { 44100.0, 48000.0 })
        for (const bool heavy : { false, true })
        {
            // Each tone gets a fresh bank, so nothing rings over from the one before. The first
            // 0.3 seconds are dropped to let the bank settle, leaving exactly the 16384 samples
            // the bins are computed for. Both channels carry the same tone, so the left alone is
            // returned.
            const auto run = [&] (double hz)
            {
                ToneFilterBank bank;
                bank.prepare ({ fs, 512, 2 });
                bank.setTone (40.0, -3.67, 2600.0, 0.78, 6.65, 11350.0, 5.1);
                bank.setNotches (heavy ? 500.0 : 0.0, heavy ? 1250.0 : 0.0, heavy ? 4000.0 : 0.0, 14.0, -6.5, true);
                const int warm = (int) (0.3 * fs), total = warm + length;
                std::vector<float> l ((size_t) total), r;

                for (int i = 0; i < total; ++i)
                    l[(size_t) i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / fs);

                r = l;

                for (int i = 0; i < total; i += 512)
                {
                    const int n = std::min (512, total - i);

                    bank.processBlock ({ Group::tone, Group::notches }, l.data() + i, r.data() + i, n);
                }

                return std::vector<float> (l.begin() + warm, l.end());
            };
            // Moves a frequency to the nearest one with whole cycles in the measured length, to
            // keep leakage out of the reading. At 48 kHz, 7000 Hz gives bin 2389, or about 6999
            // Hz; its harmonics and their aliases then fall on bins too.
            const auto onBin = [&] (double hz)
            {
                return std::round (hz * length / fs) * fs / length;
            };
            // Where a frequency above Nyquist lands after sampling. The third harmonic of 15 kHz
            // is 45 kHz: at 44.1 kHz it wraps to about 900 Hz, at 48 kHz it mirrors to about 3
            // kHz.
            const auto folded = [&] (double hz)
            {
                const double f = std::fmod (hz, fs);
                return f > fs / 2 ? fs - f : f;
            };

            struct Case
            {
                double hz;
                int order; // the harmonic whose alias is read
            };

            // At 7 kHz the third harmonic, 21 kHz, still lies below Nyquist at both rates, so the
            // fifth is read there. For 11 and 15 kHz the third already folds.
            for (const auto& c : { Case { 7000.0, 5 }, Case { 11000.0, 3 }, Case { 15000.0, 3 } })
            {
                const double f0 = onBin (c.hz);
                // With the notches, seven sections in a row: 7 kHz's H5 alias
                // reads -84 dBc there (what the level smoother's ripple at
                // 14 kHz lets through, summed over the sections).
                const double allowed = heavy && c.hz == 7000.0 ? -82.0 : -90.0;
                EXPECT_LT (levelAgainstDb (run (f0), fs, folded (c.order * f0), f0), allowed)
                    << fs << " Hz, " << c.hz << " Hz tone, heavy " << heavy;
            }

            // The counterpart to the alias limits, which a bank with no saturation at all would
            // also meet: the third harmonic near 3 kHz must still be stronger than -30 dB.
            const double f1 = onBin (1000.0);
            EXPECT_GT (levelAgainstDb (run (f1), fs, 3.0 * f1, f1), -30.0) << fs << " Hz, heavy " << heavy;
        }
}
