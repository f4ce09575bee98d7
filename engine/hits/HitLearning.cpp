// The hit detector's learning: LEARN passes, the requests the editor and
// the host post, and the learned profiles taken out and put back.

#include "engine/hits/HitDetector.h"

#include "engine/maths/DspMath.h"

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

    learnElapsed += numSamples;
    const bool heardEnough = passHitCount >= passHitsWanted && learnElapsed >= learnLeast;
    learnProgress = clamp01 (std::max ((float) passHitCount / (float) passHitsWanted, (float) learnElapsed / (float) learnMost));

    // A hit found in the window is named before the pass ends.
    if ((! heardEnough && learnElapsed < learnMost) || hitPending())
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
            bank.add ((int) c + 1, ph.example);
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
    learnElapsed = 0;
    passHitCount = 0;
    learningClass = 0;
    learnProgress = 0.0f;
    learnHitsHeard = 0;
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

    bank.clear();
    learnedMask = 0;
    correctionCount = 0;
    correctionsToUndo = 0;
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

    // A profile load forgets what could be undone.
    if (forgetCorrections.exchange (false))
    {
        correctionCount = 0;
        correctionsToUndo = 0;
    }

    // A profile load on the message thread ends any learning pass by zeroing learningClass.
    if (learnClass != 0 && learningClass.load() == 0)
        clearLearning();

    const int request = learnRequest.exchange (0);

    if (request >= 1 && request <= numLearnableClasses)
    {
        clearLearning();
        learnClass = request;
        learnLeast = std::max (1, (int) std::lround (learnWindowSeconds * sampleRate));
        learnMost = std::max (learnLeast, (int) std::lround (learnMostSeconds * sampleRate));
        learningClass = request;
    }

    // Corrections from the hit lane, then an undo.
    if (correctionFifo.getNumReady() > 0)
    {
        const auto read = correctionFifo.read (correctionFifo.getNumReady());

        for (int i = 0; i < read.blockSize1; ++i)
        {
            const auto r = correctionQueue[(size_t) (read.startIndex1 + i)];
            applyCorrection ((uint32_t) (r >> 8), (int) (r & 0xff) - 1);
        }

        for (int i = 0; i < read.blockSize2; ++i)
        {
            const auto r = correctionQueue[(size_t) (read.startIndex2 + i)];
            applyCorrection ((uint32_t) (r >> 8), (int) (r & 0xff) - 1);
        }
    }

    if (undoRequest.exchange (false))
        undoLastCorrection();
}

void HitDetector::correctHit (uint32_t number, int hitClass) noexcept
{
    if (hitClass < 0 || hitClass >= numExampleClasses || number == 0)
        return;

    const auto write = correctionFifo.write (1);

    if (write.blockSize1 > 0)
        correctionQueue[(size_t) write.startIndex1] = (uint64_t) number << 8 | (uint64_t) (hitClass + 1);
    else if (write.blockSize2 > 0)
        correctionQueue[(size_t) write.startIndex2] = (uint64_t) number << 8 | (uint64_t) (hitClass + 1);
}

bool HitDetector::applyCorrection (uint32_t number, int hitClass) noexcept
{
    const auto& r = recent[number % recentHits];

    if (r.number != number || number == 0 || hitClass < 0 || hitClass >= numExampleClasses)
        return false;

    ++writeEpoch;
    const auto undo = bank.add (hitClass, r.example);

    if (hitClass >= 1 && hitClass <= numLearnableClasses)
        learnedMask = learnedMask.load() | 1 << (hitClass - 1);

    ++writeEpoch;

    // The newest correction is the first to be taken back; the oldest
    // gives way.
    if (correctionCount == undoDepth)
    {
        std::copy (corrections.begin() + 1, corrections.end(), corrections.begin());
        --correctionCount;
    }

    corrections[(size_t) correctionCount++] = { number, recent[number % recentHits].hitClass, undo };
    recent[number % recentHits].hitClass = hitClass;
    hitLog.reclass (number, hitClass, true);
    correctionsToUndo = correctionCount;
    return true;
}

void HitDetector::undoLastCorrection() noexcept
{
    if (correctionCount == 0)
        return;

    const auto c = corrections[(size_t) --correctionCount];
    ++writeEpoch;
    bank.undo (c.undo);
    ++writeEpoch;

    if (recent[c.number % recentHits].number == c.number)
        recent[c.number % recentHits].hitClass = c.shownBefore;

    hitLog.reclass (c.number, c.shownBefore, false);
    correctionsToUndo = correctionCount;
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

    bank.snapshot (set);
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

        bank.load (set);

        for (int c = 1; c <= numLearnableClasses; ++c)
            if (bank.count (c) > 0)
                mask |= 1 << (c - 1);

        learnedMask = mask;

        if (writeEpoch.load() == epoch)
            break;
    }

    learnRequest = 0;
    clearLearnRequest = false;
    learningClass = 0;
    learnProgress = 0.0f;
    forgetCorrections = true;
}

} // namespace voxtram
