#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace voxtram
{

enum class HitClass : int
{
    None = 0,
    Kick = 1,
    Snare = 2,
    HiHat = 3,
    InwardK = 4
};

// "None", "Kick", "Snare", "Hi-hat", "Inward K"; any other number reads "None".
const char* hitClassName (int hitClass) noexcept;

constexpr int numLearnableClasses = 3; // Kick, Snare, Hi-hat
constexpr int maxLearnedCount = 9;

// What LEARN keeps of each hit it hears: the sound's timbre over its first
// milliseconds (see HitTimbre), up to maxExamples per class, the oldest
// giving way. A saved example list names its layout, so that a later change
// of the timbre's make-up is recognised rather than misread.
constexpr int timbreSize = 18;
constexpr int timbreLayout = 1;
constexpr int maxExamples = 24;

using Timbre = std::array<float, timbreSize>;

// A hit's shape over its first milliseconds, as the learned model reads it
// (see HitTimbre).
constexpr int shapeSize = 63;
using Shape = std::array<float, shapeSize>;

// A learned sound. Every value is its own atomic so the message thread can
// snapshot or replace a profile while the audio thread reads it.
struct HitProfile
{
    std::atomic<float> transient { 0.0f }; // mean onset strength per sample
    std::atomic<float> lowRatio { 0.0f };  // share of the band below 220 Hz, 0..1
    std::atomic<float> highRatio { 0.0f }; // share of the 220-3000 Hz band, 0..1
    std::atomic<float> zcr { 0.0f };       // zero crossings per sample
    std::atomic<int> count { 0 };          // completed learning passes, 0 = not learned

    // The examples, a ring: exampleCount of them (0..maxExamples), the
    // oldest at (nextExample - exampleCount) mod maxExamples.
    std::array<std::array<std::atomic<float>, timbreSize>, maxExamples> examples {};
    std::atomic<int> exampleCount { 0 };
    std::atomic<int> nextExample { 0 };
};

// What the performer taught the hit engine in the learned map's terms: a
// hit's timbre and shape (see HitModel: printSize values) and how many dB
// its sound grew after its note, per class: 0 for what is no hit, 1 Kick,
// 2 Snare, 3 Hi-hat, 4 Inward K. LEARN adds the hits of its passes, and a
// correction on the hit lane the hit corrected; up to maxPrints per class,
// the oldest giving way. A saved list names its layout too.
constexpr int numExampleClasses = 5;
constexpr int maxPrints = 48;
constexpr int printLayout = 2;
constexpr int printValues = timbreSize + shapeSize + 1; // the print, then the growth in dB
using PrintExample = std::array<float, printValues>;

// Plain copy of the three profiles; index 0 Kick, 1 Snare, 2 Hi-hat. The
// examples of a class are listed oldest first. The print examples, by class
// 0..4, oldest first.
struct HitProfileSet
{
    std::array<float, numLearnableClasses> transient {};
    std::array<float, numLearnableClasses> lowRatio {};
    std::array<float, numLearnableClasses> highRatio {};
    std::array<float, numLearnableClasses> zcr {};
    std::array<int, numLearnableClasses> count {};

    std::array<int, numLearnableClasses> exampleCount {};
    std::array<std::array<Timbre, maxExamples>, numLearnableClasses> examples {};

    std::array<int, numExampleClasses> printCount {};
    std::array<std::array<PrintExample, maxPrints>, numExampleClasses> prints {};

    bool anyPrints() const noexcept
    {
        for (const int n : printCount)
            if (n > 0)
                return true;

        return false;
    }

    bool operator== (const HitProfileSet& other) const noexcept
    {
        if (! (transient == other.transient && lowRatio == other.lowRatio && highRatio == other.highRatio && zcr == other.zcr
               && count == other.count && exampleCount == other.exampleCount))
            return false;

        for (std::size_t c = 0; c < (std::size_t) numLearnableClasses; ++c)
            for (std::size_t e = 0; e < (std::size_t) exampleCount[c] && e < (std::size_t) maxExamples; ++e)
                if (examples[c][e] != other.examples[c][e])
                    return false;

        if (printCount != other.printCount)
            return false;

        for (std::size_t c = 0; c < (std::size_t) numExampleClasses; ++c)
            for (std::size_t e = 0; e < (std::size_t) printCount[c] && e < (std::size_t) maxPrints; ++e)
                if (prints[c][e] != other.prints[c][e])
                    return false;

        return true;
    }
};

} // namespace voxtram
