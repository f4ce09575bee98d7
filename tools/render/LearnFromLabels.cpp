/*
 * Teaches the strip from recordings whose hits are named in tab-separated text tracks. The tracks
 * are parsed first, then each recording is played block by block through the strip's detector; new
 * hits wait in a queue until they are old enough, are paired with the nearest free label, and go
 * back to the same detector as corrections. Labels are sorted and hits taken in order of arrival,
 * because the search through the labels only moves forward. Counts gathered over the takes decide
 * between a Failure and the closing summary.
 */
#include "LearnFromLabels.h"

#include "LearnFromFiles.h"
#include "RenderFiles.h"
#include "RenderLoop.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace voxtram::render
{
namespace
{
constexpr double matchSeconds = 0.05;

// The index in the table is the class number, 0 to 4, which also indexes the five counters of
// learnFromLabels. No match is -1, since 0 is a real class, None.
int classNamed (juce::String name)
{
    name = name.trim();
    const char* names[] = { "None", "Kick", "Snare", "Hi-hat", "Inward K" };

    for (int c = 0; c < 5; ++c)
        if (name.equalsIgnoreCase (names[c]))
            return c;

    if (name.equalsIgnoreCase ("HH") || name.equalsIgnoreCase ("Hihat") || name.equalsIgnoreCase ("Hi hat"))
        return 3;

    return -1;
}

bool parseSeconds (const juce::String& text, double& out)
{
    const auto t = text.trim();

    // getDoubleValue gives 0 for text that is no number, so a word has to be refused here or it
    // would pass as time 0.
    if (t.isEmpty() || ! t.containsOnly ("0123456789.eE+-"))
        return false;

    out = t.getDoubleValue();
    return std::isfinite (out) && out >= 0.0 && out < 1.0e6;
}
} // namespace

LabelTrack parseLabelTrack (const std::string& text)
{
    LabelTrack track;
    juce::StringArray lines;

    // A byte-order mark (as some editors save UTF-8) is no part of the first label.
    const size_t bom = text.rfind ("\xef\xbb\xbf", 0) == 0 ? 3 : 0;
    lines.addLines (juce::String::fromUTF8 (text.data() + bom, (int) (text.size() - bom)));

    for (int i = 0; i < lines.size(); ++i)
    {
        // Trimming also takes a trailing tab, so a line with an empty class has two fields and is
        // refused for its shape.
        const auto line = lines[i].trimEnd();
        // Skipped lines count too, so the number matches the line's place in the file.
        const auto where = "line " + std::to_string (i + 1) + ": ";

        if (line.trim().isEmpty() || line.startsWithChar ('\\'))
            continue;

        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        Label label;

        if (fields.size() != 3)
            return { {}, where + "a label is start, end and class, separated by tabs" };

        if (! parseSeconds (fields[0], label.startSeconds) || ! parseSeconds (fields[1], label.endSeconds))
            return { {}, where + "its start and end must be times in seconds" };

        if (label.endSeconds < label.startSeconds)
            return { {}, where + "it ends before it starts" };

        label.hitClass = classNamed (fields[2]);

        if (label.hitClass < 0)
            return { {},
                     where + "\"" + fields[2].trim().toStdString() + "\" is no class: Kick, Snare, Hi-hat, Inward K or None" };

        track.labels.push_back (label);
    }

    return track;
}

void learnFromLabels (ChannelStrip& p, const std::vector<LabelledTake>& takes, int blockSize, juce::AudioFormatManager& formats,
                      std::ostream& out)
{
    // Every track is read and checked before anything is taught.
    std::vector<LabelTrack> tracks;

    for (const auto& take : takes)
    {
        const auto data = readInputFile (take.labels, "the label track");

        auto track = parseLabelTrack (std::string (static_cast<const char*> (data.getData()), data.getSize()));

        if (! track.error.empty())
            throw Failure { badInput, take.labels + ", " + track.error };

        if (track.labels.empty())
            throw Failure { badInput, take.labels + " holds no label to learn from" };

        tracks.push_back (std::move (track));
    }

    std::array<int, 5> taught {};
    int unmatched = 0;

    for (size_t t = 0; t < takes.size(); ++t)
    {
        // Read one at a time, so a recording refused here can stop the run after earlier takes
        // were played to the strip.
        const auto recording = readLearnRecording (takes[t].audio, formats);
        auto labels = tracks[t].labels;
        std::sort (labels.begin(), labels.end(),
                   [] (const Label& x, const Label& y)
                   {
            return x.startSeconds < y.startSeconds;
        });
        const double fs = recording.sampleRate;

        // The take through the strip's hit engine. Each hit, once it is 100 ms old (no
        // nearer label can come), takes the nearest label within 50 ms of
        // its start that no earlier hit took, while the detector still
        // remembers it.
        struct Heard
        {
            uint32_t number;
            double seconds;
        };
        std::vector<Heard> pending;
        std::vector<bool> labelUsed (labels.size());
        p.prepare (fs, blockSize, stripChannels);
        juce::AudioBuffer<float> block (stripChannels, blockSize);
        // Adds 200 ms of zeros, 9600 samples at 48 kHz, so the detector keeps running past a hit
        // at the very end.
        const auto length = (int64_t) recording.samples.size() + (int64_t) (0.2 * fs);
        size_t firstLabel = 0;

        // First come, first served: with hits at 1.00 and 1.04 s and one label at 1.03 s, the
        // first hit takes it and the second, though nearer, teaches nothing.
        const auto teach = [&] (HitDetector& detector, const Heard& hit)
        {
            // With hits in rising time, a label too early for this one is too early for later ones
            // as well.
            while (firstLabel < labels.size() && labels[firstLabel].startSeconds < hit.seconds - matchSeconds)
                ++firstLabel;

            size_t best = labels.size();

            for (size_t l = firstLabel; l < labels.size() && labels[l].startSeconds <= hit.seconds + matchSeconds; ++l)
                if (! labelUsed[l]
                    && (best == labels.size()
                        || std::abs (labels[l].startSeconds - hit.seconds) < std::abs (labels[best].startSeconds - hit.seconds)))
                    best = l;

            if (best == labels.size())
                return;

            // Marked before the correction is tried: a label whose correction is refused counts
            // neither as taught nor as near no hit.
            labelUsed[best] = true;

            if (detector.applyCorrection (hit.number, labels[best].hitClass))
                ++taught[(size_t) labels[best].hitClass];
        };

        for (int64_t s = 0; s < length; s += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < stripChannels; ++c)
                    block.setSample (c, i,
                                     s + i < (int64_t) recording.samples.size() ? recording.samples[(size_t) (s + i)] : 0.0f);

            p.listenForHits (block);
            auto* detector = p.getHitDetector();

            if (detector == nullptr)
                break;

            for (int h = 0; h < detector->numBlockHits(); ++h)
                pending.push_back ({ detector->blockHit (h).number, (double) detector->blockHit (h).onsetSample / fs });

            const double now = (double) (s + blockSize) / fs;
            const bool last = s + blockSize >= length;
            size_t done = 0;

            // The first hit still too young ends the loop. At 48 kHz in blocks of 512, a hit at
            // 1.000 s goes out after the block ending at sample 53248 (1.109 s); the last block
            // lets go of whatever remains.
            while (done < pending.size() && (last || pending[done].seconds + 2.0 * matchSeconds <= now))
                teach (*detector, pending[done++]);

            pending.erase (pending.begin(), pending.begin() + (long) done);
        }

        unmatched += (int) std::count (labelUsed.begin(), labelUsed.end(), false);
    }

    const int total = taught[0] + taught[1] + taught[2] + taught[3] + taught[4];

    // Matched None labels count here as well, so a track that holds nothing else can still pass.
    if (total == 0)
        throw Failure { badInput, "the labels teach nothing: no hit was heard within 50 ms of any of them" };

    out << "learned from labels: Kick " << taught[1] << ", Snare " << taught[2] << ", Hi-hat " << taught[3] << ", Inward K "
        << taught[4] << ", no hit " << taught[0];

    if (unmatched > 0)
        out << " (" << unmatched << " label" << (unmatched == 1 ? "" : "s") << " near no hit)";

    out << "\n";
}

} // namespace voxtram::render
