#include "engine/dynamics/MultibandDynamics.h"

#include "engine/maths/DspMath.h"
#include "engine/maths/FourLanes.h"

namespace voxtram
{
namespace
{
constexpr float limiterBaseDb[] = { -1.0f, -1.8f, -2.8f }; // Punch, Balanced, Clamp
} // namespace

void MultibandDynamics::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = std::max (1.0, spec.sampleRate);
    appliedAtThisRate = false;
    const juce::dsp::ProcessSpec bandSpec { sampleRate, spec.maximumBlockSize, spec.numChannels };
    split.prepare (bandSpec);

    for (auto& c : compressors)
        c.prepare (bandSpec);

    for (auto& l : limiters)
        l.prepare (bandSpec);

    // The high band's compressor reads the smoothed detector: its tones sit
    // high enough for |x|'s folded harmonics to land near them. The band
    // starts at 2.9 kHz, so 2f lies above 5.8 kHz, where the detector's
    // 2 kHz low-passes take it down by 18 dB or more (60 dB at 20 kHz); a
    // sine there reads within half a dB of its peak, as |x| read it.
    high.compress.setDetectorSmoothing (sampleRate, 2000.0);
    setLanes();
    reset();
}

void MultibandDynamics::reset() noexcept
{
    split.reset();
    mixApplied = -1.0f;

    for (auto& c : compressors)
        c.reset();

    for (auto& l : limiters)
        l.reset();

    lowAndMid.reset();
    high.reset();
}

void MultibandDynamics::setLanes() noexcept
{
    lowAndMid.setBand (0, compressors[0], limiters[0]);
    lowAndMid.setBand (2, compressors[1], limiters[1]);
    high.setBand (0, compressors[2], limiters[2]);
}

void MultibandDynamics::setSettings (const Settings& s) noexcept
{
    // The same settings give the same filters and time constants: designing
    // them again every block would only cost time.
    mixTarget = clamp01 (s.mix);

    if (appliedAtThisRate && s.sameDesign (applied))
        return;

    applied = s;
    appliedAtThisRate = true;

    const bool beatbox = ! s.voiceMode;
    const float loud = s.loudAmount, smart = s.smartAmount, smack = s.smackAmount, detail = s.detailAmount;
    const float o = (beatbox ? 1.1f : 0.62f) * s.beastAmount;
    const float base = limiterBaseDb[std::clamp (s.limiterSpeed, 0, 2)];

    lowCrossover = beatbox ? 160.0f : 180.0f;
    highCrossover = beatbox ? 2900.0f : 3200.0f;

    // Fourth-order Linkwitz-Riley crossovers, the low band phase-matched to
    // the upper one, so that with no band acting the bands add up to the
    // input's magnitude. The second-order Butterworth low- and high-pass
    // pairs this split was made of summed to a deep notch at each crossover
    // (about -14 dB at 160 Hz and at 3 kHz, right on a kick's body and the
    // presence band); these add up flat within a hundredth of a dB.
    split.setSettings ({ lowCrossover, highCrossover });

    bands[0] = { beatbox ? 32.0f : 28.0f,
                 s.stage ? 128.0f : 156.0f,
                 std::clamp (1.34f + 0.92f * loud + 0.38f * o, 1.18f, 3.6f),
                 -24.0f + 7.2f * loud,
                 base - 0.8f,
                 70.0f + 70.0f * clamp01 (s.subAmount),
                 beatbox ? 1.0f + 0.46f * s.subAmount + 0.18f * s.beastAmount : 1.0f + 0.2f * s.subAmount };

    bands[1] = { beatbox ? 16.0f - 10.5f * smack : 12.0f,
                 s.stage ? 92.0f : 110.0f,
                 std::clamp (1.55f + 1.32f * loud + 0.82f * smart + 0.48f * o + 0.22f * smack, 1.16f, 4.4f),
                 -25.0f + 11.5f * loud,
                 base,
                 50.0f,
                 beatbox ? 1.0f + 0.34f * detail + 0.34f * smack + 0.1f * s.beastAmount
                         : 1.0f + 0.18f * detail + 0.04f * s.beastAmount };

    bands[2] = { beatbox ? 2.4f : 4.2f,
                 72.0f,
                 std::clamp (1.6f + 1.6f * loud + 1.3f * smart + 0.9f * detail, 1.2f, 5.4f),
                 -24.0f + 12.0f * loud,
                 base - 0.4f,
                 45.0f,
                 beatbox ? 1.0f + 0.28f * detail + 0.16f * smart + 0.15f * s.airAmount + 0.04f * s.beastAmount
                         : 1.0f + 0.16f * detail + 0.1f * s.airAmount };

    for (size_t b = 0; b < 3; ++b)
    {
        compressors[b].setAttack (bands[b].attackMs);
        compressors[b].setRelease (bands[b].releaseMs);
        compressors[b].setRatio (bands[b].ratio);
        compressors[b].setThreshold (bands[b].thresholdDb);
        limiters[b].setThreshold (bands[b].limiterThresholdDb);
        limiters[b].setRelease (bands[b].limiterReleaseMs);
    }

    setLanes();
}

