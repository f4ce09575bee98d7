// voxtram-render's command line: settings by text and value, --set's units,
// options after an equals sign, the assistants' reports and choices, and
// its lists, help and version.

#include "EngineTestSupport.h"
#include "RendererFileSupport.h"
#include "RendererTestSupport.h"
#include "core/strip/ParameterSet.h"
#include "tools/render/ParameterText.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::test::renderer;
using voxtram::render::runRenderer;

// Runs the command-line renderer inside the test process and judges it by what a user would see:
// the exit code, the captured output and error text, and the files left in a scratch folder. The
// usual path is to write an input with writeWav, call renderWith with a list of arguments, then
// search the text or load a saved state into a fresh ZoreVizuroProcessor and read values by
// parameter id. The test of units goes a level lower and calls setParameterFromText on a
// ParameterSet, with no files. Where a file is read back, the exit code is asserted first.
TEST (Renderer, AssistantsThatChoseNothingSaySoAndWhy)
{
    Scratch s;
    writeWav (s / "in.wav", programme (1, 48000, 9), 48000.0);

    struct Case
    {
        std::vector<std::string> extra;
        const char* says;
    };

    const Case cases[] = {
        { { "--calibrate", "--set", "bypass=on" }, "CALIBRATE did not run: bypass is on; nothing was chosen" },
        { { "--analyze", "--set", "bypass=on" }, "ANALYZE did not run: bypass is on; nothing was chosen" },
    };

    for (const auto& c : cases)
    {
        auto args = c.extra;
        // The files and --force go in front of the case's own options. Both cases write the same
        // out.wav, so the second needs --force to replace what the first left.
        args.insert (args.begin(), { path (s / "in.wav"), path (s / "out.wav"), "--force" });
        const auto run = renderWith (args);
        // An assistant that could not run is a notice, not a failure: the render still ends with
        // 0.
        EXPECT_EQ (run.code, 0) << run.err;
        EXPECT_NE (run.err.find (c.says), std::string::npos) << run.err;
        // Nothing was chosen, so no gate or ceiling value may be reported beside the notice.
        EXPECT_EQ (run.err.find ("gate "), std::string::npos) << run.err;
        EXPECT_EQ (run.err.find ("ceiling "), std::string::npos) << run.err;
    }
}

TEST (Renderer, AnAssistantFedLessThanItsWindowSaysSo)
{
    Scratch s;
    writeWav (s / "short.wav", programme (1, 48000, 9), 48000.0);    // 1 s
    writeWav (s / "long.wav", programme (1, 6 * 48000, 9), 48000.0); // 6 s

    struct Case
    {
        const char* input;
        const char* option;
        const char* says; // nullptr: nothing about the window
    };

    // The 1 s file is shorter than both windows (4 s and 5 s) and the 6 s file longer than both,
    // so each assistant is tried on either side of its limit.
    const Case cases[] = {
        { "short.wav", "--calibrate", "CALIBRATE listens for 4 s but the input holds 1.00 s" },
        { "short.wav", "--analyze", "ANALYZE listens for 5 s but the input holds 1.00 s" },
        { "long.wav", "--calibrate", nullptr },
        { "long.wav", "--analyze", nullptr },
    };

    for (const auto& c : cases)
    {
        // With --quiet given, the notice about a short input must still appear.
        const auto run = renderWith ({ path (s / c.input), path (s / "out.wav"), "--force", "--quiet", c.option });
        EXPECT_EQ (run.code, 0) << run.err;

        // A null text can't be searched for, so those cases check instead that the phrase shared
        // by both notices is absent.
        if (c.says != nullptr)
            EXPECT_NE (run.err.find (c.says), std::string::npos) << c.input << " " << c.option << ": " << run.err;
        else
            EXPECT_EQ (run.err.find ("listens for"), std::string::npos) << c.input << " " << c.option << ": " << run.err;
    }
}

