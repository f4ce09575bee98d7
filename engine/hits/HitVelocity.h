#pragma once

namespace voxtram
{

// A hit's peak level onto a MIDI velocity: -40 dBFS and below 1, 0 dBFS 127.
int velocityForPeak (float peakDb) noexcept;

} // namespace voxtram
