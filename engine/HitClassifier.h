#pragma once

#include "HitProfile.h"

namespace voxtram
{

// What the hit engine measures of one block of raw input.
struct HitFeatures
{
    float transient = 0.0f; // mean onset strength per sample: max(fast - slow, 0)
    float lowRatio = 0.0f;  // share of the band below 220 Hz in the band sum
    float highRatio = 0.0f; // share of the 220-3000 Hz band
    float zcr = 0.0f;       // zero crossings per sample
    float level = 0.0f;     // mean of the slow (40 ms) envelope over the block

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
    float threshold = 0.0f; // the confidence at which the class is reported
};

// The four scores with the low-end corrections.
HitScores scoreHit (const HitFeatures& features) noexcept;

// How much a block resembles a learned profile, 0..1. The onset-strength
// and zero-crossing terms are relative to the profile's own values, so the
// resemblance does not depend on how loud the sound is played.
float profileSimilarity (const HitFeatures& features, float transient, float lowRatio, float highRatio, float zcr) noexcept;

// Adds each learned profile's weighted similarity to its class's score.
void addLearnedBias (HitScores& scores, const HitFeatures& features, const HitProfileSet& profiles) noexcept;

// Winner (Kick first; a later class takes over only when strictly greater),
// confidence from the margin over the runner-up, and the kick preference.
HitDecision decideHit (const HitScores& scores, const HitFeatures& features) noexcept;

} // namespace voxtram
