// The 4x oversampler of the saturation, the limiter and the true-peak meter
// runs JUCE's own half-band polyphase design: it must give exactly what
// juce::dsp::Oversampling gives. And the vectorised tanh the oversampled
// stages use must stay within float precision of the library's.

#include "DspTestSupport.h"
#include "engine/filters/Oversampler4x.h"
#include "engine/maths/FastTanh.h"
#include "engine/maths/Simd.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
using JuceOversampling = juce::dsp::Oversampling<float>;

// Two is the exponent here: JUCE doubles the rate twice, giving 4x for two channels. The half-band
// filters run at maximum quality and the latency is not rounded to whole samples. initProcessing
// has to come before the first block and sizes the buffers, so no later block may exceed maxBlock.
std::unique_ptr<JuceOversampling> makeJuceOversampling (int maxBlock)
{
    auto os = std::make_unique<JuceOversampling> (2, 2, JuceOversampling::filterHalfBandPolyphaseIIR, true, false);
    os->initProcessing ((size_t) maxBlock);
    return os;
}

// White noise whose level jumps every 300 samples: samples 0 to 299 peak near 0.9, 300 to 899 near
// 0.001, then the pattern repeats. The same seed gives the same signal, and the channels differ
// because they draw from one generator in turn.
juce::AudioBuffer<float> noise (int channels, int samples, int seed)
{
    juce::AudioBuffer<float> b (channels, samples);
    juce::Random random (seed);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * ((i / 300) % 3 == 0 ? 0.9f : 1.0e-3f));

    return b;
}
} // namespace

// Both oversamplers carry filter state from block to block, so they are fed the same signal in the
// same splits and compared with no tolerance, once at the high rate and once back at the base
// rate.
TEST (Oversampling, UpAndDownEqualJucesOversamplerSampleForSample)
{
    constexpr int maxBlock = 256;
    Oversampler4x ours;
    ours.prepare ({ 48000.0, (juce::uint32) (maxBlock), 2 });
    auto theirs = makeJuceOversampling (maxBlock);

    auto signal = noise (2, 40 * maxBlock, 4);
    juce::Random random (6);
    int mismatchesUp = 0, mismatchesDown = 0;

    for (int start = 0; start < signal.getNumSamples();)
    {
        // Lengths run from 1 to 256, since nextInt gives 0 to 255; the last one is cut to what is
        // left of the 10240 samples.
        const int n = std::min (signal.getNumSamples() - start, 1 + random.nextInt (maxBlock));
        juce::AudioBuffer<float> a (2, n), b (2, n);

        for (int c = 0; c < 2; ++c)
        {
            a.copyFrom (c, 0, signal, c, start, n);
            b.copyFrom (c, 0, signal, c, start, n);
        }

        // Ours: the high-rate frames, interleaved; JUCE's: one channel each.
        std::vector<float> high;
        // The assign replaces what an earlier call left, so the comparison needs the callback to
        // run once per block. That holds because n never exceeds the announced 256. The frames are
        // left unchanged, so what comes back down is the plain round trip.
        ours.process (a,
                      [&high] (float* frames, int numFrames)
                      {
            high.assign (frames, frames + 2 * numFrames);
        });

        juce::dsp::AudioBlock<float> block (b);
        // This block refers to JUCE's own high-rate buffer, which processSamplesDown reads next,
        // so the comparison may only read from it.
        const auto up = theirs->processSamplesUp (block);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4 * n; ++i)
                mismatchesUp += high[(size_t) (2 * i + c)] != up.getSample (c, i);

        theirs->processSamplesDown (block);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                mismatchesDown += a.getSample (c, i) != b.getSample (c, i);

        start += n;
    }

    EXPECT_EQ (mismatchesUp, 0);
    EXPECT_EQ (mismatchesDown, 0);
}

