#pragma once

#include "engine/chain/EngineField.h"
#include "engine/meters/MeasurementCaptures.h"

#include <array>

namespace voxtram
{

// What CALIBRATE and ANALYZE write when a run completes, field by field, with
// each value taken from the run's settings. The engine writes them into the
// block the run completes in; the strip writes the same fields' host
// parameters, so that the next blocks read what this one played.
template <typename Settings>
struct CaptureWrite
{
    EngineField field;
    float (*value) (const Settings&) noexcept;
};

using CalibrateWrite = CaptureWrite<CalibrateCapture::Settings>;
using AnalyzeWrite = CaptureWrite<AnalyzeCapture::Settings>;

// CALIBRATE sets the three macros it measures.
inline constexpr std::array<CalibrateWrite, 3> calibrateWrites {
    {
        { &EngineParameters::gate, [] (const CalibrateCapture::Settings& s) noexcept
          {
    return s.gate;
         } },
        { &EngineParameters::loudness, [] (const CalibrateCapture::Settings& s) noexcept
          {
    return s.loudness;
         } },
    { &EngineParameters::smart, [] (const CalibrateCapture::Settings& s) noexcept
      {
    return s.smart;
     } },
    } };

// ANALYZE sets the limiter's ceiling and the transient shape, turns the
// transient shaper and the limiter on and aims at "YouTube -14 LUFS".
inline constexpr std::array<AnalyzeWrite, 6> analyzeWrites {
    {
        { &EngineParameters::limiterCeilingDb, [] (const AnalyzeCapture::Settings& s) noexcept
          {
    return s.ceilingDb;
         } },
        { &EngineParameters::transientAttack, [] (const AnalyzeCapture::Settings& s) noexcept
          {
    return s.attack;
         } },
    { &EngineParameters::transientSustain, [] (const AnalyzeCapture::Settings& s) noexcept
      {
    return s.sustain;
     } },
    { &EngineParameters::punchKnobOn, [] (const AnalyzeCapture::Settings&) noexcept
      {
    return 1.0f;
     } },
    { &EngineParameters::limiterOn, [] (const AnalyzeCapture::Settings&) noexcept
      {
    return 1.0f;
     } },
    { &EngineParameters::outputTarget, [] (const AnalyzeCapture::Settings&) noexcept
      {
    return 2.0f;
     } },
    } };

template <typename Settings, size_t size>
void writeCaptured (EngineParameters& p, const std::array<CaptureWrite<Settings>, size>& writes,
                    const Settings& settings) noexcept
{
    for (const auto& w : writes)
        w.field.set (p, w.value (settings));
}

} // namespace voxtram
