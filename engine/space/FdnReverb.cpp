/*
 * Adds a reverb tail to a block in place. The mono sum of the input passes a pre-delay, a smoother
 * and four all-passes, then feeds eight delay lines whose damped outputs are mixed by a Hadamard
 * matrix and fed back; two sets of taps form the stereo return. prepare() must run before
 * setSettings(), because the tone goals depend on the sample rate and ring lengths. The setters
 * write only goals and levels, and process() glides the running values toward them, one step a
 * sample, so changes don't click.
 */
#include "engine/space/FdnReverb.h"

#include "engine/maths/DspMath.h"
#include "engine/maths/FastTanh.h"
#include "engine/maths/Simd.h"

#include <numeric>

namespace voxtram
{
namespace
{
constexpr double allPassMs[FdnReverb::numAllPasses] = { 4.1, 8.7, 13.9, 27.7 };
constexpr float allPassGain[FdnReverb::numAllPasses] = { 0.54f, 0.58f, 0.52f, 0.62f };
// Distinct primes, so no line's time is a multiple of another's. At scale 1 they average 51.25 ms,
// the mean loop delay that the decay time is worked out from.
constexpr double lineMs[FdnReverb::numLines] = { 31.0, 37.0, 43.0, 47.0, 53.0, 59.0, 67.0, 73.0 };

// How far each smoothed setting moves toward its goal every sample.
constexpr float preDelayGlide = 0.08f, feedbackGlide = 0.03f, dampingGlide = 0.04f, lowCutGlide = 0.05f, levelGlide = 0.0028f;

// Output taps of the eight damped lines, left and right.
constexpr float tapLeft[FdnReverb::numLines] = { 0.56f, -0.43f, 0.5f, -0.34f, 0.35f, -0.31f, 0.29f, -0.25f };
// The left taps in reverse order: the 31 ms line weighs 0.56 on the left and -0.25 on the right,
// so the two sides differ although the network's input is mono.
constexpr float tapRight[FdnReverb::numLines] = { -0.25f, 0.29f, -0.31f, 0.35f, -0.34f, 0.5f, -0.43f, 0.56f };

// One-pole coefficient for a corner frequency: (1/fs) / (1/fs + 1/(2 pi f)).
float onePoleForCorner (double sampleRate, double hz) noexcept
{
    // A higher corner gives a coefficient nearer 1: 6000 Hz at 48 kHz gives about 0.44. The floor
    // of 1 Hz keeps the inner division away from zero.
    const double v = 1.0 / sampleRate;
    return (float) (v / (v + 1.0 / (juce::MathConstants<double>::twoPi * std::max (1.0, hz))));
}

int ringLength (double sampleRate, double ms, float scale, int minimum) noexcept
{
    // For example, 31 ms at 48 kHz and scale 1 is 1488 samples.
    return std::max (minimum, (int) std::lround (sampleRate * ms * 0.001 * scale));
}

// y = 0.353553 H8 x with the Sylvester-Hadamard matrix H8, entries
// (-1)^popcount(i & j): three butterfly passes.
[[maybe_unused]] void hadamard8 (float (&v)[8]) noexcept
{
    // h is the distance between the two values of a pair: 1, 2, then 4. Each pass works in place
    // on the result of the one before.
    for (int h = 1; h < 8; h <<= 1)
        for (int i = 0; i < 8; i += h << 1)
            for (int j = i; j < i + h; ++j)
            {
                const float a = v[j], b = v[j + h];
                v[j] = a + b;
                v[j + h] = a - b;
            }

    // 0.353553 is 1 / sqrt(8), which makes the matrix orthogonal: mixing keeps the energy of the
    // eight values, so the loop's decay rests on the feedback gain and the damping alone.
    for (auto& x : v)
        x *= 0.353553f;
}
} // namespace

FdnReverb::FdnReverb (float sizeScale) noexcept : scale (std::clamp (sizeScale, 0.6f, 1.8f)) { }

void FdnReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    fs = std::max (1.0, spec.sampleRate);
    layOutRings (fs, std::max (1, (int) spec.maximumBlockSize));

