#pragma once

#include "HitProfile.h"

namespace voxtram
{

// What the hit engine measures of a hit with the one-pole filters of its
// untaught rule: means per sample over the hit's first milliseconds.
struct HitFeatures
{
    float transient = 0.0f; // mean onset strength per sample: max(fast - slow, 0)
    float lowRatio = 0.0f;  // share of the band below 220 Hz in the band sum
    float highRatio = 0.0f; // share of the 220-3000 Hz band
    float zcr = 0.0f;       // zero crossings per sample
    float level = 0.0f;     // mean of the slow (40 ms) envelope

    float lowDominance() const noexcept;  // clamp01 (3 (lowRatio - 0.48))
    float highDominance() const noexcept; // clamp01 (3 (highRatio - 0.46))
};

struct HitScores
{
    float kick = 0.0f, snare = 0.0f, hiHat = 0.0f, inwardK = 0.0f;
};

struct HitDecision
{
    int hitClass = 0; // HitClass value
    float confidence = 0.0f;
    float holdSeconds = 0.0f;
    float threshold = 0.0f; // the confidence at which the untaught rule would call it
};

// The four scores with the low-end corrections.
HitScores scoreHit (const HitFeatures& features) noexcept;

// How much a hit resembles a learned profile, 0..1. The onset-strength
// and zero-crossing terms are relative to the profile's own values, so the
// resemblance does not depend on how loud the sound is played.
float profileSimilarity (const HitFeatures& features, float transient, float lowRatio, float highRatio, float zcr) noexcept;

// Adds each learned profile's weighted similarity to its class's score.
void addLearnedBias (HitScores& scores, const HitFeatures& features,
                     const std::array<HitProfile, numLearnableClasses>& profiles) noexcept;

// Winner (Kick first; a later class takes over only when strictly greater),
// confidence from the margin over the runner-up, and the kick preference.
HitDecision decideHit (const HitScores& scores, const HitFeatures& features) noexcept;

// The untaught reading of a hit's timbre, over the scores: a spectrum
// centred below about 700 Hz, or with most of its energy below 250 Hz, is a
// Kick; one centred between 700 Hz and 2 kHz with almost nothing below
// 250 Hz is a Snare; one centred above 2 kHz is a Hi-hat, unless the scores
// call it an Inward K (a hiss too); anything else keeps the scores' decision. A hit named from the timbre has
// confidence 0.6 at least.
HitDecision readTimbre (const HitDecision& fromScores, const Timbre& timbre) noexcept;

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

// The class of a hit. While no class has examples, the untaught decision.
// Once some have, the nearest taught class, the class the untaught decision
// names getting a head start; but when the untaught decision names a class
// without examples (Inward K is never taught) it keeps the hit only if the
// hit lies far from every example, so it takes no hit a taught class could
// own.
struct HitCall
{
    int hitClass = 0;
    float strength = 0.0f; // 0..1
};
HitCall callHit (const HitDecision& untaught, const ExampleDistances& distances) noexcept;

} // namespace voxtram
