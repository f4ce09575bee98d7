#include "HitDetector.h"

#include <algorithm>
#include <cmath>

namespace voxtram
{

const char* hitClassName (int hitClass) noexcept
{
    switch (hitClass)
    {
        case 1: return "Kick";
        case 2: return "Snare";
        case 3: return "Hi-hat";
        case 4: return "Inward K";
        default: return "None";
    }
}

void HitDetector::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (1.0, newSampleRate);
    clearLearning();
}

HitDetector::Detection HitDetector::process (const juce::AudioBuffer<float>&) noexcept
{
    handleRequests();
    return {};
}

void HitDetector::clearLearning() noexcept
{
    learnClass = 0;
    learnRemaining = 0;
    learnTotal = 0;
    sumTransient = sumLowRatio = sumHighRatio = sumZcr = sumWeight = 0.0f;
    learningClass = 0;
    learnProgress = 0.0f;
}

void HitDetector::handleRequests() noexcept
{
    if (clearLearnRequest.exchange (false))
    {
        for (auto& p : profiles)
        {
            p.transient = 0.0f;
            p.lowRatio = 0.0f;
            p.highRatio = 0.0f;
            p.zcr = 0.0f;
            p.count = 0;
        }

        learnedMask = 0;
        clearLearning();
    }

    // A profile load on the message thread ends any learning pass by zeroing learningClass.
    if (learnClass != 0 && learningClass.load() == 0)
        clearLearning();

    const int request = learnRequest.exchange (0);

    if (request >= 1 && request <= numLearnableClasses)
    {
        clearLearning();
        learnClass = request;
        learnTotal = learnRemaining = std::max (1, (int) std::lround (learnWindowSeconds * sampleRate));
        learningClass = request;
    }
}

HitProfileSet HitDetector::snapshotProfiles() const noexcept
{
    HitProfileSet set;

    for (size_t c = 0; c < profiles.size(); ++c)
    {
        set.transient[c] = profiles[c].transient;
        set.lowRatio[c] = profiles[c].lowRatio;
        set.highRatio[c] = profiles[c].highRatio;
        set.zcr[c] = profiles[c].zcr;
        set.count[c] = profiles[c].count;
    }

    return set;
}

void HitDetector::loadProfiles (const HitProfileSet& set) noexcept
{
    int mask = 0;

    for (size_t c = 0; c < profiles.size(); ++c)
    {
        profiles[c].transient = set.transient[c];
        profiles[c].lowRatio = set.lowRatio[c];
        profiles[c].highRatio = set.highRatio[c];
        profiles[c].zcr = set.zcr[c];

        const int count = std::max (0, set.count[c]);
        profiles[c].count = count;

        if (count > 0)
            mask |= 1 << c;
    }

    learnedMask = mask;
    learnRequest = 0;
    clearLearnRequest = false;
    learningClass = 0;
    learnProgress = 0.0f;
}

} // namespace voxtram