    // Running values start at their goals, so nothing glides until setTone() moves a goal.
    feedbackGoal = feedback = 0.6f;
    dampingGoal = damping = onePoleForCorner (fs, 6000.0);
    lowCutGoal = lowCut = onePoleForCorner (fs, 85.0);
    preDelayGoal = preDelaySamples = 0.0f;
    reset();
}

void FdnReverb::layOutRings (double sampleRate, int samplesPerBlock)
{
    // Room for 0.2 s plus one block and 8 samples: 10120 samples at 48 kHz with blocks of 512.
    // setTone() limits the pre-delay to what fits here.
    preDelay.length = std::max (1, (int) std::lround (0.2 * sampleRate + samplesPerBlock + 8));
    size_t total = (size_t) preDelay.length;

    for (int i = 0; i < numAllPasses; ++i)
    {
        allPasses[(size_t) i].gain = allPassGain[i];
        total += (size_t) (allPasses[(size_t) i].length = ringLength (sampleRate, allPassMs[i], scale, 8));
    }

    for (int i = 0; i < numLines; ++i)
        total += (size_t) (lines[(size_t) i].length = ringLength (sampleRate, lineMs[i], scale, 8));

    // All the lengths are summed before this one allocation, since the rings keep raw pointers
    // into it; resizing storage later without placing the rings again would leave them dangling.
    storage.assign (total, 0.0f);
    float* next = storage.data();

    const auto place = [&next] (auto& ring)
    {
        ring.data = next;
        next += ring.length;
    };
    place (preDelay);

    for (auto& ring : allPasses)
        place (ring);

    for (auto& ring : lines)
        place (ring);
}

void FdnReverb::clearNetwork() noexcept
{
    // Clears the samples of every ring at once, as they all lie in storage. The smoothed settings
    // and the wet level stay as they are; reset() handles the level.
    std::fill (storage.begin(), storage.end(), 0.0f);
    preDelay.index = 0;

    for (auto& ring : allPasses)
        ring.index = 0;

    for (auto& ring : lines)
        ring.index = 0;

    damped.fill (0.0f);
    inputSmoother = 0.0f;
    lowCutLeft = lowCutRight = toneLeft = toneRight = 0.0f;
    // Lets process() skip the clearing on the idle blocks that follow.
    networkClear = true;
}

void FdnReverb::reset() noexcept
{
    clearNetwork();
    // The return fades in from silence after a reset, whatever the send.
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
    // A fall of 60 dB is a factor of 10^-3, spread evenly over the passes. For 2 s and a mean
    // delay of 51.25 ms there are about 39 passes, so each must keep about 0.838 of the level.
    // run() multiplies by loopLoss again, hence the division below.
    const double perPass = std::pow (10.0, -3.0 / passes);
    return std::clamp ((float) (perPass / loopLoss), minFeedback, maxFeedback);
}

void FdnReverb::setSettings (const Settings& s) noexcept
{
    // With keepTone the four tone goals stay where they are, while send and width are still taken.
    if (! s.keepTone)
        setTone (s.decaySeconds, s.preDelayMs, s.dampingHz, s.lowCutHz);

    sendSetting = s.send;
    widthSetting = s.width;
}

void FdnReverb::setTone (float decaySeconds, float preDelayMs, float dampingHz, float lowCutHz) noexcept
{
    const float decay = std::clamp (decaySeconds, 0.3f, 8.0f);
    const float dampingCorner = std::clamp (dampingHz, 1200.0f, 18000.0f);
    const float lowCutCorner = std::clamp (lowCutHz, 20.0f, 600.0f);

    // The goal is a whole number of samples, 960 for 20 ms at 48 kHz; only the glide toward it
    // passes through fractions. The upper limit keeps the read from lapping the write position.
    preDelayGoal = (float) std::clamp ((int) std::lround (preDelayMs * 0.001 * fs), 0, preDelay.length - 1);
    feedbackGoal = feedbackForDecay (decay);
    // A larger coefficient follows the line more closely, so raising it makes the tail brighter,
    // not duller.
    dampingGoal = onePoleForCorner (fs, dampingCorner);
    lowCutGoal = onePoleForCorner (fs, lowCutCorner);
}

