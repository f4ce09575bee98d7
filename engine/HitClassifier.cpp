/*
 * Turns the measured features of a sound into one of four hit classes. Fixed linear formulas score
 * each class first, learned profiles may then raise the scores of the classes that can be taught,
 * and the decision step compares the results. The functions keep no state, so the caller carries
 * the scores from one step to the next, and any bias has to be added before the decision.
 */
#include "HitClassifier.h"

#include "DspMath.h"

namespace voxtram
{
namespace
{
// Similarity: penalty per unit of difference. The onset strength and the
// zero-crossing rate count relative to the profile's own value (floored, so
// that a profile of almost nothing does not divide by almost nothing); the
// weights were chosen on synthesised kicks, snares, hi-hats and inward Ks
// played at -30 to -6 dBFS in blocks of 128 to 512.
constexpr float transientWeight = 0.25f, lowRatioWeight = 1.9f, highRatioWeight = 1.7f, zcrWeight = 0.8f;
constexpr float transientFloor = 1.0e-4f, zcrFloor = 0.005f;
} // namespace

float HitFeatures::lowDominance() const noexcept
{
    // Zero up to a share of 0.48, then rising to 1 at about 0.81.
    return clamp01 (3.0f * (lowRatio - 0.48f));
}
float HitFeatures::highDominance() const noexcept
{
    return clamp01 (3.0f * (highRatio - 0.46f));
}

HitScores scoreHit (const HitFeatures& f) noexcept
{
    const float lowDom = f.lowDominance(), highDom = f.highDominance();
    HitScores s;
    s.kick = 2.05f * f.lowRatio + 1.22f * f.transient + 0.62f * lowDom - 0.68f * f.highRatio - 0.55f * f.zcr;
    s.snare = 0.56f * (1.0f - std::abs (f.lowRatio - 0.52f)) + 1.18f * f.transient + 0.20f * f.highRatio - 0.36f * lowDom;
    s.hiHat = 1.42f * f.highRatio + 1.85f * f.zcr + 0.46f * f.transient - 0.76f * f.lowRatio - 0.40f * lowDom;
    s.inwardK = 0.95f * f.transient + 1.12f * f.zcr + 0.66f * f.highRatio + 0.32f * (1.0f - f.lowRatio) - 0.26f * lowDom;

    // Low-end correction: a strongly low block with an onset leans to Kick.
    if (f.lowRatio > 0.58f && f.transient > 0.0014f)
    {
        // A share of 0.68 gives a = 0.35, so Kick gains 0.264 and Hi-hat loses 0.203.
        const float a = clamp01 (3.5f * (f.lowRatio - 0.58f));
        s.kick += 0.18f + 0.24f * a;
        s.hiHat -= 0.14f + 0.18f * a;
        s.inwardK -= 0.08f + 0.12f * a;
        s.snare -= 0.07f + 0.10f * a;
    }

    // These cuts come on top of the correction above when both conditions hold.
    if (f.lowRatio > 0.64f || (lowDom > 0.68f && highDom < 0.32f))
    {
        s.hiHat -= 0.20f;
        s.inwardK -= 0.13f;
    }

    return s;
}

float profileSimilarity (const HitFeatures& f, float transient, float lowRatio, float highRatio, float zcr) noexcept
{
    // An onset twice the profile's own, with the profile above the floor, costs 0.25; a low share
    // off by 0.1 costs 0.19.
    const float distance = transientWeight * std::abs (f.transient - transient) / std::max (transient, transientFloor)
                           + lowRatioWeight * std::abs (f.lowRatio - lowRatio)
                           + highRatioWeight * std::abs (f.highRatio - highRatio)
                           + zcrWeight * std::abs (f.zcr - zcr) / std::max (zcr, zcrFloor);
    return clamp01 (1.0f - distance);
}

void addLearnedBias (HitScores& scores, const HitFeatures& f, const HitProfileSet& p) noexcept
{
    // Index c stands for class c + 1, in the order of the profile arrays. Inward K has no learned
    // profile and so no entry.
    float* classScores[numLearnableClasses] = { &scores.kick, &scores.snare, &scores.hiHat };

    for (size_t c = 0; c < (size_t) numLearnableClasses; ++c)
    {
        if (p.count[c] <= 0)
            continue;

        // Trust grows with the passes learned: one gives 0.325, and from four on the weight stays
        // at 0.58.
        const float weight = std::clamp (0.24f + 0.085f * (float) p.count[c], 0.15f, 0.58f);
        *classScores[c] += weight * profileSimilarity (f, p.transient[c], p.lowRatio[c], p.highRatio[c], p.zcr[c]);
    }
}

HitDecision decideHit (const HitScores& s, const HitFeatures& f) noexcept
{
    const float byClass[] = { s.kick, s.snare, s.hiHat, s.inwardK }; // classes 1..4
    int winner = 0;

    for (int c = 1; c < 4; ++c)
        if (byClass[c] > byClass[winner])
            winner = c;

    float runnerUp = -1.0e30f;

    for (int c = 0; c < 4; ++c)
        if (c != winner)
            runnerUp = std::max (runnerUp, byClass[c]);

    const float best = byClass[winner];
    HitDecision d;
    d.hitClass = winner + 1;
    // A tie gives 0.48, a margin of 0.1 gives 0.75, and about 0.19 or more gives full confidence.
    d.confidence = best < 0.01f ? 0.0f : clamp01 (2.7f * (best - runnerUp) + 0.48f);

    if (d.hitClass == (int) HitClass::Kick)
    {
        d.holdSeconds = 0.06f;
        d.threshold = 0.5f;
    }
    else if (best - s.kick < 0.1f && f.lowRatio > 0.56f && f.transient > 0.0012f)
    {
        // Another class won by less than 0.1 over Kick on a low sound with an onset, so Kick takes
        // it, with a confidence of at least 0.52.
        d.hitClass = (int) HitClass::Kick;
        d.confidence = std::max (d.confidence, 0.52f + 0.25f * f.lowDominance());
        d.holdSeconds = 0.06f;
        d.threshold = 0.5f;
    }
    else
    {
        d.holdSeconds = 0.042f;
        d.threshold = 0.58f;
    }

    return d;
}

} // namespace voxtram
