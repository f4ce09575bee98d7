#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <ostream>
#include <string>
#include <vector>

namespace voxtram
{
class ChannelStrip;
}

namespace voxtram::render
{

// One label of an Audacity label track: "start<TAB>end<TAB>class", times in
// seconds, the class Kick, Snare, Hi-hat, Inward K or None (no hit); a class
// read in any letter case, Hi-hat also as HH or Hihat. Lines of Audacity's
// frequency ranges (starting with a backslash) and empty lines are skipped.
struct Label
{
    double startSeconds = 0.0, endSeconds = 0.0;
    int hitClass = 0; // 0 None, 1 Kick .. 4 Inward K
};

struct LabelTrack
{
    std::vector<Label> labels;
    std::string error; // "line N: ..." when the track is damaged
};

LabelTrack parseLabelTrack (const std::string& text);

// Teaches the strip from performances and their label tracks: each take
// runs through the strip as it is, and every hit heard within 50 ms of a
// label's start (each label and each hit used once, nearest first) becomes
// an example of the label's class, as a correction on the hit lane makes it.
// A damaged track (named with its line), an unreadable recording, or
// labels that teach nothing stop the run (bad input) before anything is
// written. Says what it taught on `out`.
void learnFromLabels (ChannelStrip& strip, const std::vector<LabelledTake>& takes, int blockSize,
                      juce::AudioFormatManager& formats, std::ostream& out);

} // namespace voxtram::render
