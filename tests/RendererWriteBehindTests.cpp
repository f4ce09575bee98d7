// The renderer's own threads: it writes and measures its output on a thread
// of its own (every frame reaches the file once, in order, whatever the
// render's block; the figures are those of the frames written; a write that
// fails stops the run with a failure instead of a file cut short and a
// success), and makes the demo loop on another while it teaches the strip.
// A program of its own, so that the ThreadSanitizer build runs it too.

#include "RendererTestSupport.h"
#include "tools/render/OutputMeter.h"
#include "tools/render/RenderFiles.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/WriteBehind.h"

#include <gtest/gtest.h>

using namespace voxtram::render;
using namespace voxtram::test;

namespace
{
// Keeps what it is given as floats; fails every write from `failAt` on.
class KeepingWriter : public juce::AudioFormatWriter
{
public:
    KeepingWriter (int channels, int failAtWrite = -1)
        : juce::AudioFormatWriter (nullptr, "keeping", 48000.0, (unsigned int) channels, 32),
          failAt (failAtWrite),
          kept ((size_t) channels)
    {
        usesFloatingPointData = true;
    }

    bool write (const int** samples, int numSamples) override
    {
        if (failAt >= 0 && writes >= failAt)
            return false;

        ++writes;

        for (size_t c = 0; c < kept.size(); ++c)
        {
            const auto* x = reinterpret_cast<const float*> (samples[c]);
            kept[c].insert (kept[c].end(), x, x + numSamples);
        }

        return true;
    }

    int failAt, writes = 0;
    std::vector<std::vector<float>> kept;
};

juce::AudioBuffer<float> numbered (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, (float) (i % 1000) * 1.0e-3f * (c == 0 ? 1.0f : -0.5f));

    return audio;
}
} // namespace

TEST (RendererWriteBehind, EveryFrameOnceInOrderWithTheFiguresOfWhatWasWritten)
{
    // Pieces of odd sizes, some larger than a stretch, so that pieces split
    // across stretches and stretches wait for the writer.
    const int frames = 200000;
    const auto audio = numbered (2, frames);
    KeepingWriter writer (2);
    OutputMeter behind (48000.0, 2), direct (48000.0, 2);
    juce::Random random (5);

    {
        WriteBehind output (&writer, behind, 2, 32);

        for (int at = 0; at < frames;)
        {
            const int n = std::min (frames - at, random.nextBool() ? 1 + random.nextInt (700) : 20000 + random.nextInt (5000));
            output.add (juce::AudioBuffer<float> (const_cast<float**> (audio.getArrayOfReadPointers()), 2, at, n), n);
            at += n;
        }

        output.finish();
    }

    for (int c = 0; c < 2; ++c)
        ASSERT_EQ (writer.kept[(size_t) c], std::vector<float> (audio.getReadPointer (c), audio.getReadPointer (c) + frames))
            << "channel " << c;

    direct.addAsWritten (audio, frames, 32);
    const auto a = behind.finish(), b = direct.finish();
    EXPECT_EQ (a.loudnessLufs, b.loudnessLufs);
    EXPECT_EQ (a.truePeakDb, b.truePeakDb);
    EXPECT_EQ (a.samplePeakDb, b.samplePeakDb);
}

TEST (RendererWriteBehind, AFailedWriteEndsTheRunAsAFailure)
{
    const auto audio = numbered (1, 4096);
    const float* const* channels = audio.getArrayOfReadPointers();

    for (const int failAt : { 0, 2 })
    {
        KeepingWriter writer (1, failAt);
        OutputMeter meter (48000.0, 1);
        bool failed = false;

        try
        {
            WriteBehind output (&writer, meter, 1, 32);

            for (int block = 0; block < 400; ++block)
                output.add (juce::AudioBuffer<float> (const_cast<float**> (channels), 1, 0, 4096), 4096);

            output.finish();
        }
        catch (const Failure& f)
        {
            failed = true;
            EXPECT_EQ (f.code, renderFailed);
            EXPECT_NE (f.message.find ("writing the output failed"), std::string::npos);
        }

        EXPECT_TRUE (failed) << "failing from write " << failAt;
        EXPECT_EQ (writer.writes, failAt);
    }
}

TEST (RendererWriteBehind, ARunStoppedElsewhereLeavesWithoutWaitingForTheRest)
{
    // A failure in the render itself leaves with audio still queued: the
    // writer stops and its thread ends.
    const auto audio = numbered (2, 50000);
    KeepingWriter writer (2);
    OutputMeter meter (48000.0, 2);

    {
        WriteBehind output (&writer, meter, 2, 32);
        output.add (audio, 50000);
    }

    // Whatever was written before it stopped is the start of the audio.
    const auto& kept = writer.kept[0];
    ASSERT_LE (kept.size(), (size_t) 50000);
    EXPECT_TRUE (std::equal (kept.begin(), kept.end(), audio.getReadPointer (0)));
}

TEST (RendererWriteBehind, TheDemoComesOutTheSameRunAfterRun)
{
    // The loop made beside the teaching, the output written behind the
    // render: whichever thread gets ahead, the same files.
    Scratch s;

    for (const char* name : { "a", "b" })
    {
        const auto stem = std::string ((s / name).getFullPathName().toRawUTF8());
        const auto r = renderWith ({ "--quiet", "--block", "64", "--hits", stem + ".csv", "--demo", stem + ".wav" });
        ASSERT_EQ (r.code, 0) << r.err;
    }

    for (const char* ext : { ".wav", ".csv" })
    {
        juce::MemoryBlock a, b;
        ASSERT_TRUE (s.dir.getChildFile (juce::String ("a") + ext).loadFileAsData (a));
        ASSERT_TRUE (s.dir.getChildFile (juce::String ("b") + ext).loadFileAsData (b));
        EXPECT_GT (a.getSize(), 100u) << ext;
        EXPECT_TRUE (a == b) << ext;
    }
}
