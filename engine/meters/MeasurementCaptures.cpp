#include "engine/meters/MeasurementCaptures.h"

#include "engine/maths/DspMath.h"

namespace voxtram
{
namespace
{
// The frame's two sides (the left twice for a mono block); false when either
// is not a finite number, so that such a frame is left out of a measurement.
bool readFrame (const juce::AudioBuffer<float>& buffer, int i, float& l, float& r) noexcept
{
    l = buffer.getReadPointer (0)[i];
    r = buffer.getNumChannels() > 1 ? buffer.getReadPointer (1)[i] : l;
    return std::isfinite (l) && std::isfinite (r);
}

// Hands each finite frame of the block, up to what the run still has to
// hear, to `frame`; true when the run completes in this block.
template <typename Frame>
bool consumeFrames (const juce::AudioBuffer<float>& buffer, int& remaining, Frame&& frame) noexcept
{
    if (remaining <= 0 || buffer.getNumChannels() == 0)
        return false;

    const int n = std::min (remaining, buffer.getNumSamples());

    for (int i = 0; i < n; ++i)
    {
        float l, r;

        if (readFrame (buffer, i, l, r))
            frame (l, r);
    }

    remaining -= n;
    return remaining == 0;
}
} // namespace

//==============================================================================
void CalibrateCapture::start (double sampleRate) noexcept
{
    total = remaining = (int) (seconds * std::max (1.0, sampleRate));
    peak = 0.0f;
    sumOfSquares = 0.0;
    count = 0;
    noiseFloor = 1.0f;
    envelope = -1.0f;
}

bool CalibrateCapture::consume (const juce::AudioBuffer<float>& buffer) noexcept
{
    // envelope: level follower (fast down, slow up); noiseFloor: follows the
    // envelope down quickly and up very slowly.
    return consumeFrames (buffer, remaining,
                          [this] (float l, float r)
                          {
        const float a = std::max (std::abs (l), std::abs (r));
        peak = std::max (peak, a);
        sumOfSquares += (double) a * a;
        ++count;

        if (envelope < 0.0f)
            envelope = std::max (a, 1.0e-6f);
        else
            envelope += (a - envelope) * (a < envelope ? 0.035f : 0.0012f);

        if (noiseFloor >= 1.0f)
            noiseFloor = envelope;
        else if (noiseFloor > envelope)
            noiseFloor = 0.18f * envelope + 0.82f * noiseFloor;
        else
            noiseFloor += (envelope - noiseFloor) * 0.0002f;
    });
}

CalibrateCapture::Settings CalibrateCapture::settings() const noexcept
{
    const auto rms = (float) std::sqrt (sumOfSquares / std::max (1, count));
    const float pk = std::max (peak, 1.0e-4f);
    const float fl = std::max (noiseFloor, 1.0e-5f);
    return { std::clamp (3.2f * fl, 0.02f, 0.25f), std::clamp (0.26f + 1.45f * (0.13f - rms), 0.08f, 0.48f),
             std::clamp (0.4f + 0.14f * std::log10 (std::max (pk / fl, 1.0f)), 0.35f, 0.85f) };
}

float CalibrateCapture::floorDb() const noexcept
{
    return gainToDb (std::max (std::max (noiseFloor, 1.0e-5f), 1.0e-6f));
}
float CalibrateCapture::peakDb() const noexcept
{
    return gainToDb (std::max (std::max (peak, 1.0e-4f), 1.0e-6f));
}

//==============================================================================
void AnalyzeCapture::start (double sampleRate) noexcept
{
    total = remaining = (int) (seconds * std::max (1.0, sampleRate));
    sumOfSquares = 0.0;
    count = 0;
    peak = 0.0f;
}

bool AnalyzeCapture::consume (const juce::AudioBuffer<float>& buffer) noexcept
{
    return consumeFrames (buffer, remaining,
                          [this] (float l, float r)
                          {
        const float m = 0.5f * (l + r);
        sumOfSquares += (double) m * m;
        ++count;
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
    });
}

AnalyzeCapture::Measurement AnalyzeCapture::measurement() const noexcept
{
    const float rmsDb = gainToDb (std::max ((float) std::sqrt (sumOfSquares / std::max (1, count)), 1.0e-6f));
    return { rmsDb, gainToDb (std::max (peak, 1.0e-6f)), rmsDb - 0.691f };
}

AnalyzeCapture::Settings AnalyzeCapture::settingsFor (const Measurement& m) noexcept
{
    const float crest = std::max (0.0f, m.peakDb - m.rmsDb);
    const float over = std::max (0.0f, m.lufsEstimate + 14.0f);
    return { std::clamp (-1.1f - 0.55f * over, -5.5f, -0.8f),
             std::clamp (0.62f - 0.024f * (crest - 11.0f) - 0.035f * over, 0.16f, 0.70f),
             std::clamp (0.66f - 0.018f * over, 0.38f, 0.84f) };
}

//==============================================================================
void MeasurementCaptures::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    fs = std::max (1.0, spec.sampleRate);
    reset();
}