TEST (Renderer, SettingsByTextAndValueReachTheSavedState)
{
    Scratch s;
    writeWav (s / "in.wav", programme (1, 9600, 5), 22050.0);

    // Four ways to give a value: a choice by its text in lower case, a plain number, a switch by
    // "on", and a choice by its index.
    const auto run = renderWith ({ path (s / "in.wav"), path (s / "out.flac"), "--preset", "factory", "--set",
                                   "outputtarget=broadcast -23 lufs", "--set", "eqlow=3.5", "--set", "voicemode=on", "--set",
                                   "speaker=2", "--save-state", path (s / "state.bin"), "--quiet" });
    ASSERT_EQ (run.code, 0) << run.err;
    EXPECT_TRUE ((s / "out.flac").existsAsFile());

    juce::MemoryBlock state;
    ASSERT_TRUE ((s / "state.bin").loadFileAsData (state));
    ZoreVizuroProcessor p;
    p.setStateInformation (state.getData(), (int) state.getSize());
    // A choice is stored as its index, counted from 0, so the text given above must have been
    // matched to entry 4.
    EXPECT_EQ (valueOf (p, "outputtarget"), 4.0f);
    // Only this setting is continuous, so it alone is compared with a tolerance; the switch and
    // the two choices must be exact.
    EXPECT_NEAR (valueOf (p, "eqlow"), 3.5f, 1.0e-3f);
    EXPECT_EQ (valueOf (p, "voicemode"), 1.0f);
    EXPECT_EQ (valueOf (p, "speaker"), 2.0f);

    // And --state takes it back.
    const auto again = renderWith ({ path (s / "in.wav"), path (s / "again.wav"), "--state", path (s / "state.bin"),
                                     "--save-state", path (s / "state2.bin"), "--quiet" });
    ASSERT_EQ (again.code, 0) << again.err;
    juce::MemoryBlock state2;
    ASSERT_TRUE ((s / "state2.bin").loadFileAsData (state2));
    // The second run gets no --set, so equal text means the state alone carried the settings
    // through a load and a save.
    EXPECT_EQ (textOfBlock (state2), textOfBlock (state));
}

TEST (Renderer, CalibrateOnAQuietFileWritesItsChoicesIntoTheSavedState)
{
    Scratch s;
    // A steady -40 dBFS square, 2 s: CALIBRATE loops it to hear its 4 s.
    juce::AudioBuffer<float> quiet (1, 96000);

    // The sign flips every 50 samples but the magnitude stays 0.01, so floor, RMS and peak are one
    // number and the expected choices can be worked out by hand.
    for (int i = 0; i < quiet.getNumSamples(); ++i)
        quiet.setSample (0, i, (i / 50) % 2 == 0 ? 0.01f : -0.01f);

    writeWav (s / "quiet.wav", quiet, 48000.0);
    const auto run =
        renderWith ({ path (s / "quiet.wav"), path (s / "out.wav"), "--calibrate", "--save-state", path (s / "state.bin") });
    ASSERT_EQ (run.code, 0) << run.err;
    EXPECT_NE (run.err.find ("CALIBRATE"), std::string::npos);

    juce::MemoryBlock state;
    ASSERT_TRUE ((s / "state.bin").loadFileAsData (state));
    ZoreVizuroProcessor p;
    p.setStateInformation (state.getData(), (int) state.getSize());

    // Floor, RMS and peak 0.01: gate 3.2 x 0.01, loudness 0.26 + 1.45 (0.13 - 0.01), smart 0.4.
    EXPECT_NEAR (valueOf (p, "gate"), 0.032f, 1.0e-4f);
    // 0.13 - 0.01 = 0.12, times 1.45 is 0.174, plus 0.26 gives 0.434.
    EXPECT_NEAR (valueOf (p, "loudness"), 0.434f, 1.0e-4f);
    EXPECT_NEAR (valueOf (p, "smart"), 0.4f, 1.0e-4f);

    // Over digital silence it says so and changes nothing.
    quiet.clear();
    // The same 2 s buffer, now all zeros, so only the level differs from the first run.
    writeWav (s / "silent.wav", quiet, 48000.0);
    const auto silent =
        renderWith ({ path (s / "silent.wav"), path (s / "out2.wav"), "--calibrate", "--save-state", path (s / "silent.bin") });
    ASSERT_EQ (silent.code, 0);
    EXPECT_NE (silent.err.find ("heard no input"), std::string::npos);
    juce::MemoryBlock silentState;
    ASSERT_TRUE ((s / "silent.bin").loadFileAsData (silentState));
    ZoreVizuroProcessor q;
    q.setStateInformation (silentState.getData(), (int) silentState.getSize());
    // 0.04 is the gate's default, as --list-params prints it; a calibration that had used the
    // silence would have moved it.
    EXPECT_FLOAT_EQ (valueOf (q, "gate"), 0.04f);
}

