// A run's outputs are one commit: checked before anything renders, written
// beside their targets, and put in place together or not at all.

#include "RendererTestSupport.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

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
