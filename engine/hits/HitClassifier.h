#pragma once

#include "engine/hits/HitExamples.h"
#include "engine/hits/HitModel.h"
#include "engine/hits/HitProfile.h"

namespace voxtram
{

// What the hit engine measures of a hit with the one-pole filters of the
// original rule, over the hit's window: means per sample. LEARN keeps their
// means in each class's profile (the saved state's "transient", "lowRatio",
// "highRatio" and "zcr").
struct HitFeatures
{
    float transient = 0.0f; // mean onset strength per sample: max(fast - slow, 0)
    float lowRatio = 0.0f;  // share of the band below 220 Hz in the band sum
    float highRatio = 0.0f; // share of the 220-3000 Hz band
    float zcr = 0.0f;       // zero crossings per sample
    float level = 0.0f;     // mean of the slow (40 ms) envelope
};

// The class a hit is given, its strength 0..1, and how many dB its sound
// is likely to grow after the naming. Class 0: no hit (the performer taught
// that sounds like it are none).
struct HitCall
{
    int hitClass = 0;
    float strength = 0.0f;
    float growthDb = 0.0f;
};

// Names a hit from the learned map's reading of its print and the
// performer's examples. Untaught, the map's class. Taught, the nearest
// examples vote (each by its closeness, the votes summing to 1) with the
// map's probabilities weighed in at mapShare, when the nearest lies within
// nearEnough of the hit; a hit far from every example keeps the map's
// class. The growth is the deciding examples' own, the map's otherwise.
struct MapNaming
{
    static constexpr int neighbours = 3;
    static constexpr float nearEnough = 0.55f;
    static constexpr float mapShare = 0.25f;
};
HitCall callFromMap (const HitPrint& print, const hitmodel::Reading& reading, float peakDb, const HitExampleBank& bank) noexcept;

// Examples from earlier builds: timbres only (HitProfile's examples). While
// the performer has taught nothing since, they still decide, as they did:

// Distance between two timbres, each term over its typical spread between
// hits of different sounds.
float timbreDistance (const Timbre& a, const Timbre& b) noexcept;

// How far a timbre lies from each class's examples: the distance to the
// nearest of them, negative for a class without examples.
struct ExampleDistances
{
    std::array<float, numLearnableClasses> distance { -1.0f, -1.0f, -1.0f };

    bool anyTaught() const noexcept { return distance[0] >= 0.0f || distance[1] >= 0.0f || distance[2] >= 0.0f; }
};
ExampleDistances exampleDistances (const Timbre& timbre, const std::array<HitProfile, numLearnableClasses>& profiles) noexcept;

// The nearest taught class, the class the untaught reading names getting a
// head start; a hit the untaught reading gives to a class without examples
// (Inward K is never taught that way) keeps it only if it lies far from
// every example.
HitCall callFromTimbres (const HitCall& untaught, const ExampleDistances& distances) noexcept;

} // namespace voxtram
