#pragma once

#include "engine/hits/HitClassifier.h"
#include "engine/hits/HitExamples.h"
#include "engine/hits/HitLog.h"
#include "engine/hits/HitOnsets.h"
#include "engine/hits/HitProfile.h"
#include "engine/hits/HitTimbre.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace voxtram
{

// Hears the performer's hits in the raw input, names each one (Kick,
// Snare, Hi-hat, Inward K) and learns what the performer means by each. A
// sound gives one hit, found at the sample where it starts and named a fixed
// time after that start from what the window around it holds, whatever the
// host's block and wherever a take starts. Untaught, the learned map names
// it; taught (LEARN, or a correction on the hit lane), the performer's
// nearest examples do. The message thread talks to it only through the
// atomics and the queue below and the profile snapshot and load.
class HitDetector
{
public:
    // A hit is named decisionSeconds after its sound started (or once its
    // sound has held long enough to count, if that comes later), from the
    // window [start - preDetectionSeconds, start + decisionSeconds].
    static constexpr double decisionSeconds = 0.010;
    static constexpr double preDetectionSeconds = 0.001;

    // A hit's settled peak is the highest the sound reaches in this long
    // from its start (or until the next sound starts).
    static constexpr double settleSeconds = 0.05;

    HitDetector();

    // Clears running and learning state for a new sample rate (allocates).
    // Learned profiles and examples survive: hosts restore saved state
    // before they prepare.
    void prepare (double sampleRate);

    // How readily sounds count as hits; takes effect at the next prepare.
    void setOnsetTuning (const HitOnsetTuning& tuning) { onsetTuning = tuning; }

    // Audio thread: how readily a sound counts as a hit, 0..1 (HIT
    // SENSITIVITY; 0.5 as tuned; see HitOnsetTracker::setSensitivity).
    void setSensitivity (float amount) noexcept
    {
        if (amount != sensitivity)
            onsets.setSensitivity (sensitivity = amount);
    }

    struct Detection
    {
        int hitClass = 0;      // HitClass value, held a moment after each hit
        float strength = 0.0f; // confidence 0..1
    };

    // One hit, in the block in which its class became known.
    struct Hit
    {
        int hitClass = 0;
        float strength = 0.0f;
        float peakDb = -100.0f;     // peak of the sound from its start to the naming, dBFS
        float velocityDb = -100.0f; // the peak it is likely to reach: peakDb and its expected growth
        int64_t onsetSample = 0;    // where the sound starts, counted from preparation
        int knownAt = 0;            // the sample of the block at which the class is known
        uint32_t number = 0;        // running count since preparation, from 1
    };

    // A hit's settled peak, in the block in which it became known: the
    // highest its sound reached over its first settleSeconds.
    struct Settled
    {
        uint32_t number = 0;
        float peakDb = -100.0f;
    };

    // Audio thread, once per block of raw input: serves the requests, finds
    // and names hits and runs a learning pass. Returns the hit to show for
    // the block: the last one named, held 60 ms (Kick) or 42 ms.
    Detection process (const juce::AudioBuffer<float>& buffer) noexcept;

    // The hits named in the last processed block, in order.
    static constexpr int maxHitsPerBlock = 64;
    int numBlockHits() const noexcept { return blockHitCount; }
    const Hit& blockHit (int index) const noexcept { return blockHits[(size_t) index]; }

    // The settled peaks that became known in the last processed block.
    int numBlockSettled() const noexcept { return blockSettledCount; }
    const Settled& blockSettled (int index) const noexcept { return blockSettledPeaks[(size_t) index]; }

    // At the end of a stream: the hits still settling take the peak heard
    // so far, and their settled peaks become the last block's.
    void settleRemaining() noexcept
    {
        blockSettledCount = 0;
        settlePeaks (true);
    }

    // Hits named since preparation.
    uint32_t hitCount() const noexcept { return hitsNamed; }

    // A sound has started and is not named yet.
    bool hitPending() const noexcept { return onsets.isPending() || namingCount > 0; }

    // The hits heard lately, for the editor's hit lane.
    const HitLog& log() const noexcept { return hitLog; }

    // Consumes the clear, learn and correction requests (a clear runs before
    // a learn that arrives with it).
    void handleRequests() noexcept;

    // Message thread: corrects a hit heard lately, by its number, to
    // `hitClass` (0: not a hit, 1..4): its print becomes an example of that
    // class, and the log shows it so. The audio thread serves it at its next
    // block; a hit too old to be remembered (recentHits ago) is left alone.
    // An undo takes the last correction not yet undone back.
    void correctHit (uint32_t number, int hitClass) noexcept;
    void undoCorrection() noexcept { undoRequest = true; }
    std::atomic<int> correctionsToUndo { 0 };

    // The same, on the thread that runs process() (a tool teaching from a
    // performance): true when the hit was still remembered.
    bool applyCorrection (uint32_t number, int hitClass) noexcept;

    // Message thread: copy out or replace the profiles with their examples.
    // A load keeps only profiles whose features are finite and in range and
    // whose count is 0..9 (others load as not learned) and only examples
    // that are finite and plausible (a class's list otherwise loads empty),
    // cancels a clear that has not been served yet, ends any learning pass,
    // forgets what could be undone, and is never undone by a clear the audio
    // thread serves at the same moment.
    HitProfileSet snapshotProfiles() const noexcept;
    void loadProfiles (const HitProfileSet& set) noexcept;

    // The last named hit's measurements, for inspection.
    const HitFeatures& lastFeatures() const noexcept { return features; }
    const Timbre& lastTimbre() const noexcept { return timbre; }
    const Shape& lastShape() const noexcept { return shape; }

    std::array<HitProfile, numLearnableClasses> profiles;

    std::atomic<int> learnRequest { 0 };           // 1..3 asks to learn Kick, Snare or Hi-hat
    std::atomic<bool> clearLearnRequest { false }; // forget every profile, example and correction
    std::atomic<int> learningClass { 0 };          // class being learned, 0 when idle
    std::atomic<float> learnProgress { 0.0f };     // 0..1: the pass's hits heard, or its time run out
    std::atomic<int> learnHitsHeard { 0 };         // hits the pass has heard so far
    std::atomic<int> learnedMask { 0 };            // bit c-1 set when class c (1..3) has a profile or examples

    // A LEARN pass listens until it has heard passHitsWanted hits of its
    // sound (after learnWindowSeconds at least), or for learnMostSeconds.
    static constexpr double learnWindowSeconds = 1.15;
    static constexpr double learnMostSeconds = 6.0;
    static constexpr int passHitsWanted = 8;

private:
    static constexpr int maxPassHits = 16;
    static constexpr float passKeepDb = 20.0f; // a pass keeps hits within this of its loudest
    static constexpr int recentHits = 64;      // hits remembered for corrections
    static constexpr int undoDepth = 16;

    void clearLearning() noexcept;
    void clearProfiles() noexcept;
    void schedule (const HitOnsetTracker::Onset& onset) noexcept;
    void nameHit (int offsetInBlock) noexcept;
    HitCall callHit (const HitPrint& print) const noexcept;
    void measureHit (int64_t start) noexcept;
    void settlePeaks (bool all) noexcept;
    void settled (uint32_t number, float peakDb) noexcept;
    float peakOf (int64_t from, int64_t to) const noexcept;
    void advanceLearning (int numSamples) noexcept;
    void completePass() noexcept;
    void undoLastCorrection() noexcept;

    // Audio-thread detector state.
    double sampleRate = 44100.0;
    HitOnsetTuning onsetTuning;
    HitOnsetTracker onsets;
    float sensitivity = 0.5f;
    HitTimbreAnalyser analyser;

    // The mono input of the last hundred milliseconds or so.
    std::vector<float> history;
    int64_t historyMask = 0;
    std::vector<float> window;

    int64_t samplesSeen = 0;
    int preDetectionSamples = 0, decisionSamples = 0, settleSamples = 0;

    // Sounds waiting to be named, and named hits waiting for their settled
    // peak, oldest first.
    static constexpr int queueSize = 4;
    struct Naming
    {
        int64_t start = 0, at = 0;
    };
    std::array<Naming, queueSize> namings {};
    int namingCount = 0;
    struct Settling
    {
        uint32_t number = 0;
        int64_t start = 0, end = 0;
        float namedPeakDb = -100.0f;
    };
    std::array<Settling, queueSize> settlings {};
    int settlingCount = 0;

    HitFeatures features;
    Timbre timbre {};
    Shape shape {};
    float hitPeakDb = -100.0f;

    std::array<Hit, maxHitsPerBlock> blockHits {};
    int blockHitCount = 0;
    std::array<Settled, maxHitsPerBlock> blockSettledPeaks {};
    int blockSettledCount = 0;
    uint32_t hitsNamed = 0;

    Detection shown;
    int holdSamples = 0;
    bool namedThisBlock = false;

    // The performer's examples in the learned map's terms.
    HitExampleBank bank;

    // The hits heard lately, with their prints (growth settled once known),
    // for corrections; the corrections that can be taken back.
    struct RecentHit
    {
        uint32_t number = 0;
        int hitClass = 0;
        PrintExample example {};
    };
    std::array<RecentHit, recentHits> recent {};
    struct Correction
    {
        uint32_t number = 0;
        int shownBefore = 0;
        HitExampleBank::Undo undo;
    };
    std::array<Correction, undoDepth> corrections {};
    int correctionCount = 0;

    // Corrections posted by the message thread: number << 8 | (class + 1).
    static constexpr int correctionQueueSize = 16;
    juce::AbstractFifo correctionFifo { correctionQueueSize };
    std::array<uint64_t, correctionQueueSize> correctionQueue {};
    std::atomic<bool> undoRequest { false }, forgetCorrections { false };

    HitLog hitLog;

    // Audio-thread learning state: the pass's hits.
    int learnClass = 0;
    int learnElapsed = 0;
    int learnLeast = 0, learnMost = 0;
    struct PassHit
    {
        uint32_t number;
        HitFeatures features;
        PrintExample example;
        float peakDb;
    };
    std::array<PassHit, maxPassHits> passHits {};
    int passHitCount = 0;

    // Odd while the audio thread is writing the profiles (a clear, the end
    // of a learning pass, a correction), so that a load on the message thread
    // can tell it overlapped one and write again.
    std::atomic<unsigned> writeEpoch { 0 };
};

} // namespace voxtram
