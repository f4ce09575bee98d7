#pragma once

// The render itself: the strip as the options set it up, the assistants
// over the start of the input, and the passes through the strip.

#include "OutputMeter.h"
#include "RenderOptions.h"
#include "RenderSource.h"
#include "StripBuses.h"
#include "Timelines.h"

#include "core/strip/ChannelStrip.h"

#include <array>
#include <optional>
#include <vector>

namespace voxtram::render
{
struct RenderReport
{
    juce::int64 frames = 0;
    double seconds = 0.0, wallSeconds = 0.0;
    OutputFigures figures; // of the output as written
    std::optional<double> normalizedByDb;
    std::array<int, 5> hits {};
    std::vector<TimelineHit> timeline; // every hit heard, in order
};

// The preset, the state file and the --set values, in that order; a state
// value that is no number is named on `err` (its default used).
void applySettings (ChannelStrip& p, const RenderOptions& o, std::ostream& err);

// CALIBRATE and ANALYZE over the start of the input (looped when shorter),
// as the editor's buttons would run them; their choices go into the parameters.
void runAssistants (ChannelStrip& p, Source& source, const RenderOptions& o, std::ostream& err);

// Renders the whole source into `writer` (or nowhere, for the hits alone),
// compensating the reported latency so the output lines up with the input,
// then the tail.
RenderReport renderInto (ChannelStrip& p, Source& source, juce::AudioFormatWriter* writer, const RenderOptions& o,
                         std::ostream& err);

// The render in full at 32-bit float, measured, then written once more into
// `file` with one gain onto the target loudness, as far as the ceiling allows
// in true peak.
RenderReport renderNormalized (ChannelStrip& p, Source& source, juce::AudioFormat& format, const juce::File& target,
                               const RenderOptions& o, std::ostream& err);

} // namespace voxtram::render
