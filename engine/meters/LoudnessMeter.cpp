/*
 * Measures the output in two independent ways, both fed block by block and publishing through an
 * atomic float. The loudness path weights each frame, sums its power into steps, joins the last
 * four steps into an overlapping block power and gates the stored powers again after each step.
 * The peak path keeps a short history per side, so that interpolation windows run on across buffer
 * edges. Loudness needs prepare() first, because the filters and step length depend on the sample
 * rate.
 */
#include "engine/meters/LoudnessMeter.h"

#include "engine/filters/TruePeakFilter.h"
#include "engine/maths/DspMath.h"
#include "engine/maths/Simd.h"

namespace voxtram
{
namespace
{
constexpr double lufsOffset = -0.691;

// The floor keeps the logarithm finite at zero power: nothing reads below about -120.7.
float lufsOfPower (double power) noexcept
{
    return (float) (10.0 * std::log10 (std::max (power, 1.0e-12)) + lufsOffset);
}

// Block powers above this lie above the -70 LUFS absolute gate.
const double absoluteGatePower = std::pow (10.0, (-70.0 - lufsOffset) / 10.0);
} // namespace

IntegratedLoudnessMeter::IntegratedLoudnessMeter() : history ((size_t) historyBlocks, 0.0f) { }

void IntegratedLoudnessMeter::prepare (const juce::dsp::ProcessSpec& spec)
{
    fs = std::max (1.0, spec.sampleRate);
    stepSamples = std::max (1, (int) std::lround (0.1 * fs));

    // K-weighting: a 38 Hz high-pass, then a +4 dB shelf above 1.5 kHz
    // (JUCE's designs, normalised as JUCE normalises them).
    juce::dsp::IIR::Coefficients<float> c;
    c = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (fs, (float) std::max (1.0, designableCornerHz (38.0, fs)), 0.5f);
    highPass.setCoefficients (c.getRawCoefficients());
    // The shelf takes a linear gain: 10^0.2 is about 1.585, which is +4 dB.
    c = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (fs, (float) std::max (1.0, designableCornerHz (1500.0, fs)),
                                                                 0.707f, std::pow (10.0f, 0.2f));
    shelf.setCoefficients (c.getRawCoefficients());
    reset();
}

void IntegratedLoudnessMeter::reset() noexcept
{
    highPass.reset();
    shelf.reset();

    stepSum = 0.0;
    stepCount = 0;
    recentSteps.fill (0.0);
    stepsSeen = 0;
    std::fill (history.begin(), history.end(), 0.0f);
    writeIndex = stored = 0;
    integrated = silenceLufs;
}

void IntegratedLoudnessMeter::process (const juce::AudioBuffer<float>& buffer, std::atomic<float>& target) noexcept
{
    if (buffer.getNumChannels() == 0)
        return;

    const float* left = buffer.getReadPointer (0);
    // With one channel the same samples count twice, so mono reads about 3 LU above the same
    // signal in one side of a stereo pair.
    const float* right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The channels' weighted powers add up. A mono block is both sides
        // alike, as everywhere in the chain.
        const auto w = shelf.process (highPass.process (StereoPair::of (left[i], right[i])));
        const float wL = w.left(), wR = w.right();
        stepSum += (double) wL * wL + (double) wR * wR;

        if (++stepCount >= stepSamples)
        {
            completeStep();

            // Nothing is published before four steps are in, so after a reset the target keeps its
            // old value for about 400 ms.
            if (stepsSeen >= stepsPerBlock)
                target = integrated;
        }
    }
}

void IntegratedLoudnessMeter::completeStep() noexcept
{
    // The count before its increment picks the slot, so the newest step overwrites the oldest.
    recentSteps[(size_t) (stepsSeen % stepsPerBlock)] = stepSum;
    ++stepsSeen;
    stepSum = 0.0;
    stepCount = 0;

    if (stepsSeen < stepsPerBlock)
        return;

    // Taking off a whole ring turns 8 into 4: the slot stays 0, and the count never falls below 4
    // again, which keeps publishing enabled.
    if (stepsSeen >= 2 * stepsPerBlock)
        stepsSeen -= stepsPerBlock; // keep the count small; only its position in the ring matters

    double blockSum = 0.0;

    for (const double s : recentSteps)
        blockSum += s;

    // At 48 kHz the divisor is 4 * 4800 = 19200 frames, which makes the sum a mean square.
    history[(size_t) writeIndex] = (float) std::max (blockSum / (stepsPerBlock * (double) stepSamples), 1.0e-12);
    writeIndex = (writeIndex + 1) % historyBlocks;
    stored = std::min (stored + 1, historyBlocks);
    // Gating ignores order, so the ring is passed as it lies; until it is full, the valid powers
    // are its first `stored` entries.
    integrated = gatedLoudness (history.data(), stored);
}