void FdnReverb::process (juce::AudioBuffer<float>& block) noexcept
{
    const float s = clamp01 (sendSetting), w = clamp01 (widthSetting);

    if (block.getNumChannels() == 0 || storage.empty())
        return;

    // Both must be near zero: with the send closed, the network keeps running until the wet level
    // has faded. From a level of 1 that takes about 3300 samples. The dry block is then left
    // untouched, and the old tail is cleared so that it can't return when the send opens.
    if (s <= 1.0e-4f && wet <= 1.0e-4f)
    {
        if (! networkClear)
            clearNetwork();

        return;
    }

    networkClear = false;
    const bool stereo = block.getNumChannels() > 1;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;

    // Once every smoothed setting has come to rest (a step toward its goal
    // no longer moves it), the block runs without the steps: they would give
    // the same values sample after sample.
    const auto still = [] (float value, float goal, float rate)
    {
        // Compares with the value itself, not the goal: rounding can stop a glide just short of
        // its goal, and a test for equality with the goal might then never pass.
        return value + (goal - value) * rate == value;
    };
    const bool resting = still (preDelaySamples, preDelayGoal, preDelayGlide) && still (feedback, feedbackGoal, feedbackGlide)
                         && still (damping, dampingGoal, dampingGlide) && still (lowCut, lowCutGoal, lowCutGlide)
                         && still (wet, s, levelGlide) && still (widthSmoothed, w, levelGlide);

    if (resting)
        run<false> (left, right, block.getNumSamples(), s, w);
    else
        run<true> (left, right, block.getNumSamples(), s, w);
}

// right is null for a mono block, and s and w arrive already clamped to 0..1.
template <bool gliding>
void FdnReverb::run (float* left, float* right, int numSamples, float s, float w) noexcept
{
    // Legend, all copied into locals for the loop and written back after it:
    //   preDelaySamples, feedback, damping, lowCut, wet, width: smoothed
    //     settings (samples, loop gain, one-pole coefficients, levels);
    //   smoother: the input one-pole; lowL/R, toneL/R: the return's low-cut
    //     and softening one-poles;
    //   dampedA, dampedB: the eight lines' damped outputs, lines 0-3 and 4-7.
    float preDelayNow = preDelaySamples, fb = feedback, damp = damping, cut = lowCut, wetNow = wet, widthNow = widthSmoothed,
          smoother = inputSmoother;
    float lowL = lowCutLeft, lowR = lowCutRight, toneL = toneLeft, toneR = toneRight;
    const float preDelayGoalNow = preDelayGoal, fbGoal = feedbackGoal, dampGoal = dampingGoal, cutGoal = lowCutGoal;

    float* const pre = preDelay.data;
    const int preLength = preDelay.length;
    int preIndex = preDelay.index;

    // A copy of the ring records, whose pointers still lead to the same samples in storage. Only
    // the indices need writing back at the end.
    auto diffusers = allPasses;
    float* lineData[numLines];
    int lineLength[numLines], lineIndex[numLines];

    for (int i = 0; i < numLines; ++i)
        lineData[i] = lines[(size_t) i].data, lineLength[i] = lines[(size_t) i].length, lineIndex[i] = lines[(size_t) i].index;

#if VOXTRAM_SSE2
    __m128 dampedA = _mm_loadu_ps (damped.data()), dampedB = _mm_loadu_ps (damped.data() + 4);
    const __m128 tapLeftA = _mm_loadu_ps (tapLeft), tapLeftB = _mm_loadu_ps (tapLeft + 4);
    const __m128 tapRightA = _mm_loadu_ps (tapRight), tapRightB = _mm_loadu_ps (tapRight + 4);
    // -0.0f has just the sign bit set, so an xor with these masks negates the chosen lanes and
    // leaves the others alone.
    const __m128 flipOdd = _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f), flipHigh = _mm_setr_ps (0.0f, 0.0f, -0.0f, -0.0f);
    const __m128 matrixScale = _mm_set1_ps (0.353553f);
#else
    float dampedNow[numLines];
    std::copy (damped.begin(), damped.end(), dampedNow);