TEST (Renderer, SetTakesAValueInItsUnitOrARelatedOne)
{
    struct Case
    {
        const char* id;
        const char* text;
        float real; // NaN: refused
    };

    // NaN compares unequal even to itself, so the loop must test for it with std::isnan, not with
    // ==.
    const float refused = std::numeric_limits<float>::quiet_NaN();
    // The expected number is in the parameter's own unit: 0.02 s becomes 20 for a setting in ms,
    // 1500 ms becomes 1.5 for one in s. Refusals cover a unit of the wrong kind, a bare "k", a
    // unit with no number, and values out of range, such as 200 ms where 120 is the most.
    const Case cases[] = {
        { "revpredelay", "20ms", 20.0f },
        { "revpredelay", "20 ms", 20.0f },
        { "revpredelay", "0.02s", 20.0f },
        { "revpredelay", "20", 20.0f },
        { "revdecay", "1500ms", 1.5f },
        { "revdecay", "2.5 s", 2.5f },
        { "revdamping", "2kHz", 2000.0f },
        { "revdamping", "2 khz", 2000.0f },
        { "revdamping", "2500Hz", 2500.0f },
        { "limiterceiling", "-6dB", -6.0f },
        { "eqlow", "+3 dB", 3.0f },
        { "gate", "50%", 0.5f },
        { "gate", "0.25", 0.25f },
        { "revpredelay", "20dB", refused },
        { "revdamping", "2k", refused },
        { "eqlow", "3 Hz", refused },
        { "gate", "50 dB", refused },
        { "revpredelay", "200ms", refused },
        { "limiterceiling", "3dB", refused },
        { "revdecay", "ms", refused },
        // Choices as --list-params shows them, or as a performer writes them.
        { "output", "-6 dB", 2.0f },
        { "output", "-6dB", 2.0f },
        { "fbfreq1", "1kHz", 9.0f },
        { "fbfreq1", "1000 Hz", 9.0f },
        { "fbfreq1", "1.25khz", 10.0f },
        { "mixmode", "total beast", 2.0f },
        { "fbfreq1", "1.1 kHz", refused },
        { "output", "-5dB", refused },
    };

    for (const auto& c : cases)
    {
        // A new set for each case, so a value left by an earlier one can't make a later one pass.
        ParameterSet parameters;
        // An empty string means the text was accepted; otherwise it says what was wrong.
        const auto problem = render::setParameterFromText (parameters, c.id, c.text);
        const float value = parameters.getRawParameterValue (c.id)->load();

        if (std::isnan (c.real))
        {
            EXPECT_FALSE (problem.empty()) << c.id << "=" << c.text << " read as " << value;
        }
        else
        {
            EXPECT_TRUE (problem.empty()) << c.id << "=" << c.text << ": " << problem;
            // The tolerance leaves room for rounding, yet is far below the step of 1 between
            // neighbouring choices such as 9 and 10.
            EXPECT_NEAR (value, c.real, 0.011f) << c.id << "=" << c.text;
        }
    }
}

TEST (Renderer, AnOptionTakesItsValueAfterAnEqualsSignAsWell)
{
    Scratch s;
    writeWav (s / "in.wav", programme (2, 9600, 8), 48000.0);
    const auto in = path (s / "in.wav");
    // An unreadable file gives an empty block, and two empty blocks are equal. The exit codes are
    // therefore asserted before the comparisons.
    const auto bytes = [&] (const char* name)
    {
        juce::MemoryBlock block;
        (s / name).loadFileAsData (block);
        return block;
    };

    const auto apart =
        renderWith ({ "--block", "128", "--set", "gate=0.2", "--preset", "factory", "--quiet", in, path (s / "a.wav") });
    // In --set=gate=0.2 only the first equals sign ends the option's name; the second belongs to
    // the value.
    const auto joined = renderWith ({ "--block=128", "--set=gate=0.2", "--preset=factory", "--quiet", in, path (s / "b.wav") });
    const auto plain = renderWith ({ "--quiet", in, path (s / "c.wav") });
    ASSERT_EQ (apart.code, 0) << apart.err;
    ASSERT_EQ (joined.code, 0) << joined.err;
    ASSERT_EQ (plain.code, 0) << plain.err;
    EXPECT_EQ (bytes ("a.wav"), bytes ("b.wav"));
    // Without this third render the equality above would also hold if both spellings were ignored.
    EXPECT_NE (bytes ("a.wav"), bytes ("c.wav")) << "the settings were heard";
}

