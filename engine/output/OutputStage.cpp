#include "engine/output/OutputStage.h"

#include "engine/maths/DspMath.h"
#include "engine/output/OutputTargets.h"

namespace voxtram
{

void OutputStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    fs = std::max (1.0, spec.sampleRate);
    const juce::dsp::ProcessSpec mono { fs, std::max (1u, spec.maximumBlockSize), 1 };

    for (auto* lp : { &lowPassLeft, &lowPassRight })
    {
        lp->setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
        lp->setCutoffFrequency ((float) std::max (1.0, designableCornerHz (4200.0, fs)));
        lp->prepare (mono);
    }

    reset();
}

void OutputStage::reset() noexcept
{
    lowPassLeft.reset();
    lowPassRight.reset();
    trim = trimApproach = 0.0f;
    appliedGain = -1.0f; // none yet
}

void OutputStage::jumpTrimTo (float db) noexcept
{
    trim = trimApproach = db;
}

float OutputStage::trimTargetDb (int target, float measuredLufs) noexcept
{
    const auto& row = outputTarget (target);
    float w = row.trimBaseDb;

    // Only ever pulls down a programme that measures louder than its target.
    if (target != 0)
        w += std::clamp (0.35f * (row.targetLufs - measuredLufs), -6.0f, 0.0f);

    return w;
}

float OutputStage::stage (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto& s = settings;
    const auto& row = outputTarget (s.target);
    // The target moves in steps, each time the integrated loudness is
    // measured again (every 100 ms). Two lags in series turn the steps into
    // a curve with no corners, slow against the steps, so that the trim
    // does not ride a steady tone with sidebands 10 Hz apart (one lag of
    // 128 ms left them at -74 dBc).
    const float share = shareOver (buffer.getNumSamples(), trimLagSeconds, fs);
    trimApproach += (trimTargetDb (s.target, s.measuredLufs) - trimApproach) * share;
    trim += (trimApproach - trim) * share;

    const float effectiveCeilingDb = std::min (row.ceilingOffsetDb, s.limiterCeilingDb);
    const float preGain = s.limiterOn ? dbToGain (effectiveCeilingDb - row.ceilingOffsetDb) : 1.0f;
    const float total =
        dbToGain (outputPadsDb[(size_t) std::clamp (s.pad, 0, 2)]) * dbToGain (s.outputGainDb) * dbToGain (trim) * preGain;

    // From the last block's gain to this one's over the block, so that a
    // moving trim makes no steps at the block's edges.
    const float from = appliedGain < 0.0f ? total : appliedGain;
    appliedGain = total;

    if (! buffer.hasBeenCleared())
        buffer.applyGainRamp (0, buffer.getNumSamples(), from, total);

    return effectiveCeilingDb;
}

void OutputStage::speaker (juce::AudioBuffer<float>& buffer) noexcept
{
    const int index = std::clamp (settings.speaker, 0, 3);

    if (index == 0)
    {
        lowPassLeft.reset();
        lowPassRight.reset();
        return;
    }

    const auto& row = speakerVoicings[(size_t) index];
    const double corner = designableCornerHz (row.lowPassHz, fs);
    const bool hasLowPass = corner > 0.0; // above Nyquist the low-pass would pass everything

    if (hasLowPass)
    {
        lowPassLeft.setCutoffFrequency ((float) corner);
        lowPassRight.setCutoffFrequency ((float) corner);
    }

    const float g = dbToGain (row.gainDb);
    const float mix = row.mix;
    juce::dsp::FirstOrderTPTFilter<float>* filters[] = { &lowPassLeft, &lowPassRight };

    for (int c = 0; c < std::min (2, buffer.getNumChannels()); ++c)
    {
        float* x = buffer.getWritePointer (c);
        auto& lp = *filters[c];

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float filtered = hasLowPass ? lp.processSample (0, x[i]) : x[i];
            x[i] = ((1.0f - mix) * x[i] + mix * filtered) * g;
        }
    }
}

} // namespace voxtram
