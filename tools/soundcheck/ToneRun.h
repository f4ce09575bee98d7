#pragma once

// A steady sine through a set-up, analysed once the strip has settled.

#include "StripRun.h"
#include "ToneAnalysis.h"

namespace voxtram::soundcheck
{
// The first settleSeconds left out, then analysisLength() samples of the left
// channel. The tone is moved onto the nearest bin centre (by less than half a
// bin, 0.4 Hz at 48 kHz), so that the window leaks nothing beside its main lobe.
ToneFigures toneThrough (const Setup& setup, double hz, double dbfs, double sampleRate);

} // namespace voxtram::soundcheck
