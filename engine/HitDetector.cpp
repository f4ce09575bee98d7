/*
 * Finds hits in a stream of audio blocks, names each one and learns the performer's own sounds.
 * Samples are mixed to mono, kept in a ring and summed per hop; when the onset tracker reports a
 * hit at the end of a hop, the stored sums and samples around it are measured, scored and named. A
 * learning pass collects the hits named while it runs and folds them into a profile when it ends.
 * The audio thread and the thread that loads profiles share these through atomics, with an epoch
 * counter that is odd while the audio thread writes.
 */
#include "HitDetector.h"

#include "DspMath.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace voxtram
{
namespace
{
// Both limits are inclusive; NaN and infinities fail.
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
    // The count is checked first because it bounds the loop below.
    if (set.exampleCount[c] < 0 || set.exampleCount[c] > maxExamples)
        return false;

    for (size_t e = 0; e < (size_t) set.exampleCount[c]; ++e)
        for (const float v : set.examples[c][e])
            if (! within (v, -1000.0f, 1000.0f))
                return false;

    return true;
}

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
    // Sizes the buffers and sets the coefficients, so the detector can process before a host
    // prepares it.
    prepare (44100.0);
}

void HitDetector::prepare (double newSampleRate)
{
    sampleRate = std::max (1000.0, newSampleRate);
    const double v = 1.0 / sampleRate;
    // One-pole smoothing steps per sample for time constants of 2.2 ms and 40 ms; at 44100 Hz
    // about 0.0103 and 0.00057.
    fastCoefficient = (float) (1.0 - std::exp (-v / 0.0022));
    slowCoefficient = (float) (1.0 - std::exp (-v / 0.04));
    // Low-pass steps in the form dt / (dt + RC): at 44100 Hz about 0.030 for 220 Hz and 0.30 for
    // 3000 Hz.
    lowCoefficient = (float) (v / (v + 1.0 / (juce::MathConstants<double>::twoPi * 220.0)));
    bandCoefficient = (float) (v / (v + 1.0 / (juce::MathConstants<double>::twoPi * 3000.0)));

    const int hop = HitOnsetTracker::hopSizeFor (sampleRate);
    // The decision time is rounded to whole hops, at least one, because hits are named only where
    // a hop ends. The tracker and the analyser get lengths based on the same rounded value and
    // have to stay in step.
    const int decisionHops = std::max (1, (int) std::lround (decisionSeconds * sampleRate / hop));
    onsets.prepare (sampleRate, decisionHops);
    decisionSamples = decisionHops * hop;
    preDetectionSamples = (int) std::lround (preDetectionSeconds * sampleRate);
    analyser.prepare (sampleRate, preDetectionSamples + decisionSamples);
    window.assign ((size_t) analyser.windowLength(), 0.0f);

    int size = 1;

    // The ring holds the analysis window plus a tenth of a second. Its size is a power of two so
    // that a mask can replace the modulo on sample positions.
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
    // Requests are served before any sample is measured, so a pass that starts here counts this
    // whole block.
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
        // A chunk never crosses a hop end. With a hop of 64 and 40 samples already in it, a block
        // of 100 runs as 24, 64 and 12, and the last 12 wait in hopFill for the next block.
        const int chunk = std::min (n - i, hop - hopFill);

        for (int k = 0; k < chunk; ++k)
        {
            // A sample that is not a finite number counts as silence here.
            const float l = left != nullptr && std::isfinite (left[i + k]) ? left[i + k] : 0.0f;
            const float r = right == nullptr ? l : (std::isfinite (right[i + k]) ? right[i + k] : 0.0f);
            mono[k] = right == nullptr ? l : 0.5f * (l + r);
        }

        // The ring has to be filled before the hop ends, since naming a hit reads its window back
        // from here.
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
            // The offset passed is one past the hop's last sample in this block.
            endHop (samplesSeen, i);

            if (namedThisBlock)
                lastKnownAt = blockHits[(size_t) std::max (0, blockHitCount - 1)].knownAt;
        }
    }

    // Runs after the chunks so that hits named in this block still join the pass.
    advanceLearning (n);

    if (namedThisBlock)
    {
        const float hold = shown.hitClass == (int) HitClass::Kick ? kickHoldSeconds : otherHoldSeconds;
        // The hold counts from the sample where the last hit was named, so the rest of this block
        // is taken off. A Kick at 44100 Hz holds 2646 samples; named at sample 127 of 512, it has
        // 2262 left for later blocks. A result of zero or less releases the hit in the next block
        // without a new one.
        holdSamples = (int) std::lround (hold * sampleRate) - (n - 1 - lastKnownAt);
        return shown;
    }

    if (holdSamples > 0)
    {
        holdSamples -= n;
        // The reduction applies to the returned copy only, so the strength does not sink further
        // with each held block.
        return { shown.hitClass, std::max (0.0f, shown.strength - 0.03f) };
    }

    shown = {};
    return {};
}

