#pragma once

// Reading: where a render's samples come from.

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <ostream>

namespace voxtram::render
{

// Where a render's samples come from: a file, or the demo loop in memory.
class Source
{
public:
    virtual ~Source() = default;
    virtual double sampleRate() const = 0;
    virtual int channels() const = 0;
    virtual juce::int64 length() const = 0;
    // Fills `block` from `position` on (zeros past the end). Throws a
    // Failure (bad input) once the file is seen to have changed since it
    // was opened.
    virtual void read (juce::AudioBuffer<float>& block, juce::int64 position) = 0;

    // Throws that Failure if the file changed since it was opened (its size,
    // when it was last written, or the file itself).
    virtual void checkUnchanged() { }
};

// The input the options name (or the demo loop), checked and opened: what a
// damaged or short file holds is said on `err`; what cannot be read at all
// throws a Failure.
std::unique_ptr<Source> openSource (const RenderOptions& o, juce::AudioFormatManager& formats, std::ostream& err);

} // namespace voxtram::render
