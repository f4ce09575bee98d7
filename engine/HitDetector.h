#pragma once

#include "HitProfile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace voxtram
{

// Classifies each block of the raw input as a beatbox sound and learns the
// performer's own Kick, Snare and Hi-hat. This unit holds the learned-profile
// store and the learn requests; the message thread talks to it only through
// the atomics below.
class HitDetector
{
public:
    HitDetector() = default;

    // Clears running and learning state for a new sample rate. Learned
    // profiles survive: hosts restore saved state before they prepare.
    void prepare (double sampleRate) noexcept;

    struct Detection
    {
        int hitClass = 0;     // HitClass value
        float strength = 0.0f; // confidence 0..1
    };

    // Audio thread, once per block of raw input: serves the requests and
    // classifies the block. Classification is not built yet: every block
    // reads as no hit.
    Detection process (const juce::AudioBuffer<float>& buffer) noexcept;

    // Consumes the clear and learn requests (a clear runs before a learn
    // that arrives with it).
    void handleRequests() noexcept;

    // Message thread: copy out or replace all fifteen profile values.
    HitProfileSet snapshotProfiles() const noexcept;
    void loadProfiles (const HitProfileSet& set) noexcept;

    std::array<HitProfile, numLearnableClasses> profiles;

    std::atomic<int> learnRequest { 0 };          // 1..3 asks to learn Kick, Snare or Hi-hat
    std::atomic<bool> clearLearnRequest { false }; // forget every profile
    std::atomic<int> learningClass { 0 };         // class being learned, 0 when idle
    std::atomic<float> learnProgress { 0.0f };    // 0..1 through the learning window
    std::atomic<int> learnedMask { 0 };           // bit c-1 set when class c has a profile

private:
    static constexpr double learnWindowSeconds = 1.15;

    void clearLearning() noexcept;

    // Audio-thread learning state.
    double sampleRate = 44100.0;
    int learnClass = 0;
    int learnRemaining = 0;
    int learnTotal = 0;
    float sumTransient = 0.0f, sumLowRatio = 0.0f, sumHighRatio = 0.0f, sumZcr = 0.0f, sumWeight = 0.0f;
};

} // namespace voxtram
