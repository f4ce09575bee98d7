/*
 * Turns raw input blocks into named hits, their settled peaks and a class to show. Onsets found in
 * the mono signal wait in one queue until their window has been heard; once named, they wait in a
 * second until their peak settles. Both queues read samples back from the ring buffer by absolute
 * position, so input must be stored and samplesSeen advanced before anything due is named or
 * settled. Measuring a hit leaves its features, timbre, shape and peak in members that the naming
 * then uses. The settled growth is written back into the stored example, so a later correction or
 * learning pass can use it.
 */
#include "engine/hits/HitDetector.h"

#include "engine/hits/HitVelocity.h"
#include "engine/maths/DspMath.h"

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
    // Sizes the window and the history at once, as process() would otherwise index an empty buffer
    // if it ran before the host prepares.
    prepare (44100.0);
}

void HitDetector::prepare (double newSampleRate)
{
    sampleRate = std::max (1000.0, newSampleRate);
    onsets.prepare (sampleRate, onsetTuning);
    // At 44100 Hz this is 441 samples, with 44 before the start and 2205 for settling.
    decisionSamples = std::max (1, (int) std::lround (decisionSeconds * sampleRate));
    preDetectionSamples = (int) std::lround (preDetectionSeconds * sampleRate);
    settleSamples = std::max (decisionSamples, (int) std::lround (settleSeconds * sampleRate));
    analyser.prepare (sampleRate, preDetectionSamples + decisionSamples);
    window.assign ((size_t) analyser.windowLength(), 0.0f);

    // The history reaches back over a hit's settling and the tracker's look-back.
    int64_t size = 1;

    // A power of two lets a bit mask wrap the positions. At 44100 Hz the first two terms are 4410
    // + 2205 = 6615, so the size is at least 8192.
    while (size < (int64_t) (0.1 * sampleRate) + settleSamples + analyser.windowLength())
        size *= 2;

    history.assign ((size_t) size, 0.0f);
    historyMask = size - 1;

    samplesSeen = 0;
    namingCount = settlingCount = 0;
    features = {};
    timbre = {};
    shape = {};
    hitPeakDb = -100.0f;
    blockHitCount = blockSettledCount = 0;
    hitsNamed = 0;
    shown = {};
    holdSamples = 0;
    namedThisBlock = false;
    recent = {};
    correctionCount = 0;
    correctionsToUndo = 0;
    hitLog.clear (sampleRate);
    clearLearning();
}

HitDetector::Detection HitDetector::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    handleRequests();

    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const float* left = channels > 0 ? buffer.getReadPointer (0) : nullptr;
    const float* right = channels > 1 ? buffer.getReadPointer (1) : nullptr;

    blockHitCount = blockSettledCount = 0;
    namedThisBlock = false;
    int lastKnownAt = 0;

    // The block runs in chunks that end where a hit is due to be named; the
    // tracker may stop a chunk early where it confirms a sound.
    constexpr int chunkSize = 256;
    float mono[chunkSize];

    for (int i = 0; i < n;)
    {
        int chunk = std::min (n - i, chunkSize);

        // Stops the chunk exactly where the naming is due, so the samples heard by then do not
        // depend on the host's block size. With the naming due at 1000 and 900 samples seen, the
        // chunk is at most 100.
        if (namingCount > 0)
            chunk = (int) std::min<int64_t> (chunk, std::max<int64_t> (1, namings[0].at - samplesSeen));

        for (int k = 0; k < chunk; ++k)
        {
            // A sample that is not a finite number counts as silence here.
            const float l = left != nullptr && std::isfinite (left[i + k]) ? left[i + k] : 0.0f;
            const float r = right == nullptr ? l : (std::isfinite (right[i + k]) ? right[i + k] : 0.0f);
            mono[k] = right == nullptr ? l : 0.5f * (l + r);
        }

        // Samples the tracker did not take are neither stored nor counted; the next round starts
        // again from them.
        const int taken = onsets.push (mono, chunk);

        for (int k = 0; k < taken; ++k)
            history[(size_t) ((samplesSeen + k) & historyMask)] = mono[k];

        samplesSeen += taken;
        i += taken;

        if (onsets.hasOnset())
            schedule (onsets.takeOnset());

        while (namingCount > 0 && namings[0].at <= samplesSeen)
        {
            // i is already past the chunk, so the class is known at sample i - 1 of the block.
            nameHit (i);
            lastKnownAt = i - 1;
        }

        settlePeaks (false);
    }

    hitLog.setNow (samplesSeen);
    advanceLearning (n);

    if (namedThisBlock)
    {
        const float hold = shown.hitClass == (int) HitClass::Kick ? kickHoldSeconds : otherHoldSeconds;
        // The rest of the block uses up part of the hold. For a Kick at 44100 Hz, known at sample
        // 100 of 512, 2646 - 411 = 2235 samples remain.
        holdSamples = (int) std::lround (hold * sampleRate) - (n - 1 - lastKnownAt);
        return shown;
    }

    if (holdSamples > 0)
    {
        holdSamples -= n;
        // Taken from the unchanged shown strength, so the reduction does not add up over held
        // blocks: 0.80 reads 0.77 in each.
        return { shown.hitClass, std::max (0.0f, shown.strength - 0.03f) };
    }

    shown = {};
    return {};
}

