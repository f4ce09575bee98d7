// A run's outputs are one commit: checked before anything renders, written
// beside their targets, and put in place together or not at all; what is no
// file is written into, never replaced.

#include "RendererTestSupport.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
struct StepsSeen
{
    static inline std::vector<std::string> steps;
    static inline std::function<void (const std::string&)> action;

    static void note (const char* step)
    {
        steps.push_back (step);

        if (action)
            action (step);
    }

    StepsSeen()
    {
        steps.clear();
        action = nullptr;
        render::setStageHook (note);
    }

    ~StepsSeen()
    {
        render::setStageHook (nullptr);
        action = nullptr;
    }
};

juce::File shortTake (const Scratch& s)
{
    juce::AudioBuffer<float> audio (2, 24000);
    juce::Random random (3);

    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, (i % 6000) < 300 ? (random.nextFloat() - 0.5f) : 0.0f);

    writeWav (s / "take.wav", audio, 48000.0);
    return s / "take.wav";
}
} // namespace

TEST (RendererCommit, AnOutputItCannotWriteIsRefusedBeforeAnythingRenders)
{
    // /proc takes no new files, whoever runs the test (root included).
    if (! juce::File ("/proc/self").exists())
        GTEST_SKIP() << "no /proc here: no folder that even root cannot write in";

    const std::string unwritable = "/proc/voxtram-render-test";
    const std::pair<const char*, const char*> kinds[] = {
        { "", ".wav" }, { "--save-state", ".xml" }, { "--hits", ".csv" }, { "--midi", ".mid" }, { "--labels", ".txt" },
    };

    for (const auto& [option, extension] : kinds)
    {
        Scratch s;
        const StepsSeen seen;
        const auto input = shortTake (s);
        const bool audio = std::string (option).empty();
        std::vector<std::string> args { path (input), audio ? unwritable + extension : path (s / "out.wav") };

        for (const char* other : { "--save-state", "--hits", "--midi", "--labels" })
        {
            args.push_back (other);
            args.push_back (std::string (other) == option ? unwritable + extension : path (s / other) + ".out");
        }

        const auto r = renderWith (args);
        SCOPED_TRACE (described (args));
        EXPECT_EQ (r.code, render::outputRefused) << r.err;
        EXPECT_NE (r.err.find ("cannot write"), std::string::npos) << r.err;
        EXPECT_TRUE (seen.steps.empty()) << "refused before rendering";
        EXPECT_EQ (s.dir.findChildFiles (juce::File::findFiles, false).size(), 1) << "the input alone";
    }
}

TEST (RendererCommit, OutputsThatAppearedWhileItRenderedAreNeverReplacedWithoutForce)
{
    // Another run places the hits file while this one renders: this one
    // exits 4, leaving the other's file and placing none of its own.
    Scratch s;
    const auto input = shortTake (s);
    const std::vector<std::string> args { path (input), path (s / "out.wav"), "--hits", path (s / "hits.csv"),
                                          "--midi",     path (s / "hits.mid") };
    {
        const StepsSeen seen;
        StepsSeen::action = [&] (const std::string& step)
        {
            if (step == "written")
                (s / "hits.csv").replaceWithText ("the other run's");
        };

        const auto r = renderWith (args);
        EXPECT_EQ (r.code, render::outputRefused) << r.err;
        EXPECT_NE (r.err.find ("appeared while the run rendered"), std::string::npos) << r.err;
    }

    EXPECT_EQ ((s / "hits.csv").loadFileAsString().toStdString(), "the other run's");
    EXPECT_FALSE ((s / "out.wav").exists());
    EXPECT_FALSE ((s / "hits.mid").exists());
    EXPECT_EQ (s.leftovers(), 0);

    // Its files out of the way, the same run wins.
    (s / "hits.csv").deleteFile();
    const auto again = renderWith (args);
    EXPECT_EQ (again.code, render::ok) << again.err;
    EXPECT_TRUE ((s / "out.wav").existsAsFile() && (s / "hits.csv").existsAsFile() && (s / "hits.mid").existsAsFile());
    EXPECT_EQ (s.leftovers(), 0);
}

