#include "DspTestSupport.h"
#include "engine/eq/ToneFilterBank.h"
#include "engine/maths/FastTanh.h"
#include "reference/StraightBiquadSection.h"

#include <gtest/gtest.h>

using namespace voxtram;

TEST (ToneFilterBank, MatchesTheStraightforwardFormToFloatPrecision)
{
    constexpr double fs = 48000.0;
    ToneFilterBank bank;
    bank.prepare ({ fs, 512, 2 });
    reference::StraightBiquadSection straight[11];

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

        for (int i = 0; i < 3; ++i)
            straight[8 + i].setTarget (rbj::peak (fs, std::max (30.0, notch[i]), 16.0, -8.0), 1.02, notch[i] > 0.0 ? 1.0 : 0.0);
    };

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
            double hl = l, hr = r;
            bank.processHarshBand (hl, hr);

            for (int ch = 0; ch < 2; ++ch)
            {
                float x = in[ch];

                for (int s = 4; s < 7; ++s)
                    x = straight[s].process (ch, x);
                for (int s = 0; s < 4; ++s)
                    x = straight[s].process (ch, x);
                for (int s = 8; s < 11; ++s)
                    x = straight[s].process (ch, x);
                const float h = straight[7].process (ch, x);

                worst = std::max ({ worst, std::abs ((ch == 0 ? l : r) - x), std::abs ((ch == 0 ? hl : hr) - h) });
                loudest = std::max (loudest, (double) std::abs (x));
            }
        }
    }

    EXPECT_LT (worst, 1.0e-6 * std::max (1.0, loudest));
}

TEST (FastTanh, AgreesWithTheLibraryTanhFarBelowFloatPrecision)
{
    double worst = 0.0;

    for (double x = -30.0; x <= 30.0; x += 0.000731)
        worst = std::max (worst, std::abs (fastTanh (x) - std::tanh (x)) / std::max (1.0e-300, std::abs (std::tanh (x))));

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
            bank->setTone (40.0 + block, -2.0, 2600.0, 0.78, 3.0 - 0.1 * block, 9000.0, 2.0);
            // Notches come and go, alone, in pairs and all three, long
            // enough for a run of them to settle mixed out.
            bank->setNotches (block % 10 < 5 ? 800.0 : 0.0, block % 15 < 7 ? 2000.0 : 0.0, 5000.0, 16.0, -8.0,
                              (block / 12) % 2 == 0);
        }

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

            for (const auto group : { Group::cupped, Group::tone, Group::notches, Group::harshBand })
                samplewise.process (group, dl, dr);

            expectedL[(size_t) i] = (float) dl;
            expectedR[(size_t) i] = (float) dr;
        }

        // As the EQ runs them: tone and notches in one chain.
        blockwise.processBlock (Group::cupped, l.data(), r.data(), n);
        blockwise.processBlock ({ Group::tone, Group::notches }, l.data(), r.data(), n);
        blockwise.processBlock (Group::harshBand, l.data(), r.data(), n);

        ASSERT_EQ (l, expectedL) << "block " << block;
        ASSERT_EQ (r, expectedR) << "block " << block;
    }
}
