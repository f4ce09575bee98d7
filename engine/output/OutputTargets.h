#pragma once

#include <algorithm>
#include <array>

namespace voxtram
{

// One row per `outputtarget` choice: the loudness it aims at, the trim it
// starts from and how far below 0 dBFS its limiter ceiling sits.
struct OutputTarget
{
    float targetLufs, trimBaseDb, ceilingOffsetDb;
};

inline constexpr std::array<OutputTarget, 5> outputTargets { {
    { -14.0f, 0.0f, 0.0f },   // Custom
    { -12.0f, -1.0f, -0.8f }, // Live PA
    { -14.0f, -2.2f, -1.0f }, // YouTube -14 LUFS
    { -16.0f, -3.5f, -1.2f }, // Streaming Safe
    { -23.0f, -8.5f, -2.0f }, // Broadcast -23 LUFS
} };

inline const OutputTarget& outputTarget (int index) noexcept
{
    return outputTargets[(size_t) std::clamp (index, 0, (int) outputTargets.size() - 1)];
}

// One row per `speaker` choice: how much of the signal is low-passed, where,
// and the level change. "Off" has no row of its own.
struct SpeakerVoicing
{
    float mix, lowPassHz, gainDb;
};

inline constexpr std::array<SpeakerVoicing, 4> speakerVoicings { {
    { 0.0f, 0.0f, 0.0f },      // Off
    { 0.64f, 3600.0f, -1.0f }, // Small Speaker
    { 0.44f, 5000.0f, 0.15f }, // Small Room
    { 0.58f, 2700.0f, 0.45f }, // Large Room
} };

// The `output` pad choices in dB.
inline constexpr std::array<float, 3> outputPadsDb { 0.0f, -3.0f, -6.0f };

} // namespace voxtram
