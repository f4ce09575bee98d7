#include "Evaluation.h"

#include "core/ZoreVizuroProcessor.h"

#include <algorithm>

namespace voxtram::hiteval
{
namespace
{
constexpr int learnPasses = 3;

// A phrase's annotated hits of one class, cut from 10 ms before each start
// to its end and laid one after another as a performer repeats a sound when
// asked to teach it: a hit every 0.4 s at least, silence between.
Audio teachingFromPhrase (const Audio& phrase, const std::vector<AnnotatedHit>& hits, int hitClass)
{
    Audio out;
    out.sampleRate = phrase.sampleRate;
    const double fs = phrase.sampleRate;

    for (const auto& h : hits)
    {
        if (h.hitClass != hitClass)
            continue;

        const auto from = (size_t) std::max (0.0, (h.startSeconds - 0.01) * fs);
        const auto to = std::min (phrase.samples.size(), (size_t) std::max (0.0, h.endSeconds * fs));

        if (to <= from)
            continue;

        const auto spacing = std::max ((size_t) (0.4 * fs), to - from + (size_t) (0.1 * fs));
        const auto start = out.samples.size();
        out.samples.resize (start + spacing, 0.0f);
        std::copy (phrase.samples.begin() + (long) from, phrase.samples.begin() + (long) to, out.samples.begin() + (long) start);
    }

    return out;
}

// Feeds `audio` from `position` on, looping, one block at a time.
class Feeder
{
public:
    Feeder (ZoreVizuroProcessor& p, int blockSize) : processor (p), block (1, blockSize) { }

    // Processes one block of `audio` (zeros past its end unless looping);
    // returns the block's first sample position in `audio`.
    int64_t feed (const Audio& audio, int64_t& position, bool loop)
    {
        const int n = block.getNumSamples();
        float* x = block.getWritePointer (0);
        const auto length = (int64_t) audio.samples.size();
        const int64_t start = position;

        for (int i = 0; i < n; ++i)
        {
            int64_t at = position + i;

            if (loop && length > 0)
                at %= length;

            x[i] = at < length ? audio.samples[(size_t) at] : 0.0f;
        }

        position += n;
        processor.processBlock (block, midi);
        return start;
    }

private:
    ZoreVizuroProcessor& processor;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
};

void teachClass (ZoreVizuroProcessor& p, const Audio& audio, int hitClass, int blockSize)
{
    if (audio.samples.empty())
        return;

    p.prepareToPlay (audio.sampleRate, blockSize);
    Feeder feeder (p, blockSize);
    int64_t position = 0;

    for (int pass = 0; pass < learnPasses; ++pass)
    {
        p.startLearning (hitClass);

        do
            feeder.feed (audio, position, true);
        while (p.getLearnMode() != 0);
    }
}

// What the strip reported over one recording.
std::vector<ReportedHit> play (ZoreVizuroProcessor& p, const Audio& audio, int blockSize)
{
    p.prepareToPlay (audio.sampleRate, blockSize);
    Feeder feeder (p, blockSize);
    std::vector<ReportedHit> hits;
    int64_t position = 0;
    int previous = 0;

    while (position < (int64_t) audio.samples.size())
    {
        const auto start = feeder.feed (audio, position, false);

        // A hit is a block whose shown class differs from the block
        // before's, as the renderer counts them.
        const int shown = p.detectedHitClass.load();

        if (shown != previous && shown > 0)
            hits.push_back ({ start, start + blockSize, shown });

        previous = shown;
    }

    return hits;
}
} // namespace

SessionResult evaluateSession (const Session& session, int blockSize, bool teach, juce::AudioFormatManager& formats)
{
    SessionResult result;
    result.session = session.name;
    ZoreVizuroProcessor p;

    if (teach)
    {
        const auto phrase = session.hasPhrase() ? readAudio (session.phrase.audio, formats) : Audio {};

        for (int c = 1; c <= 3; ++c)
        {
            Audio material;

            for (const auto& take : session.takes[c - 1])
            {
                auto audio = readAudio (take.audio, formats);
                material.sampleRate = audio.sampleRate;
                material.samples.insert (material.samples.end(), audio.samples.begin(), audio.samples.end());
            }

            if (material.samples.empty() && session.hasPhrase())
                material = teachingFromPhrase (phrase, session.phrase.hits, c);

            teachClass (p, material, c, blockSize);
        }

        result.learnedMask = p.getLearnedMask();
    }

    for (const auto& recording : session.scored)
    {
        const auto audio = readAudio (recording.audio, formats);

        if (audio.samples.empty())
            continue;

        result.tally.add (recording.hits, play (p, audio, blockSize), audio.sampleRate,
                          (double) audio.samples.size() / audio.sampleRate);
    }

    return result;
}

} // namespace voxtram::hiteval
