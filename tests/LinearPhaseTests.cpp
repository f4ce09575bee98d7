// The linear-phase EQ: its kernel, its delay and blend, its latency report,
// and when it redesigns.

#include "EngineTestSupport.h"
#include "engine/eq/LinearPhaseEq.h"
#include "engine/maths/DspMath.h"

#include <gtest/gtest.h>

#include <complex>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
constexpr double fs = 48000.0;

LinearPhaseInputs flatInputs()
{
    LinearPhaseInputs in;
    in.hpfHz = 20.0f;
    in.presenceHz = 2600.0f;
    in.airHz = 9000.0f;
    return in;
}

// Magnitude in dB of a kernel at a frequency.
float kernelGainDb (const std::vector<float>& h, double hz)
{
    std::complex<double> sum;

    for (size_t i = 0; i < h.size(); ++i)
        sum += (double) h[i] * std::exp (std::complex<double> (0.0, -juce::MathConstants<double>::twoPi * hz / fs * (double) i));

    return (float) (20.0 * std::log10 (std::abs (sum)));
}

std::vector<float> designed (const LinearPhaseInputs& in)
{
    LinearPhaseKernel kernel;
    kernel.prepare (fs);
    std::vector<float> h (LinearPhaseKernel::numTaps);
    kernel.design (in, h.data());
    return h;
}
} // namespace

TEST (LinearPhaseKernel, FlatSettingsGiveAnIdentityKernel)
{
    const auto h = designed (flatInputs());
    EXPECT_NEAR (h[128], 1.0f, 0.01f);

    // The 20 Hz high-pass is all there is to follow, and from 150 Hz up it
    // is flat within a few hundredths of a dB.
    for (const double hz : { 150.0, 200.0, 1000.0, 3600.0, 8000.0, 16000.0, 23000.0 })
        EXPECT_NEAR (kernelGainDb (h, hz), 0.0f, 0.03f) << hz << " Hz";

    // Symmetric: linear phase, 128 samples of delay.
    for (int d = 1; d <= 128; ++d)
        EXPECT_EQ (h[(size_t) (128 - d)], h[(size_t) (128 + d)]);
}

namespace
{
// A symmetric kernel with energy at every tap, and a long noise input.
std::vector<float> randomSymmetricKernel (int seed)
{
    juce::Random random (seed);
    std::vector<float> h (SymmetricFir::numTaps);

    for (int d = 0; d <= SymmetricFir::centre; ++d)
        h[(size_t) (SymmetricFir::centre - d)] = h[(size_t) (SymmetricFir::centre + d)] = random.nextFloat() - 0.5f;

    return h;
}

std::vector<float> noise (size_t length, int seed)
{
    juce::Random random (seed);
    std::vector<float> x (length);

    for (auto& v : x)
        v = random.nextFloat() * 2.0f - 1.0f;

    return x;
}

// Sample n of x through h, in double, the history before x silent.
double convolvedAt (const std::vector<float>& x, const std::vector<float>& h, size_t n)
{
    double sum = 0.0;

    for (size_t j = 0; j < h.size() && j <= n; ++j)
        sum += (double) h[j] * (double) x[n - j];

    return sum;
}

// Runs x through the filter (the same on both channels) in blocks of the
// given sizes, taken in turn; returns the left channel. `between` runs
// before each block with the samples done so far.
template <typename Between>
std::vector<float> runFir (SymmetricFir& fir, const std::vector<float>& x, std::initializer_list<int> sizes, Between between)
{
    std::vector<float> left (x), right (x);
    size_t done = 0;

    for (auto size = sizes.begin(); done < x.size(); size = std::next (size) == sizes.end() ? sizes.begin() : std::next (size))
    {
        const int n = (int) std::min ((size_t) *size, x.size() - done);
        between (done);
        float* sides[] = { left.data() + done, right.data() + done };
        fir.process (sides, 2, n);

        for (int i = 0; i < n; ++i)
            EXPECT_EQ (left[done + (size_t) i], right[done + (size_t) i]);

        done += (size_t) n;
    }

    return left;
}
} // namespace