// Runs the filters over one chunk and adds to the hop's sums, which may span several chunks and
// blocks. Working on local copies means the members have to be written back at the end, or the
// next chunk would start from old filter state.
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
        // Only the lead of the fast envelope counts; a decaying sound, where the slow one is
        // higher, adds nothing.
        onsetSum += std::max (f - s, 0.0f);
        levelSum += s;
        lowSum += std::abs (lo);
        bandSum += std::abs (bd);
        // Zero counts as positive, so digital silence makes no crossings.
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

// Files the finished hop's sums before asking the tracker, because naming a hit reads the sums up
// to and including this hop. The ring index is a mask, which needs partHistory to be a power of
// two.
void HitDetector::endHop (int64_t hopEndSample, int offsetInBlock) noexcept
{
    partSums[(size_t) (hopNumber & (partHistory - 1))] = hopSums;
    hopSums = {};
    ++hopNumber;

    const auto onset = onsets.endHop();

    if (onset.found)
    {
        // The tracker counts in hops; the rest of the detector works in samples since prepare.
        pendingOnset = onset.startHop * onsets.hopSize();
        pendingDetection = onset.detectionHop * onsets.hopSize();
        nameHit (hopEndSample, offsetInBlock);
    }
}

void HitDetector::measureHit() noexcept
{
    // The untaught rule's features, over the hops from the detection on.
    const int hop = onsets.hopSize();
    // Sums older than partHistory hops have been overwritten, so the range starts no earlier than
    // the oldest one still held.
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
    // The small constant keeps silence from dividing by zero; both shares then read 0. Otherwise
    // the two add up to just under 1.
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
        // Positions before the first sample read as silence, which happens when a hit comes right
        // at the start.
        const float x = at >= 0 ? history[(size_t) (at & historyMask)] : 0.0f;
        window[j] = x;
        peak = std::max (peak, std::abs (x));
    }

    hitPeakDb = gainToDb (peak);
    timbre = analyser.analyse (window.data());
}

// Measures the hit, then scores it, adds the learned bias, decides and lets the timbre and the
// stored examples settle the call. measureHit has to come first, as the later steps read the
// features and timbre it leaves in the members.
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
    // The number goes up even when the block's list is full, and the hit is still shown; it is
    // only left out of the list.
    hit.number = ++hitsNamed;

    if (blockHitCount < maxHitsPerBlock)
        blockHits[(size_t) blockHitCount++] = hit;

    shown = { hit.hitClass, hit.strength };
    namedThisBlock = true;

    // Hits beyond maxPassHits are still named but do not take part in the learning.
    if (learnClass != 0 && passHitCount < maxPassHits)
        passHits[(size_t) passHitCount++] = { features, timbre, hitPeakDb };
}

