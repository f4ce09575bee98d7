#pragma once

#include <juce_dsp/juce_dsp.h>

namespace voxtram
{

// The end of the chain before the limiter: loudness-target trim, output pad,
// output gain and the limiter's pre-gain in one multiply, then the
// "Listening" speaker simulation.
class OutputStage
{
public:
    struct Settings
    {
        int target = 0; // outputtarget
        float limiterCeilingDb = -1.0f;
        bool limiterOn = true;
        int pad = 0; // output: 0 dB, -3 dB, -6 dB
        float outputGainDb = 0.0f;
        float measuredLufs = -70.0f; // integrated loudness of the output so far
        int speaker = 0;             // the speaker choice; 0 "Off"
    };

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void setSettings (const Settings& s) noexcept { settings = s; }

    // Glides the trim one block further (two lags of 0.25 s) and applies the staging gain. Returns
    // the effective ceiling in dB for the limiter.
    float stage (juce::AudioBuffer<float>& buffer) noexcept;

    // Speaker simulation for the speaker choice (0 "Off" does nothing).
    void speaker (juce::AudioBuffer<float>& buffer) noexcept;

    float trimDb() const noexcept { return trim; }

    // Sets the trim where it would have settled (at the start of a stream,
    // where there is nothing yet to glide from).
    void jumpTrimTo (float db) noexcept;

    // The trim a programme measuring `measuredLufs` glides toward.
    static float trimTargetDb (int target, float measuredLufs) noexcept;

private:
    juce::dsp::FirstOrderTPTFilter<float> lowPassLeft, lowPassRight;
    double fs = 44100.0;
    static constexpr double trimLagSeconds = 0.25; // each of the trim's two lags
    float trim = 0.0f, trimApproach = 0.0f;        // the trim, and the first lag on its way to the target
    float appliedGain = -1.0f;                     // the last block's total gain; below 0 before the first
    Settings settings;
};

} // namespace voxtram
