#pragma once

#include "engine/meters/CaptureStatus.h"

#include <atomic>
#include <cstdint>

namespace voxtram
{

// Values the audio thread publishes for the editor, plus the two requests the
// editor raises (CALIBRATE and ANALYZE's, with their progress and results, in
// the captures' own part). Every field is a separate lock-free atomic; a
// reader may see values from different blocks.
struct EngineStatus : CaptureStatus
{
    std::atomic<float> outputPeakLeft { 0.0f }, outputPeakRight { 0.0f }; // linear, last block

    // Blocks processed so far, bypassed ones included: while it stands still
    // no audio runs, and a request waits for it.
    std::atomic<uint32_t> blocksProcessed { 0 };

    std::atomic<int> detectedHitClass { 0 };
    std::atomic<float> detectedHitStrength { 0.0f };

    // The last hit heard: its class, the input sample where its sound starts
    // (counted from preparation) and the number of hits heard since
    // preparation, written in that order, so that a reader who sees the
    // count unchanged before and after reading the other two read one hit.
    std::atomic<int> lastHitClass { 0 };
    std::atomic<int64_t> lastHitOnsetSample { 0 };
    std::atomic<uint32_t> hitCount { 0 };

    std::atomic<float> measuredLufs { -70.0f }, shortTermLufs { -70.0f }, truePeakDb { -90.0f };
    std::atomic<float> targetLufs { -14.0f };

    // A new stream (the engine prepared again): no hit heard yet, the meters
    // and the assistants' runs back at rest. Requests and finished results stand.
    void startStream() noexcept
    {
        detectedHitClass = 0;
        detectedHitStrength = 0.0f;
        lastHitClass = 0;
        lastHitOnsetSample = 0;
        hitCount = 0;
        targetLufs = -14.0f;
        measuredLufs = -70.0f;
        truePeakDb = -90.0f;
        stopRuns();
    }
};

} // namespace voxtram
