#pragma once

#include "engine/meters/CaptureStatus.h"

#include <juce_dsp/juce_dsp.h>

#include <optional>

namespace voxtram
{

// CALIBRATE: four seconds of raw input give a noise floor, an RMS level and
// a peak, from which the gate, loudness and smart macros are chosen.
class CalibrateCapture
{
public:
    static constexpr double seconds = 4.0;

    struct Settings
    {
        float gate, loudness, smart;
    };

    void start (double sampleRate) noexcept;
    void stop() noexcept { remaining = 0; }
    bool isRunning() const noexcept { return remaining > 0; }

    // Measures the block's samples until the run is complete; true when it
    // completed in this block.
    bool consume (const juce::AudioBuffer<float>& buffer) noexcept;

    float progress() const noexcept { return total > 0 ? 1.0f - (float) remaining / (float) total : 0.0f; }

    // Whether the run heard anything: its peak rose above -80 dBFS.
    bool heardInput() const noexcept { return peak > inputThreshold; }

    Settings settings() const noexcept;
    float floorDb() const noexcept;
    float peakDb() const noexcept;

private:
    static constexpr float inputThreshold = 1.0e-4f; // -80 dBFS

    int remaining = 0, total = 0;
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    int count = 0;
    float envelope = -1.0f;  // -1: unset
    float noiseFloor = 1.0f; // 1 and above: unset
};

// ANALYZE: five seconds of raw input give RMS, peak and a loudness estimate,
// from which the limiter ceiling and the transient shaper are chosen toward
// a -14 LUFS programme.
class AnalyzeCapture
{
public:
    static constexpr double seconds = 5.0;

    struct Settings
    {
        float ceilingDb, attack, sustain;
    };

    struct Measurement
    {
        float rmsDb, peakDb, lufsEstimate;
    };

    void start (double sampleRate) noexcept;
    void stop() noexcept { remaining = 0; }
    bool isRunning() const noexcept { return remaining > 0; }
    bool consume (const juce::AudioBuffer<float>& buffer) noexcept;
    float progress() const noexcept { return 1.0f - (float) remaining / (float) std::max (1, total); }
    bool heardInput() const noexcept { return peak > inputThreshold; }

    Measurement measurement() const noexcept;
    static Settings settingsFor (const Measurement& m) noexcept;

private:
    static constexpr float inputThreshold = 1.0e-4f; // -80 dBFS

    int remaining = 0, total = 0;
    double sumOfSquares = 0.0;
    int count = 0;
    float peak = 0.0f;
};

// Both captures on the raw input, with their requests and published status.
// A run that completes hands back the settings it chose; one that heard
// nothing (its peak never above -80 dBFS) chooses nothing and says so.
class MeasurementCaptures
{
public:
    struct Outcome
    {
        std::optional<CalibrateCapture::Settings> calibrated;
        std::optional<AnalyzeCapture::Settings> analysed;
    };

    // Stops both runs; a request raised before waits for the next block.
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;
    void stopAnalysis() noexcept { analyze.stop(); }

    // Starts a requested run, measures the block for each run going on and
    // publishes progress and results into `status` (see CaptureStatus).
    Outcome process (const juce::AudioBuffer<float>& buffer, CaptureStatus& status) noexcept;

    bool isCalibrating() const noexcept { return calibrate.isRunning(); }
    bool isAnalyzing() const noexcept { return analyze.isRunning(); }

private:
    double fs = 44100.0;
    CalibrateCapture calibrate;
    AnalyzeCapture analyze;
};

} // namespace voxtram
