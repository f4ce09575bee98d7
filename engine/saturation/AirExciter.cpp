#include "engine/saturation/AirExciter.h"

#include "engine/maths/DspMath.h"

namespace voxtram
{

void AirExciter::prepare (const juce::dsp::ProcessSpec& spec)
{
    const double fs = std::max (1.0, spec.sampleRate);
    cornerHz = designableCornerHz (9800.0, fs);

    if (hasAirBand())
    {
        juce::dsp::IIR::Coefficients<float> normalised;
        normalised = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (fs, (float) cornerHz, 0.707f);
        highPass.setCoefficients (normalised.getRawCoefficients());
    }

    envelopeCoefficient = onePoleCoefficient (fs, 0.026);
    reset();
}

void AirExciter::reset() noexcept
{
    highPass.reset();
    energies = StereoPair::both (0.0f);
}

void AirExciter::process (juce::AudioBuffer<float>& buffer, const float* harshTrace) noexcept
{
    const auto& s = block;
    if (! hasAirBand() || buffer.getNumChannels() == 0)
        return;

    const bool stereo = buffer.getNumChannels() > 1;
    const int n = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : nullptr;
    const auto k = StereoPair::both (envelopeCoefficient), drive = StereoPair::both (s.drive);
    const auto amount = StereoPair::both (s.amount), leak = StereoPair::both (0.94f), scale = StereoPair::both (340.0f);
    auto energy = energies;

    // Both sides at once (a mono block's left twice). h: the air band;
    // energy: its mean square, followed over 26 ms.
    for (int i = 0; i < n; ++i)
    {
        const auto x = StereoPair::of (left[i], stereo ? right[i] : left[i]);
        const auto h = highPass.process (x);
        energy += (h * h - energy) * k;
        const auto g = clamp (scale * sqrt (energy), 0.16f, 1.0f)
                       * (harshTrace != nullptr ? StereoPair::both (guardedAmount (s.unguarded, harshTrace[i])) : amount);
        const auto y = x + (tanh (drive * h) - leak * h) * g;
        left[i] = y.left();

        if (stereo)
            right[i] = y.right();
    }

    energies = energy;
}

} // namespace voxtram
