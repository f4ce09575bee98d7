#pragma once

#include <juce_core/juce_core.h>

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

// The same file, whatever the spelling or link: same device and inode.
bool sameFile (const juce::File& a, const juce::File& b);

// One file the run reads or writes, as the user named it.
struct NamedFile
{
    std::string what; // "the input", "the state file", ...
    std::string path;
};

// Refuses (exit 4) an output that is one of the run's inputs or another of
// its outputs, a folder, a file in a folder that does not exist, or an
// existing file without --force.
void checkOutputFile (const NamedFile& output, const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& otherOutputs,
                      bool force);

// Writes `data` beside `target` under a name of this run's own, then puts
// it in place in one step (POSIX rename, replacing what was there); on any
// failure the target is left as it was and nothing else stays behind.
void writeFileSafely (const juce::File& target, const void* data, size_t size);

} // namespace voxtram::render
