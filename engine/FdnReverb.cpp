/*
 * Adds a reverb return to the block in place. The mono sum of the input runs through a pre-delay,
 * a smoother and a chain of all-passes into damped delay lines that feed one another through a
 * Hadamard mix; weighted taps of those lines form the stereo return. Setting parameters only moves
 * goals, and the per-sample loop glides the live values towards them. The rings are slices of one
 * shared allocation, so prepare must lay them out before parameters are set.
 */
#include "FdnReverb.h"

#include "DspMath.h"
#include "FastTanh.h"

#include <numeric>

namespace voxtram
{
namespace
{
constexpr double allPassMs[FdnReverb::numAllPasses] = { 4.1, 8.7, 13.9, 27.7 };
constexpr float allPassGain[FdnReverb::numAllPasses] = { 0.54f, 0.58f, 0.52f, 0.62f };
constexpr double lineMs[FdnReverb::numLines] = { 31.0, 37.0, 43.0, 47.0, 53.0, 59.0, 67.0, 73.0 };

// Output taps of the eight damped lines, left and right.
constexpr float tapLeft[FdnReverb::numLines] = { 0.56f, -0.43f, 0.5f, -0.34f, 0.35f, -0.31f, 0.29f, -0.25f };
// The left taps in reverse order: both sides have the same total weight but favour different
// lines, which decorrelates them.
constexpr float tapRight[FdnReverb::numLines] = { -0.25f, 0.29f, -0.31f, 0.35f, -0.34f, 0.5f, -0.43f, 0.56f };

// One-pole coefficient for a corner frequency: (1/fs) / (1/fs + 1/(2 pi f)).
float onePoleForCorner (double sampleRate, double hz) noexcept
{
    const double v = 1.0 / sampleRate;
    // The 1 Hz floor keeps the division finite. At 48 kHz, 6000 Hz gives about 0.44 and 85 Hz
    // about 0.011.
    return (float) (v / (v + 1.0 / (juce::MathConstants<double>::twoPi * std::max (1.0, hz))));
}

int ringLength (double sampleRate, double ms, float scale, int minimum) noexcept
{
    return std::max (minimum, (int) std::lround (sampleRate * ms * 0.001 * scale));
}

// y = 0.353553 H8 x with the Sylvester-Hadamard matrix H8, entries
// (-1)^popcount(i & j): three butterfly passes.
void hadamard8 (float (&v)[8]) noexcept
{
    for (int h = 1; h < 8; h <<= 1)
        for (int i = 0; i < 8; i += h << 1)
            for (int j = i; j < i + h; ++j)
            {
                const float a = v[j], b = v[j + h];
                v[j] = a + b;
                v[j + h] = a - b;
            }

    // About 1/sqrt(8), which makes the mix energy-preserving, so only damping and loopGain shrink
    // the loop: a lone 1 leaves as eight values of 0.353553.
    for (auto& x : v)
        x *= 0.353553f;
}
} // namespace

void FdnReverb::prepare (double sampleRate, int samplesPerBlock, float sizeScale)
{
    fs = std::max (1.0, sampleRate);
    scale = std::clamp (sizeScale, 0.6f, 1.8f);
    // Reads fs-derived lengths and scale, so both are set first; reset can clear the rings only
    // once they are placed.
    layOutRings (fs, std::max (1, samplesPerBlock));

    feedbackGoal = feedback = 0.6f;
    dampingGoal = damping = onePoleForCorner (fs, 6000.0);
    lowCutGoal = lowCut = onePoleForCorner (fs, 85.0);
    preDelayGoal = preDelaySamples = 0.0f;
    reset();
}

void FdnReverb::layOutRings (double sampleRate, int samplesPerBlock)
{
    preDelay.length = std::max (1, (int) std::lround (0.2 * sampleRate + samplesPerBlock + 8));
    size_t total = (size_t) preDelay.length;

    for (int i = 0; i < numAllPasses; ++i)
        total += (size_t) (allPasses[(size_t) i].length = ringLength (sampleRate, allPassMs[i], scale, 8));

    for (int i = 0; i < numLines; ++i)
        total += (size_t) (lines[(size_t) i].length = ringLength (sampleRate, lineMs[i], scale, 8));

    // Allocated only once the total is known: the rings hold raw pointers into it, which a later
    // resize would leave dangling.
    storage.assign (total, 0.0f);
    float* next = storage.data();

    const auto place = [&next] (Ring& ring) { ring.data = next; next += ring.length; };
    place (preDelay);

    for (auto& ring : allPasses)
        place (ring);

    for (auto& ring : lines)
        place (ring);
}

void FdnReverb::clearNetwork() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    preDelay.index = 0;