TEST (Renderer, ListsEveryParameterAndAnswersHelpAndVersion)
{
    const auto list = renderWith ({ "--list-params" });
    EXPECT_EQ (list.code, 0);
    // One line for each parameter, ended by a newline. The count comes from the program's own
    // constant, so a new parameter needs no change here.
    EXPECT_EQ (std::count (list.out.begin(), list.out.end(), '\n'), voxtram::numParameters);
    EXPECT_NE (list.out.find ("outputtarget\tOutput Target\tone of 0 \"Custom\""), std::string::npos);
    // Fields are parted by tabs, and each expected text runs to its newline, so anything added
    // after the default would fail.
    for (const char* line :
         { "revpredelay\tReverb Pre-Delay\t0 .. 120 ms\tdefault 0 ms\n",
           "limiterceiling\tLimiter Ceiling\t-6 .. 0 dB\tdefault -1 dB\n",
           "revdamping\tReverb Damping\t1200 .. 18000 Hz\tdefault 6800 Hz\n",
           "revdecay\tReverb Decay\t0.3 .. 8 s\tdefault 2.1 s\n", "gate\tGate\t0 .. 1 (or 0% .. 100%)\tdefault 0.04\n" })
        EXPECT_NE (list.out.find (line), std::string::npos) << line;

    EXPECT_EQ (renderWith ({ "--help" }).code, 0);
    const auto version = renderWith ({ "--version" });
    EXPECT_EQ (version.code, 0);
    // rfind from position 0 can only match at the very start, so this asks that the text begins
    // with the name.
    EXPECT_EQ (version.out.rfind ("voxtram-render ", 0), 0u);
}

TEST (Renderer, AStateValueThatIsNoNumberIsNamedAndSavedAsItsDefault)
{
    // A bare tree of VOXTRAM's parameters still loads (as the app wrote them
    // once); a value in it that is no number says which, and what it takes.
    Scratch s;
    writeWav (s / "in.wav", programme (1, 9600, 5), 48000.0);
    // Two bad values and one good: a word, the text "nan", which some number parsers accept, and a
    // plain 0.7 that must survive beside them.
    const auto block = blockFromText ("<PARAMS><PARAM id=\"gate\" value=\"loud\"/><PARAM id=\"eqlow\" value=\"nan\"/>"
                                      "<PARAM id=\"smack\" value=\"0.7\"/></PARAMS>");
    (s / "hand.bin").replaceWithData (block.getData(), block.getSize());

    const auto run = renderWith ({ path (s / "in.wav"), path (s / "out.wav"), "--quiet", "--state", path (s / "hand.bin"),
                                   "--save-state", path (s / "saved.bin") });
    ASSERT_EQ (run.code, 0) << run.err;
    EXPECT_NE (run.err.find ("gate's value \"loud\" is no number; its default 0.04 is used"), std::string::npos) << run.err;
    EXPECT_NE (run.err.find ("eqlow's value \"nan\" is no number; its default 0 is used"), std::string::npos) << run.err;
    // Exactly one line for each bad value, so smack drew no complaint, and --quiet did not hide
    // the other two.
    EXPECT_EQ (std::count (run.err.begin(), run.err.end(), '\n'), 2) << run.err;

    juce::MemoryBlock saved;
    ASSERT_TRUE ((s / "saved.bin").loadFileAsData (saved));
    const auto text = textOfBlock (saved);
    // The defaults must be written out in place of the bad text, or the next load would complain
    // again.
    EXPECT_FALSE (text.contains ("\"loud\"") || text.contains ("\"nan\"")) << text;
    ZoreVizuroProcessor p;
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (valueOf (p, "gate"), 0.04f);
    EXPECT_FLOAT_EQ (valueOf (p, "smack"), 0.7f);
}

TEST (Renderer, AfterTwoDashesEveryArgumentIsAFileName)
{
    // Files whose names start with '-', in the folder the run works in.
    Scratch s;
    writeWav (s / "-in.wav", programme (1, 9600, 3), 48000.0);
    // The working directory belongs to the whole process, so it is kept here and put back before
    // the checks, and before Scratch deletes the folder it points to.
    const auto before = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (s.dir.setAsCurrentWorkingDirectory());

    // "-hits.csv" stands before the two dashes and is still taken as a file, because --hits takes
    // the next argument as its value.
    const auto r = renderWith ({ "--quiet", "--hits", "-hits.csv", "--", "-in.wav", "--out.wav" });
    const auto unknown = renderWith ({ "--quiet", "-in.wav", "--out.wav" });
    before.setAsCurrentWorkingDirectory();

    EXPECT_EQ (r.code, 0) << r.err;
    EXPECT_TRUE ((s / "--out.wav").existsAsFile());
    EXPECT_TRUE ((s / "-hits.csv").existsAsFile());
    EXPECT_EQ (unknown.code, render::usageError) << "without them, an option";
}
