#include "HitDetector.h"

#include "../DspMath.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{
namespace
{
constexpr float kickHoldSeconds = 0.06f, otherHoldSeconds = 0.042f;
} // namespace

const char* hitClassName (int hitClass) noexcept
{
    switch (hitClass)
    {
        case 1:
            return "Kick";
        case 2:
            return "Snare";
        case 3:
            return "Hi-hat";
        case 4:
            return "Inward K";
        default:
            return "None";
    }
}

HitDetector::HitDetector()
{
    prepare (44100.0);
}

void HitDetector::prepare (double newSampleRate)
{
    sampleRate = std::max (1000.0, newSampleRate);
    const double v = 1.0 / sampleRate;
    fastCoefficient = (float) (1.0 - std::exp (-v / 0.0022));
    slowCoefficient = (float) (1.0 - std::exp (-v / 0.04));
    lowCoefficient = (float) (v / (v + 1.0 / (juce::MathConstants<double>::twoPi * 220.0)));
    bandCoefficient = (float) (v / (v + 1.0 / (juce::MathConstants<double>::twoPi * 3000.0)));

    const int hop = HitOnsetTracker::hopSizeFor (sampleRate);
    const int decisionHops = std::max (1, (int) std::lround (decisionSeconds * sampleRate / hop));
    onsets.prepare (sampleRate, decisionHops);
    decisionSamples = decisionHops * hop;
    preDetectionSamples = (int) std::lround (preDetectionSeconds * sampleRate);
    analyser.prepare (sampleRate, preDetectionSamples + decisionSamples);
    window.assign ((size_t) analyser.windowLength(), 0.0f);

    int size = 1;

    while (size < (int) (0.1 * sampleRate) + analyser.windowLength())
        size *= 2;

    history.assign ((size_t) size, 0.0f);
    historyMask = size - 1;

    fast = slow = low = band = previous = 0.0f;
    partSums = {};
    hopSums = {};
    samplesSeen = 0;
    hopFill = 0;
    hopNumber = 0;
    pendingOnset = pendingDetection = 0;
    features = {};
    timbre = {};
    hitPeakDb = -100.0f;
    blockHitCount = 0;
    hitsNamed = 0;
    shown = {};
    holdSamples = 0;
    namedThisBlock = false;
    clearLearning();
}

HitDetector::Detection HitDetector::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    handleRequests();

    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const float* left = channels > 0 ? buffer.getReadPointer (0) : nullptr;
    const float* right = channels > 1 ? buffer.getReadPointer (1) : nullptr;
    const int hop = onsets.hopSize();

    blockHitCount = 0;
    namedThisBlock = false;
    int lastKnownAt = 0;

    // The block runs in chunks that end where hops end, each chunk's mono
    // input made first, then measured by the untaught rule's filters and the
    // onset tracker, every state in locals meanwhile.
    float mono[HitOnsetTracker::maxHopSize];

    for (int i = 0; i < n;)
    {
        const int chunk = std::min (n - i, hop - hopFill);

        for (int k = 0; k < chunk; ++k)
        {
            // A sample that is not a finite number counts as silence here.
            const float l = left != nullptr && std::isfinite (left[i + k]) ? left[i + k] : 0.0f;
            const float r = right == nullptr ? l : (std::isfinite (right[i + k]) ? right[i + k] : 0.0f);
            mono[k] = right == nullptr ? l : 0.5f * (l + r);
        }

        for (int k = 0; k < chunk; ++k)
            history[(size_t) ((samplesSeen + k) & historyMask)] = mono[k];

        measureChunk (mono, chunk);
        onsets.push (mono, chunk);
        samplesSeen += chunk;
        hopFill += chunk;
        i += chunk;

        if (hopFill == hop)
        {
            hopFill = 0;
            endHop (samplesSeen, i);

            if (namedThisBlock)
                lastKnownAt = blockHits[(size_t) std::max (0, blockHitCount - 1)].knownAt;
        }
    }

    advanceLearning (n);

    if (namedThisBlock)
    {
        const float hold = shown.hitClass == (int) HitClass::Kick ? kickHoldSeconds : otherHoldSeconds;
        holdSamples = (int) std::lround (hold * sampleRate) - (n - 1 - lastKnownAt);
        return shown;
    }

    if (holdSamples > 0)
    {
        holdSamples -= n;
        return { shown.hitClass, std::max (0.0f, shown.strength - 0.03f) };
    }

    shown = {};
    return {};
}

