// Beast saturation, air exciter and sub harmonics, each on its own.

#include "DspTestSupport.h"
#include "engine/saturation/AirExciter.h"
#include "engine/saturation/BeastSaturation.h"
#include "engine/saturation/SubHarmonics.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// The air exciter at full air with no harshness: the level the chain gives
// it with the EQ at 100 % and no pop filter.
const AirExciter::Settings fullAir { 0.1804f, 6.35f, 0.1804f };

// Runs `process` over a mono-in-stereo signal in blocks and returns the left output.
template <typename Process>
std::vector<float> runInBlocks (const std::vector<float>& input, int blockSize, Process&& process)
{
    std::vector<float> out (input.size());
    juce::AudioBuffer<float> block (2, blockSize);

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        block.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            std::copy (input.begin() + (long) start, input.begin() + (long) start + n, block.getWritePointer (c));

        process (block);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.begin() + (long) start);
    }

    return out;
}

std::vector<float> sine (double fs, double hz, float amplitude, int samples)
{
    std::vector<float> x ((size_t) samples);

    for (int i = 0; i < samples; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / fs);

    return x;
}

float rmsOf (const std::vector<float>& x)
{
    double sum = 0.0;

    for (const float v : x)
        sum += (double) v * v;

    return (float) std::sqrt (sum / (double) std::max<size_t> (1, x.size()));
}

double oversamplerLatencySamples()
{
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    return (double) reference.getLatencyInSamples();
}
} // namespace