TEST (RendererCommit, AFailureBeforeTheEndLeavesEveryOldFileAsItWas)
{
    // With --force over old files: a failure while the outputs are written
    // (here the MIDI file's target turned into a folder, so it cannot be
    // put in place) keeps every old file, and no part file stays.
    Scratch s;
    const auto input = shortTake (s);
    const std::vector<std::string> args { path (input),   path (s / "out.wav"), "--hits",   path (s / "hits.csv"),
                                          "--save-state", path (s / "s.xml"),   "--labels", path (s / "labels.txt"),
                                          "--force" };

    for (const char* name : { "out.wav", "hits.csv", "s.xml", "labels.txt" })
        (s / name).replaceWithText (std::string ("old ") + name);

    {
        const StepsSeen seen;
        StepsSeen::action = [&] (const std::string& step)
        {
            if (step == "written")
            {
                (s / "labels.txt").deleteFile();
                (s / "labels.txt").createDirectory();
                (s / "labels.txt").getChildFile ("keep").replaceWithText ("x");
            }
        };

        const auto r = renderWith (args);
        EXPECT_EQ (r.code, render::renderFailed) << r.err;
        EXPECT_NE (r.err.find ("nothing was replaced"), std::string::npos) << r.err;
    }

    for (const char* name : { "out.wav", "hits.csv", "s.xml" })
        EXPECT_EQ ((s / name).loadFileAsString().toStdString(), std::string ("old ") + name) << name;

    EXPECT_EQ (s.leftovers(), 0);
    EXPECT_EQ (s.dir.findChildFiles (juce::File::findFiles, false, "*-replaced").size(), 0);
}