// Both sides are prepared for two channels, but one is handed single-channel blocks. The callback
// still gets two floats per frame there, hence 2 * n in both.
TEST (Oversampling, AMonoBlockIsItsChannelOnBothSides)
{
    Oversampler4x mono, stereo;
    mono.prepare ({ 48000.0, (juce::uint32) (128), 2 });
    stereo.prepare ({ 48000.0, (juce::uint32) (128), 2 });

    auto signal = noise (1, 128 * 20, 9);
    float worst = 0.0f, peakMono = 0.0f, peakStereo = 0.0f;

    for (int start = 0; start < signal.getNumSamples(); start += 128)
    {
        juce::AudioBuffer<float> m (1, 128), s (2, 128);
        m.copyFrom (0, 0, signal, 0, start, 128);
        s.copyFrom (0, 0, signal, 0, start, 128);
        s.copyFrom (1, 0, signal, 0, start, 128);

        mono.process (m,
                      [&peakMono] (float* f, int n)
                      {
            peakMono = std::max (peakMono, juce::FloatVectorOperations::findMaximum (f, 2 * n));
        });
        stereo.process (s,
                        [&peakStereo] (float* f, int n)
                        {
            peakStereo = std::max (peakStereo, juce::FloatVectorOperations::findMaximum (f, 2 * n));
        });

        for (int i = 0; i < 128; ++i)
            worst = std::max (worst, std::abs (m.getSample (0, i) - s.getSample (0, i)));
    }

    EXPECT_EQ (worst, 0.0f);
    EXPECT_EQ (peakMono, peakStereo);
}

TEST (Oversampling, ABlockLargerThanAnnouncedGivesWhatALargerAnnouncementWould)
{
    // Announced 64, handed 1000: it works through in chunks of 64, and the
    // result is that of an oversampler prepared for 1000 (up to the states
    // JUCE's design zeroes when they fall below 1e-8 at each chunk's end).
    Oversampler4x small, large;
    small.prepare ({ 48000.0, (juce::uint32) (64), 2 });
    large.prepare ({ 48000.0, (juce::uint32) (1000), 2 });

    auto a = noise (2, 1000, 2);
    auto b = a;
    // A thousand samples make 15 chunks of 64 and one of 40. Halving keeps no state, so the number
    // of callback calls cannot change the result, and a difference can only come from the filters.
    small.process (a,
                   [] (float* f, int n)
                   {
        juce::FloatVectorOperations::multiply (f, 0.5f, 2 * n);
    });
    large.process (b,
                   [] (float* f, int n)
                   {
        juce::FloatVectorOperations::multiply (f, 0.5f, 2 * n);
    });

    float worst = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    EXPECT_LT (worst, 1.0e-7f);
}

#if VOXTRAM_SSE2
TEST (Oversampling, FourWideTanhIsWithinFloatPrecisionOfTheLibrary)
{
    float worstAbsolute = 0.0f, worstRelative = 0.0f;

    for (int i = -400000; i <= 400000; i += 4)
    {
        // The aligned load and store below require 16-byte addresses.
        alignas (16) float x[4], y[4];

        for (int k = 0; k < 4; ++k)
            x[k] = (float) (i + k) * 5.0e-5f; // -20 .. 20

        _mm_store_ps (y, fastTanh (_mm_load_ps (x)));

        for (int k = 0; k < 4; ++k)
        {
            // The reference is computed in double, so its own rounding does not count as error. At
            // zero the relative error is undefined, and only the absolute limit applies.
            const auto exact = std::tanh ((double) x[k]);
            const auto error = (float) std::abs (y[k] - exact);
            worstAbsolute = std::max (worstAbsolute, error);

            if (exact != 0.0)
                worstRelative = std::max (worstRelative, (float) (error / std::abs (exact)));
        }
    }

    // A few units in float's last place (1.2e-7 just below 1).
    EXPECT_LT (worstAbsolute, 5.0e-7f);
    // The absolute limit says little near zero: at x = 0.00005 an error of 5e-7 would be one
    // percent of the result. The relative limit covers that range.
    EXPECT_LT (worstRelative, 1.0e-6f);
}
#endif