TEST (BeastSaturation, DriveFollowsTheModeWeights)
{
    EXPECT_FLOAT_EQ (BeastSaturation::drive (BeastSaturation::smallBeast, 0.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ (BeastSaturation::drive (BeastSaturation::smallBeast, 1.0f, 1.0f, 1.0f), 1.0f + 1.22f + 0.78f + 1.22f);
    EXPECT_FLOAT_EQ (BeastSaturation::drive (BeastSaturation::totalBeast, 1.0f, 0.0f, 0.0f), 3.05f);
    EXPECT_FLOAT_EQ (BeastSaturation::drive (BeastSaturation::totalBeast, 0.0f, 1.0f, 1.0f), 1.0f + 1.18f + 2.08f);
}

TEST (BeastSaturation, ASlowRampFollowsTheTransferCurve)
{
    // Small Beast with every amount at 0 (drive 1) keeps 18 % clean signal;
    // Total Beast above a drive of 3 keeps 10 %.
    struct Case
    {
        float drive, curve;
    };
    const Case cases[] = { { 1.0f, 0.82f }, { BeastSaturation::drive (BeastSaturation::totalBeast, 1.0f, 0.5f, 0.0f), 0.9f } };

    constexpr int samples = 96000;
    const double delay = oversamplerLatencySamples();
    const auto ramp = [] (double n)
    {
        return -1.5 + 3.0 * n / samples;
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.drive == 1.0f || c.drive > 3.0f);
        BeastSaturation saturation;
        saturation.prepare ({ 48000.0, 512, 2 });
        saturation.setSettings ({ true, c.drive, 1.0f });

        std::vector<float> input ((size_t) samples);

        for (int i = 0; i < samples; ++i)
            input[(size_t) i] = (float) ramp (i);

        const auto out = runInBlocks (input, 512,
                                      [&] (auto& b)
                                      {
            saturation.process (b);
        });
        float worst = 0.0f;

        for (int i = 1000; i < samples; ++i)
        {
            const double x = ramp (i - delay); // the oversampling filters delay the ramp
            const auto expected = (float) (c.curve * std::tanh (c.drive * x) + (1.0 - c.curve) * x);
            worst = std::max (worst, std::abs (out[(size_t) i] - expected));
        }

        EXPECT_LT (worst, 1.0e-3f) << "drive " << c.drive;
    }
}

TEST (BeastSaturation, ItsBlendWithTheCleanSignalDoesNotComb)
{
    // A quiet signal at drive 1 comes out of the curve nearly unchanged, so a
    // 52 % blend must leave every frequency at 0 dB: the clean part is mixed
    // in after the same oversampling filters as the saturated part.
    constexpr double fs = 48000.0;

    for (const double hz : { 100.0, 1000.0, 4000.0, 8000.0, 12000.0, 16000.0 })
    {
        BeastSaturation saturation;
        saturation.prepare ({ fs, 256, 2 });
        saturation.setSettings ({ true, 1.0f, 0.52f });
        const auto in = sine (fs, hz, 0.01f, 24000);
        const auto out = runInBlocks (in, 256,
                                      [&] (auto& b)
                                      {
            saturation.process (b);
        });
        const float gainDb = toneLevelDb (out.data() + 4000, 20000, fs, hz) - toneLevelDb (in.data() + 4000, 20000, fs, hz);
        EXPECT_NEAR (gainDb, 0.0f, 0.05f) << hz << " Hz";
    }
}

// Off, the stage keeps the chain's timing: the block comes out exactly as it
// went in, delaySamples() late, and a switch back to saturating finds the
// delay already filled.
TEST (BeastSaturation, NotSaturatingItDelaysTheBlockByItsWholeSamples)
{
    const int delay = BeastSaturation::delaySamples();
    ASSERT_GT (delay, 0);
    BeastSaturation saturation;
    saturation.prepare ({ 48000.0, 64, 2 });
    saturation.setSettings ({ false, 3.4f, 1.0f });

    std::vector<float> in (1000);
    juce::Random random (3);

    for (auto& x : in)
        x = random.nextFloat() - 0.5f;

    const auto out = runInBlocks (in, 37,
                                  [&] (auto& b)
                                  {
        saturation.process (b);
    });

    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (out[i], i >= (size_t) delay ? in[i - (size_t) delay] : 0.0f) << i;
}

TEST (AirExciter, AddsNothingOnSilenceAndLeavesTheLowsAlone)
{
    AirExciter exciter;
    exciter.prepare ({ 48000.0, 128, 2 });
    exciter.setSettings (fullAir);

    const auto silence = runInBlocks (std::vector<float> (4800, 0.0f), 128,
                                      [&] (auto& b)
                                      {
        exciter.process (b);
    });
    EXPECT_EQ (*std::max_element (silence.begin(), silence.end()), 0.0f);
    EXPECT_EQ (*std::min_element (silence.begin(), silence.end()), 0.0f);
    EXPECT_EQ (exciter.energy (0), 0.0f);

    const auto low = sine (48000.0, 200.0, 0.5f, 9600);
    const auto lowOut = runInBlocks (low, 128,
                                     [&] (auto& b)
                                     {
        exciter.process (b);
    });
    float lowChange = 0.0f;

    for (size_t i = 2400; i < low.size(); ++i) // once the tone's onset has passed
        lowChange = std::max (lowChange, std::abs (lowOut[i] - low[i]));

    EXPECT_LT (lowChange, 1.0e-4f);

    // A 12 kHz tone gains its third harmonic (36 kHz, heard at 96 kHz).
    AirExciter fast;
    fast.prepare ({ 96000.0, 128, 2 });
    fast.setSettings (fullAir);
    const auto high = sine (96000.0, 12000.0, 0.3f, 19200);
    const auto highOut = runInBlocks (high, 128,
                                      [&] (auto& b)
                                      {
        fast.process (b);
    });
    EXPECT_GT (toneLevelDb (highOut.data() + 9600, 9600, 96000.0, 36000.0), -60.0f);
    EXPECT_LT (toneLevelDb (high.data() + 9600, 9600, 96000.0, 36000.0), -99.0f);
}

TEST (AirExciter, AtLowSampleRatesItStaysStableOrStepsAside)
{
    // 20 kHz: the 9.8 kHz corner sits at the 0.45 x rate limit (9 kHz) and
    // the filter is stable. 16 kHz: there is no air band; nothing is added.
    for (const double fs : { 20000.0, 16000.0 })
    {
        AirExciter exciter;
        exciter.prepare ({ fs, 128, 2 });
        exciter.setSettings (fullAir);
        const auto in = sine (fs, 0.42 * fs, 0.5f, (int) fs);
        const auto out = runInBlocks (in, 128,
                                      [&] (auto& b)
                                      {
            exciter.process (b);
        });
        float peak = 0.0f, change = 0.0f;

        for (size_t i = 0; i < in.size(); ++i)
        {
            peak = std::max (peak, std::abs (out[i]));
            change = std::max (change, std::abs (out[i] - in[i]));
        }

        EXPECT_TRUE (std::isfinite (peak)) << fs;
        EXPECT_LT (peak, 1.0f) << fs;

        if (fs < 19600.0)
            EXPECT_EQ (change, 0.0f) << fs;
        else
            EXPECT_GT (change, 1.0e-3f) << fs;
    }
}

TEST (SubHarmonics, AddsTheLowBandsHarmonicsScaledBySubharmpct)
{
    constexpr double fs = 48000.0;
    const auto run = [] (const std::vector<float>& in, float amount)
    {
        SubHarmonics sub;
        sub.prepare ({ fs, 256, 2 });
        sub.setSettings ({ 1.0f, amount });
        auto out = runInBlocks (in, 256,
                                [&] (auto& b)
                                {
            sub.process (b);
        });

        for (size_t i = 0; i < in.size(); ++i)
            out[i] -= in[i]; // what the stage added

        return out;
    };

    // A loud 60 Hz tone gains odd harmonics; of a 5 kHz tone, far above the
    // 155 Hz band, the stage adds 40 dB less.
    const auto kick = sine (fs, 60.0, 0.8f, 48000);
    const auto added = run (kick, 1.0f);
    EXPECT_GT (toneLevelDb (added.data() + 24000, 24000, fs, 180.0), -50.0f);

    const auto hiss = sine (fs, 5000.0, 0.8f, 48000);
    const auto addedHigh = run (hiss, 1.0f);
    EXPECT_LT (rmsOf (addedHigh), 0.01f * rmsOf (hiss));

    // subharmpct scales what is added, and 0 adds nothing.
    const auto half = run (kick, 0.5f);
    float worst = 0.0f;

    for (size_t i = 0; i < added.size(); ++i)
        worst = std::max (worst, std::abs (half[i] - 0.5f * added[i]));

    EXPECT_LT (worst, 1.0e-6f);
    const auto none = run (kick, 0.0f);
    EXPECT_EQ (*std::max_element (none.begin(), none.end()), 0.0f);
}
