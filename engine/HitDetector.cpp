#include "HitDetector.h"

#include "DspMath.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace voxtram
{
namespace
{
// A learned feature set is kept only when it could have been learned: finite
// features in their ranges, at most maxLearnedCount passes (a negative count
// reads as none).
bool isValidProfile (const HitProfileSet& set, size_t c) noexcept
{
    const auto within = [] (float v, float lowest, float highest)
    {
        return std::isfinite (v) && v >= lowest && v <= highest;
    };
    return within (set.transient[c], 0.0f, 100.0f) && within (set.lowRatio[c], 0.0f, 1.0f)
           && within (set.highRatio[c], 0.0f, 1.0f) && within (set.zcr[c], 0.0f, 1.0f) && set.count[c] <= maxLearnedCount;
}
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

void HitDetector::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (1.0, newSampleRate);
    const double v = 1.0 / sampleRate;
    fastCoefficient = (float) (1.0 - std::exp (-v / 0.0022));
    slowCoefficient = (float) (1.0 - std::exp (-v / 0.04));
    lowCoefficient = (float) (v / (v + 1.0 / (juce::MathConstants<double>::twoPi * 220.0)));
    bandCoefficient = (float) (v / (v + 1.0 / (juce::MathConstants<double>::twoPi * 3000.0)));

    fast = slow = low = band = previous = 0.0f;
    features = {};
    holdSamples = heldClass = 0;
    heldConfidence = 0.0f;
    clearLearning();
}

void HitDetector::extractFeatures (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const float* left = channels > 0 ? buffer.getReadPointer (0) : nullptr;
    const float* right = channels > 1 ? buffer.getReadPointer (1) : nullptr;

    // fast, slow: envelopes of |t| (2.2 ms, 40 ms); low: one-pole below
    // 220 Hz; band: one-pole below 3 kHz of what lies above 220 Hz.
    float f = fast, s = slow, lo = low, bd = band, prev = previous;
    float onsetSum = 0.0f, lowSum = 0.0f, bandSum = 0.0f, levelSum = 0.0f;
    int crossings = 0;

    for (int i = 0; i < n && left != nullptr; ++i)
    {
        // A sample that is not a finite number counts as silence here.
        const float l = std::isfinite (left[i]) ? left[i] : 0.0f;
        const float r = right == nullptr ? l : (std::isfinite (right[i]) ? right[i] : 0.0f);
        const float t = right == nullptr ? l : 0.5f * (l + r);
        const float a = std::abs (t);

        f += (a - f) * fastCoefficient;
        s += (a - s) * slowCoefficient;
        onsetSum += std::max (f - s, 0.0f);
        levelSum += s;
        lo += (t - lo) * lowCoefficient;
        bd += (t - lo - bd) * bandCoefficient;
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

    const float d = 1.0f / (float) std::max (1, n);
    const float lowLevel = d * lowSum, bandLevel = d * bandSum;
    features.lowRatio = lowLevel / (lowLevel + bandLevel + 1.0e-6f);
    features.highRatio = bandLevel / (lowLevel + bandLevel + 1.0e-6f);
    features.transient = d * onsetSum;
    features.zcr = d * (float) crossings;
    features.level = d * levelSum;
    blockOnsetSum = onsetSum;
}

HitDetector::Detection HitDetector::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    handleRequests();

    const int n = buffer.getNumSamples();
    extractFeatures (buffer);

    HitDecision decision; // None, confidence 0

    // Silence, steady hiss and hum have no onset to speak of: no hit.
    const bool onset = holdsOnset (features);

    if (onset)
    {
        auto scores = scoreHit (features);

        if (learnedMask.load() != 0)
            addLearnedBias (scores, features, snapshotProfiles());

        decision = decideHit (scores, features);
    }

    const auto detection = holdOrRelease (decision, n);
    updateLearning (n, onset ? blockOnsetSum : 0.0f);
    return detection;
}

HitDetector::Detection HitDetector::holdOrRelease (const HitDecision& d, int numSamples) noexcept
{
    if (d.hitClass != 0 && d.confidence >= d.threshold)
    {
        heldClass = d.hitClass;
        heldConfidence = d.confidence;
        holdSamples = (int) std::lround (d.holdSeconds * sampleRate);
        return { d.hitClass, d.confidence };
    }

    if (holdSamples > 0)
    {
        holdSamples -= numSamples;
        return { heldClass, std::max (0.0f, heldConfidence - 0.03f) };
    }

    heldClass = 0;
    heldConfidence = 0.0f;
    return {};
}

void HitDetector::updateLearning (int numSamples, float onsetSum) noexcept
{
    if (learnClass == 0 || learnRemaining <= 0)
        return;

    // Each block counts by its onset strength: the hits are learned, not
    // the silence between them.
    const double w = onsetSum;
    learnRemaining -= numSamples;
    sumTransient += w * features.transient;
    sumLowRatio += w * features.lowRatio;
    sumHighRatio += w * features.highRatio;
    sumZcr += w * features.zcr;
    sumWeight += w;

    if (learnTotal > 0)
        learnProgress = clamp01 (1.0f - (float) std::max (0, learnRemaining) / (float) learnTotal);

    if (learnRemaining > 0)
        return;

    // A pass that heard no hit leaves the profile as it was.
    if (sumWeight > 0.0)
    {
        auto& p = profiles[(size_t) std::clamp (learnClass - 1, 0, numLearnableClasses - 1)];
        const auto mean = [this] (double sum)
        {
            return (float) (sum / sumWeight);
        };
        const bool learned = p.count.load() > 0;
        const auto blend = [learned] (std::atomic<float>& stored, float value)
        {
            stored = learned ? 0.64f * stored.load() + 0.36f * value : value;
        };

        blend (p.transient, mean (sumTransient));
        blend (p.lowRatio, mean (sumLowRatio));
        blend (p.highRatio, mean (sumHighRatio));
        blend (p.zcr, mean (sumZcr));
        p.count = std::min (p.count.load() + 1, maxLearnedCount);
        learnedMask = learnedMask.load() | 1 << (learnClass - 1);
    }

    clearLearning();
}

void HitDetector::clearLearning() noexcept
{
    learnClass = 0;
    learnRemaining = 0;
    learnTotal = 0;
    sumTransient = sumLowRatio = sumHighRatio = sumZcr = sumWeight = 0.0;
    learningClass = 0;
    learnProgress = 0.0f;
}

void HitDetector::clearProfiles() noexcept
{
    for (auto& p : profiles)
    {
        p.transient = 0.0f;
        p.lowRatio = 0.0f;
        p.highRatio = 0.0f;
        p.zcr = 0.0f;
        p.count = 0;
    }

    learnedMask = 0;
}

void HitDetector::handleRequests() noexcept
{
    // The epoch is odd from before the request is taken until the profiles
    // are cleared, so a load on the message thread either sees the clear
    // finished before it writes, or sees the epoch move and writes again.
    if (clearLearnRequest.load())
    {
        ++clearEpoch;
        const bool clear = clearLearnRequest.exchange (false);

        if (clear)
            clearProfiles();

        ++clearEpoch;

        if (clear)
            clearLearning();
    }

    // A profile load on the message thread ends any learning pass by zeroing learningClass.
    if (learnClass != 0 && learningClass.load() == 0)
        clearLearning();

    const int request = learnRequest.exchange (0);

    if (request >= 1 && request <= numLearnableClasses)
    {
        clearLearning();
        learnClass = request;
        learnTotal = learnRemaining = std::max (1, (int) std::lround (learnWindowSeconds * sampleRate));
        learningClass = request;
    }
}

HitProfileSet HitDetector::snapshotProfiles() const noexcept
{
    HitProfileSet set;

    for (size_t c = 0; c < profiles.size(); ++c)
    {
        set.transient[c] = profiles[c].transient;
        set.lowRatio[c] = profiles[c].lowRatio;
        set.highRatio[c] = profiles[c].highRatio;
        set.zcr[c] = profiles[c].zcr;
        set.count[c] = profiles[c].count;
    }

    return set;
}

void HitDetector::loadProfiles (const HitProfileSet& set) noexcept
{
    // A clear not yet served would undo this load: cancel it.
    clearLearnRequest = false;
    int mask = 0;

    for (;;)
    {
        // Wait out a clear the audio thread is in the middle of (it takes
        // nanoseconds), write, and write again if one overlapped the writes.
        unsigned epoch;

        while (((epoch = clearEpoch.load()) & 1u) != 0)
            std::this_thread::yield();

        mask = 0;

        for (size_t c = 0; c < profiles.size(); ++c)
        {
            const bool valid = isValidProfile (set, c);
            const int count = valid ? std::max (0, set.count[c]) : 0;
            profiles[c].transient = valid ? set.transient[c] : 0.0f;
            profiles[c].lowRatio = valid ? set.lowRatio[c] : 0.0f;
            profiles[c].highRatio = valid ? set.highRatio[c] : 0.0f;
            profiles[c].zcr = valid ? set.zcr[c] : 0.0f;
            profiles[c].count = count;

            if (count > 0)
                mask |= 1 << c;
        }

        learnedMask = mask;

        if (clearEpoch.load() == epoch)
            break;
    }

    learnRequest = 0;
    clearLearnRequest = false;
    learningClass = 0;
    learnProgress = 0.0f;
}

} // namespace voxtram
