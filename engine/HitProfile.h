#pragma once

#include <array>
#include <atomic>

namespace voxtram
{

enum class HitClass : int { None = 0, Kick = 1, Snare = 2, HiHat = 3, InwardK = 4 };

// "None", "Kick", "Snare", "Hi-hat", "Inward K"; any other number reads "None".
const char* hitClassName (int hitClass) noexcept;

constexpr int numLearnableClasses = 3; // Kick, Snare, Hi-hat
constexpr int maxLearnedCount = 9;

// A learned sound. Every field is its own atomic so the message thread can
// snapshot or replace a profile while the audio thread reads it.
struct HitProfile
{
    std::atomic<float> transient { 0.0f }; // mean onset strength per sample
    std::atomic<float> lowRatio { 0.0f };  // share of the band below 220 Hz, 0..1
    std::atomic<float> highRatio { 0.0f }; // share of the 220-3000 Hz band, 0..1
    std::atomic<float> zcr { 0.0f };       // zero crossings per sample
    std::atomic<int> count { 0 };          // completed learning passes, 0 = not learned
};

// Plain copy of the three profiles; index 0 Kick, 1 Snare, 2 Hi-hat.
struct HitProfileSet
{
    std::array<float, numLearnableClasses> transient {};
    std::array<float, numLearnableClasses> lowRatio {};
    std::array<float, numLearnableClasses> highRatio {};
    std::array<float, numLearnableClasses> zcr {};
    std::array<int, numLearnableClasses> count {};

    bool operator== (const HitProfileSet& other) const noexcept
    {
        return transient == other.transient && lowRatio == other.lowRatio && highRatio == other.highRatio
            && zcr == other.zcr && count == other.count;
    }
};

} // namespace voxtram
