#pragma once

#include "engine/dynamics/StereoDynamics.h"
#include "engine/filters/ThreeBandSplit.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace voxtram
{

// The DYN module: three bands split at 160 Hz and 2.9 kHz (180 Hz and
// 3.2 kHz in voice mode) by Linkwitz-Riley crossovers whose bands add up
// flat, each band compressed, then limited, then summed with its own makeup
// gain, and that sum mixed with the bands' own unprocessed sum.
class MultibandDynamics
{
public:
    struct Settings
    {
        float loudAmount = 0, smartAmount = 0, beastAmount = 0, subAmount = 0, detailAmount = 0, smackAmount = 0, airAmount = 0;
        bool voiceMode = false, stage = false;
        int limiterSpeed = 1; // 0 "Punch", 1 "Balanced", 2 "Clamp"
        float mix = 1.0f;     // the processed bands' share against the unprocessed ones, 0..1

        // The same filters and dynamics (the mix aside, which moves alone).
        bool sameDesign (const Settings& o) const noexcept
        {
            return loudAmount == o.loudAmount && smartAmount == o.smartAmount && beastAmount == o.beastAmount
                   && subAmount == o.subAmount && detailAmount == o.detailAmount && smackAmount == o.smackAmount
                   && airAmount == o.airAmount && voiceMode == o.voiceMode && stage == o.stage && limiterSpeed == o.limiterSpeed;
        }
    };

    // What setSettings chose for one band, for inspection.
    struct BandSettings
    {
        float attackMs, releaseMs, ratio, thresholdDb, limiterThresholdDb, limiterReleaseMs, gain;
    };

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Once per block (and may come before prepare, which keeps it). The mix
    // moves over the next block, sample by sample, from the one last applied.
    void setSettings (const Settings& settings) noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    const BandSettings& band (int index) const noexcept { return bands[(size_t) index]; }
    float lowCrossoverHz() const noexcept { return lowCrossover; }
    float highCrossoverHz() const noexcept { return highCrossover; }

private:
    double sampleRate = 44100.0;
    Settings applied;               // what the filters and dynamics were last set up for ...
    bool appliedAtThisRate = false; // ... and whether at the present rate
    float mixTarget = 1.0f;         // the mix the next block moves to ...
    float mixApplied = -1.0f;       // ... from this one (below 0: none yet, no move)
    float lowCrossover = 160.0f, highCrossover = 2900.0f;
    ThreeBandSplit split;
    // Designed by their setters (and the limiters' makeup glides here); the
    // samples run through the lanes below, which copy their settings.
    std::array<StereoCompressor, 3> compressors;
    std::array<StereoLimiter, 3> limiters;

    // A band's compressor and its limiter's two stages, its sides in lanes:
    // the low and mid bands in four (left, right, left, right), the high in two.
    template <int N>
    struct BandLanes
    {
        CompressorLanes<N> compress, gentle, brickWall;

        void reset() noexcept
        {
            compress.reset();
            gentle.reset();
            brickWall.reset();
        }

        // Band b's stages into lanes `lane` and `lane + 1`.
        void setBand (int lane, const StereoCompressor& c, const StereoLimiter& l) noexcept
        {
            for (int side = lane; side < lane + 2; ++side)
            {
                compress.setLane (side, c);
                gentle.setLane (side, l.gentleStage());
                brickWall.setLane (side, l.brickWallStage());
            }
        }

        Lanes<N> process (Lanes<N> x) noexcept { return brickWall.process (gentle.process (compress.process (x))); }
    };

    void setLanes() noexcept;

    BandLanes<4> lowAndMid;
    BandLanes<2> high;
    std::array<BandSettings, 3> bands {};
};

} // namespace voxtram
