/*
 * Takes an output from its checks to its final name: a target that clashes with another file of
 * the run is refused, the audio is written and its size confirmed, and a finished temporary is
 * renamed into place. The table of temporary paths and the two signal flags are shared with the
 * signal handler. A temporary is registered before it is written and unregistered once it is
 * renamed or deleted, so that an interrupted run can remove it.
 */
#include "RenderFiles.h"

#include "RenderOptions.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace voxtram::render
{
namespace
{
// What a signal handler may read: fixed buffers, each published by a flag
// set after its path is complete.
struct TemporarySlot
{
    char path[4096];
    volatile std::sig_atomic_t used;
};

TemporarySlot temporaries[8];

// While the outputs are put in place a signal is only noted, and acts once
// they are.
volatile std::sig_atomic_t holdingSignals = 0, heldSignal = 0;

extern "C" void removeTemporariesAndEnd (int signalNumber);

// Runs as a handler, and is also called directly when SignalsHeldBack ends. It calls unlink on
// paths stored beforehand because allocating memory, as juce::String does, is not allowed in a
// handler.
extern "C" void removeTemporariesAndEnd (int signalNumber)
{
    if (holdingSignals != 0)
    {
        heldSignal = signalNumber;
        return;
    }

    for (auto& slot : temporaries)
        if (slot.used != 0)
            ::unlink (slot.path);

    // The default action is restored before the signal is raised again, so the run ends by that
    // signal and its parent can see it, instead of this handler being entered once more.
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}
} // namespace

bool completeFloatWavHeader (juce::FileOutputStream& stream)
{
    // The writer's layout: RIFF, WAVE, a JUNK chunk of 52 bytes (room for a
    // 64-bit header), a 16-byte fmt chunk of format 3, then the data.
    stream.flush();
    juce::MemoryBlock head;

    if (juce::FileInputStream in (stream.getFile()); in.openedOk())
        in.readIntoMemoryBlock (head, 104);

    if (head.getSize() < 104)
        return true; // not the layout expected: left as written

    const auto* b = static_cast<const char*> (head.getData());
    const auto le32 = [b] (int at)
    {
        return (uint32_t) juce::ByteOrder::littleEndianInt (b + at);
    };
    const auto le16 = [b] (int at)
    {
        return (int) juce::ByteOrder::littleEndianShort (b + at);
    };

    // The offsets follow from the layout: fmt at 12 + 8 + 52 = 72, data at 72 + 8 + 16 = 96,
    // samples from 104.
    if (std::memcmp (b + 12, "JUNK", 4) != 0 || le32 (16) != 52 || std::memcmp (b + 72, "fmt ", 4) != 0 || le32 (76) != 16
        || le16 (80) != 3 || std::memcmp (b + 96, "data", 4) != 0)
        return true;

    // The same 84 bytes as an 18-byte fmt chunk (with its extension size of
    // 0), a fact chunk with the frame count, and a shorter JUNK chunk: the
    // data stays where it is.
    const int channels = le16 (82);
    // A sample takes 4 bytes: 8000 bytes of stereo data are 8000 / 8 = 1000 frames. A channel
    // count of 0 must not reach the division.
    const uint32_t frames = channels > 0 ? le32 (100) / (uint32_t) (4 * channels) : 0;
    juce::MemoryOutputStream header;
    header.write ("fmt ", 4);
    header.writeInt (18);
    header.write (b + 80, 16);
    header.writeShort (0);
    header.write ("fact", 4);
    header.writeInt (4);
    header.writeInt ((int) frames);
    header.write ("JUNK", 4);
    // The fmt chunk takes 8 + 18 = 26 bytes, fact 8 + 4 = 12 and this chunk's own header 8, which
    // leaves 38 bytes of padding to fill the 84.
    header.writeInt (84 - 26 - 12 - 8);
    header.writeRepeatedByte (0, 84 - 26 - 12 - 8);
    jassert (header.getDataSize() == 84);

    // Overwrites bytes 12 to 95 in place. The file does not grow, so the length in the Record
    // still holds though this write goes around it.
    return stream.setPosition (12) && stream.write (header.getData(), header.getDataSize()) && stream.getStatus().wasOk();
}

// A file replaced keeps who may read and write it, not the umask's mode.
bool putInPlace (const juce::File& temporary, const juce::File& target)
{
    const auto from = temporary.getFullPathName(), to = target.getFullPathName();
    struct stat replaced
    {
    };

    // The mode is copied before the rename, so the target's name does not show the new file with
    // another mode even briefly. With nothing there to replace, the temporary keeps its own.
    if (::stat (to.toRawUTF8(), &replaced) == 0 && S_ISREG (replaced.st_mode))
        ::chmod (from.toRawUTF8(), replaced.st_mode & 07777);

    return std::rename (from.toRawUTF8(), to.toRawUTF8()) == 0;
}

juce::File temporaryFor (const juce::File& target)
{
    // For "out.wav" and process 4242 this is ".out.wav.4242.voxtram-tmp". It must share the
    // target's folder, since a rename cannot cross file systems.
    return target.getSiblingFile ("." + target.getFileName() + "." + juce::String ((int) getpid()) + ".voxtram-tmp");
}

void registerTemporary (const juce::File& file)
{
    const auto path = file.getFullPathName();

    for (auto& slot : temporaries)
    {
        // The byte count leaves out the terminating null, hence the strict comparison here and the
        // + 1 in the copy. A path too long for the slot is not recorded.
        if (slot.used == 0 && (size_t) path.getNumBytesAsUTF8() < sizeof (slot.path))
        {
            std::memcpy (slot.path, path.toRawUTF8(), path.getNumBytesAsUTF8() + 1);
            slot.used = 1;
            return;
        }
    }
}

void unregisterTemporary (const juce::File& file)
{
    const auto path = file.getFullPathName();

    // Clearing the flag is enough to free the slot; the handler does not read a path whose flag is
    // 0.
    for (auto& slot : temporaries)
        if (slot.used != 0 && path == slot.path)
            slot.used = 0;
}

SignalsHeldBack::SignalsHeldBack() noexcept
{
    // Cleared before holding starts: the other way round, a signal noted between the two lines
    // would be lost.
    heldSignal = 0;
    holdingSignals = 1;
}

SignalsHeldBack::~SignalsHeldBack()
{
    // Holding must end first, or the call below would only note the signal again and return. It is
    // a flag and not a count, so these objects must not be nested.
    holdingSignals = 0;

    if (const int s = heldSignal; s != 0)
        removeTemporariesAndEnd (s);
}

void removeTemporariesOnSignals()
{
    for (const int s : { SIGINT, SIGTERM, SIGHUP })
        std::signal (s, removeTemporariesAndEnd);
}

juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    // Equal paths are settled here because stat fails for a file that does not exist yet, as two
    // outputs may not.
    if (a == b)
        return true;

    struct stat sa
    {
    }, sb {};

    if (stat (a.getFullPathName().toRawUTF8(), &sa) != 0 || stat (b.getFullPathName().toRawUTF8(), &sb) != 0)
        return false;

    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

OutputKind checkOutputFile (const NamedFile& output, const std::vector<NamedFile>& inputs,
                            const std::vector<NamedFile>& otherOutputs, bool force)
{
    if (output.path == standardOutputName)
        return OutputKind::standardOutput;

    const auto target = fileFromArgument (output.path);
    const auto named = output.what + " " + output.path;

    // Clashes with inputs and other outputs are tested before anything that depends on force, so
    // --force cannot override them.
    for (const auto& input : inputs)
        if (input.path != standardOutputName && sameFile (fileFromArgument (input.path), target))
            throw Failure { outputRefused, named + " is " + input.what + "; refusing to overwrite it" };

    for (const auto& other : otherOutputs)
        if (other.path != standardOutputName && sameFile (fileFromArgument (other.path), target))
            throw Failure { outputRefused, named + " is also " + other.what };

    const auto* raw = target.getFullPathName().toRawUTF8();
    struct stat link
    {
    }, info {};

    // lstat looks at the name itself, so a link to nothing counts as taken; the stat further down
    // follows the link to what it leads to.
    if (::lstat (raw, &link) != 0)
    {
        if (! target.getParentDirectory().isDirectory())
            throw Failure { outputRefused, "the folder of " + output.path + " does not exist" };

        return OutputKind::file;
    }

    // A link to nothing is no file to the checks that follow it, but its
    // name is taken: placing a new file there needs --force, as over any.
    if (::stat (raw, &info) != 0)
    {
        if (! force)
            throw Failure { outputRefused, named + " is a symbolic link to "
                                               + target.getLinkedTarget().getFullPathName().toStdString()
                                               + ", which does not exist (use --force to replace the link)" };

        return OutputKind::file;
    }

    if (S_ISDIR (info.st_mode))
        throw Failure { outputRefused, named + " is a directory" };

    // A FIFO or a character device is written into, never replaced: /dev/null
    // stays the machine's /dev/null, a FIFO's reader gets the output.
    if (S_ISFIFO (info.st_mode) || S_ISCHR (info.st_mode))
        return OutputKind::stream;

    if (! S_ISREG (info.st_mode))
        throw Failure { outputRefused, named + " is "
                                           + (S_ISBLK (info.st_mode) ? "a block device" : "a socket or another special file")
                                           + ", not a file; refusing to write into it" };

    if (! force)
        throw Failure { outputRefused, named + " exists (use --force to replace it)" };

    return OutputKind::file;
}

bool reachedTheDisk (juce::FileOutputStream& file, const PassThroughStream::Record& record)
{
    file.flush(); // and fsync
    // The length is the furthest position written, not a sum of writes: 104 bytes of header and
    // 8000 of data give 8104, and going back to rewrite the header leaves it so.
    return ! record.failed && file.getStatus().wasOk() && file.getFile().getSize() == record.length;
}

void writeAudioTo (const juce::File& file, juce::AudioFormat& format, double sampleRate, int channels, int bits,
                   const AudioFill& fill, const std::string& shownName)
{
    // A FileOutputStream on an existing file would add to its end.
    file.deleteFile();
    const auto giveUp = [&] (int code, const std::string& message)
    {
        file.deleteFile();
        return Failure { code, message };
    };

    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        throw giveUp (outputRefused, "cannot create a file beside " + shownName);

    // Declared outside the writer's scope, as the writer's destructor still writes through the
    // PassThroughStream into both the stream and this record.
    PassThroughStream::Record record;

    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new PassThroughStream (stream, record), sampleRate, (unsigned int) channels, bits, {}, 0));

        if (writer == nullptr)
            throw giveUp (outputRefused, "cannot write " + shownName + " in that format");

        try
        {
            fill (*writer);
        }
        catch (const Failure& f)
        {
            // The writer goes first, since its destructor still writes to the file that giveUp
            // then deletes.
            writer.reset();
            throw giveUp (f.code, f.message);
        }

        writer.reset(); // writes the last frames and the header
    }

    // Only possible once the writer is gone, because its destructor writes the header changed
    // here. Other formats and bit depths skip it.
    if (bits == 32 && dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr && ! completeFloatWavHeader (stream))
        throw giveUp (renderFailed, "writing " + shownName + " failed (is the disk full?); nothing was written");

    if (! reachedTheDisk (stream, record))
        throw giveUp (renderFailed, "writing " + shownName + " failed (is the disk full?); nothing was written");
}

juce::AudioFormat* outputFormat (juce::AudioFormatManager& formats, const juce::File& target, const std::string& named)
{
    const auto extension = target.getFileExtension().toLowerCase();
    auto* format = extension == ".wav"    ? formats.findFormatForFileExtension ("wav")
                   : extension == ".flac" ? formats.findFormatForFileExtension ("flac")
                                          : nullptr;

    // Also reached when the extension is right but the manager has no such format registered.
    if (format == nullptr)
        throw Failure { outputRefused, "output " + named + " must end in .wav or .flac" };

    return format;
}

juce::MemoryBlock readInputFile (const std::string& path, const std::string& what)
{
    const auto file = fileFromArgument (path);
    juce::MemoryBlock data;

    // Tested before existsAsFile, which is false for a folder too and would report it as missing.
    if (file.isDirectory())
        throw Failure { badInput, what + " " + path + " is a folder" };

    if (! file.existsAsFile())
        throw Failure { badInput, what + " " + path + " does not exist" };

    if (! file.loadFileAsData (data))
        throw Failure { badInput, "cannot read " + what + " " + path + " (is it readable?)" };

    return data;
}

} // namespace voxtram::render