// Averages powers, not decibels, in two passes. Powers 0.1, 0.1 and 0.001 average 0.067, so the
// relative gate is 0.0067; the quiet block drops out and the result is 10 * log10(0.1) - 0.691 =
// -10.691.
float IntegratedLoudnessMeter::gatedLoudness (const float* powers, int count) noexcept
{
    double sum = 0.0;
    int kept = 0;

    for (int i = 0; i < count; ++i)
        if (powers[i] > absoluteGatePower)
        {
            sum += powers[i];
            ++kept;
        }

    if (kept == 0)
        return silenceLufs;

    // Relative gate: blocks at or above the absolute-gated level - 10 LU.
    const double relativeGate = std::max (sum / kept, 1.0e-12) * 0.1;
    double gatedSum = 0.0;
    int gated = 0;

    for (int i = 0; i < count; ++i)
        if (powers[i] > absoluteGatePower && powers[i] >= relativeGate)
        {
            gatedSum += powers[i];
            ++gated;
        }

    return gated > 0 ? lufsOfPower (gatedSum / gated) : lufsOfPower (sum / kept);
}

namespace
{
// The standard's four phases by tap, so that the four points take one vector
// step a tap.
struct PhasesByTap
{
    // The aligned load in largestBetween() needs each row of four phases on a 16-byte boundary.
    alignas (16) float taps[TruePeakFilter::taps][TruePeakFilter::factor] {};

    PhasesByTap()
    {
        for (int p = 0; p < TruePeakFilter::factor; ++p)
            for (int j = 0; j < TruePeakFilter::taps; ++j)
                taps[j][p] = TruePeakFilter::phases[p][j];
    }
};

const PhasesByTap phasesByTap;

inline float largestBetween (const float* window) noexcept
{
#if VOXTRAM_SSE2
    __m128 v = _mm_setzero_ps();

    for (int j = 0; j < TruePeakFilter::taps; ++j)
        v = _mm_add_ps (v, _mm_mul_ps (_mm_set1_ps (window[j]), _mm_load_ps (phasesByTap.taps[j])));

    // Clearing the sign bits gives magnitudes; the two folds then bring the largest of the four
    // lanes into lane 0.
    __m128 m = _mm_andnot_ps (_mm_set1_ps (-0.0f), v);
    m = _mm_max_ps (m, _mm_movehl_ps (m, m));
    m = _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
    return _mm_cvtss_f32 (m);
#else
    return TruePeakFilter::largestBetween (window);
#endif
}
} // namespace

void TruePeakMeter::reset() noexcept
{
    for (auto& h : history)
        h.fill (0.0f);

    historyPosition = 0;
}

float TruePeakMeter::blockPeak (const juce::AudioBuffer<float>& buffer, float above) noexcept
{
    static const float interpolatorGain = TruePeakFilter::largestGain();
    const int n = buffer.getNumSamples();
    float peak = 0.0f;

    if (buffer.getNumChannels() == 0)
        return peak;

    for (int c = 0; c < 2; ++c)
    {
        const float* x = buffer.getReadPointer (std::min (c, buffer.getNumChannels() - 1));
        auto& h = history[(size_t) c];
        float largest = n > 0 ? juce::FloatVectorOperations::findMaximum (x, n) : 0.0f;
        largest = std::max (largest, n > 0 ? -juce::FloatVectorOperations::findMinimum (x, n) : 0.0f);
        peak = std::max (peak, largest);

        // The block's first windows still reach into older samples, so these count towards the
        // bound, but not towards this block's peak.
        for (const float v : h)
            largest = std::max (largest, std::abs (v));

        // A point between the samples never passes interpolatorGain times
        // the largest sample its window holds.
        const bool interpolate = largest * interpolatorGain > std::max (above, peak);
        int at = historyPosition;

        for (int i = 0; i < n; ++i)
        {
            // The second copy keeps every window contiguous. At position 3 the window is slots 4
            // to 15: eight older samples, then the copies of slots 0 to 3, newest last. Writing
            // goes on when interpolation is skipped, since the next block may need these samples.
            h[(size_t) at] = h[(size_t) (at + span)] = x[i];

            if (interpolate)
                peak = std::max (peak, largestBetween (h.data() + at + 1));

            at = at + 1 < span ? at + 1 : 0;
        }
    }

    // Moves once, after both sides, because each must start from the same position.
    historyPosition = (historyPosition + n) % span;
    return peak;
}

void TruePeakMeter::process (const juce::AudioBuffer<float>& buffer, std::atomic<float>& truePeakDb) noexcept
{
    // A block that cannot pass the falling reading would not change what is published, so that
    // reading serves as the threshold for skipping interpolation. From -3 dB, a quiet block
    // publishes -3.4.
    const float falling = truePeakDb.load() - 0.4f;
    const float peakDb = gainToDb (std::max (blockPeak (buffer, dbToGain (falling)), 1.0e-6f));
    truePeakDb = std::max (peakDb, falling);
}

} // namespace voxtram