TEST (SymmetricFir, FiltersAsTheFullConvolutionAtAnyBlock)
{
    const auto h = randomSymmetricKernel (3);
    const auto x = noise (3000, 5);
    double largest = 0.0;

    for (const float v : h)
        largest += std::abs (v);

    // Odd sizes run the four-at-a-time loop's remainders; sizes under the
    // kernel's length make every output reach back over several blocks.
    for (const auto sizes : { std::initializer_list<int> { 512 }, { 1 }, { 7, 33, 128, 3 }, { 250, 13 } })
    {
        SymmetricFir fir;
        fir.prepare ({ fs, 512, 2 });
        fir.setKernel (h.data());
        const auto y = runFir (fir, x, sizes, [] (size_t) {});
        double worst = 0.0;

        for (size_t n = 0; n < x.size(); ++n)
            worst = std::max (worst, std::abs ((double) y[n] - convolvedAt (x, h, n)));

        EXPECT_LT (worst, 2.0e-6 * largest) << "first block " << *sizes.begin();
    }
}

TEST (SymmetricFir, ANewKernelFadesInOver50Milliseconds)
{
    // From a plain 128-sample delay to its negative: the output glides from
    // the delayed input to its inverse, in a straight line over the fade.
    std::vector<float> delay (SymmetricFir::numTaps, 0.0f), inverse (SymmetricFir::numTaps, 0.0f);
    delay[SymmetricFir::centre] = 1.0f;
    inverse[SymmetricFir::centre] = -1.0f;
    const auto x = noise (9600, 9);
    const size_t switchAt = 1000;
    const auto fade = (size_t) std::lround (SymmetricFir::fadeSeconds * fs);

    SymmetricFir fir;
    fir.prepare ({ fs, 64, 2 });
    fir.setKernel (delay.data());
    const auto y = runFir (fir, x, { 64, 17 },
                           [&] (size_t done)
                           {
        if (done >= switchAt && ! fir.isFading() && done < switchAt + fade)
            fir.fadeToKernel (inverse.data());
    });

    size_t first = 0; // where the output first leaves the old kernel's

    while (first < x.size() && ! (first >= switchAt && y[first] != x[first - 128]))
        ++first;

    ASSERT_LT (first, x.size());
    EXPECT_LE (first - switchAt, (size_t) 64) << "the block the kernel came with";

    for (size_t n = first; n < first + fade; ++n)
    {
        const double share = (double) (first + fade - 1 - n) / (double) fade; // the old kernel's
        EXPECT_NEAR (y[n], (2.0 * share - 1.0) * x[n - 128], 1.0e-6) << n - first;
    }

    // Offered again and again, the new kernel is in alone once the fade has run.
    for (size_t n = first + fade; n < x.size(); ++n)
        ASSERT_EQ (y[n], -x[n - 128]) << n;
}

TEST (LinearPhaseEq, RedesignsOnlyWhenAnInputMovesPastItsThreshold)
{
    LinearPhaseEq eq;
    auto in = flatInputs();
    eq.setSettings ({ in, 1.0f });
    eq.prepare ({ fs, 256, 2 });
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();

    eq.setSettings ({ in, 1.0f });
    eq.process (buffer);
    EXPECT_EQ (eq.designCount(), 0) << "the kernel installed at preparation serves";

    in.eqMidDb += 0.01f;
    eq.setSettings ({ in, 1.0f });
    eq.process (buffer);
    EXPECT_EQ (eq.designCount(), 0);

    in.eqMidDb += 0.02f; // 0.03 dB from the designed value
    eq.setSettings ({ in, 1.0f });
    eq.process (buffer);
    EXPECT_EQ (eq.designCount(), 1);
}

