#include "HitClassifier.h"

#include "../DspMath.h"

#include <cmath>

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

// The timbre terms' spread over the hits of many performers, so that each
// counts alike in a distance.
// Measured over the hits of the sessions the engine was tuned on, then
// narrowed for the terms that tell a performer's sounds apart best (the
// first cepstral term) and widened for those that mostly add noise (the
// fourth is left out entirely).
constexpr Timbre timbreSpread { 0.4507f, 0.4763f, 0.3433f, 1.0e9f, 0.2261f, 0.1989f, 0.185f,  0.3364f, 0.141f,
                                0.1501f, 0.2779f, 0.1246f, 3.236f, 0.7811f, 0.2545f, 0.3364f, 0.9905f, 0.505f };

// The class the untaught decision names is this much nearer than it measures.
constexpr float untaughtHeadStart = 0.5f;

// Beyond this distance from every example, a hit that the untaught rule
// gives to a class without examples keeps that class.
constexpr float unlikeAnyExample = 6.0f;
} // namespace

float HitFeatures::lowDominance() const noexcept
{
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
        const float a = clamp01 (3.5f * (f.lowRatio - 0.58f));
        s.kick += 0.18f + 0.24f * a;
        s.hiHat -= 0.14f + 0.18f * a;
        s.inwardK -= 0.08f + 0.12f * a;
        s.snare -= 0.07f + 0.10f * a;
    }

    if (f.lowRatio > 0.64f || (lowDom > 0.68f && highDom < 0.32f))
    {
        s.hiHat -= 0.20f;
        s.inwardK -= 0.13f;
    }

    return s;
}

float profileSimilarity (const HitFeatures& f, float transient, float lowRatio, float highRatio, float zcr) noexcept
{
    const float distance = transientWeight * std::abs (f.transient - transient) / std::max (transient, transientFloor)
                           + lowRatioWeight * std::abs (f.lowRatio - lowRatio)
                           + highRatioWeight * std::abs (f.highRatio - highRatio)
                           + zcrWeight * std::abs (f.zcr - zcr) / std::max (zcr, zcrFloor);
    return clamp01 (1.0f - distance);
}

void addLearnedBias (HitScores& scores, const HitFeatures& f, const std::array<HitProfile, numLearnableClasses>& p) noexcept
{
    float* classScores[numLearnableClasses] = { &scores.kick, &scores.snare, &scores.hiHat };

    for (size_t c = 0; c < (size_t) numLearnableClasses; ++c)
    {
        const int count = p[c].count.load();

        if (count <= 0)
            continue;

        const float weight = std::clamp (0.24f + 0.085f * (float) count, 0.15f, 0.58f);
        *classScores[c] += weight * profileSimilarity (f, p[c].transient, p[c].lowRatio, p[c].highRatio, p[c].zcr);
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
    d.confidence = best < 0.01f ? 0.0f : clamp01 (2.7f * (best - runnerUp) + 0.48f);

    if (d.hitClass == (int) HitClass::Kick)
    {
        d.holdSeconds = 0.06f;
        d.threshold = 0.5f;
    }
    else if (best - s.kick < 0.1f && f.lowRatio > 0.56f && f.transient > 0.0012f)
    {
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

HitDecision readTimbre (const HitDecision& fromScores, const Timbre& t) noexcept
{
    const float centroidOctaves = t[12], lowShare = t[14];
    int plain = 0;

    if (centroidOctaves < -0.5f || lowShare > 0.6f)
        plain = (int) HitClass::Kick;
    else if (centroidOctaves <= 1.0f && lowShare < 0.1f)
        plain = (int) HitClass::Snare;
    else if (centroidOctaves > 1.0f && fromScores.hitClass != (int) HitClass::InwardK)
        plain = (int) HitClass::HiHat;

    if (plain == 0 || plain == fromScores.hitClass)
        return fromScores;

    HitDecision d = fromScores;
    d.hitClass = plain;
    d.confidence = std::max (0.6f, fromScores.confidence);
    d.holdSeconds = plain == (int) HitClass::Kick ? 0.06f : 0.042f;
    return d;
}

float timbreDistance (const Timbre& a, const Timbre& b) noexcept
{
    float sum = 0.0f;

    for (size_t i = 0; i < a.size(); ++i)
    {
        const float d = (a[i] - b[i]) / timbreSpread[i];
        sum += d * d;
    }

    return std::sqrt (sum);
}

ExampleDistances exampleDistances (const Timbre& timbre, const std::array<HitProfile, numLearnableClasses>& profiles) noexcept
{
    ExampleDistances result;

    for (size_t c = 0; c < profiles.size(); ++c)
    {
        const auto& p = profiles[c];
        const int count = std::clamp (p.exampleCount.load(), 0, maxExamples);

        for (int e = 0; e < count; ++e)
        {
            Timbre example;

            for (size_t i = 0; i < example.size(); ++i)
                example[i] = p.examples[(size_t) e][i].load (std::memory_order_relaxed);

            const float d = timbreDistance (timbre, example);

            if (result.distance[c] < 0.0f || d < result.distance[c])
                result.distance[c] = d;
        }
    }

    return result;
}

HitCall callHit (const HitDecision& untaught, const ExampleDistances& examples) noexcept
{
    if (! examples.anyTaught())
        return { untaught.hitClass, untaught.confidence };

    int best = 0;
    float bestScore = 0.0f, nearest = 0.0f, runnerUp = -1.0f;

    for (int c = 1; c <= numLearnableClasses; ++c)
    {
        const float d = examples.distance[(size_t) c - 1];

        if (d < 0.0f)
            continue;

        const float score = d - (c == untaught.hitClass ? untaughtHeadStart : 0.0f);

        if (best == 0 || score < bestScore)
        {
            if (best != 0)
                runnerUp = bestScore;

            best = c;
            bestScore = score;
        }
        else if (runnerUp < 0.0f || score < runnerUp)
        {
            runnerUp = score;
        }

        nearest = nearest == 0.0f ? d : std::min (nearest, d);
    }

    const bool untaughtHasExamples = untaught.hitClass >= 1 && untaught.hitClass <= numLearnableClasses
                                     && examples.distance[(size_t) untaught.hitClass - 1] >= 0.0f;

    if (! untaughtHasExamples && untaught.hitClass != 0 && nearest > unlikeAnyExample)
        return { untaught.hitClass, untaught.confidence };

    // Strength from how much nearer the winner lies than the runner-up.
    const float margin = runnerUp >= 0.0f ? (runnerUp - bestScore) / std::max (1.0e-6f, runnerUp + bestScore)
                                          : 1.0f - nearest / (2.0f * unlikeAnyExample);
    return { best, 0.5f + 0.5f * clamp01 (margin) };
}

} // namespace voxtram