    for (auto& ring : allPasses)
        ring.index = 0;

    for (auto& ring : lines)
        ring.index = 0;

    damped.fill (0.0f);
    inputSmoother = 0.0f;
    lowCutLeft = lowCutRight = toneLeft = toneRight = 0.0f;
    networkClear = true;
}

void FdnReverb::reset() noexcept
{
    clearNetwork();
    wet = 0.0f;
    widthSmoothed = 1.0f;
}

double FdnReverb::meanLoopDelaySeconds() const noexcept
{
    double sum = 0.0;

    for (const auto& ring : lines)
        sum += ring.length;

    return sum / numLines / fs;
}

float FdnReverb::feedbackForDecay (float decaySeconds) const noexcept
{
    // A pass through the loop multiplies by feedback x loopLoss; over T
    // seconds the signal makes T / meanDelay passes and is to fall by 60 dB.
    const double passes = std::max (0.3, (double) decaySeconds) / meanLoopDelaySeconds();
    // 60 dB is a factor of 1000, hence the -3. At scale 1 the lines average 51.25 ms, so a 2 s
    // decay makes about 39 passes at about 0.838 each. Dividing by loopLoss cancels the factor run
    // multiplies back in.
    const double perPass = std::pow (10.0, -3.0 / passes);
    return std::clamp ((float) (perPass / loopLoss), minFeedback, maxFeedback);
}

void FdnReverb::setParameters (float decaySeconds, float preDelayMs, float dampingHz, float lowCutHz) noexcept
{
    const float decay = std::clamp (decaySeconds, 0.3f, 8.0f);
    const float dampingCorner = std::clamp (dampingHz, 1200.0f, 18000.0f);
    const float lowCutCorner = std::clamp (lowCutHz, 20.0f, 600.0f);

    // The upper bound keeps the read within one lap of the ring; 20 ms at 48 kHz becomes 960
    // samples.
    preDelayGoal = (float) std::clamp ((int) std::lround (preDelayMs * 0.001 * fs), 0, preDelay.length - 1);
    feedbackGoal = feedbackForDecay (decay);
    dampingGoal = onePoleForCorner (fs, dampingCorner);
    lowCutGoal = onePoleForCorner (fs, lowCutCorner);
}

void FdnReverb::process (juce::AudioBuffer<float>& block, float send, float width) noexcept
{
    const float s = clamp01 (send), w = clamp01 (width);

    if (block.getNumChannels() == 0 || storage.empty())
        return;

    // Waits for wet as well as the send, so a send cut to zero fades the return, over about 3300
    // samples from full, before the network is cleared. Clearing keeps an old tail from sounding
    // when the send comes back.
    if (s <= 1.0e-4f && wet <= 1.0e-4f)
    {
        if (! networkClear)
            clearNetwork();

        return;
    }

    networkClear = false;
    const bool stereo = block.getNumChannels() > 1;
    run (block.getWritePointer (0), stereo ? block.getWritePointer (1) : nullptr, block.getNumSamples(), s, w);
}

