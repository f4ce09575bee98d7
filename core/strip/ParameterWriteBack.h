#pragma once

#include "core/strip/StripParameters.h"
#include "engine/chain/CaptureWrites.h"
#include "engine/chain/EngineParameters.h"

#include <array>
#include <atomic>

namespace voxtram
{

// The host parameters CALIBRATE and ANALYZE write when a run completes: those
// of the fields the engine's capture writes set. Telling the host and the
// editor of a parameter change takes locks and may post messages, so the
// audio thread only posts the values here; the message thread writes them
// through setValueNotifyingHost. Until it has, the posted values stand in for
// the parameters' own in every block the engine reads, so the sound changes
// in the block the run completes, as if written there.
class ParameterWriteBack
{
public:
    explicit ParameterWriteBack (StripParameters& parameters);

    // Audio thread: no locks, no allocation.
    void post (const CalibrateCapture::Settings& settings) noexcept;
    void post (const AnalyzeCapture::Settings& settings) noexcept;
    void overlay (EngineParameters& params) const noexcept;

    // Message thread (or any thread the host saves state on): writes every
    // posted value, CALIBRATE's then ANALYZE's in their writes' order,
    // through setValueNotifyingHost.
    void apply();

    bool isPending() const noexcept;

private:
    struct Entry
    {
        const EngineField* field = nullptr; // of a capture write
        StripParameter* parameter = nullptr;
        std::atomic<float> value { 0.0f }; // real value, as the parameter will read back
        std::atomic<unsigned> posted { 0 }, applied { 0 };
    };

    static constexpr size_t numEntries = calibrateWrites.size() + analyzeWrites.size();

    template <typename Settings, size_t size>
    void post (size_t first, const std::array<CaptureWrite<Settings>, size>& writes, const Settings& settings) noexcept;
    void post (Entry& entry, float realValue) noexcept;

    std::array<Entry, numEntries> entries;
    std::atomic<bool> applying { false };
};

} // namespace voxtram