#endif

    // A run of up to 32 samples in three passes: the input's path into the
    // network (pre-delay, smoother, diffusion), the network, and the return.
    // Each sample's way through all three is long, so one pass a sample
    // would wait on it; in three, the processor overlaps the samples of each.
    constexpr int maxRun = 32;
    float diffused[maxRun], returnL[maxRun], returnR[maxRun];
#if VOXTRAM_SSE2
    alignas (16) float lineRead[maxRun][numLines], lineFeed[maxRun][numLines];
#endif

    for (int n = 0; n < numSamples;)
    {
        // A run in which no line's ring wraps: each line's slot for
        // sample n + t is at[i][t], read and then written.
        int stretch = std::min (maxRun, numSamples - n);

        for (int i = 0; i < numLines; ++i)
            stretch = std::min (stretch, lineLength[i] - lineIndex[i]);

        float* at[numLines];

        for (int i = 0; i < numLines; ++i)
            at[i] = lineData[i] + lineIndex[i];

        for (int t = 0; t < stretch; ++t)
        {
            const float inL = left[n + t];
            const float inR = right != nullptr ? right[n + t] : inL;

            if constexpr (gliding)
                preDelayNow += (preDelayGoalNow - preDelayNow) * preDelayGlide;

            // Pre-delay: write the mono input, read it back preDelayNow samples late.
            pre[preIndex] = 0.5f * (inL + inR);
            float x;

            if (preDelayNow == 0.0f)
            {
                x = pre[preIndex];
            }
            else
            {
                // Reads between two neighbours: at index 100 with a delay of 30.25, r is 69.75, so
                // slot 70 weighs 0.75 and slot 69 weighs 0.25.
                float r = (float) preIndex - preDelayNow;

                if (r < 0.0f)
                    r += (float) preLength;

                // Adding preLength to a tiny negative r can round up to preLength itself. The
                // limit then gives the last slot with a fraction of 1, which reads slot 0, the
                // right sample.
                const int i0 = std::min ((int) r, preLength - 1);
                const int i1 = i0 + 1 < preLength ? i0 + 1 : 0;
                x = pre[i0] + (pre[i1] - pre[i0]) * (r - (float) i0);
            }

            if (++preIndex >= preLength)
                preIndex = 0;

            // The factor is fixed per sample, so this filter's corner moves with the sample rate.
            smoother += (x - smoother) * 0.34f;
            diffused[t] = smoother;
        }

        // Diffusion: four Schroeder all-passes in series.
        for (auto& diffuser : diffusers)
            diffuser.processRun (diffused, stretch);

#if VOXTRAM_SSE2
        // The lines' outputs for the run, sample by sample (lineRead[t][i] is
        // at[i][t]), four samples of four lines at a time; the run reads
        // nothing it writes, so its feeds (lineFeed) go back after it.
        const auto transposeRun = [stretch] (float* const* lines, auto&& move)
        {
            // Returns how many samples the groups of four covered; the caller handles the rest one
            // by one. A run of 10 gives 8 and leaves 2.
            int t = 0;

            for (; t + 4 <= stretch; t += 4)
                for (int half = 0; half < 2; ++half)
                    move (t, half, lines + 4 * half);

            return t;
        };
        const int gathered = transposeRun (at,
                                           [&] (int t, int half, float* const* line)
                                           {
            // Before the transpose each register holds four samples of one line, after it one
            // sample of four lines. The loads are unaligned because a ring can stand at any index.
            __m128 r0 = _mm_loadu_ps (line[0] + t), r1 = _mm_loadu_ps (line[1] + t), r2 = _mm_loadu_ps (line[2] + t),
                   r3 = _mm_loadu_ps (line[3] + t);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            _mm_store_ps (lineRead[t] + 4 * half, r0);
            _mm_store_ps (lineRead[t + 1] + 4 * half, r1);
            _mm_store_ps (lineRead[t + 2] + 4 * half, r2);
            _mm_store_ps (lineRead[t + 3] + 4 * half, r3);
        });

        for (int t = gathered; t < stretch; ++t)
            for (int i = 0; i < numLines; ++i)
                lineRead[t][i] = at[i][t];
#endif

        for (int t = 0; t < stretch; ++t)
        {
            if constexpr (gliding)
            {
                fb += (fbGoal - fb) * feedbackGlide;
                damp += (dampGoal - damp) * dampingGlide;
            }

            const float u = diffused[t];

            // Feedback network: damp each line's output, mix, feed back with the input.
            const float loopGain = fb * loopLoss;
            float sumL, sumR;
#if VOXTRAM_SSE2
            const __m128 dampV = _mm_set1_ps (damp);
            const __m128 readA = _mm_load_ps (lineRead[t]), readB = _mm_load_ps (lineRead[t] + 4);
            dampedA = _mm_add_ps (dampedA, _mm_mul_ps (_mm_sub_ps (readA, dampedA), dampV));
            dampedB = _mm_add_ps (dampedB, _mm_mul_ps (_mm_sub_ps (readB, dampedB), dampV));

            // 0.353553 H8 by butterflies: pairs 1 apart, 2 apart (in each half), then the halves.
            const auto butterflies = [&] (__m128 v)
            {
                // From (a, b, c, d) this makes (a + b, a - b, c + d, c - d); the next step adds
                // and subtracts the two pairs.
                v = _mm_add_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 0, 0)),
                                _mm_xor_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1)), flipOdd));
                return _mm_add_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 1, 0)),
                                   _mm_xor_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 2, 3, 2)), flipHigh));
            };
            const __m128 halfA = butterflies (dampedA), halfB = butterflies (dampedB);
            const __m128 gain = _mm_set1_ps (loopGain), input = _mm_set1_ps (0.98f * u);
            // The sum and difference of the halves are the last butterfly pass. The input joins
            // after the loop gain, equally in each line, so the decay setting doesn't change how
            // loud it enters.
            const __m128 feedA = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (_mm_add_ps (halfA, halfB), matrixScale), gain), input);
            const __m128 feedB = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (_mm_sub_ps (halfA, halfB), matrixScale), gain), input);

            _mm_store_ps (lineFeed[t], feedA);
            _mm_store_ps (lineFeed[t] + 4, feedB);

            // The taps read the damped outputs before mixing, which is why the butterflies leave
            // dampedA and dampedB unchanged.
            const __m128 tapsL = _mm_add_ps (_mm_mul_ps (tapLeftA, dampedA), _mm_mul_ps (tapLeftB, dampedB));
            const __m128 tapsR = _mm_add_ps (_mm_mul_ps (tapRightA, dampedA), _mm_mul_ps (tapRightB, dampedB));
            // Horizontal sums of both at once: (l0 + l2, r0 + r2, l1 + l3, r1 + r3), then halves.
            const __m128 pairsLR = _mm_add_ps (_mm_unpacklo_ps (tapsL, tapsR), _mm_unpackhi_ps (tapsL, tapsR));
            const __m128 sums = _mm_add_ps (pairsLR, _mm_movehl_ps (pairsLR, pairsLR));
            alignas (16) float sumLanes[4];
            _mm_store_ps (sumLanes, sums);
            sumL = sumLanes[0];
            sumR = sumLanes[1];
