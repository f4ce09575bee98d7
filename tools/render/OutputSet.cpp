#include "OutputSet.h"

#include "RenderOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

} // namespace

OutputSet::OutputSet (bool replace) : force (replace) { }

OutputSet::~OutputSet()
{
    for (auto& e : entries)
    {
        if (! e.placed)
            e.staged.deleteFile();

        unregisterTemporary (e.staged);
    }
}

juce::File OutputSet::stage (const juce::File& target, const std::string& shownName)
{
    Entry e { target, temporaryFor (target), {}, shownName };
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
    // A signal now acts once every output is in place (or none is).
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
