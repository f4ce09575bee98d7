#include "RenderSource.h"

#include "DemoLoop.h"
#include "InputFiles.h"
#include "RenderFiles.h"

#include <algorithm>
#include <future>

#include <sys/stat.h>

namespace voxtram::render
{
namespace
{
// What tells a file changed: the file itself, its size, when it was last written.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec changed
    {
    };

    static FileIdentity of (const juce::File& file)
    {
        struct stat info
        {
        };
        FileIdentity id;

        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
            id = { info.st_dev, info.st_ino, info.st_size, info.st_mtim };

        return id;
    }

    bool operator== (const FileIdentity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec
               && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The frames the file really holds, whatever its header promised. A file
// cut short, written into or replaced while it renders would come out as
// silence from the cut on, or as two takes in one: the run fails instead
// (nothing is replaced; the outputs are one commit), checked about once a
// second of audio and once all of it is read.
class FileSource : public Source
{
public:
    FileSource (std::unique_ptr<juce::AudioFormatReader> r, juce::int64 held, const juce::File& f, const std::string& name,
                const FileIdentity& opened)
        : reader (std::move (r)),
          frames (held),
          file (f),
          shown (name),
          identity (opened),
          checkEvery ((juce::int64) std::max (1.0, reader->sampleRate))
    {
    }
    double sampleRate() const override { return reader->sampleRate; }
    int channels() const override { return (int) reader->numChannels; }
    juce::int64 length() const override { return frames; }
    void read (juce::AudioBuffer<float>& block, juce::int64 position) override
    {
        const int n = (int) juce::jlimit ((juce::int64) 0, (juce::int64) block.getNumSamples(), frames - position);
        block.clear();

        if (n > 0)
            reader->read (&block, 0, n, position, true, true);

        if (n > 0 && (position / checkEvery != (position + n) / checkEvery || position + n >= frames))
            checkUnchanged();
    }

    void checkUnchanged() override
    {
        if (const auto now = FileIdentity::of (file); ! (now == identity))
            throw Failure { badInput, "input " + shown + " changed while it rendered ("
                                          + std::to_string ((long long) identity.size) + " bytes when opened, "
                                          + std::to_string ((long long) now.size) + " now); nothing was written" };
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 frames;
    const juce::File file;
    const std::string shown;
    const FileIdentity identity;
    const juce::int64 checkEvery;
};

// The demo loop, made on a thread of its own from the moment the source
// opens: the strip is taught its sounds meanwhile, which does not need the
// loop. The first question about the audio waits for it.
class DemoSource : public Source
{
public:
    DemoSource()
        : loop (std::async (std::launch::async | std::launch::deferred,
                            []
                            {
        return makeDemoLoop (demoRate);
                }).share())
    {
    }
    double sampleRate() const override { return demoRate; }
    int channels() const override { return audio().getNumChannels(); }
    juce::int64 length() const override { return audio().getNumSamples(); }
    void read (juce::AudioBuffer<float>& block, juce::int64 position) override
    {
        block.clear();
        const int n = (int) juce::jlimit ((juce::int64) 0, (juce::int64) block.getNumSamples(), length() - position);

        for (int c = 0; c < block.getNumChannels() && n > 0; ++c)
            block.copyFrom (c, 0, audio(), c, (int) position, n);
    }

private:
    static constexpr double demoRate = 48000.0;
    const juce::AudioBuffer<float>& audio() const { return loop.get(); }

    std::shared_future<juce::AudioBuffer<float>> loop;
};
} // namespace

std::unique_ptr<Source> openSource (const RenderOptions& o, juce::AudioFormatManager& formats, std::ostream& err)
{
    if (o.demo)
        return std::make_unique<DemoSource>();

    if (o.input == standardOutputName)
        throw Failure { badInput, "the input - would be the standard input, which the renderer does not read: it measures the "
                                  "audio before it renders it; save the audio to a file first" };

    const auto file = fileFromArgument (o.input);

    if (file.isDirectory())
        throw Failure { badInput, "input " + o.input + " is a folder, not an audio file" };

    if (! file.existsAsFile())
        throw Failure { badInput, "input " + o.input + " does not exist" };

    // The file is measured before it is rendered (how much audio it really
    // holds), which a pipe or a device cannot give.
    if (struct stat info {}; ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        throw Failure { badInput, "input " + o.input + " is a pipe or a device, not a file; save the audio to a file first" };

    const auto opened = FileIdentity::of (file);
    auto reader = openAudioFile (formats, file);

    if (reader == nullptr)
        throw Failure { badInput, "cannot read " + o.input + ": " + whyUnreadable (file) };

    // WAV and AIFF count channels in 16 bits, which the reader can take as
    // signed: 65535 channels arrive as 0xffffffff.
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw Failure { badInput,
                        o.input + " has " + std::to_string (reader->numChannels & 0xffffu) + " channels; mono or stereo only" };

    if (reader->sampleRate < 8000.0 || reader->sampleRate > 192000.0)
        throw Failure { badInput,
                        o.input + " runs at " + std::to_string ((int) reader->sampleRate) + " Hz; 8000 to 192000 Hz only" };

    const auto held = measureHeldAudio (file, *reader);
    const auto seconds = [&] (juce::int64 frames)
    {
        return juce::String ((double) frames / reader->sampleRate, 2).toStdString();
    };

    if (! held.mixedLayout.empty())
        throw Failure { badInput, "cannot read " + o.input + ": " + held.mixedLayout };

    if (held.damaged)
        throw Failure { badInput, o.input + " is damaged: decoding fails " + seconds (held.damagedAt) + " s in" };

    if (held.frames <= 0)
    {
        const auto fault = wavHeaderFault (file);
        throw Failure { badInput, "cannot read " + o.input + ": " + (fault.empty() ? std::string ("it holds no audio") : fault) };
    }

    if (held.frames < held.promised)
        err << "voxtram-render: " << o.input << " ends after " << seconds (held.frames) << " s though its header promises "
            << seconds (held.promised) << " s; rendering what it holds\n";

    return std::make_unique<FileSource> (std::move (reader), held.frames, file, o.input, opened);
}

} // namespace voxtram::render
