#pragma once

#include "../engine/hits/HitProfile.h"

#include <juce_data_structures/juce_data_structures.h>

namespace voxtram
{

// The learned hits as they travel in saved state and profile slots: an
// "ADAPTIVE_HIT_LEARN" element with one "HIT" per class 1 (Kick) to 3 (Hi-hat),
// carrying "class", "count", "transient", "lowRatio", "highRatio", "zcr" and,
// for a class with examples, "exampleLayout" (the timbre's make-up) and
// "examples" (their values, oldest example first, separated by spaces).
// Older blocks have no examples and load as they always did; an example
// list in another layout, of the wrong length, longer than maxExamples, or
// with a value that is not a plausible number is refused: that class loads
// without examples.
juce::ValueTree makeHitLearnTree (const HitProfileSet& set);

// Reads records from a tree made by makeHitLearnTree (children typed "HIT").
HitProfileSet readHitLearnTree (const juce::ValueTree& tree);

// Reads records from a saved document (children tagged "HIT", any letter case).
HitProfileSet readHitLearnXml (const juce::XmlElement& element);

} // namespace voxtram