void MeasurementCaptures::reset() noexcept
{
    calibrate.stop();
    analyze.stop();
}

namespace
{
// One run's flags in the status.
struct RunFlags
{
    std::atomic<bool>&requested, &running, &done, &noInput;
    std::atomic<float>& progress;
};

// The state machine both captures share: a request starts a run, the run
// measures block after block, and when it completes it either publishes
// (heard input) or says it heard nothing. `done` is left standing when a run
// starts: it says a finished run's result is there to read, and that result
// stands until another run publishes (see CaptureStatus). Returns what
// `publish` returned for a run that completed with input.
template <typename Capture, typename Publish>
auto runCapture (Capture& capture, double fs, const juce::AudioBuffer<float>& buffer, RunFlags flags, Publish publish) noexcept
    -> decltype (publish())
{
    if (flags.requested.exchange (false))
    {
        capture.start (fs);
        flags.noInput = false;
        flags.running = true;
        flags.progress = 0.0f;
    }

    decltype (publish()) chosen;

    if (! capture.isRunning())
        return chosen;

    const bool finished = capture.consume (buffer);
    flags.progress = capture.progress();

    if (finished)
    {
        if (capture.heardInput())
        {
            chosen = publish();
            flags.done = true;
        }
        else
        {
            flags.noInput = true;
        }

        flags.running = false;
        flags.progress = 1.0f;
    }

    return chosen;
}
} // namespace

MeasurementCaptures::Outcome MeasurementCaptures::process (const juce::AudioBuffer<float>& buffer, CaptureStatus& status) noexcept
{
    Outcome outcome;

    outcome.calibrated = runCapture (calibrate, fs, buffer,
                                     { status.calibrateRequested, status.calibrating, status.calibrateDone,
                                       status.calibrateNoInput, status.calibrateProgress },
                                     [this, &status]
                                     {
        const auto s = calibrate.settings();
        auto& r = status.calibrateResult;
        r.gate = s.gate;
        r.loudness = s.loudness;
        r.smart = s.smart;
        r.floorDb = calibrate.floorDb();
        r.peakDb = calibrate.peakDb();
        return std::optional<CalibrateCapture::Settings> (s);
    });

    outcome.analysed = runCapture (
        analyze, fs, buffer,
        { status.analyzeRequested, status.analyzing, status.analyzeDone, status.analyzeNoInput, status.analyzeProgress },
        [this, &status]
        {
        const auto m = analyze.measurement();
        const auto s = AnalyzeCapture::settingsFor (m);
        auto& r = status.analyzeResult;
        r.rmsDb = m.rmsDb;
        r.peakDb = m.peakDb;
        r.lufsEstimate = m.lufsEstimate;
        r.ceiling = s.ceilingDb;
        r.attack = s.attack;
        r.sustain = s.sustain;
        return std::optional<AnalyzeCapture::Settings> (s);
        });

    return outcome;
}

} // namespace voxtram
