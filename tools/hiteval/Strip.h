#pragma once

#include "core/parameters/EngineParameterRows.h"
#include "engine/chain/EngineStatus.h"
#include "engine/chain/VoxtramEngine.h"

#include <memory>

namespace voxtram::hiteval
{

// The strip as the plug-in runs it with every parameter at its default: the
// engine alone, prepared for the plug-in's two channels, with no host around
// it.
class Strip
{
public:
    // How readily sounds count as hits, from the next prepare on.
    void setOnsetTuning (const HitOnsetTuning& tuning)
    {
        if (auto* d = engine->hitDetector())
            d->setOnsetTuning (tuning);
    }

    void prepare (double sampleRate, int blockSize)
    {
        engine->prepare (sampleRate, blockSize, parameters, 2);
        status.startStream();
    }

    void process (juce::AudioBuffer<float>& block)
    {
        juce::ScopedNoDenormals noDenormals;
        engine->process (block, parameters, status);
    }

    void startLearning (int hitClass)
    {
        if (auto* detector = engine->hitDetector())
            detector->learnRequest = hitClass;
    }

    int learnMode() const { return detector() != nullptr ? detector()->learningClass.load() : 0; }
    int learnedMask() const { return detector() != nullptr ? detector()->learnedMask.load() : 0; }
    const HitDetector* detector() const { return engine->hitDetector(); }
    HitDetector* detector() { return engine->hitDetector(); }

private:
    EngineParameters parameters = defaultEngineParameters();
    std::unique_ptr<VoxtramEngine> engine = std::make_unique<VoxtramEngine>();
    EngineStatus status;
};

} // namespace voxtram::hiteval