void HitDetector::advanceLearning (int numSamples) noexcept
{
    if (learnClass == 0)
        return;

    // May go below zero while a pending onset keeps the pass open, hence the floor at 0 in the
    // progress.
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
        // The loudest hit is needed before any can be judged, so the pass is walked twice.
        float loudest = -100.0f;

        for (int h = 0; h < passHitCount; ++h)
            loudest = std::max (loudest, passHits[(size_t) h].peakDb);

        const auto c = (size_t) std::clamp (learnClass - 1, 0, numLearnableClasses - 1);
        auto& p = profiles[c];
        HitFeatures mean;
        int kept = 0;

        // Makes the epoch odd: a load that meets it waits, and one already writing sees the change
        // and writes again.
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

            // Examples fill a ring: once it is full, each new one replaces the oldest.
            const int slot = std::clamp (p.nextExample.load(), 0, maxExamples - 1);

            for (size_t i = 0; i < (size_t) timbreSize; ++i)
                p.examples[(size_t) slot][i].store (ph.timbre[i], std::memory_order_relaxed);

            p.nextExample = (slot + 1) % maxExamples;
            p.exampleCount = std::min (p.exampleCount.load() + 1, maxExamples);
        }

        // Read before the count goes up below, otherwise a first pass would be blended with the
        // empty profile. Stored examples alone do not count as learned.
        const bool learned = p.count.load() > 0;
        const auto blend = [learned, kept] (std::atomic<float>& stored, float sum)
        {
            const float value = sum / (float) kept;
            // A first pass sets the value directly; later ones move it by 36 %. A stored 0.50 and
            // a pass mean of 0.60 give 0.32 + 0.216 = 0.536.
            stored = learned ? 0.64f * stored.load() + 0.36f * value : value;
        };

        blend (p.transient, mean.transient);
        blend (p.lowRatio, mean.lowRatio);
        blend (p.highRatio, mean.highRatio);
        blend (p.zcr, mean.zcr);
        p.count = std::min (p.count.load() + 1, maxLearnedCount);
        // The shift binds before the or, so this sets bit c and leaves the others.
        learnedMask = learnedMask.load() | 1 << c;

        ++writeEpoch;
    }

    // Runs for a pass without hits too, so that learning ends and the progress returns to 0.
    clearLearning();
}

// learnClass is the audio thread's own record of the pass and learningClass the copy other threads
// see; both go to 0 together.
void HitDetector::clearLearning() noexcept
{
    learnClass = 0;
    learnRemaining = 0;
    learnTotal = 0;
    passHitCount = 0;
    learningClass = 0;
    learnProgress = 0.0f;
}

// Writes the profiles without touching the epoch, so the caller has to hold it odd around the
// call.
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
        // The flag is taken again by exchange because a load may have cancelled the clear since
        // the test above. The epoch still moves twice then, which keeps it even between writes.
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

    // Taking the request resets it, so one request starts one pass; a value outside the learnable
    // classes is dropped.
    const int request = learnRequest.exchange (0);

    if (request >= 1 && request <= numLearnableClasses)
    {
        // A new request replaces a running pass and discards the hits it had collected.
        clearLearning();
        learnClass = request;
        learnTotal = learnRemaining = std::max (1, (int) std::lround (learnWindowSeconds * sampleRate));
        // Has to follow clearLearning, which zeroes it; left at 0, the next call would take the
        // pass as ended by a load.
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
        // The slot to be written next, which in a full ring is also the oldest example.
        const int next = std::clamp (p.nextExample.load(), 0, maxExamples - 1);
        set.exampleCount[c] = count;

        for (int e = 0; e < count; ++e)
        {
            // Steps back count slots from the next one. With next at 2 and count at 3 the slots
            // are maxExamples - 1, 0 and 1; the added 2 * maxExamples keeps the remainder from
            // going negative.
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

        // Leaves the loop only with an even epoch, which is compared again after the writes.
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

            // Examples are checked apart from the features, so either can load when the other is
            // rejected.
            const int examples = areValidExamples (set, c) ? set.exampleCount[c] : 0;

            // Every slot is written, with zeros past the loaded examples, so nothing of the former
            // profile remains.
            for (size_t e = 0; e < (size_t) maxExamples; ++e)
                for (size_t i = 0; i < (size_t) timbreSize; ++i)
                    p.examples[e][i].store (e < (size_t) examples ? set.examples[c][e][i] : 0.0f, std::memory_order_relaxed);

            p.exampleCount = examples;
            // A full set wraps to slot 0. As snapshots list the oldest first, the next hit learned
            // replaces the oldest example.
            p.nextExample = examples % maxExamples;

            if (count > 0 || examples > 0)
                mask |= 1 << c;
        }

        learnedMask = mask;

        // An unchanged epoch means no clear or pass wrote in between. Otherwise the profiles could
        // mix both writers' values, and the whole set is written again.
        if (writeEpoch.load() == epoch)
            break;
    }

    // Drops a learn request not yet taken, and the zeroed learningClass makes the audio thread
    // abandon a running pass when it next serves requests.
    learnRequest = 0;
    clearLearnRequest = false;
    learningClass = 0;
    learnProgress = 0.0f;
}

} // namespace voxtram