void HitDetector::schedule (const HitOnsetTracker::Onset& onset) noexcept
{
    // A sound that starts cuts short the settling of the ones before it.
    for (int s = 0; s < settlingCount; ++s)
        settlings[(size_t) s].end = std::min (settlings[(size_t) s].end, std::max (settlings[(size_t) s].start + 1, onset.start));

    if (namingCount == queueSize)
        return; // cannot happen: sounds are tens of milliseconds apart

    // Due when both the window and the confirmation have been heard. With 441 decision samples and
    // a start at 10000, a confirmation at 10200 gives 10441, one at 10600 gives 10601.
    namings[(size_t) namingCount++] = { onset.start, std::max (onset.start + decisionSamples, onset.confirmed + 1) };
}

// The range excludes `to`, and an empty one gives 0. Positions before 0 are skipped because the
// mask would wrap them onto unrelated samples. The caller keeps `to` within samplesSeen and the
// range within the history's length.
float HitDetector::peakOf (int64_t from, int64_t to) const noexcept
{
    float peak = 0.0f;

    for (int64_t at = std::max<int64_t> (0, from); at < to; ++at)
        peak = std::max (peak, std::abs (history[(size_t) (at & historyMask)]));

    return peak;
}

void HitDetector::settlePeaks (bool all) noexcept
{
    while (settlingCount > 0 && (all || settlings[0].end <= samplesSeen))
    {
        const auto& s = settlings[0];
        // When `all` forces an early end, the limit keeps the peak to samples already heard, not
        // older ones still in the ring.
        const float peakDb = gainToDb (peakOf (s.start, std::min (s.end, samplesSeen)));

        // A full block list drops only the report; the growth below is still recorded.
        if (blockSettledCount < maxHitsPerBlock)
            blockSettledPeaks[(size_t) blockSettledCount++] = { s.number, peakDb };

        settled (s.number, peakDb - s.namedPeakDb);

        // Must follow the last use of s, which refers to the slot this overwrites.
        std::copy (settlings.begin() + 1, settlings.begin() + settlingCount, settlings.begin());
        --settlingCount;
    }
}

void HitDetector::measureHit (int64_t start) noexcept
{
    // The window from just before the start.
    const int64_t from = start - preDetectionSamples;

    for (size_t j = 0; j < window.size(); ++j)
    {
        const int64_t at = from + (int64_t) j;
        window[j] = at >= 0 ? history[(size_t) (at & historyMask)] : 0.0f;
    }

    // The untaught rule's one-pole filters over the window, from rest:
    // envelopes of |t| (2.2 ms, 40 ms), below 220 Hz, and below 3 kHz of
    // what lies above 220 Hz; and zero crossings.
    const double v = 1.0 / sampleRate;
    const auto fastCoefficient = (float) (1.0 - std::exp (-v / 0.0022));
    const auto slowCoefficient = (float) (1.0 - std::exp (-v / 0.04));
    const auto lowCoefficient = (float) (v / (v + 1.0 / (juce::MathConstants<double>::twoPi * 220.0)));
    const auto bandCoefficient = (float) (v / (v + 1.0 / (juce::MathConstants<double>::twoPi * 3000.0)));
    float f = 0.0f, s = 0.0f, lo = 0.0f, bd = 0.0f, prev = 0.0f;
    float onsetSum = 0.0f, levelSum = 0.0f, lowSum = 0.0f, bandSum = 0.0f;
    int crossings = 0;

    for (const float t : window)
    {
        const float a = std::abs (t);
        f += (a - f) * fastCoefficient;
        s += (a - s) * slowCoefficient;
        // The order matters: lo is updated first, so t - lo is what lies above the low band, and
        // bd then smooths that.
        lo += (t - lo) * lowCoefficient;
        bd += (t - lo - bd) * bandCoefficient;
        // The fast envelope leads only while the sound rises; in the decay it falls below the slow
        // one and adds nothing.
        onsetSum += std::max (f - s, 0.0f);
        levelSum += s;
        lowSum += std::abs (lo);
        bandSum += std::abs (bd);
        // Zero counts as positive and prev starts at 0, so a window that opens on a negative
        // sample counts one crossing there.
        crossings += (t >= 0.0f) != (prev >= 0.0f) ? 1 : 0;
        prev = t;
    }

    const float d = 1.0f / (float) std::max<size_t> (1, window.size());
    const float lowLevel = d * lowSum, bandLevel = d * bandSum;
    // The small constant keeps both ratios at 0 for a silent window instead of dividing by zero.
    features.lowRatio = lowLevel / (lowLevel + bandLevel + 1.0e-6f);
    features.highRatio = bandLevel / (lowLevel + bandLevel + 1.0e-6f);
    features.transient = d * onsetSum;
    features.zcr = d * (float) crossings;
    features.level = d * levelSum;

    // Runs to the newest sample, so a hit confirmed late includes everything heard until its
    // naming.
    hitPeakDb = gainToDb (peakOf (start, samplesSeen));
    analyser.analyse (window.data(), timbre, shape);
}

