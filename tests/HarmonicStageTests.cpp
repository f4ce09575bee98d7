// Beast saturation, air exciter and sub harmonics, each on its own.

#include "DspTestSupport.h"
#include "engine/saturation/AirExciter.h"
#include "engine/saturation/BeastSaturation.h"
#include "engine/saturation/SubHarmonics.h"

#include <gtest/gtest.h>

#include <complex>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// The air exciter at full and half air with no harshness: the level the
// chain gives it with the EQ at 100 % and no pop filter.
const AirExciter::Settings fullAir { 0.1804f, 6.35f, 0.1804f };
const AirExciter::Settings halfAir { 0.1025f, 4.05f, 0.1025f };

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

// bk of tanh (a sin p) = b1 sin p + b3 sin 3p + ...: what a tanh with no
// aliasing at all makes of a sine of amplitude a (the midpoint rule over a
// whole period).
double tanhOfSine (double a, int k)
{
    constexpr int points = 8192;
    double sum = 0.0;

    for (int i = 0; i < points; ++i)
    {
        const double p = juce::MathConstants<double>::twoPi * (i + 0.5) / points;
        sum += std::tanh (a * std::sin (p)) * std::sin (k * p);
    }

    return 2.0 * sum / points;
}

// The scale of what the exciter adds to a band of amplitude a: 340 x its
// RMS, from 0.16 to 1.
double levelOfBand (double a)
{
    return std::clamp (340.0 * a / std::sqrt (2.0), 0.16, 1.0);
}

// The exciter's band at a frequency: the response of its 9.8 kHz high-pass.
std::complex<double> airBandResponse (double fs, double hz)
{
    const auto c = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (fs, 9800.0f, 0.707f);
    const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / fs); // 1 / z
    return ((double) c[0] + (double) c[1] * z + (double) c[2] * z * z) / (1.0 + (double) c[4] * z + (double) c[5] * z * z);
}

// A steady sine through a freshly prepared exciter, in blocks of 128: its
// input and output, the last `measured` samples steady.
struct ToneThrough
{
    std::vector<float> in, out;
    size_t start;
};

ToneThrough toneThrough (const AirExciter::Settings& settings, double fs, double hz, float amplitude, int measured)
{
    AirExciter exciter;
    exciter.prepare ({ fs, 128, 2 });
    const int settle = (int) (0.4 * fs); // the 26 ms level and the 2 ms envelopes long since steady
    auto in = sine (fs, hz, amplitude, settle + measured);
    auto out = runInBlocks (in, 128,
                            [&] (auto& b)
                            {
        exciter.setSettings (settings);
        exciter.process (b);
    });
    return { std::move (in), std::move (out), (size_t) settle };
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
}

// The band above 9.8 kHz has every odd harmonic above Nyquist at 44.1 and
// 48 kHz: a tanh at the sample rate folds them back (-22 dBc at 11 and
// 15 kHz at full air). Whatever lands on a harmonic folded about Nyquist is
// an alias, and none may reach -90 dBc; at 96 kHz too, where the exciter
// makes no harmonic above 20 kHz (see the next test).
TEST (AirExciter, ASineGainsNoAliasAtAnyRate)
{
    struct Air
    {
        const char* name;
        AirExciter::Settings settings;
    };
    const Air airs[] = { { "half air", halfAir }, { "full air", fullAir } };
    constexpr int measured = 1 << 15;

    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto& air : airs)
            for (const double hz : { 3000.0, 7000.0, 11000.0, 15000.0 })
            {
                const auto run = toneThrough (air.settings, fs, hz, 0.5f, measured);
                const double fundamental = amplitudeAt (run.out, run.start, measured, fs, hz);
                double worst = 0.0;
                int worstOrder = 0;

                for (int k = 2; k <= 15; ++k)
                {
                    if (k * hz < 0.5 * fs)
                        continue; // a true harmonic

                    const double folded = std::abs (std::remainder (k * hz, fs));
                    const double nearestHarmonic = std::max (1.0, std::round (folded / hz)) * hz;

                    if (std::abs (folded - nearestHarmonic) < 50.0 || folded < 50.0)
                        continue; // on the tone, a true harmonic or DC (3 kHz at 48 kHz folds onto its own)

                    const double alias = amplitudeAt (run.out, run.start, measured, fs, folded);

                    if (alias > worst)
                        worst = alias, worstOrder = k;
                }

                EXPECT_LT (20.0 * std::log10 (worst / fundamental), -90.0)
                    << air.name << ", " << hz << " Hz at " << fs << " Hz: H" << worstOrder;
            }
}

