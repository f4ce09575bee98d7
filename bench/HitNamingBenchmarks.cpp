// The hit engine's naming: the learned map read once per hit, the search of
// the performer's examples, and the detector per frame, untaught and with
// every class's examples full.

#include "BenchSupport.h"

#include "engine/hits/HitDetector.h"
#include "engine/hits/HitExamples.h"
#include "engine/hits/HitModel.h"

using namespace voxtram;

namespace
{
// Prints spread as the map's training material is: each value its mean plus
// a normal deviate of its scale.
HitPrint plausiblePrint (juce::Random& random)
{
    HitPrint print {};

    for (int i = 0; i < printSize; ++i)
    {
        const float gauss = (random.nextFloat() + random.nextFloat() + random.nextFloat() - 1.5f) * 2.0f;
        print[(size_t) i] = hitmodel::inputMean[i] + gauss * hitmodel::inputScale[i];
    }

    return print;
}

HitProfileSet everyClassFull()
{
    HitProfileSet set;
    juce::Random random (7);

    for (int c = 0; c < numExampleClasses; ++c)
    {
        set.printCount[(size_t) c] = maxPrints;

        for (auto& example : set.prints[(size_t) c])
        {
            const auto print = plausiblePrint (random);
            std::copy (print.begin(), print.end(), example.begin());
            example.back() = 3.0f;
        }
    }

    return set;
}

// Reports the cost per hit named, in nanoseconds.
void reportPerHit (benchmark::State& state)
{
    state.counters["ns_per_hit"] =
        benchmark::Counter (1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The map read for one hit: its class and its place among the examples.
void hitModelRead (benchmark::State& state)
{
    juce::Random random (3);
    std::array<HitPrint, 64> prints;

    for (auto& p : prints)
        p = plausiblePrint (random);

    size_t i = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (hitmodel::read (prints[i]));
        i = (i + 1) % prints.size();
    }

    reportPerHit (state);
}

// The three nearest of a full bank (48 examples in each of five classes).
void hitNearestExamples (benchmark::State& state)
{
    HitExampleBank bank;
    bank.load (everyClassFull());
    juce::Random random (5);
    std::array<hitmodel::Embedding, 64> embeddings;

    for (auto& e : embeddings)
        e = hitmodel::read (plausiblePrint (random)).embedding;

    std::array<HitExampleBank::Neighbour, HitExampleBank::maxNeighbours> nearest;
    size_t i = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (bank.nearest (embeddings[i], 3, nearest));
        i = (i + 1) % embeddings.size();
    }

    reportPerHit (state);
}

// The detector per frame over a beatbox-like programme (a burst every 100 ms).
void runDetector (benchmark::State& state, bool taught)
{
    constexpr int blockSize = 128;
    HitDetector detector;
    detector.prepare (bench::sampleRate);

    if (taught)
        detector.loadProfiles (everyClassFull());

    juce::AudioBuffer<float> buffer (2, blockSize);
    bench::Programme programme (2);

    for (auto _ : state)
    {
        programme.next (buffer);
        benchmark::DoNotOptimize (detector.process (buffer));
    }

    bench::reportFrames (state, blockSize);
}

void hitDetectorUntaught (benchmark::State& state)
{
    runDetector (state, false);
}
void hitDetectorTaught (benchmark::State& state)
{
    runDetector (state, true);
}
} // namespace

BENCHMARK (hitModelRead);
BENCHMARK (hitNearestExamples);
BENCHMARK (hitDetectorUntaught);
BENCHMARK (hitDetectorTaught);