#else
            float feed[numLines];

            // Updates the damped state and copies it; hadamard8() then mixes only the copy, so the
            // taps below still read the unmixed state.
            for (int i = 0; i < numLines; ++i)
                feed[i] = (dampedNow[i] += (at[i][t] - dampedNow[i]) * damp);

            hadamard8 (feed);
            sumL = sumR = 0.0f;

            for (int i = 0; i < numLines; ++i)
            {
                feed[i] = feed[i] * loopGain + 0.98f * u;
                sumL += tapLeft[i] * dampedNow[i];
                sumR += tapRight[i] * dampedNow[i];
            }

            for (int i = 0; i < numLines; ++i)
                at[i][t] = feed[i];
#endif

            returnL[t] = sumL;
            returnR[t] = sumR;
        }

#if VOXTRAM_SSE2
        // Turns the feeds back into one row per line and writes them over the slots just read.
        // Each is heard again one full ring length later.
        const int scattered = transposeRun (at,
                                            [&] (int t, int half, float* const* line)
                                            {
            __m128 f0 = _mm_load_ps (lineFeed[t] + 4 * half), f1 = _mm_load_ps (lineFeed[t + 1] + 4 * half),
                   f2 = _mm_load_ps (lineFeed[t + 2] + 4 * half), f3 = _mm_load_ps (lineFeed[t + 3] + 4 * half);
            _MM_TRANSPOSE4_PS (f0, f1, f2, f3);
            _mm_storeu_ps (line[0] + t, f0);
            _mm_storeu_ps (line[1] + t, f1);
            _mm_storeu_ps (line[2] + t, f2);
            _mm_storeu_ps (line[3] + t, f3);
        });

        for (int t = scattered; t < stretch; ++t)
            for (int i = 0; i < numLines; ++i)
                at[i][t] = lineFeed[t][i];
