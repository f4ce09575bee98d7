#include "OutputSet.h"

#include "RenderOptions.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace voxtram::render
{
namespace
{
const char* pathOf (const juce::File& f)
{
    return f.getFullPathName().toRawUTF8();
}

// Renames `from` onto `to` unless `to` exists, in one step: where the file
// system cannot refuse a rename, a hard link (which never replaces) and the
// removal of the old name.
bool placeWithoutReplacing (const juce::File& from, const juce::File& to)
{
    if (::renameat2 (AT_FDCWD, pathOf (from), AT_FDCWD, pathOf (to), RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;

    if (::link (pathOf (from), pathOf (to)) != 0)
        return false;

    ::unlink (pathOf (from));
    return true;
}

// The run that wrote a part file beside `target` (".NAME.PID.voxtram-tmp",
// "-replaced" after it, or a normalised render's ".NAME.PID.voxtram-tmp.unscaled.PID.voxtram-tmp"),
// or 0 when the name is no part file of that target's.
int partFileRun (const juce::String& name, const juce::String& target)
{
    auto rest = name;

    if (rest.endsWith ("-replaced"))
        rest = rest.dropLastCharacters (9);

    if (! rest.endsWith (".voxtram-tmp") || ! (rest.startsWith ("." + target + ".") || rest.startsWith (".." + target + ".")))
        return 0;

    rest = rest.dropLastCharacters (12);
    const auto pid = rest.fromLastOccurrenceOf (".", false, false);
    return pid.isNotEmpty() && pid.containsOnly ("0123456789") && pid.length() < 10 ? pid.getIntValue() : 0;
}

// Whether a run of this program (or this very process) is `pid`: a process
// by another name has reused the number of one that was killed.
bool runsStill (int pid)
{
    if (pid == (int) ::getpid())
        return true;

    if (::kill (pid, 0) != 0 && errno == ESRCH)
        return false;

    const auto name = [] (const juce::String& pidText)
    {
        return juce::File ("/proc/" + pidText + "/comm").loadFileAsString().trim();
    };
    const auto theirs = name (juce::String (pid));
    return theirs.isEmpty() || theirs == "voxtram-render" || theirs == name ("self");
}

void removeStalePartFiles (const juce::File& target)
{
    for (const auto& file : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.voxtram-tmp*"))
        if (const int pid = partFileRun (file.getFileName(), target.getFileName()); pid > 0 && ! runsStill (pid))
            file.deleteFile();
}

} // namespace

OutputSet::OutputSet (bool replace, std::ostream& standard) : force (replace), standardOutput (standard) { }

OutputSet::~OutputSet()
{
    for (auto& e : entries)
    {
        if (! e.placed)
            e.staged.deleteFile();

        unregisterTemporary (e.staged);
    }
}

juce::File OutputSet::stage (const juce::File& target, const std::string& shownName, OutputKind kind)
{
    // An output that is no file has no folder of its own to write in (/dev):
    // it is written in the temporary folder.
    const auto beside = kind == OutputKind::file
                            ? target
                            : juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("voxtram-render-" + juce::String (entries.size()) + "-" + target.getFileName());
    Entry e { target, temporaryFor (beside), {}, shownName, kind };

    if (kind == OutputKind::file)
        removeStalePartFiles (target);

    e.staged.deleteFile();
    registerTemporary (e.staged);

    const int fd = ::open (pathOf (e.staged), O_WRONLY | O_CREAT | O_EXCL, 0666);

    if (fd < 0)
    {
        const std::string why = std::strerror (errno);
        unregisterTemporary (e.staged);
        throw Failure { outputRefused, "cannot write " + shownName + " in its folder (" + why + ")" };
    }

    ::close (fd);
    entries.push_back (e);
    return e.staged;
}

const OutputSet::Entry& OutputSet::entryFor (const juce::File& target) const
{
    for (const auto& e : entries)
        if (e.target == target)
            return e;

    throw Failure { renderFailed, "no staged file for " + target.getFullPathName().toStdString() };
}

void OutputSet::write (const juce::File& target, const void* data, size_t size)
{
    const auto& e = entryFor (target);
    bool written = false;

    if (juce::FileOutputStream file (e.staged); file.openedOk() && file.truncate().wasOk())
    {
        PassThroughStream::Record record;
        PassThroughStream stream (file, record);
        stream.write (data, size);
        written = reachedTheDisk (file, record);
    }

    if (! written)
        throw Failure { renderFailed, "writing " + e.shown + " failed (is the disk full?); nothing was replaced" };
}

void OutputSet::commit (const std::function<void()>& placed)
{
    {
        // A signal now acts once every file is in place (or none is).
        const SignalsHeldBack held;

        // In the order of their names: two runs onto the same new outputs meet
        // at the same first one, and the one that places it first wins.
        std::sort (entries.begin(), entries.end(),
                   [] (const Entry& a, const Entry& b)
                   {
            return a.target.getFullPathName() < b.target.getFullPathName();
        });

        for (auto& e : entries)
        {
            if (e.kind != OutputKind::file)
                continue;

            if (force)
            {
                // The file replaced is kept under a second name until every
                // output is in place, to be put back should a later one fail.
                e.existed = e.target.exists();

                if (e.existed)
                {
                    e.kept = e.staged.getSiblingFile (e.staged.getFileName() + "-replaced");
                    e.kept.deleteFile();

                    if (::link (pathOf (e.target), pathOf (e.kept)) != 0)
                        e.kept = juce::File();
                }

                e.placed = putInPlace (e.staged, e.target);
            }
            else
            {
                e.placed = placeWithoutReplacing (e.staged, e.target);

                if (! e.placed && errno == EEXIST)
                {
                    rollBack();
                    throw Failure { outputRefused,
                                    e.shown + " appeared while the run rendered (another run?); nothing was replaced" };
                }
            }

            if (! e.placed)
            {
                const std::string why = std::strerror (errno);
                rollBack();
                throw Failure { renderFailed, "cannot put " + e.shown + " in place (" + why + "); nothing was replaced" };
            }

            if (placed)
                placed();
        }

        for (auto& e : entries)
            if (e.kept != juce::File())
                e.kept.deleteFile();
    }

    // Outside the step that holds signals back: a FIFO waits for its reader,
    // and Ctrl-C must still stop the run then.
    for (auto& e : entries)
    {
        if (e.kind == OutputKind::file)
            continue;

        writeInto (e);
        e.staged.deleteFile();
        e.placed = true;
    }
}

void OutputSet::writeInto (const Entry& e)
{
    juce::FileInputStream in (e.staged);

    if (! in.openedOk())
        throw Failure { renderFailed, "cannot read back " + e.shown + " to write it" };

    // Into the FIFO or the device as it is: opened for writing, never
    // created, truncated or replaced; or into the standard output.
    const bool standard = e.kind == OutputKind::standardOutput;
    const int fd = standard ? -1 : ::open (pathOf (e.target), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    std::string why = fd < 0 && ! standard ? std::strerror (errno) : "";
    std::vector<char> chunk (1 << 16);
    bool failed = fd < 0 && ! standard;

    while (! failed && ! in.isExhausted())
    {
        const int n = in.read (chunk.data(), (int) chunk.size());

        if (n <= 0)
            break;

        if (standard)
        {
            standardOutput.write (chunk.data(), n);
            failed = ! standardOutput.good();
            continue;
        }

        for (int done = 0; done < n && ! failed;)
        {
            const auto written = ::write (fd, chunk.data() + done, (size_t) (n - done));

            if (written < 0 && errno == EINTR)
                continue;

            failed = written <= 0;
            why = failed ? std::strerror (errno) : why;
            done += failed ? 0 : (int) written;
        }
    }

    if (standard)
        standardOutput.flush();
    else if (fd >= 0)
        ::close (fd);

    if (failed || (standard && ! standardOutput.good()))
        throw Failure { renderFailed, "writing into " + e.shown + " failed" + (why.empty() ? std::string() : " (" + why + ")")
                                          + "; the files were put in place" };
}

void OutputSet::rollBack() noexcept
{
    for (auto& e : entries)
    {
        if (e.placed)
        {
            // Back to the file it replaced, or gone if it replaced none (a
            // replaced file that could not be kept stays replaced).
            if (e.kept != juce::File())
                std::rename (pathOf (e.kept), pathOf (e.target));
            else if (! e.existed)
                e.target.deleteFile();

            e.placed = false;
        }
        else if (e.kept != juce::File())
        {
            e.kept.deleteFile();
        }

        e.kept = juce::File();
    }
}

} // namespace voxtram::render
