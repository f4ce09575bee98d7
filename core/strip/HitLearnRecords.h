#pragma once

#include "engine/hits/HitProfile.h"

#include <juce_data_structures/juce_data_structures.h>

namespace voxtram
{

// The learned hits as they travel in saved state and profile slots: an
// "ADAPTIVE_HIT_LEARN" element with one "HIT" per class 1 (Kick) to 3 (Hi-hat),
// carrying "class", "count", "transient", "lowRatio", "highRatio", "zcr" and,
// for a class with examples, "exampleLayout" (the timbre's make-up) and
// "examples" (their values, oldest example first, separated by spaces).
// Then one "EXAMPLES" per class with print examples (class 0: what is no
// hit, 1 Kick .. 4 Inward K), with "class", "exampleLayout" (printLayout)
// and "examples" (each example's print and growth, oldest first).
// Older blocks have no examples or only "HIT" ones, and load as they always
// did; an example list in another layout, of the wrong length, longer than
// the most kept, or with a value that is not a plausible number is refused:
// that class loads without examples.
juce::ValueTree makeHitLearnTree (const HitProfileSet& set);

// Reads records from a tree made by makeHitLearnTree (children typed "HIT").
HitProfileSet readHitLearnTree (const juce::ValueTree& tree);

// Reads records from a saved document (children tagged "HIT", any letter case).
HitProfileSet readHitLearnXml (const juce::XmlElement& element);

} // namespace voxtram
