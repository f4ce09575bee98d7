/*
 * Turns recordings into strip training, throwing a Failure marked badInput at the first thing it
 * cannot use. For each request the files are read to mono, tried on a separate hit detector and
 * joined into one take, which then plays in a loop into the strip until three learning passes have
 * ended. Requests run in turn, so a later one can fail after earlier ones have been taught.
 */
#include "LearnFromFiles.h"

#include "InputFiles.h"
#include "RenderFiles.h"

#include "StripBuses.h"
#include "core/strip/ChannelStrip.h"
#include "tools/common/MonoAudio.h"

namespace voxtram::render
{
namespace
{
using Recording = LearnRecording;
} // namespace

LearnRecording readLearnRecording (const std::string& path, juce::AudioFormatManager& formats)
{
    const auto file = fileFromArgument (path);

    // Tested before existsAsFile, which is false for a folder too and would report it as missing.
    if (file.isDirectory())
        throw Failure { badInput, "cannot learn from " + path + ": it is a folder, not a recording" };

    if (! file.existsAsFile())
        throw Failure { badInput, "cannot learn from " + path + ": it does not exist" };

    auto reader = openAudioFile (formats, file);

    if (reader == nullptr)
        throw Failure { badInput, "cannot read " + path + " to learn from: " + whyUnreadable (file) };

    if (reader->numChannels < 1 || reader->lengthInSamples <= 0)
        throw Failure { badInput, "cannot learn from " + path + ": it holds no audio" };

    // As the input: the strip hears one microphone, on one or two channels.
    if (reader->numChannels > 2)
        throw Failure { badInput, "cannot learn from " + path + ": it has " + std::to_string (reader->numChannels & 0xffffu)
                                      + " channels; mono or stereo only" };

    if (reader->sampleRate < 8000.0 || reader->sampleRate > 192000.0
        || reader->lengthInSamples > (juce::int64) (600 * reader->sampleRate))
        throw Failure { badInput, path + ": learning takes 8 to 192 kHz, and ten minutes at the most" };

    Recording r;
    r.sampleRate = reader->sampleRate;
    r.samples = monoSamples (*reader);
    return r;
}

namespace
{
// Whether the hit engine hears any hit in a recording.
bool holdsAHit (const Recording& r, int blockSize)
{
    HitDetector detector;
    detector.prepare (r.sampleRate);
    juce::AudioBuffer<float> block (1, blockSize);

    for (size_t s = 0; s < r.samples.size(); s += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, r.samples.size() - s);
        // The last block shrinks to what remains, 488 samples for a recording of 1000 in blocks of
        // 512, so the detector hears no padding.
        block.setSize (1, n, false, false, true);
        block.copyFrom (0, 0, r.samples.data() + s, n);
        detector.process (block);

        if (detector.hitCount() > 0)
            return true;
    }

    return false;
}

const char* className (int hitClass)
{
    return hitClass == 1 ? "kick" : hitClass == 2 ? "snare" : "hihat";
}
} // namespace

void teachFromTake (ChannelStrip& strip, const std::vector<float>& take, int hitClass, int blockSize)
{
    // An empty take would give nothing to copy and a modulo by zero below.
    if (take.empty())
        return;

    juce::AudioBuffer<float> block (stripChannels, blockSize);
    // Kept across passes: the next pass goes on where the last one stopped instead of starting the
    // take again.
    size_t position = 0;

    for (int pass = 0; pass < 3; ++pass)
    {
        strip.startLearning (hitClass);

        // The loop has no count of its own: it runs until the strip, fed by listenForHits, sets
        // its learn mode back to 0.
        do
        {
            // The take over and over, on every channel.
            for (int i = 0; i < blockSize;)
            {
                // Copies up to the end of the block or of the take, whichever is nearer: a take of
                // 300 in a block of 512 gives 300, then 212, and leaves position at 212.
                const auto n = (int) std::min ((size_t) (blockSize - i), take.size() - position);

                for (int c = 0; c < stripChannels; ++c)
                    block.copyFrom (c, i, take.data() + position, n);

                i += n;
                position = (position + (size_t) n) % take.size();
            }

            strip.listenForHits (block);
        } while (strip.getLearnMode() != 0);
    }
}

void learnFromFiles (ChannelStrip& p, const std::vector<LearnRequest>& requests, int blockSize, juce::AudioFormatManager& formats)
{
    for (const auto& request : requests)
    {
        Recording take;

        for (const auto& path : request.files)
        {
            const auto r = readLearnRecording (path, formats);

            if (take.sampleRate > 0.0 && r.sampleRate != take.sampleRate)
                throw Failure { badInput, std::string ("the ") + className (request.hitClass)
                                              + " files run at different sample rates; learn from one rate at a time" };

            // Checked file by file, as one without hits would go unnoticed once joined to others.
            if (! holdsAHit (r, blockSize))
                throw Failure { badInput, path + " teaches nothing: no hit is heard in it" };

            take.sampleRate = r.sampleRate;
            take.samples.insert (take.samples.end(), r.samples.begin(), r.samples.end());
        }

        p.prepare (take.sampleRate, blockSize, stripChannels);
        teachFromTake (p, take.samples, request.hitClass, blockSize);

        // Class n owns bit n - 1 of the mask, so hihat, class 3, is tested with 4.
        if ((p.getLearnedMask() & (1 << (request.hitClass - 1))) == 0)
            throw Failure { badInput,
                            std::string ("learning the ") + className (request.hitClass) + " heard no hit in its passes" };
    }
}

} // namespace voxtram::render
