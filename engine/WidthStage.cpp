/*
 * Widens the stereo image above 540 Hz and folds everything below it to the middle. Each side is
 * split in two, and the difference of the highs becomes a side signal that is scaled by f except
 * for its lowest part. Where the sides are nearly alike, a second part made by two different
 * all-passes is added. Filters and follower keep their state between blocks, so prepare must come
 * first and reset starts afresh.
 */
#include "WidthStage.h"

#include "DspMath.h"

namespace voxtram
{

float WidthStage::sideFactor (bool voiceMode, int mixMode, float w) noexcept
{
    if (voiceMode)
        return 1.0f + 0.75f * w;

    static constexpr float perMode[] = { 2.25f, 2.7f, 3.2f }; // Transparent, Small Beast, Total Beast
    return 1.0f + w * perMode[std::clamp (mixMode, 0, 2)];
}

void WidthStage::prepare (double sampleRate, int maxBlock)
{
    const double fs = std::max (1.0, sampleRate);
    const juce::dsp::ProcessSpec mono { fs, (juce::uint32) std::max (1, maxBlock), 1 };

    for (auto* split : { &splitLeft, &splitRight })
    {
        split->setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
        split->setCutoffFrequency ((float) std::max (1.0, designableCornerHz (540.0, fs)));
        split->prepare (mono);
    }

    // An all-pass whose corner lies above Nyquist is left out: it would pass
    // the band unchanged anyway.
    const double cornerA = designableCornerHz (2920.0, fs), cornerB = designableCornerHz (6550.0, fs);
    hasAllPassA = cornerA > 0.0;
    hasAllPassB = cornerB > 0.0;

    for (auto [filter, corner] : { std::pair { &allPassA, cornerA }, std::pair { &allPassB, cornerB } })
    {
        filter->setType (juce::dsp::FirstOrderTPTFilterType::allpass);
        // A filter that is left out has corner 0 and is set to 1 Hz instead; process does not call
        // it.
        filter->setCutoffFrequency ((float) std::max (1.0, corner));
        filter->prepare (mono);
    }

    const double v = 1.0 / fs;
    // About 0.0324 at 44100 Hz.
    followerCoefficient = (float) (v / (v + 0.00067725504)); // 235 Hz
    reset();
}

void WidthStage::reset() noexcept
{
    splitLeft.reset();
    splitRight.reset();
    allPassA.reset();
    allPassB.reset();
    follower = 0.0f;
}

void WidthStage::process (juce::AudioBuffer<float>& buffer, float widthAmount, float f) noexcept
{
    if (buffer.getNumChannels() == 0)
        return;

    const bool stereo = buffer.getNumChannels() > 1;
    const int n = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : nullptr;
    const float decorrelation = widthAmount * 0.92f;
    float fol = follower;

    // low/high: the 540 Hz split of each side; side: the highs' side signal;
    // fol: side below 235 Hz, kept as it is while the rest is scaled by f.
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i];
        const float r = stereo ? right[i] : l;
        float lowL, highL, lowR, highR;
        splitLeft.processSample (0, l, lowL, highL);
        splitRight.processSample (0, r, lowR, highR);

        const float lowMid = 0.5f * (lowL + lowR);
        const float highMid = 0.5f * (highL + highR);
        const float side = 0.5f * (highL - highR);
        fol += (side - fol) * followerCoefficient;
        const float base = fol + (side - fol) * f;
        // Falls from 1 to 0 as the side grows to 1/26, about 0.038, so material that is already
        // wide gets no added decorrelation.
        const float guard = clamp01 (1.0f - 26.0f * std::abs (side));
        const float a = hasAllPassA ? allPassA.processSample (0, highL) : highL;
        const float b = hasAllPassB ? allPassB.processSample (0, highR) : highR;
        const float newSide = base + decorrelation * guard * 0.5f * (a - b);

        // The new side is added on the left and taken off on the right, so in stereo it cancels
        // when both are summed to mono.
        left[i] = lowMid + highMid + newSide;

        if (stereo)
            right[i] = lowMid + highMid - newSide;
    }

    follower = fol;
}

} // namespace voxtram
