/*
 * Brightens the signal by distorting its top band with a tanh curve and adding the result to the
 * input in place. settings() turns the controls into an amount and a drive for process(), which
 * needs prepare() first and leaves the buffer untouched when there is no air band.
 */
#include "AirExciter.h"

#include "DspMath.h"
#include "FastTanh.h"

namespace voxtram
{

AirExciter::Settings AirExciter::settings (float air, bool eqOn, float eqPct, bool voiceMode, bool popFilter,
                                           float harshEnvelope) noexcept
{
    // With the EQ off, its percentage is ignored and counts as full.
    const float e = eqOn ? clamp01 (eqPct) : 1.0f;
    const float v = voiceMode ? 0.48f : 1.0f;
    const float p = voiceMode ? 0.72f : (popFilter ? 0.62f : 0.82f);
    // Harshness lowers the amount: an envelope of 0.1 gives 0.76, and from about 0.19 up the
    // factor stays at 0.55.
    const float guard = std::clamp (1.0f - 2.4f * harshEnvelope, 0.55f, 1.0f);
    return { std::clamp ((0.03f + 0.19f * air) * e * v * p * guard, 0.0f, 0.3f), 1.75f + 4.6f * air };
}

AirExciter::AirExciter() : coefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
    for (auto& s : state)
        s.highPass.coefficients = coefficients;
}

void AirExciter::prepare (double sampleRate)
{
    const double fs = std::max (1.0, sampleRate);
    cornerHz = designableCornerHz (9800.0, fs);

    // Overwrites the shared object's contents, so both channels' filters get the new design.
    if (hasAirBand())
        *coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (fs, (float) cornerHz, 0.707f);

    envelopeCoefficient = onePoleCoefficient (fs, 0.026);
    reset();
}

void AirExciter::reset() noexcept
{
    for (auto& s : state)
    {
        s.highPass.reset();
        s.energy = 0.0f;
    }
}

void AirExciter::process (juce::AudioBuffer<float>& buffer, const Settings& s) noexcept
{
    if (! hasAirBand())
        return;

    const int channels = std::min (2, buffer.getNumChannels());
    const int n = buffer.getNumSamples();
    const float k = envelopeCoefficient;

    for (int c = 0; c < channels; ++c)
    {
        // h: the air band; energy: its mean square, followed over 26 ms.
        auto& st = state[(size_t) c];
        float* x = buffer.getWritePointer (c);
        float energy = st.energy;

        for (int i = 0; i < n; ++i)
        {
            const float h = st.highPass.processSample (x[i]);
            energy += (h * h - energy) * k;
            // Quiet air gets less: full amount from an RMS of about 0.003, never below 16 % of it.
            const float g = std::clamp (340.0f * std::sqrt (energy), 0.16f, 1.0f) * s.amount;
            x[i] += ((float) fastTanh ((double) (s.drive * h)) - 0.94f * h) * g;
        }

        st.energy = energy;
    }
}

} // namespace voxtram
