#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace voxtram::render
{

// A render that cannot go on: its exit code and one line for the user.
struct Failure
{
    int code;
    std::string message;
};

juce::File fileFromArgument (const std::string& path);

// The whole of a small input file the run reads (a state, a label track),
// `what` naming it in the message of a Failure (bad input) when it is a
// folder, missing or unreadable.
juce::MemoryBlock readInputFile (const std::string& path, const std::string& what);

// The same file, whatever the spelling or link: same device and inode.
bool sameFile (const juce::File& a, const juce::File& b);

// One file the run reads or writes, as the user named it.
struct NamedFile
{
    std::string what; // "the input", "the state file", ...
    std::string path;
};

// The name that stands for the run's standard output.
constexpr const char* standardOutputName = "-";

// Where an output goes: a file put in place at the end (replacing one only
// with --force), or something that is no file and is written into at the
// end, never replaced: a FIFO, a character device (/dev/null, a terminal),
// the standard output.
enum class OutputKind
{
    file,
    stream,
    standardOutput
};

// Refuses (exit 4) an output that is one of the run's inputs or another of
// its outputs, a folder, a block device, a socket, a file in a folder that
// does not exist, or an existing file (a symbolic link too, even one to
// nothing) without --force; says what kind of output it is.
OutputKind checkOutputFile (const NamedFile& output, const std::vector<NamedFile>& inputs,
                            const std::vector<NamedFile>& otherOutputs, bool force);

// The name a file being written goes by until it is complete: beside its
// target, hidden, and the run's own.
juce::File temporaryFor (const juce::File& target);

// Renames a finished temporary file over its target; a file it replaces
// keeps its mode. False when the rename failed.
bool putInPlace (const juce::File& temporary, const juce::File& target);

// Files being written right now, removed if the run is interrupted: a signal
// handler (see removeTemporariesOnSignals) deletes whatever is registered.
// Holds a few at once; registering more than that keeps no record of them.
void registerTemporary (const juce::File& file);
void unregisterTemporary (const juce::File& file);

// SIGINT, SIGTERM and SIGHUP remove the registered files, then end the run
// as the signal would have (the program installs this; tests do not).
void removeTemporariesOnSignals();

// For as long as one lives, such a signal is held back: it acts (as above)
// when this ends.
class SignalsHeldBack
{
public:
    SignalsHeldBack() noexcept;
    ~SignalsHeldBack();
    SignalsHeldBack (const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator= (const SignalsHeldBack&) = delete;
};

// A stream an audio writer may own and delete, writing through to a file
// stream the caller keeps. A writer's destructor writes the file's last bytes
// and reports nothing, and a short write (a full disk, a size limit) is no
// error to the file stream's status: this one notes every failed write and
// how long the file should be, for the caller to check once the writer is gone.
class PassThroughStream : public juce::OutputStream
{
public:
    struct Record
    {
        bool failed = false;
        juce::int64 length = 0;
    };

    PassThroughStream (juce::FileOutputStream& s, Record& r) : file (s), record (r) { }
    void flush() override { file.flush(); }
    bool setPosition (juce::int64 position) override { return file.setPosition (position); }
    juce::int64 getPosition() override { return file.getPosition(); }
    bool write (const void* data, size_t size) override
    {
        const bool ok = file.write (data, size);
        record.failed = record.failed || ! ok;
        record.length = std::max (record.length, file.getPosition());
        return ok;
    }

private:
    juce::FileOutputStream& file;
    Record& record;
};

// Flushes `file` to the disk and tells whether everything written reached
// it: its status, and its size on disk against what was written.
bool reachedTheDisk (juce::FileOutputStream& file, const PassThroughStream::Record& record);

// A 32-bit float WAV's header as readers expect it of a format other than
// PCM: an 18-byte fmt chunk and a fact chunk with the frame count, in place
// of part of the room the writer leaves at the start (no data moves). Left
// as it is when the header is not laid out as expected; false when the
// rewrite failed.
bool completeFloatWavHeader (juce::FileOutputStream& stream);

// Writes an audio file with `fill`, which hands the frames to the writer, and
// checks that every byte reached the disk; on failure the file is removed and
// a Failure thrown (what the file is called in messages: `shownName`).
using AudioFill = std::function<void (juce::AudioFormatWriter&)>;
void writeAudioTo (const juce::File& file, juce::AudioFormat& format, double sampleRate, int channels, int bits,
                   const AudioFill& fill, const std::string& shownName);

// The writer's format for an output file, by its extension (.wav or .flac).
juce::AudioFormat* outputFormat (juce::AudioFormatManager& formats, const juce::File& target, const std::string& named);

} // namespace voxtram::render
