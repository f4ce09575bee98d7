// The three-band split the multiband dynamics runs: its bands add up to the
// input's magnitude at every frequency, and each band is the Linkwitz-Riley
// band it stands for.

#include "engine/filters/ThreeBandSplit.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <complex>

using namespace voxtram;

namespace
{
struct SplitCase
{
    double rate;
    float lowHz, highHz;
};

// Both crossover sets the multiband uses (beatbox, voice) at each rate.
std::vector<SplitCase> splitCases()
{
    std::vector<SplitCase> cases;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto [low, high] : { std::pair (160.0f, 2900.0f), std::pair (180.0f, 3200.0f) })
            cases.push_back ({ rate, low, high });

    return cases;
}

// 1/24-octave steps from 20 Hz to 20 kHz, and the two corners themselves.
std::vector<double> frequencies (const SplitCase& c)
{
    std::vector<double> hz { c.lowHz, c.highHz };

    for (double f = 20.0; f <= 20000.0; f *= std::pow (2.0, 1.0 / 24.0))
        hz.push_back (f);

    return hz;
}

// The bands' impulse responses, left side (the right gets the impulse at
// half the size, and must give half of each band).
struct Responses
{
    std::vector<double> low, mid, high;
};

Responses impulseResponses (const SplitCase& c, int length)
{
    ThreeBandSplit split;
    split.setSettings ({ c.lowHz, c.highHz });
    split.prepare ({ c.rate, (juce::uint32) length, 2 });
    Responses r;
    double otherSide = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const float x = i == 0 ? 1.0f : 0.0f;
        const auto bands = split.process (StereoPair::of (x, 0.5f * x));
        r.low.push_back (bands.low.left());
        r.mid.push_back (bands.mid.left());
        r.high.push_back (bands.high.left());

        for (const auto& band : { bands.low, bands.mid, bands.high })
            otherSide = std::max (otherSide, (double) std::abs (band.right() - 0.5f * band.left()));
    }

    EXPECT_LT (otherSide, 1.0e-9) << "the right side is split as the left";
    return r;
}

std::complex<double> responseAt (const std::vector<double>& impulse, double hz, double rate)
{
    std::complex<double> sum;
    const auto step = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / rate);
    std::complex<double> z = 1.0;

    for (const double h : impulse)
    {
        sum += h * z;
        z *= step;
    }

    return sum;
}

double db (double magnitude)
{
    return 20.0 * std::log10 (magnitude);
}
} // namespace

// Within a hundredth of a dB: a low band left without the upper crossover's
// all-pass would still add up within 0.04 dB (the corners lie four octaves
// apart), and this tells the two apart.
TEST (ThreeBandSplit, BandsAddUpToTheInputsMagnitudeFrom20HzTo20kHz)
{
    for (const auto& c : splitCases())
    {
        const auto r = impulseResponses (c, 1 << 14);
        double worst = 0.0, worstHz = 0.0;

        for (const double hz : frequencies (c))
        {
            const double sumDb =
                db (std::abs (responseAt (r.low, hz, c.rate) + responseAt (r.mid, hz, c.rate) + responseAt (r.high, hz, c.rate)));

            if (std::abs (sumDb) > std::abs (worst))
                worst = sumDb, worstHz = hz;
        }

        EXPECT_LT (std::abs (worst), 0.01) << c.rate << " Hz, crossovers " << c.lowHz << " / " << c.highHz << ": the sum reads "
                                           << worst << " dB at " << worstHz << " Hz";
    }
}

// Each band against the fourth-order Linkwitz-Riley magnitudes (the
// bilinear transform's, prewarped at the corner): |low| = 1 / (1 + W^4) of
// the lower corner, |high| = W^4 / (1 + W^4), the mid band the lower
// crossover's high times the upper one's low. So the split is no mere
// all-pass: at each corner the two bands meet at -6 dB, and a band falls
// at 24 dB an octave away from its corners.
TEST (ThreeBandSplit, EachBandIsItsLinkwitzRileyBand)
{
    for (const auto& c : splitCases())
    {
        const auto r = impulseResponses (c, 1 << 14);
        const auto share = [&c] (double hz, double corner)
        {
            const double w = std::tan (juce::MathConstants<double>::pi * hz / c.rate)
                             / std::tan (juce::MathConstants<double>::pi * corner / c.rate);
            return 1.0 / (1.0 + std::pow (w, 4.0)); // the low band's, 1 less it the high's
        };

        for (const double hz : frequencies (c))
        {
            const double low = share (hz, c.lowHz), high = share (hz, c.highHz);
            const double expected[3] = { low, (1.0 - low) * high, (1.0 - low) * (1.0 - high) };
            const std::vector<double>* bands[3] = { &r.low, &r.mid, &r.high };

            for (int b = 0; b < 3; ++b)
            {
                // Within a thousandth of the band's own level (0.009 dB),
                // and where that falls under float's rounding of the
                // filters' states, within that rounding (-100 dB).
                const double measured = std::abs (responseAt (*bands[b], hz, c.rate));
                EXPECT_NEAR (measured, expected[b], 1.0e-3 * expected[b] + 1.0e-5)
                    << "band " << b << " at " << hz << " Hz, " << c.rate << " Hz, " << c.lowHz << " / " << c.highHz;
            }
        }
    }
}

// The bands as JUCE's own Linkwitz-Riley filters make them (the lower
// crossover's low and high; the upper one over that high; its all-pass over
// the low), sample for sample to within float rounding, over loud and quiet
// noise in blocks (the quiet ones hearing the loud ones' tails), with the crossovers moved mid-way as a change of mode
// moves them.
TEST (ThreeBandSplit, SampleForSampleJucesLinkwitzRileyBandsToWithinRounding)
{
    constexpr double fs = 48000.0;
    constexpr int n = 256;
    ThreeBandSplit split;
    split.setSettings ({ 160.0f, 2900.0f });
    split.prepare ({ fs, n, 2 });
    juce::dsp::LinkwitzRileyFilter<float> lower, upper, allPass;
    allPass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);

    for (auto* f : { &lower, &upper, &allPass })
        f->prepare ({ fs, n, 2 });

    const auto tune = [&] (float low, float high)
    {
        split.setSettings ({ low, high });
        lower.setCutoffFrequency (low);
        upper.setCutoffFrequency (high);
        allPass.setCutoffFrequency (high);
    };
    tune (160.0f, 2900.0f);

    juce::Random random (5);
    juce::AudioBuffer<float> in (2, n), low (2, n), mid (2, n), high (2, n);
    float worst = 0.0f;

    for (int block = 0; block < 400; ++block)
    {
        if (block == 200)
            tune (180.0f, 3200.0f);

        const float level = block % 9 < 4 ? 1.0f : 1.0e-3f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                in.setSample (ch, i, level * (random.nextFloat() - 0.5f) * (ch == 0 ? 1.0f : 0.6f));

        split.process (in, low, mid, high);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                float lowest, rest, middle, highest;
                lower.processSample (ch, in.getSample (ch, i), lowest, rest);
                upper.processSample (ch, rest, middle, highest);
                lowest = allPass.processSample (ch, lowest);
                const float expected[3] = { lowest, middle, highest };
                const juce::AudioBuffer<float>* bands[3] = { &low, &mid, &high };

                for (int b = 0; b < 3; ++b)
                    worst = std::max (worst, std::abs (bands[b]->getSample (ch, i) - expected[b]));
            }
    }

    EXPECT_LT (worst, 2.0e-6f) << "largest difference, the loud blocks' noise at +-0.5";
}