// A tone in the band comes out at the gain tanh gives a sine's fundamental
// at its level (b1 (drive A) / A on the band), at every level and rate: the
// band's level and response are those of an alias-free tanh, and below
// 20 kHz the same at 44.1, 48 and 96 kHz. At 96 kHz, where the band's third
// harmonic would be in band, the exciter leaves it out as it must at 44.1,
// so that what is heard does not change with the rate.
TEST (AirExciter, ABandToneHasTanhsFundamentalGainAndNothingAbove20kHz)
{
    constexpr int measured = 1 << 14;

    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (const double hz : { 9000.0, 12500.0, 16000.0, 19000.0 })
            for (const float amplitude : { 0.5f, 0.1f, 0.01f })
            {
                const auto run = toneThrough (fullAir, fs, hz, amplitude, measured);
                const auto band = airBandResponse (fs, hz);
                const double a = fullAir.drive * std::abs (band) * amplitude;
                const double level = fullAir.amount * levelOfBand (std::abs (band) * amplitude);
                const double shaped = level * (fullAir.drive * tanhOfSine (a, 1) / a - 0.94);
                const double expectedDb = 20.0 * std::log10 (std::abs (1.0 + shaped * band));
                const double inAmplitude = amplitudeAt (run.in, run.start, measured, fs, hz);
                const double outAmplitude = amplitudeAt (run.out, run.start, measured, fs, hz);

                EXPECT_NEAR (20.0 * std::log10 (outAmplitude / inAmplitude), expectedDb, 0.02)
                    << hz << " Hz at " << amplitude << " and " << fs << " Hz";

                if (3.0 * hz < 0.5 * fs)
                    EXPECT_LT (20.0 * std::log10 (amplitudeAt (run.out, run.start, measured, fs, 3.0 * hz) / outAmplitude), -90.0)
                        << hz << " Hz at " << amplitude << " and " << fs << " Hz: its third harmonic";
            }
}

// Below 6 kHz the band's slope still lets a tone through, and tanh gives it
// a third harmonic in the audible band (12 kHz of 4 kHz): the exciter makes
// it at tanh's level b3 (drive A), within its lower band's ripple (0.5 dB,
// so 1.5 dB on a cube) and its 2 ms envelope's (0.1 dB at 2 kHz), the same
// at every rate.
TEST (AirExciter, AToneBelow6kHzGainsTheThirdHarmonicTanhGivesIt)
{
    constexpr int measured = 1 << 14;

    for (const double hz : { 2000.0, 3000.0, 4000.0, 5000.0 })
        for (const float amplitude : { 0.5f, 0.1f })
        {
            std::vector<double> readings;

            for (const double fs : { 44100.0, 48000.0, 96000.0 })
            {
                const auto run = toneThrough (fullAir, fs, hz, amplitude, measured);
                const double band = std::abs (airBandResponse (fs, hz)) * amplitude, a = fullAir.drive * band;
                const double third = amplitudeAt (run.out, run.start, measured, fs, 3.0 * hz);
                const double againstTanh = 20.0 * std::log10 (third / (fullAir.amount * levelOfBand (band) * tanhOfSine (a, 3)));

                EXPECT_GT (againstTanh, -1.6) << hz << " Hz at " << amplitude << " and " << fs << " Hz";
                EXPECT_LT (againstTanh, 0.3) << hz << " Hz at " << amplitude << " and " << fs << " Hz";
                readings.push_back (againstTanh);
            }

            EXPECT_LT (
                *std::max_element (readings.begin(), readings.end()) - *std::min_element (readings.begin(), readings.end()), 0.3)
                << hz << " Hz at " << amplitude << ": across the rates";
        }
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
