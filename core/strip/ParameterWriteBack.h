#pragma once

#include "core/strip/StripParameters.h"
#include "engine/chain/EngineParameters.h"
#include "engine/meters/MeasurementCaptures.h"

#include <array>
#include <atomic>

namespace voxtram
{

// The parameters CALIBRATE and ANALYZE write when a run completes. Telling
// the host and the editor of a parameter change takes locks and may post
// messages, so the audio thread only posts the values here; the message
// thread writes them through setValueNotifyingHost. Until it has, the posted
// values stand in for the parameters' own in every block the engine reads,
// so the sound changes in the block the run completes, as if written there.
class ParameterWriteBack
{
public:
    enum Slot
    {
        gate,
        loudness,
        smart, // CALIBRATE
        limiterCeiling,
        transientAttack,
        transientSustain,
        punchKnobOn,
        limiterOn,
        outputTarget, // ANALYZE
        numSlots
    };

    explicit ParameterWriteBack (StripParameters& parameters);

    // Audio thread: no locks, no allocation.
    void post (const CalibrateCapture::Settings& settings) noexcept;
    void post (const AnalyzeCapture::Settings& settings) noexcept;
    void overlay (EngineParameters& params) const noexcept;

    // Message thread (or any thread the host saves state on): writes every
    // posted value, in slot order, through setValueNotifyingHost.
    void apply();

    bool isPending() const noexcept;

private:
    struct Entry
    {
        StripParameter* parameter = nullptr;
        std::atomic<float> value { 0.0f }; // real value, as the parameter will read back
        std::atomic<unsigned> posted { 0 }, applied { 0 };
    };

    void post (Slot slot, float realValue) noexcept;

    std::array<Entry, numSlots> entries;
    std::atomic<bool> applying { false };
};

} // namespace voxtram
