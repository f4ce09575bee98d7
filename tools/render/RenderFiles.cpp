#include "RenderFiles.h"

#include "RenderOptions.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace voxtram::render
{

juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

    struct stat sa
    {
    }, sb {};

    if (stat (a.getFullPathName().toRawUTF8(), &sa) != 0 || stat (b.getFullPathName().toRawUTF8(), &sb) != 0)
        return false;

    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void checkOutputFile (const NamedFile& output, const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& otherOutputs,
                      bool force)
{
    const auto target = fileFromArgument (output.path);

    for (const auto& input : inputs)
        if (sameFile (fileFromArgument (input.path), target))
            throw Failure { outputRefused, output.what + " " + output.path + " is " + input.what + "; refusing to overwrite it" };

    for (const auto& other : otherOutputs)
        if (sameFile (fileFromArgument (other.path), target))
            throw Failure { outputRefused, output.what + " " + output.path + " is also " + other.what };

    if (target.isDirectory())
        throw Failure { outputRefused, output.what + " " + output.path + " is a directory" };

    if (! target.getParentDirectory().isDirectory())
        throw Failure { outputRefused, "the folder of " + output.path + " does not exist" };

    if (target.exists() && ! force)
        throw Failure { outputRefused, output.what + " " + output.path + " exists (use --force to replace it)" };
}

void writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    const auto temporary =
        target.getSiblingFile ("." + target.getFileName() + "." + juce::String ((int) getpid()) + ".voxtram-tmp");
    temporary.deleteFile();

    bool written = false;

    if (auto stream = temporary.createOutputStream())
    {
        written = stream->write (data, size);
        stream->flush();
        written = written && stream->getStatus().wasOk();
    }

    if (! written || std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        throw Failure { renderFailed, "cannot write " + target.getFullPathName().toStdString() };
    }
}

} // namespace voxtram::render