void HitDetector::measureChunk (const float* x, int numSamples) noexcept
{
    // f, s: envelopes of |t| (2.2 ms, 40 ms); lo: below 220 Hz; bd: below
    // 3 kHz of what lies above 220 Hz; prev: the sample before, for zero
    // crossings. The sums are the hop's.
    float f = fast, s = slow, lo = low, bd = band, prev = previous;
    float onsetSum = 0.0f, levelSum = 0.0f, lowSum = 0.0f, bandSum = 0.0f;
    int crossings = 0;

    for (int k = 0; k < numSamples; ++k)
    {
        const float t = x[k];
        const float a = std::abs (t);
        f += (a - f) * fastCoefficient;
        s += (a - s) * slowCoefficient;
        lo += (t - lo) * lowCoefficient;
        bd += (t - lo - bd) * bandCoefficient;
        onsetSum += std::max (f - s, 0.0f);
        levelSum += s;
        lowSum += std::abs (lo);
        bandSum += std::abs (bd);
        crossings += (t >= 0.0f) != (prev >= 0.0f) ? 1 : 0;
        prev = t;
    }

    fast = f;
    slow = s;
    low = lo;
    band = bd;
    previous = prev;
    hopSums.onset += onsetSum;
    hopSums.level += levelSum;
    hopSums.low += lowSum;
    hopSums.band += bandSum;
    hopSums.crossings += crossings;
    hopSums.samples += numSamples;
}

void HitDetector::endHop (int64_t hopEndSample, int offsetInBlock) noexcept
{
    partSums[(size_t) (hopNumber & (partHistory - 1))] = hopSums;
    hopSums = {};
    ++hopNumber;

    const auto onset = onsets.endHop();

    if (onset.found)
    {
        pendingOnset = onset.startHop * onsets.hopSize();
        pendingDetection = onset.detectionHop * onsets.hopSize();
        nameHit (hopEndSample, offsetInBlock);
    }
}

void HitDetector::measureHit() noexcept
{
    // The untaught rule's features, over the hops from the detection on.
    const int hop = onsets.hopSize();
    const int64_t firstHop = std::max (pendingDetection / hop, hopNumber - partHistory);
    PartSums sum;

    for (int64_t k = firstHop; k < hopNumber; ++k)
    {
        const auto& h = partSums[(size_t) (k & (partHistory - 1))];
        sum.onset += h.onset;
        sum.low += h.low;
        sum.band += h.band;
        sum.level += h.level;
        sum.crossings += h.crossings;
        sum.samples += h.samples;
    }

    const float d = 1.0f / (float) std::max (1, sum.samples);
    const float lowLevel = d * sum.low, bandLevel = d * sum.band;
    features.lowRatio = lowLevel / (lowLevel + bandLevel + 1.0e-6f);
    features.highRatio = bandLevel / (lowLevel + bandLevel + 1.0e-6f);
    features.transient = d * sum.onset;
    features.zcr = d * (float) sum.crossings;
    features.level = d * sum.level;

    // The timbre, over the window from just before the detection.
    const int64_t start = pendingDetection - preDetectionSamples;
    float peak = 0.0f;

    for (size_t j = 0; j < window.size(); ++j)
    {
        const int64_t at = start + (int64_t) j;
        const float x = at >= 0 ? history[(size_t) (at & historyMask)] : 0.0f;
        window[j] = x;
        peak = std::max (peak, std::abs (x));
    }

    hitPeakDb = gainToDb (peak);
    timbre = analyser.analyse (window.data());
}

void HitDetector::nameHit (int64_t, int offsetInBlock) noexcept
{
    measureHit();

    auto scores = scoreHit (features);

    if (learnedMask.load() != 0)
        addLearnedBias (scores, features, profiles);

    const auto untaught = readTimbre (decideHit (scores, features), timbre);
    const auto call = callHit (untaught, exampleDistances (timbre, profiles));

    Hit hit;
    hit.hitClass = call.hitClass;
    hit.strength = call.strength;
    hit.peakDb = hitPeakDb;
    hit.onsetSample = pendingOnset;
    hit.knownAt = offsetInBlock - 1;
    hit.number = ++hitsNamed;

    if (blockHitCount < maxHitsPerBlock)
        blockHits[(size_t) blockHitCount++] = hit;

    shown = { hit.hitClass, hit.strength };
    namedThisBlock = true;

    if (learnClass != 0 && passHitCount < maxPassHits)
        passHits[(size_t) passHitCount++] = { features, timbre, hitPeakDb };
}

} // namespace voxtram