TEST (LinearPhaseEq, WithNoEqAmountTheOutputIsTheInputDelayedBy128Samples)
{
    LinearPhaseEq eq;
    auto in = flatInputs();
    in.eqMidDb = 8.0f; // the FIR's own part must not show
    eq.setSettings ({ in, 1.0f });
    eq.prepare ({ fs, 256, 2 });

    juce::Random random (4);
    std::vector<float> input, output;
    juce::AudioBuffer<float> buffer (2, 256);

    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 256; ++i)
        {
            const float v = random.nextFloat() - 0.5f;
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
            input.push_back (v);
        }

        eq.setSettings ({ in, 0.0f });
        eq.process (buffer);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
    }

    for (size_t n = 0; n < output.size(); ++n)
        ASSERT_EQ (output[n], n >= 128 ? input[n - 128] : input[n]) << n; // the path's first samples take the dry signal as it is
}

TEST (LinearPhaseEq, TheFirstActiveBlockAlreadyHasItsKernel)
{
    // Before any kernel, the convolution would pass the input undelayed
    // while the dry path is 128 samples late: a comb. Here the first block
    // after preparation already delays an impulse by the kernel's centre.
    LinearPhaseEq eq;
    eq.setSettings ({ flatInputs(), 1.0f });
    eq.prepare ({ fs, 512, 2 });
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 100, 1.0f);
    buffer.setSample (1, 100, 1.0f);

    eq.setSettings ({ flatInputs(), 1.0f });
    eq.process (buffer);
    EXPECT_NEAR (buffer.getSample (0, 228), 1.0f, 0.02f);
    EXPECT_LT (std::abs (buffer.getSample (0, 100)), 0.01f);
}

TEST (LinearPhaseEq, ABlockLargerThanAnnouncedRunsInAnnouncedChunks)
{
    LinearPhaseEq small, whole;
    auto in = flatInputs();
    in.eqLowDb = 5.0f;
    small.setSettings ({ in, 1.0f });
    small.prepare ({ fs, 64, 2 });
    whole.setSettings ({ in, 1.0f });
    whole.prepare ({ fs, 64, 2 });

    juce::Random random (8);
    juce::AudioBuffer<float> big (3, 1000);

    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 1000; ++i)
            big.setSample (c, i, random.nextFloat() - 0.5f);

    auto pieces = big;
    whole.setSettings ({ in, 0.6f });
    whole.process (big);

    for (int start = 0; start < 1000; start += 64)
    {
        juce::AudioBuffer<float> chunk (pieces.getArrayOfWritePointers(), 3, start, std::min (64, 1000 - start));
        small.setSettings ({ in, 0.6f });
        small.process (chunk);
    }

    EXPECT_EQ (largestDifference (big, pieces), 0.0f);
}

TEST (LinearPhaseEq, TheProcessorReports128SamplesMoreWhileThePathIsActive)
{
    ZoreVizuroProcessor p;
    setIdentityChain (p);
    p.setParameterValue ("eqon", 1.0f);
    p.setParameterValue ("eqpct", 1.0f);
    p.setParameterValue ("lineareq", 1.0f);
    p.prepareToPlay (fs, 512);
    const int withPath = p.getLatencySamples();
    EXPECT_GT (withPath, 128) << "known from preparation on";

    // The impulse response peaks where the latency says.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 0, 0.5f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.getLatencySamples(), withPath);

    int peakAt = 0;

    for (int i = 0; i < 512; ++i)
        if (std::abs (buffer.getSample (0, i)) > std::abs (buffer.getSample (0, peakAt)))
            peakAt = i;

    EXPECT_NEAR (peakAt, withPath, 1);

    // Off again, or pure wildcard: 128 fewer once the output has faded out
    // for the change (20 ms: within two blocks of 512).
    for (const auto& [id, value] :
         { std::pair { "lineareq", 0.0f }, std::pair { "lineareq", 1.0f }, std::pair { "wildcardmode", 1.0f } })
    {
        p.setParameterValue (id, value);
        p.processBlock (buffer, midi);
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.getLatencySamples(), withPath - (juce::String (id) == "lineareq" && value > 0.5f ? 0 : 128))
            << id << " " << value;
    }
}