HitCall HitDetector::callHit (const HitPrint& print) const noexcept
{
    const auto reading = hitmodel::read (print);

    // Only an empty bank with a class marked as learned goes on to the timbres; if the profiles
    // hold no examples either, callFromTimbres returns the untaught call.
    if (! bank.empty() || learnedMask.load() == 0)
        return callFromMap (print, reading, hitPeakDb, bank);

    // Examples from an earlier build, timbres only, while nothing was
    // taught since: they decide, the learned map reading for the untaught.
    const HitCall untaught { reading.hitClass, reading.confidence, hitmodel::growthDb (print, hitPeakDb) };
    return callFromTimbres (untaught, exampleDistances (timbre, profiles));
}

void HitDetector::nameHit (int offsetInBlock) noexcept
{
    // Copied, not referenced, because the shift below overwrites the slot. It leaves the queue
    // before the class is known, so a rejected sound is gone too.
    const auto naming = namings[0];
    std::copy (namings.begin() + 1, namings.begin() + namingCount, namings.begin());
    --namingCount;

    measureHit (naming.start);
    const auto print = makePrint (timbre, shape);
    const auto call = callHit (print);

    // The performer taught that sounds like this are no hit.
    if (call.hitClass == 0)
        return;

    Hit hit;
    hit.hitClass = call.hitClass;
    hit.strength = call.strength;
    hit.peakDb = hitPeakDb;
    // Capped at full scale: a peak of -6 dB with 9 dB of growth gives 0, while -20 dB gives -11.
    hit.velocityDb = std::min (0.0f, hitPeakDb + call.growthDb);
    hit.onsetSample = naming.start;
    hit.knownAt = offsetInBlock - 1;
    hit.number = ++hitsNamed;

    if (blockHitCount < maxHitsPerBlock)
        blockHits[(size_t) blockHitCount++] = hit;

    // Makes room by settling every waiting hit with the peak heard so far; the write below would
    // otherwise pass the end of the array.
    if (settlingCount == queueSize)
        settlePeaks (true);

    settlings[(size_t) settlingCount++] = { hit.number, naming.start, naming.start + settleSamples, hitPeakDb };

    // Remembered for a correction, its growth the expected one until it settles.
    PrintExample example {};
    std::copy (print.begin(), print.end(), example.begin());
    example[printValues - 1] = call.growthDb;
    // The number picks the slot, so hit 65 replaces hit 1.
    recent[hit.number % recentHits] = { hit.number, hit.hitClass, example };
    hitLog.add ({ hit.number, hit.onsetSample, hit.hitClass, velocityForPeak (hit.velocityDb), false });

    shown = { hit.hitClass, hit.strength };
    namedThisBlock = true;

    if (learnClass != 0 && passHitCount < maxPassHits)
    {
        passHits[(size_t) passHitCount++] = { hit.number, features, example, hitPeakDb };
        learnHitsHeard = passHitCount;
    }
}

// Replaces the expected growth with the measured one, in the remembered hit and in the running
// pass. A peak that did not rise counts as 0.
void HitDetector::settled (uint32_t number, float growthDb) noexcept
{
    const float growth = std::clamp (growthDb, 0.0f, 30.0f);
    auto& r = recent[number % recentHits];

    // The slot may by now belong to another hit, so the number is compared first.
    if (r.number == number)
        r.example[printValues - 1] = growth;

    for (int h = 0; h < passHitCount; ++h)
        if (passHits[(size_t) h].number == number)
            passHits[(size_t) h].example[printValues - 1] = growth;
}

} // namespace voxtram
