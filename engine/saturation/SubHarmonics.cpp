/*
 * Splits off the lows with a one-pole filter, drives them through tanh and adds a small share of
 * the difference to the untouched input. The filter state carries over between blocks, and
 * prepare() sets its coefficient.
 */
#include "engine/saturation/SubHarmonics.h"

#include "engine/maths/DspMath.h"
#include "engine/maths/StereoPair.h"

namespace voxtram
{

void SubHarmonics::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    const double v = 1.0 / std::max (1.0, spec.sampleRate);
    coefficient = (float) (v / (v + 0.0010268061)); // 155 Hz one-pole
    reset();
}

void SubHarmonics::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const float subAmount = block.subAmount, amount = block.amount;
    if (buffer.getNumChannels() == 0)
        return;

    const bool stereo = buffer.getNumChannels() > 1;
    const int n = buffer.getNumSamples();
    const auto c = StereoPair::both (coefficient);
    // At subAmount 0.5 the drive is 2.88 and, with amount 1, the scale 0.0325. At subAmount 0 they
    // are still 1.18 and 0.01, so it takes amount 0 to silence the residue.
    const auto drive = StereoPair::both (1.18f + 3.4f * subAmount);
    const auto scale = StereoPair::both ((0.01f + 0.045f * subAmount) * clamp01 (amount));

    // lp: the one-pole low band of each side (R = L for a mono block); only
    // the residue tanh(drive lp) - lp is added.
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : nullptr;
    auto lp = StereoPair::of (lowLeft, lowRight);

    for (int i = 0; i < n; ++i)
    {
        const auto x = StereoPair::of (left[i], stereo ? right[i] : left[i]);
        lp += (x - lp) * c;
        const auto y = x + (tanh (drive * lp) - lp) * scale;
        left[i] = y.left();

        if (stereo)
            right[i] = y.right();
    }

    lowLeft = lp.left();
    lowRight = lp.right();
}

} // namespace voxtram
