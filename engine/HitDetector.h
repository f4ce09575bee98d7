#pragma once

#include "HitClassifier.h"
#include "HitProfile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace voxtram
{

// Classifies each block of the raw input as a beatbox sound and learns the
// performer's own Kick, Snare and Hi-hat. The message thread talks to it
// only through the atomics below and the profile snapshot and load.
class HitDetector
{
public:
    // A block holds a hit only when its onset strength (the fast envelope's
    // mean lead over the slow one) reaches a small floor and half the slow
    // envelope's level: silence, and steady hiss or hum at any level (whose
    // onset strength stays near a tenth of their level), hold none; a hit
    // peaking at -60 dBFS still counts (its onset reaches twice its level).
    static constexpr float onsetFloor = 2.0e-5f;
    static constexpr float onsetToLevel = 0.5f;

    static bool holdsOnset (const HitFeatures& f) noexcept
    {
        return f.transient >= onsetFloor && f.transient >= onsetToLevel * f.level;
    }

    HitDetector() = default;

    // Clears running and learning state for a new sample rate. Learned
    // profiles survive: hosts restore saved state before they prepare.
    void prepare (double sampleRate) noexcept;

    struct Detection
    {
        int hitClass = 0;      // HitClass value
        float strength = 0.0f; // confidence 0..1
    };

    // Audio thread, once per block of raw input: serves the requests,
    // classifies the block and updates a learning pass.
    Detection process (const juce::AudioBuffer<float>& buffer) noexcept;

    // Consumes the clear and learn requests (a clear runs before a learn
    // that arrives with it).
    void handleRequests() noexcept;

    // Message thread: copy out or replace all fifteen profile values. A load
    // keeps only profiles whose features are finite and in range and whose
    // count is 0..9 (others load as not learned), cancels a clear that has
    // not been served yet, ends any learning pass, and is never undone by a
    // clear the audio thread serves at the same moment.
    HitProfileSet snapshotProfiles() const noexcept;
    void loadProfiles (const HitProfileSet& set) noexcept;

    // The last block's features, for inspection.
    const HitFeatures& lastFeatures() const noexcept { return features; }

    std::array<HitProfile, numLearnableClasses> profiles;

    std::atomic<int> learnRequest { 0 };           // 1..3 asks to learn Kick, Snare or Hi-hat
    std::atomic<bool> clearLearnRequest { false }; // forget every profile
    std::atomic<int> learningClass { 0 };          // class being learned, 0 when idle
    std::atomic<float> learnProgress { 0.0f };     // 0..1 through the learning window
    std::atomic<int> learnedMask { 0 };            // bit c-1 set when class c has a profile

private:
    static constexpr double learnWindowSeconds = 1.15;

    void clearLearning() noexcept;
    void clearProfiles() noexcept;
    void extractFeatures (const juce::AudioBuffer<float>& buffer) noexcept;
    Detection holdOrRelease (const HitDecision& decision, int numSamples) noexcept;
    void updateLearning (int numSamples, float onsetSum) noexcept;

    // Audio-thread detector state.
    double sampleRate = 44100.0;
    float fastCoefficient = 0.0f, slowCoefficient = 0.0f, lowCoefficient = 0.0f, bandCoefficient = 0.0f;
    float fast = 0.0f, slow = 0.0f, low = 0.0f, band = 0.0f, previous = 0.0f;
    HitFeatures features;
    float blockOnsetSum = 0.0f;
    int holdSamples = 0, heldClass = 0;
    float heldConfidence = 0.0f;

    // Audio-thread learning state: sums of the features weighted by onset strength.
    int learnClass = 0;
    int learnRemaining = 0;
    int learnTotal = 0;
    double sumTransient = 0.0, sumLowRatio = 0.0, sumHighRatio = 0.0, sumZcr = 0.0, sumWeight = 0.0;

    // Odd while the audio thread is clearing the profiles, so that a load on
    // the message thread can tell it overlapped one and write again.
    std::atomic<unsigned> clearEpoch { 0 };
};

} // namespace voxtram
