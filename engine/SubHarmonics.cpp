/*
 * Thickens the bass by following the low band of each side with a one-pole filter, bending it
 * through a tanh and mixing a little of the difference back in, with the filter state carried from
 * block to block and cleared by prepare.
 */
#include "SubHarmonics.h"

#include "DspMath.h"
#include "FastTanh.h"

namespace voxtram
{

void SubHarmonics::prepare (double sampleRate) noexcept
{
    const double v = 1.0 / std::max (1.0, sampleRate);
    // At 44100 Hz this gives about 0.0216, the share of the remaining distance the low band covers
    // per sample.
    coefficient = (float) (v / (v + 0.0010268061)); // 155 Hz one-pole
    reset();
}

void SubHarmonics::process (juce::AudioBuffer<float>& buffer, float subAmount, float amount) noexcept
{
    if (buffer.getNumChannels() == 0)
        return;

    const bool stereo = buffer.getNumChannels() > 1;
    const int n = buffer.getNumSamples();
    const float c = coefficient;
    const float drive = 1.18f + 3.4f * subAmount;
    const float scale = (0.01f + 0.045f * subAmount) * clamp01 (amount);

    // lpL, lpR: the one-pole low band of each side; only the residue
    // tanh(drive lp) - lp is added.
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : nullptr;
    float lpL = lowLeft, lpR = lowRight;

    for (int i = 0; i < n; ++i)
    {
        const float l = left[i];
        const float r = stereo ? right[i] : l;
        lpL += (l - lpL) * c;
        lpR += (r - lpR) * c;
        // With subAmount and amount at 1, drive is 4.58 and scale 0.055: a low band of 0.1 bends
        // to about 0.43, so about 0.018 is added.
        left[i] = l + ((float) fastTanh ((double) (drive * lpL)) - lpL) * scale;

        if (stereo)
            right[i] = r + ((float) fastTanh ((double) (drive * lpR)) - lpR) * scale;
    }

    lowLeft = lpL;
    lowRight = lpR;
}

} // namespace voxtram
