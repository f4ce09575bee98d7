#include "engine/hits/HitClassifier.h"

#include "engine/maths/DspMath.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{
namespace
{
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

HitCall callFromMap (const HitPrint& print, const hitmodel::Reading& reading, float peakDb, const HitExampleBank& bank) noexcept
{
    const HitCall untaught { reading.hitClass, reading.confidence, hitmodel::growthDb (print, peakDb) };
    std::array<HitExampleBank::Neighbour, HitExampleBank::maxNeighbours> near {};
    const int found = bank.nearest (reading.embedding, MapNaming::neighbours, near);

    if (found == 0 || near[0].distance > MapNaming::nearEnough)
        return untaught;

    // Each neighbour votes by its closeness; the map's reading adds a little.
    std::array<float, numExampleClasses> votes {};
    float total = 0.0f;

    for (int n = 0; n < found; ++n)
    {
        const float weight = 1.0f / (near[(size_t) n].distance + 0.05f);
        votes[(size_t) near[(size_t) n].hitClass] += weight;
        total += weight;
    }

    for (auto& v : votes)
        v /= total;

    for (int c = 1; c < numExampleClasses; ++c)
        votes[(size_t) c] += MapNaming::mapShare * reading.probability[(size_t) c - 1];

    HitCall call;

    for (int c = 0; c < numExampleClasses; ++c)
        if (votes[(size_t) c] > votes[(size_t) call.hitClass])
            call.hitClass = c;

    call.strength = clamp01 (votes[(size_t) call.hitClass] / (1.0f + MapNaming::mapShare));

    // The growth of the neighbours of that class, or the map's.
    float growth = 0.0f, weights = 0.0f;

    for (int n = 0; n < found; ++n)
        if (near[(size_t) n].hitClass == call.hitClass)
        {
            const float weight = 1.0f / (near[(size_t) n].distance + 0.05f);
            growth += weight * near[(size_t) n].growthDb;
            weights += weight;
        }

    call.growthDb = weights > 0.0f ? std::clamp (growth / weights, 0.0f, 30.0f) : untaught.growthDb;
    return call;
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

HitCall callFromTimbres (const HitCall& untaught, const ExampleDistances& examples) noexcept
{
    if (! examples.anyTaught())
        return untaught;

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
        return untaught;

    // Strength from how much nearer the winner lies than the runner-up.
    const float margin = runnerUp >= 0.0f ? (runnerUp - bestScore) / std::max (1.0e-6f, runnerUp + bestScore)
                                          : 1.0f - nearest / (2.0f * unlikeAnyExample);
    return { best, 0.5f + 0.5f * clamp01 (margin), untaught.growthDb };
}

} // namespace voxtram