#endif

        // n advances only in this pass, so the first pass and this one see the same dry samples;
        // they are overwritten here, after their last use.
        for (int t = 0; t < stretch; ++t, ++n)
        {
            const float inL = left[n];
            const float inR = right != nullptr ? right[n] : inL;

            if constexpr (gliding)
            {
                cut += (cutGoal - cut) * lowCutGlide;
                wetNow += (s - wetNow) * levelGlide;
                widthNow += (w - widthNow) * levelGlide;
            }

#if VOXTRAM_SSE2
            alignas (16) double taps[2];
            // Soft limit on the return: quiet signals pass at about 0.946 (0.91 x 1.04), and loud
            // ones level off at 0.91.
            _mm_store_pd (taps,
                          fastTanh (_mm_mul_pd (_mm_set1_pd (1.04), _mm_setr_pd ((double) returnL[t], (double) returnR[t]))));
            const float tL = 0.91f * (float) taps[0], tR = 0.91f * (float) taps[1];
#else
            const float tL = 0.91f * (float) fastTanh (1.04 * returnL[t]);
            const float tR = 0.91f * (float) fastTanh (1.04 * returnR[t]);
#endif

            // Return: low-cut, soften, width.
            lowL += (tL - lowL) * cut;
            lowR += (tR - lowR) * cut;
            toneL += ((tL - lowL) - toneL) * 0.16f;
            toneR += ((tR - lowR) - toneR) * 0.16f;

            const float mid = 0.5f * (toneL + toneR);
            // Width 0 gives a mono return and 0.5 scales the side by 0.595. Width 1 would give
            // 1.38 and is held at 1.36.
            const float side = 0.5f * (toneL - toneR) * std::clamp (widthNow * (1.0f + 0.38f * widthNow), 0.0f, 1.36f);

            // The dry signal keeps its full level. A mono block receives mid + side only.
            left[n] = inL + (mid + side) * wetNow;

            if (right != nullptr)
                right[n] = inR + (mid - side) * wetNow;
        }

        // The run ends at the latest where a ring does, so an index that reaches its length goes
        // back to exactly 0.
        for (int i = 0; i < numLines; ++i)
            if ((lineIndex[i] += stretch) >= lineLength[i])
                lineIndex[i] = 0;
    }

#if VOXTRAM_SSE2
    _mm_storeu_ps (damped.data(), dampedA);
    _mm_storeu_ps (damped.data() + 4, dampedB);
#else
    std::copy (dampedNow, dampedNow + numLines, damped.begin());
#endif

    // Stored for the next block, which continues from here; process() also reads these values to
    // tell whether the glides have come to rest.
    preDelaySamples = preDelayNow;
    feedback = fb;
    damping = damp;
    lowCut = cut;
    wet = wetNow;
    widthSmoothed = widthNow;
    inputSmoother = smoother;
    lowCutLeft = lowL;
    lowCutRight = lowR;
    toneLeft = toneL;
    toneRight = toneR;
    preDelay.index = preIndex;

    for (int a = 0; a < numAllPasses; ++a)
        allPasses[(size_t) a].index = diffusers[(size_t) a].index;

    for (int i = 0; i < numLines; ++i)
        lines[(size_t) i].index = lineIndex[i];
}

} // namespace voxtram
