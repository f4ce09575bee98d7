#pragma once

// What the hit engine's tests share: a detector run over a signal block by
// block, its named hits, learning passes, and rooms of noise or hum.

#include "EngineTestSupport.h"
#include "engine/hits/HitDetector.h"
#include "tools/sounds/BeatboxSounds.h"

#include <gtest/gtest.h>

namespace voxtram::test::hitengine
{
using namespace voxtram::sounds;

constexpr double fs = 48000.0;

struct BlockResult
{
    int start;
    HitDetector::Detection detection;
};

inline std::vector<BlockResult> runDetector (HitDetector& d, const std::vector<float>& x, int block)
{
    std::vector<BlockResult> out;
    juce::AudioBuffer<float> b (1, block);

    for (size_t s = 0; s + (size_t) block <= x.size(); s += (size_t) block)
    {
        std::copy (x.begin() + (long) s, x.begin() + (long) s + block, b.getWritePointer (0));
        out.push_back ({ (int) s, d.process (b) });
    }

    return out;
}

// The class reported for a hit: the first one within 40 ms of its onset.
inline int classAt (const std::vector<BlockResult>& results, int onset, int block)
{
    for (const auto& r : results)
        if (r.start + block > onset && r.start < onset + (int) (0.04 * fs) && r.detection.hitClass != 0)
            return r.detection.hitClass;

    return 0;
}

// Three learning passes of a sound repeated throughout the pass, as many
// times as a pass listens for.
inline void learn (HitDetector& d, Sound sound, int hitClass, float levelDb, int block, int seed)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        d.learnRequest = hitClass;
        runDetector (
            d, makeTake (std::vector<Sound> (HitDetector::passHitsWanted, sound), fs, levelDb, 0.25, seed + pass, 3.0f).samples,
            block);

        while (d.learningClass.load() != 0)
            runDetector (d, std::vector<float> ((size_t) block * 8, 0.0f), block);
    }
}

// The share of a take's hits that read `hitClass`.
inline float shareReading (HitDetector& d, const Take& take, int hitClass, int block)
{
    const auto results = runDetector (d, take.samples, block);
    int reading = 0;

    for (const auto& [onset, sound] : take.hits)
        reading += classAt (results, onset, block) == hitClass ? 1 : 0;

    return (float) reading / (float) take.hits.size();
}

// Every hit the detector names over a signal in blocks of `block` (a last
// partial block included), with the sample at which each was named.
struct NamedHit
{
    int64_t onset, knownAt;
    int hitClass;
    uint32_t number;

    bool operator== (const NamedHit& o) const
    {
        return onset == o.onset && knownAt == o.knownAt && hitClass == o.hitClass && number == o.number;
    }
};

inline std::vector<NamedHit> namedHits (HitDetector& d, const std::vector<float>& x, int block)
{
    std::vector<NamedHit> hits;
    juce::AudioBuffer<float> b (1, block);

    for (size_t s = 0; s < x.size(); s += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, x.size() - s);
        b.setSize (1, n, false, false, true);
        std::copy (x.begin() + (long) s, x.begin() + (long) s + n, b.getWritePointer (0));
        d.process (b);

        for (int h = 0; h < d.numBlockHits(); ++h)
        {
            const auto& hit = d.blockHit (h);
            hits.push_back ({ hit.onsetSample, (int64_t) s + hit.knownAt, hit.hitClass, hit.number });
        }
    }

    return hits;
}

inline std::vector<float> noiseOrHum (bool hum, float rmsDb, double seconds)
{
    juce::Random random (3);
    const float a = std::pow (10.0f, rmsDb / 20.0f);
    std::vector<float> x ((size_t) (seconds * fs));

    for (size_t i = 0; i < x.size(); ++i)
        x[i] = hum ? a * 1.35f
                         * ((float) std::sin (juce::MathConstants<double>::twoPi * 50.0 * (double) i / fs)
                            + 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 150.0 * (double) i / fs))
                   : a * 1.732f * (random.nextFloat() * 2.0f - 1.0f);

    return x;
}

} // namespace voxtram::test::hitengine
