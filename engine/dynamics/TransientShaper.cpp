#include "engine/dynamics/TransientShaper.h"

#include "engine/filters/MonoFilterBlock.h"
#include "engine/maths/DspMath.h"

namespace voxtram
{

void TransientShaper::prepare (const juce::dsp::ProcessSpec& spec)
{
    detection.setSize (2, std::max (1, (int) spec.maximumBlockSize), false, false, false);
    sampleRate = std::max (1.0, spec.sampleRate);
    attackCoefficient = onePoleCoefficient (sampleRate, 0.0008);
    releaseCoefficient = onePoleCoefficient (sampleRate, 0.02);
    gainCoefficient = onePoleCoefficient (sampleRate, 0.014);

    const auto lowPass = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 160.0f, 0.707f);

    for (auto& s : state)
        s.lowPass.coefficients = lowPass;

    reset();
}

void TransientShaper::reset() noexcept
{
    for (auto& s : state)
    {
        s.lowPass.reset();
        s.fast = s.slow = s.gainDb = 0.0f;
    }
}

void TransientShaper::setSettings (const Settings& settings) noexcept
{
    active = settings.active;
    attackShape = settings.attack;
    sustainShape = settings.sustain;

    const double releaseMs = 5.0 + 195.0 * sustainShape;
    slowCoefficient = (float) (1.0 - std::exp (-1.0 / (releaseMs * sampleRate * 0.001)));
}

float TransientShaper::applyGain (int channel, float x, float low) noexcept
{
    auto& s = state[(size_t) channel];
    const float d = std::abs (low);
    float targetDb = 0.0f;

    if (active)
    {
        s.fast += (d - s.fast) * (d > s.fast ? attackCoefficient : releaseCoefficient);
        s.slow += (d - s.slow) * slowCoefficient;

        if (s.slow > 4.0e-6f || s.fast > 4.0e-6f)
        {
            const float q = clamp01 (std::max (s.fast - s.slow, 0.0f) / (s.slow + 2.5e-5f) * 0.58f);
            const float l = clamp01 (2.25f * q);
            const float w = clamp01 (s.slow / (s.fast + 1.0e-6f));
            const float v =
                5.8f * attackShape * q - 6.4f * (1.0f - sustainShape) * (0.22f + 0.48f * attackShape) * (1.0f - 0.85f * l) * w;
            targetDb = std::clamp (v, maxCutDb, maxBoostDb);
        }
    }
    else
    {
        s.fast -= s.fast * releaseCoefficient;
        s.slow -= s.slow * slowCoefficient;
    }

    s.gainDb += (targetDb - s.gainDb) * gainCoefficient;

    // 10^(dB/20) as e^(dB ln10/20); the gain never leaves -4.8..+5.8 dB.
    return x * std::exp (s.gainDb * 0.11512925464970229f);
}

void TransientShaper::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min (2, buffer.getNumChannels());

    const int n = buffer.getNumSamples();

    if (n > detection.getNumSamples())
        detection.setSize (2, n, false, false, true); // a block larger than announced

    for (int c = 0; c < channels; ++c)
    {
        float* x = buffer.getWritePointer (c);
        float* low = detection.getWritePointer (c);
        std::copy (x, x + n, low);
        filterInPlace (state[(size_t) c].lowPass, low, n);

        for (int i = 0; i < n; ++i)
            x[i] = applyGain (c, x[i], low[i]);
    }
}

} // namespace voxtram