void MultibandDynamics::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();

    if (n == 0 || buffer.getNumChannels() == 0)
        return;

    const bool stereo = buffer.getNumChannels() > 1;
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : nullptr;
    const float g0 = bands[0].gain, g1 = bands[1].gain, g2 = bands[2].gain;
    const float mixFrom = mixApplied < 0.0f ? mixTarget : mixApplied, mixTo = mixTarget;
    const bool mixed = mixFrom < 0.999f || mixTo < 0.999f;
    const float mixStep = mixFrom == mixTo ? 0.0f : (mixTo - mixFrom) / (float) n;
    mixApplied = mixTo;

    // In runs of up to 32 frames, both sides (a mono block's one twice):
    // first the run's three bands, then the bands through their compressors
    // and limiters, six lanes at once, and summed with their gains. Within a
    // frame the split's sections follow one another, and so do a band's
    // compressor and limiter: in two passes the processor overlaps the frames
    // of each, where one pass a frame waits on both chains in turn.
    constexpr int run = 32;
    StereoPair frames[run][3];
    const auto lowAndMidGain = FourLanes::of (g0, g0, g1, g1);
    const auto highGain = StereoPair::both (g2);
    const auto lowAndMidFloor = FourLanes::all (-1.0f), lowAndMidCeiling = FourLanes::all (1.0f);
    const auto highFloor = StereoPair::both (-1.0f), highCeiling = StereoPair::both (1.0f);

    for (int start = 0; start < n; start += run)
    {
        const int m = std::min (run, n - start);

        for (int i = 0; i < m; ++i)
        {
            const auto parts = split.process (StereoPair::of (left[start + i], stereo ? right[start + i] : left[start + i]));
            frames[i][0] = parts.low;
            frames[i][1] = parts.mid;
            frames[i][2] = parts.high;
        }

        for (int i = 0; i < m; ++i)
        {
            // Each limiter's makeup, then its clip at full scale (as
            // juce::jlimit picks, NaN passing).
            const float makeup0 = limiters[0].nextMakeup(), makeup1 = limiters[1].nextMakeup(),
                        makeup2 = limiters[2].nextMakeup();
            const auto a = minOf (maxOf (lowAndMid.process (FourLanes::pairOf (frames[i][0], frames[i][1]))
                                             * FourLanes::of (makeup0, makeup0, makeup1, makeup1),
                                         lowAndMidFloor),
                                  lowAndMidCeiling);
            const auto b = minOf (maxOf (high.process (frames[i][2]) * StereoPair::both (makeup2), highFloor), highCeiling);
            const auto weighted = a * lowAndMidGain;
            auto out = weighted.half<0>() + weighted.half<1>() + b * highGain;

            // What is mixed in unprocessed is the bands' own sum, not the
            // input: the split's sum is an all-pass (half a turn of phase at
            // each crossover), so the processed bands against the input would
            // comb at the crossovers, 2 to 3 dB under the rest at the default
            // amount. The amount moves sample by sample, as every blend does.
            if (mixed)
            {
                const float wet = mixStep == 0.0f ? mixFrom : mixFrom + mixStep * (float) (start + i + 1);
                const auto unprocessed = frames[i][0] + frames[i][1] + frames[i][2];
                out = StereoPair::both (wet) * out + StereoPair::both (1.0f - wet) * unprocessed;
            }

            left[start + i] = out.left();

            if (stereo)
                right[start + i] = out.right();
        }
    }

    split.snapToZero();
    high.compress.snapToZero();
}

} // namespace voxtram
