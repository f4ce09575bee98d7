#pragma once

#include "engine/hits/HitOnsets.h"

#include <ostream>

namespace voxtram::hiteval
{

// The synthesised kit as material to learn from, in the dump's layout
// (session "synth", kind "synth"): demo-like loops of other seeds than the
// demo's, and each sound alone in takes of five, at 44.1 and 48 kHz and at
// several levels, every hit labelled with the class its sound should get
// (Inward K included).
void dumpSynthesised (const HitOnsetTuning& tuning, std::ostream& out);

} // namespace voxtram::hiteval