TEST (RendererCommit, AnOutputThatIsNoFileIsWrittenIntoAndNeverReplaced)
{
    // A FIFO, a character device and the standard output take the output
    // as written; with or without --force each stays what it was. A device
    // of the test's own where it may make one (the null device's numbers),
    // /dev/null itself where it may not (and cannot replace it either).
    Scratch s;
    const auto input = shortTake (s);
    const auto fifo = s / "hits.fifo";
    ASSERT_EQ (mkfifo (path (fifo).c_str(), 0600), 0);
    auto device = s / "null";

    if (mknod (path (device).c_str(), S_IFCHR | 0666, makedev (1, 3)) != 0)
        device = juce::File ("/dev/null");

    const auto reference = renderWith ({ path (input), "--quiet", "--hits", path (s / "reference.csv") });
    ASSERT_EQ (reference.code, 0) << reference.err;
    const auto expected = (s / "reference.csv").loadFileAsString().toStdString();

    for (const bool force : { false, true })
    {
        SCOPED_TRACE (force ? "with --force" : "without --force");
        const auto typeOf = [] (const juce::File& f)
        {
            struct stat info
            {
            };
            return ::lstat (path (f).c_str(), &info) == 0 ? (int) (info.st_mode & S_IFMT) : -1;
        };

        // The FIFO's reader, as a pipeline's next program would be.
        std::string readBack;
        std::thread reader (
            [&]
            {
            juce::FileInputStream in (fifo);
            readBack = in.readEntireStreamAsString().toStdString();
        });

        std::vector<std::string> args { path (input), "--quiet", "--hits", path (fifo), "--labels", path (device) };
        if (force)
            args.push_back ("--force");

        const auto r = renderWith (args);

        // A run that never opened the FIFO leaves its reader waiting: let it go.
        for (int tries = 0; tries < 200 && readBack.empty(); ++tries)
        {
            if (const int fd = ::open (path (fifo).c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
            {
                ::close (fd);
                break;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        reader.join();
        EXPECT_EQ (r.code, render::ok) << r.err;
        EXPECT_EQ (readBack, expected);
        EXPECT_EQ (typeOf (fifo), (int) S_IFIFO);
        EXPECT_EQ (typeOf (device), (int) S_IFCHR);
        EXPECT_EQ (s.leftovers(), 0);

        // "-": the standard output takes it alone; the summary goes to the error stream.
        auto toOut = std::vector<std::string> { path (input), "--hits", "-" };
        if (force)
            toOut.push_back ("--force");

        const auto piped = renderWith (toOut);
        EXPECT_EQ (piped.code, render::ok) << piped.err;
        EXPECT_EQ (piped.out, expected);
        EXPECT_NE (piped.err.find ("realtime factor"), std::string::npos) << piped.err;
        EXPECT_FALSE ((s / "-").exists());
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("-").exists());
    }

    // Anything else that is no file is refused before anything renders.
    const auto socketFile = s / "sock";
    const int sock = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, path (socketFile).c_str(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (::bind (sock, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    for (const bool force : { false, true })
    {
        std::vector<std::string> args { path (input), "--quiet", "--hits", path (socketFile) };
        if (force)
            args.push_back ("--force");
        const auto r = renderWith (args);
        EXPECT_EQ (r.code, render::outputRefused) << r.err;
        EXPECT_NE (r.err.find ("not a file; refusing to write into it"), std::string::npos) << r.err;
    }

    ::close (sock);
}

TEST (RendererCommit, PartFilesOfAKilledRunAreRemovedByTheNextRunOntoTheSameOutput)
{
    // A run killed outright (SIGKILL, a power cut) leaves its part files;
    // the next run onto the same output removes those whose run no longer
    // runs or is another program now, and leaves the rest.
    Scratch s;
    const auto input = shortTake (s);
    const pid_t gone = fork();

    if (gone == 0)
        _exit (0);

    ASSERT_GT (gone, 0);
    waitpid (gone, nullptr, 0);
    const auto dead = std::to_string (gone), init = std::string ("1");

    const char* stale[] = { ".out.wav.D.voxtram-tmp", ".out.wav.D.voxtram-tmp-replaced",
                            "..out.wav.D.voxtram-tmp.unscaled.D.voxtram-tmp", ".hits.csv.I.voxtram-tmp" };
    const char* kept[] = { ".other.wav.D.voxtram-tmp", ".out.wav.notapid.voxtram-tmp", "out.wav.D.voxtram-tmp.txt" };
    const auto named = [&] (std::string name)
    {
        for (size_t at; (at = name.find ('D')) != std::string::npos;)
            name.replace (at, 1, dead);
        for (size_t at; (at = name.find ('I')) != std::string::npos;)
            name.replace (at, 1, init);
        return s.dir.getChildFile (name);
    };

    for (const char* name : stale)
        ASSERT_TRUE (named (name).replaceWithText ("52 MB of a killed run"));
    for (const char* name : kept)
        ASSERT_TRUE (named (name).replaceWithText ("someone else's"));

    const auto r = renderWith ({ path (input), path (s / "out.wav"), "--hits", path (s / "hits.csv"), "--quiet" });
    ASSERT_EQ (r.code, render::ok) << r.err;

    for (const char* name : stale)
        EXPECT_FALSE (named (name).exists()) << named (name).getFileName();
    for (const char* name : kept)
        EXPECT_TRUE (named (name).exists()) << named (name).getFileName();
}

TEST (RendererCommit, AnInputThatChangesWhileItRendersFailsTheRunWithNothingWritten)
{
    // The input cut short, grown or written over in place after it was
    // opened: exit 3, every output as it was, no part file.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> change;
    };

    const Case cases[] = {
        { "cut short",
          [] (const juce::File& f)
          {
        juce::FileOutputStream out (f);
        out.setPosition (f.getSize() / 2);
        out.truncate();
          } },
        { "grown",
          [] (const juce::File& f)
          {
        juce::FileOutputStream out (f);
        out.writeRepeatedByte (0, 4800);
          } },
        { "written over, the same size",
          [] (const juce::File& f)
          {
        juce::FileOutputStream out (f);
        out.setPosition (100);
        out.writeRepeatedByte (1, 100);
        out.flush();
        struct timespec later[2] = { { 0, UTIME_OMIT }, { ::time (nullptr) + 10, 0 } };
        ::utimensat (AT_FDCWD, path (f).c_str(), later, 0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Scratch s;
        const auto input = shortTake (s);
        (s / "hits.csv").replaceWithText ("old hits");
        const StepsSeen seen;
        StepsSeen::action = [&] (const std::string& step)
        {
            if (step == "staged")
                c.change (input);
        };

        const auto r = renderWith ({ path (input), path (s / "out.wav"), "--hits", path (s / "hits.csv"), "--force" });
        EXPECT_EQ (r.code, render::badInput) << r.err;
        EXPECT_NE (r.err.find ("changed while it rendered"), std::string::npos) << r.err;
        EXPECT_FALSE ((s / "out.wav").exists());
        EXPECT_EQ ((s / "hits.csv").loadFileAsString(), "old hits");
        EXPECT_EQ (s.leftovers(), 0);
    }
}
