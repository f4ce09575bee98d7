// The hit detector's learning: LEARN passes, the requests the editor and
// the host post, and the learned profiles taken out and put back.

#include "HitDetector.h"

#include "../DspMath.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace voxtram
{
namespace
{
bool within (float v, float lowest, float highest) noexcept
{
    return std::isfinite (v) && v >= lowest && v <= highest;
}

// A learned feature set is kept only when it could have been learned: finite
// features in their ranges, at most maxLearnedCount passes (a negative count
// reads as none).
bool isValidProfile (const HitProfileSet& set, size_t c) noexcept
{
    return within (set.transient[c], 0.0f, 100.0f) && within (set.lowRatio[c], 0.0f, 1.0f)
           && within (set.highRatio[c], 0.0f, 1.0f) && within (set.zcr[c], 0.0f, 1.0f) && set.count[c] <= maxLearnedCount;
}

// Examples are kept only when every value could have been measured.
bool areValidExamples (const HitProfileSet& set, size_t c) noexcept
{
    if (set.exampleCount[c] < 0 || set.exampleCount[c] > maxExamples)
        return false;

    for (size_t e = 0; e < (size_t) set.exampleCount[c]; ++e)
        for (const float v : set.examples[c][e])
            if (! within (v, -1000.0f, 1000.0f))
                return false;

    return true;
}
} // namespace

void HitDetector::advanceLearning (int numSamples) noexcept
{
    if (learnClass == 0)
        return;

    learnRemaining -= numSamples;

    if (learnTotal > 0)
        learnProgress = clamp01 (1.0f - (float) std::max (0, learnRemaining) / (float) learnTotal);

    // A hit found in the window is named before the pass ends.
    if (learnRemaining > 0 || onsets.isPending())
        return;

    completePass();
}

void HitDetector::completePass() noexcept
{
    // A pass that heard no hit leaves the profile as it was.
    if (passHitCount > 0)
    {
        float loudest = -100.0f;

        for (int h = 0; h < passHitCount; ++h)
            loudest = std::max (loudest, passHits[(size_t) h].peakDb);

        const auto c = (size_t) std::clamp (learnClass - 1, 0, numLearnableClasses - 1);
        auto& p = profiles[c];
        HitFeatures mean;
        int kept = 0;

        ++writeEpoch;

        for (int h = 0; h < passHitCount; ++h)
        {
            const auto& ph = passHits[(size_t) h];

            if (ph.peakDb < loudest - passKeepDb)
                continue; // a breath or a click beside the sound being taught

            mean.transient += ph.features.transient;
            mean.lowRatio += ph.features.lowRatio;
            mean.highRatio += ph.features.highRatio;
            mean.zcr += ph.features.zcr;
            ++kept;

            const int slot = std::clamp (p.nextExample.load(), 0, maxExamples - 1);

            for (size_t i = 0; i < (size_t) timbreSize; ++i)
                p.examples[(size_t) slot][i].store (ph.timbre[i], std::memory_order_relaxed);

            p.nextExample = (slot + 1) % maxExamples;
            p.exampleCount = std::min (p.exampleCount.load() + 1, maxExamples);
        }

        const bool learned = p.count.load() > 0;
        const auto blend = [learned, kept] (std::atomic<float>& stored, float sum)
        {
            const float value = sum / (float) kept;
            stored = learned ? 0.64f * stored.load() + 0.36f * value : value;
        };

        blend (p.transient, mean.transient);
        blend (p.lowRatio, mean.lowRatio);
        blend (p.highRatio, mean.highRatio);
        blend (p.zcr, mean.zcr);
        p.count = std::min (p.count.load() + 1, maxLearnedCount);
        learnedMask = learnedMask.load() | 1 << c;

        ++writeEpoch;
    }

    clearLearning();
}

void HitDetector::clearLearning() noexcept
{
    learnClass = 0;
    learnRemaining = 0;
    learnTotal = 0;
    passHitCount = 0;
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
        p.exampleCount = 0;
        p.nextExample = 0;

        for (auto& example : p.examples)
            for (auto& v : example)
                v.store (0.0f, std::memory_order_relaxed);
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
        ++writeEpoch;
        const bool clear = clearLearnRequest.exchange (false);

        if (clear)
            clearProfiles();

        ++writeEpoch;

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
        const auto& p = profiles[c];
        set.transient[c] = p.transient;
        set.lowRatio[c] = p.lowRatio;
        set.highRatio[c] = p.highRatio;
        set.zcr[c] = p.zcr;
        set.count[c] = p.count;

        // Oldest first.
        const int count = std::clamp (p.exampleCount.load(), 0, maxExamples);
        const int next = std::clamp (p.nextExample.load(), 0, maxExamples - 1);
        set.exampleCount[c] = count;

        for (int e = 0; e < count; ++e)
        {
            const auto slot = (size_t) ((next - count + e + 2 * maxExamples) % maxExamples);

            for (size_t i = 0; i < (size_t) timbreSize; ++i)
                set.examples[c][(size_t) e][i] = p.examples[slot][i].load (std::memory_order_relaxed);
        }
    }

    return set;
}

void HitDetector::loadProfiles (const HitProfileSet& set) noexcept
{
    // A clear not yet served would undo this load: cancel it.
    clearLearnRequest = false;

    for (;;)
    {
        // Wait out a clear or a pass the audio thread is writing (it takes
        // microseconds), write, and write again if one overlapped the writes.
        unsigned epoch;

        while (((epoch = writeEpoch.load()) & 1u) != 0)
            std::this_thread::yield();

        int mask = 0;

        for (size_t c = 0; c < profiles.size(); ++c)
        {
            auto& p = profiles[c];
            const bool valid = isValidProfile (set, c);
            const int count = valid ? std::max (0, set.count[c]) : 0;
            p.transient = valid ? set.transient[c] : 0.0f;
            p.lowRatio = valid ? set.lowRatio[c] : 0.0f;
            p.highRatio = valid ? set.highRatio[c] : 0.0f;
            p.zcr = valid ? set.zcr[c] : 0.0f;
            p.count = count;

            const int examples = areValidExamples (set, c) ? set.exampleCount[c] : 0;

            for (size_t e = 0; e < (size_t) maxExamples; ++e)
                for (size_t i = 0; i < (size_t) timbreSize; ++i)
                    p.examples[e][i].store (e < (size_t) examples ? set.examples[c][e][i] : 0.0f, std::memory_order_relaxed);

            p.exampleCount = examples;
            p.nextExample = examples % maxExamples;

            if (count > 0 || examples > 0)
                mask |= 1 << c;
        }

        learnedMask = mask;

        if (writeEpoch.load() == epoch)
            break;
    }

    learnRequest = 0;
    clearLearnRequest = false;
    learningClass = 0;
    learnProgress = 0.0f;
}

} // namespace voxtram
