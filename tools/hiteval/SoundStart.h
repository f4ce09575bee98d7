#pragma once

#include <cstddef>
#include <vector>

namespace voxtram::hiteval
{

// Where a sound near an annotated start really starts: the first sample
// from 20 ms before the annotation at which its millisecond energy comes
// within 20 dB of the highest it reaches in the 60 ms after the annotation.
size_t soundStart (const std::vector<float>& samples, double sampleRate, double annotatedSeconds);

} // namespace voxtram::hiteval
