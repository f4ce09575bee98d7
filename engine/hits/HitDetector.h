#pragma once

#include "HitClassifier.h"
#include "HitOnsets.h"
#include "HitProfile.h"
#include "HitTimbre.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace voxtram
{

// Hears the performer's hits in the raw input, names each one (Kick,
// Snare, Hi-hat, Inward K) and learns the performer's own Kick, Snare and
// Hi-hat. It works on its own fixed hop of about a millisecond, whatever the
// host's block: a sound gives one hit, found at the sample where it starts
// and named a few milliseconds later, the same at every block size. The
// message thread talks to it only through the atomics below and the
// profile snapshot and load.
class HitDetector
{
public:
    // A hit is named decisionSeconds after its rise was detected, from what
    // the window [detection - preDetectionSeconds, detection +
    // decisionSeconds] holds: the sound itself, past the start of its rise.
    static constexpr double decisionSeconds = 0.011;
    static constexpr double preDetectionSeconds = 0.001;

    HitDetector();

    // Clears running and learning state for a new sample rate (allocates).
    // Learned profiles and examples survive: hosts restore saved state
    // before they prepare.
    void prepare (double sampleRate);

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
        float peakDb = -100.0f;  // peak of the analysed window, dBFS
        int64_t onsetSample = 0; // where the sound starts, counted from preparation
        int knownAt = 0;         // the sample of the block at which the class is known
        uint32_t number = 0;     // running count since preparation, from 1
    };

    // Audio thread, once per block of raw input: serves the requests, finds
    // and names hits and runs a learning pass. Returns the hit to show for
    // the block: the last one named, held 60 ms (Kick) or 42 ms.
    Detection process (const juce::AudioBuffer<float>& buffer) noexcept;

    // The hits named in the last processed block, in order.
    static constexpr int maxHitsPerBlock = 64;
    int numBlockHits() const noexcept { return blockHitCount; }
    const Hit& blockHit (int index) const noexcept { return blockHits[(size_t) index]; }

    // Hits named since preparation.
    uint32_t hitCount() const noexcept { return hitsNamed; }

    // Consumes the clear and learn requests (a clear runs before a learn
    // that arrives with it).
    void handleRequests() noexcept;

    // Message thread: copy out or replace the profiles with their examples.
    // A load keeps only profiles whose features are finite and in range and
    // whose count is 0..9 (others load as not learned) and only examples
    // that are finite and plausible (a class's list otherwise loads empty),
    // cancels a clear that has not been served yet, ends any learning pass,
    // and is never undone by a clear the audio thread serves at the same
    // moment.
    HitProfileSet snapshotProfiles() const noexcept;
    void loadProfiles (const HitProfileSet& set) noexcept;

    // The last named hit's measurements, for inspection.
    const HitFeatures& lastFeatures() const noexcept { return features; }
    const Timbre& lastTimbre() const noexcept { return timbre; }

    std::array<HitProfile, numLearnableClasses> profiles;

    std::atomic<int> learnRequest { 0 };           // 1..3 asks to learn Kick, Snare or Hi-hat
    std::atomic<bool> clearLearnRequest { false }; // forget every profile
    std::atomic<int> learningClass { 0 };          // class being learned, 0 when idle
    std::atomic<float> learnProgress { 0.0f };     // 0..1 through the learning window
    std::atomic<int> learnedMask { 0 };            // bit c-1 set when class c has a profile

private:
    static constexpr double learnWindowSeconds = 1.15;
    static constexpr int maxPassHits = 8;
    static constexpr float passKeepDb = 20.0f; // a pass keeps hits within this of its loudest
    static constexpr int partHistory = 64;     // hops of the untaught rule's sums kept

    void clearLearning() noexcept;
    void clearProfiles() noexcept;
    void measureChunk (const float* mono, int numSamples) noexcept;
    void endHop (int64_t hopEndSample, int offsetInBlock) noexcept;
    void nameHit (int64_t decidedAt, int offsetInBlock) noexcept;
    void measureHit() noexcept;
    void advanceLearning (int numSamples) noexcept;
    void completePass() noexcept;

    // Audio-thread detector state.
    double sampleRate = 44100.0;
    HitOnsetTracker onsets;
    HitTimbreAnalyser analyser;

    // The untaught rule's one-pole filters: envelopes of |t| (2.2 ms, 40 ms),
    // below 220 Hz, and below 3 kHz of what lies above 220 Hz.
    float fastCoefficient = 0.0f, slowCoefficient = 0.0f, lowCoefficient = 0.0f, bandCoefficient = 0.0f;
    float fast = 0.0f, slow = 0.0f, low = 0.0f, band = 0.0f, previous = 0.0f;

    // Their sums per hop, the last partHistory hops.
    struct PartSums
    {
        float onset = 0.0f, low = 0.0f, band = 0.0f, level = 0.0f;
        int crossings = 0, samples = 0;
    };
    std::array<PartSums, partHistory> partSums {};
    PartSums hopSums;

    // The mono input of the last few tens of milliseconds.
    std::vector<float> history;
    int historyMask = 0;
    std::vector<float> window;

    int64_t samplesSeen = 0;
    int hopFill = 0;
    int64_t hopNumber = 0;
    int preDetectionSamples = 0, decisionSamples = 0;

    // Where the hit being named started, and where its rise was detected.
    int64_t pendingOnset = 0, pendingDetection = 0;

    HitFeatures features;
    Timbre timbre {};
    float hitPeakDb = -100.0f;

    std::array<Hit, maxHitsPerBlock> blockHits {};
    int blockHitCount = 0;
    uint32_t hitsNamed = 0;

    Detection shown;
    int holdSamples = 0;
    bool namedThisBlock = false;

    // Audio-thread learning state: the pass's hits.
    int learnClass = 0;
    int learnRemaining = 0;
    int learnTotal = 0;
    struct PassHit
    {
        HitFeatures features;
        Timbre timbre;
        float peakDb;
    };
    std::array<PassHit, maxPassHits> passHits {};
    int passHitCount = 0;

    // Odd while the audio thread is writing the profiles (a clear, or the
    // end of a learning pass), so that a load on the message thread can
    // tell it overlapped one and write again.
    std::atomic<unsigned> writeEpoch { 0 };
};

} // namespace voxtram
