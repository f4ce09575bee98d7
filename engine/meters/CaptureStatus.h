#pragma once

#include <atomic>

namespace voxtram
{

// What CALIBRATE and ANALYZE publish for the editor, and the requests the
// editor raises. Every field is a separate lock-free atomic; a reader may see
// values from different blocks.
//
// For either run: `...Requested` starts it at the next block; while it runs,
// `calibrating`/`analyzing` is set and `...Progress` climbs to 1. A run that
// hears something writes its result and sets `...Done`; one that hears
// nothing (its peak never above -80 dBFS) sets `...NoInput` (cleared when a
// run starts), writes nothing, and the previous result stands.
//
// `...Done` says the result holds a finished run's figures, the ones whose
// settings were written: it stays set while a later run goes, after a later
// run stopped by a new stream or one that heard nothing, since that result
// still stands, and the editor shows it. The end of the run one asked for is
// `calibrating`/`analyzing` falling.
struct CaptureStatus
{
    struct CalibrateResult
    {
        std::atomic<float> gate { 0.0f }, loudness { 0.0f }, smart { 0.0f }, floorDb { -90.0f }, peakDb { 0.0f };
    };

    struct AnalyzeResult
    {
        std::atomic<float> rmsDb { -90.0f }, peakDb { -90.0f }, lufsEstimate { -70.0f }, ceiling { -1.0f }, attack { 0.42f },
            sustain { 0.52f };
    };

    std::atomic<bool> calibrateRequested { false }, calibrating { false }, calibrateDone { false };
    std::atomic<float> calibrateProgress { 0.0f };
    CalibrateResult calibrateResult;

    std::atomic<bool> analyzeRequested { false }, analyzing { false }, analyzeDone { false };
    std::atomic<float> analyzeProgress { 0.0f };
    AnalyzeResult analyzeResult;

    std::atomic<bool> calibrateNoInput { false }, analyzeNoInput { false };

    // A new stream: neither run goes on. Requests, results and whether the
    // last run finished stand.
    void stopRuns() noexcept
    {
        calibrating = false;
        calibrateProgress = 0.0f;
        analyzing = false;
        analyzeProgress = 0.0f;
    }
};

} // namespace voxtram