void FdnReverb::run (float* left, float* right, int numSamples, float s, float w) noexcept
{
    for (int n = 0; n < numSamples; ++n)
    {
        const float inL = left[n];
        const float inR = right != nullptr ? right[n] : inL;

        preDelaySamples += (preDelayGoal - preDelaySamples) * 0.08f;
        feedback += (feedbackGoal - feedback) * 0.03f;
        damping += (dampingGoal - damping) * 0.04f;
        lowCut += (lowCutGoal - lowCut) * 0.05f;
        wet += (s - wet) * 0.0028f;
        widthSmoothed += (w - widthSmoothed) * 0.0028f;

        // Pre-delay: write the mono input, read it back preDelaySamples late.
        preDelay.data[preDelay.index] = 0.5f * (inL + inR);
        // Index 2 with a delay of 5.5 in a ring of 100 gives -3.5, wrapped to 96.5: halfway
        // between slots 96 and 97. The write comes first, so zero delay returns the current
        // sample.
        float r = (float) preDelay.index - preDelaySamples;

        if (r < 0.0f)
            r += (float) preDelay.length;

        // Adding the length to a tiny negative r can round to the length itself; the min then
        // picks the last slot with frac 1, which yields slot 0 instead of reading past the end.
        const int i0 = std::min ((int) r, preDelay.length - 1);
        const int i1 = i0 + 1 < preDelay.length ? i0 + 1 : 0;
        const float frac = r - (float) i0;
        const float x = preDelay.data[i0] + (preDelay.data[i1] - preDelay.data[i0]) * frac;

        if (++preDelay.index >= preDelay.length)
            preDelay.index = 0;

        // Diffusion: four Schroeder all-passes in series.
        float u = (inputSmoother += (x - inputSmoother) * 0.34f);

        for (int a = 0; a < numAllPasses; ++a)
        {
            auto& ring = allPasses[(size_t) a];
            const float g = allPassGain[a];
            const float d = ring.data[ring.index];
            const float v = u + g * d;
            ring.data[ring.index] = v;
            // With g = 0.54 a unit impulse leaves as -0.54 at once and 0.7084 one ring length
            // later.
            u = d - g * v;

            if (++ring.index >= ring.length)
                ring.index = 0;
        }

        // Feedback network: damp each line's output, mix, feed back with the input.
        float y[numLines];

        for (int i = 0; i < numLines; ++i)
        {
            const auto& ring = lines[(size_t) i];
            damped[(size_t) i] += (ring.data[ring.index] - damped[(size_t) i]) * damping;
            // Copied because the mix overwrites y, while the taps below need the unmixed damped
            // values.
            y[i] = damped[(size_t) i];
        }

        hadamard8 (y);
        const float loopGain = feedback * loopLoss;
        float sumL = 0.0f, sumR = 0.0f;

        for (int i = 0; i < numLines; ++i)
        {
            auto& ring = lines[(size_t) i];
            ring.data[ring.index] = y[i] * loopGain + 0.98f * u;

            if (++ring.index >= ring.length)
                ring.index = 0;

            sumL += tapLeft[i] * damped[(size_t) i];
            sumR += tapRight[i] * damped[(size_t) i];
        }

        // Bounds each side to 0.91 however far the loop builds up; quiet signals pass at about
        // 0.95.
        const float tL = 0.91f * (float) fastTanh (1.04 * sumL);
        const float tR = 0.91f * (float) fastTanh (1.04 * sumR);

        // Return: low-cut, soften, width.
        lowCutLeft += (tL - lowCutLeft) * lowCut;
        lowCutRight += (tR - lowCutRight) * lowCut;
        toneLeft += ((tL - lowCutLeft) - toneLeft) * 0.16f;
        toneRight += ((tR - lowCutRight) - toneRight) * 0.16f;

        const float mid = 0.5f * (toneLeft + toneRight);
        // Width 0 removes the side and leaves a mono return, 0.5 scales it by 0.595, and 1 would
        // give 1.38 but stops at 1.36.
        const float side = 0.5f * (toneLeft - toneRight)
                         * std::clamp (widthSmoothed * (1.0f + 0.38f * widthSmoothed), 0.0f, 1.36f);

        left[n] = inL + (mid + side) * wet;

        if (right != nullptr)
            right[n] = inR + (mid - side) * wet;
    }
}

} // namespace voxtram
