// The renderer's loudness and peak figures against an independent BS.1770
// meter (libebur128) reading the same files: mono and stereo, rates from 8
// to 192 kHz, inter-sample peaks, silence and a single sample.

#include "RendererTestSupport.h"
#include "TestSupport.h"
#include "tools/render/OutputMeter.h"
#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>

#include <cmath>

#if VOXTRAM_HAVE_EBUR128
 #include <ebur128.h>
#endif

using namespace voxtram;
using namespace voxtram::test;

namespace
{
struct Reference
{
    double loudness = -HUGE_VAL, truePeakDb = -HUGE_VAL;
};

#if VOXTRAM_HAVE_EBUR128
Reference referenceFigures (const juce::AudioBuffer<float>& audio, double rate)
{
    const int channels = audio.getNumChannels(), frames = audio.getNumSamples();
    auto* state = ebur128_init ((unsigned) channels, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    std::vector<float> interleaved ((size_t) (channels * frames));

    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved[(size_t) (i * channels + c)] = audio.getSample (c, i);

    ebur128_add_frames_float (state, interleaved.data(), (size_t) frames);
    Reference r;
    ebur128_loudness_global (state, &r.loudness);

    double peak = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        double p = 0.0;
        ebur128_true_peak (state, (unsigned) c, &p);
        peak = std::max (peak, p);
    }

    r.truePeakDb = peak > 0.0 ? 20.0 * std::log10 (peak) : -HUGE_VAL;
    ebur128_destroy (&state);
    return r;
}
#endif

juce::AudioBuffer<float> noiseProgramme (int channels, int frames, double rate, float level, int seed)
{
    juce::AudioBuffer<float> audio (channels, frames);
    juce::Random random (seed);

    for (int i = 0; i < frames; ++i)
    {
        // Bursts and quiet stretches, so that both gates have work.
        const float envelope = std::fmod (i / rate, 1.0) < 0.6 ? level : level * 0.05f;
        for (int c = 0; c < channels; ++c)
            audio.setSample (c, i, envelope * (random.nextFloat() * 2.0f - 1.0f));
    }

    return audio;
}

// A sine at a quarter of the rate, its samples 45 degrees off its crests:
// they read 3 dB under its true peak.
juce::AudioBuffer<float> interSamplePeaks (int channels, int frames, float peak)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            audio.setSample (
                c, i, peak * (float) std::sin (juce::MathConstants<double>::halfPi * i + 0.25 * juce::MathConstants<double>::pi));
    return audio;
}

TEST (RendererFigures, TheFileLoudnessAndTruePeakAgreeWithAnIndependentMeter)
{
#if ! VOXTRAM_HAVE_EBUR128
    GTEST_SKIP() << "libebur128 is not installed: nothing to compare with";
#else
    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        double rate;
    };

    const Case cases[] = {
        { "mono noise at 48 kHz", noiseProgramme (1, 48000 * 6, 48000.0, 0.5f, 1), 48000.0 },
        { "stereo noise at 44.1 kHz", noiseProgramme (2, 44100 * 6, 44100.0, 0.3f, 2), 44100.0 },
        { "stereo noise at 8 kHz", noiseProgramme (2, 8000 * 6, 8000.0, 0.7f, 3), 8000.0 },
        { "mono noise at 96 kHz", noiseProgramme (1, 96000 * 3, 96000.0, 0.2f, 4), 96000.0 },
        { "quiet stereo at 192 kHz", noiseProgramme (2, 192000 * 2, 192000.0, 0.01f, 5), 192000.0 },
        { "inter-sample peaks, stereo", interSamplePeaks (2, 48000 * 2, 0.9f), 48000.0 },
        { "inter-sample peaks, mono", interSamplePeaks (1, 44100 * 2, 0.5f), 44100.0 },
    };

    Scratch s;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = s / "figures.wav";
        writeWav (file, c.audio, c.rate, 32);
        const auto ours = render::OutputMeter::measureFile (file);
        const auto reference = referenceFigures (c.audio, c.rate);

        EXPECT_NEAR (ours.loudnessLufs, reference.loudness, 0.2);

        // Its true peak is BS.1770-4's own interpolator, libebur128's a
        // 49-tap windowed sinc (twice oversampled from 96 kHz): they part
        // by up to half a dB on noise that fills the band to its top.
        EXPECT_NEAR (ours.truePeakDb, reference.truePeakDb, 0.5);
    }
#endif
}

TEST (RendererFigures, SilenceAndASingleSampleReadAsTheyAre)
{
    Scratch s;

    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    writeWav (s / "silence.wav", silence, 48000.0);
    const auto quiet = render::OutputMeter::measureFile (s / "silence.wav");
    EXPECT_TRUE (std::isinf (quiet.loudnessLufs) && quiet.loudnessLufs < 0.0);
    EXPECT_TRUE (std::isinf (quiet.truePeakDb) && quiet.truePeakDb < 0.0);
    EXPECT_TRUE (std::isinf (quiet.samplePeakDb) && quiet.samplePeakDb < 0.0);

    juce::AudioBuffer<float> one (1, 1);
    one.setSample (0, 0, 0.5f);
    writeWav (s / "one.wav", one, 48000.0);
    const auto single = render::OutputMeter::measureFile (s / "one.wav");
    EXPECT_NEAR (single.samplePeakDb, -6.02, 0.01);
    EXPECT_GE (single.truePeakDb, single.samplePeakDb);
    EXPECT_LT (single.truePeakDb, single.samplePeakDb + 0.5);
    EXPECT_TRUE (std::isinf (single.loudnessLufs)); // shorter than one 400 ms block
}

// The summary describes the written file; a mono file adds what it measures
// played on two speakers, named as such.
TEST (RendererFigures, TheSummaryPrintsTheFileFigures)
{
    Scratch s;
    writeWav (s / "in.wav", noiseProgramme (1, 48000 * 4, 48000.0, 0.3f, 6), 48000.0);
    const auto run = renderWith ({ path (s / "in.wav"), path (s / "out.wav") });
    ASSERT_EQ (run.code, 0) << run.err;

    const auto f = render::OutputMeter::measureFile (s / "out.wav");
    const auto expected = "integrated loudness " + juce::String (f.loudnessLufs, 1).toStdString() + " LUFS ("
                          + juce::String (f.loudnessLufs + 3.0103, 1).toStdString() + " LUFS played on two speakers), true peak "
                          + juce::String (std::max (f.truePeak8xDb, f.truePeakDb), 1).toStdString()
                          + " dBTP (BS.1770-4's interpolator " + juce::String (f.truePeakDb, 1).toStdString() + " dBTP)";
    EXPECT_NE (run.out.find (expected), std::string::npos) << run.out << "\nexpected: " << expected;
}
TEST (RendererFigures, NormalizeLandsOnTheTargetOrAsCloseAsTheCeilingAllows)
{
    Scratch s;
    writeWav (s / "steady.wav", noiseProgramme (1, 48000 * 6, 48000.0, 0.05f, 7), 48000.0);

    juce::AudioBuffer<float> clicks (2, 48000 * 4); // all crest: far under any target at the ceiling
    clicks.clear();
    for (int i = 4800; i < clicks.getNumSamples(); i += 12000)
        for (int c = 0; c < 2; ++c)
            clicks.setSample (c, i, 0.9f);
    writeWav (s / "clicks.wav", clicks, 48000.0);

    struct Case
    {
        const char* input;
        std::vector<std::string> extra;
        double lufs; // where it must land, or NaN: under its target, at the ceiling
        double ceiling;
    };

    const Case cases[] = {
        { "steady.wav", { "--target", "-20" }, -20.0, -1.0 },
        { "steady.wav", { "--target", "-26 LUFS", "--bits", "16" }, -26.0, -1.0 },
        { "steady.wav", { "--set", "outputtarget=4" }, -23.0, -2.0 }, // Broadcast -23 LUFS
        { "clicks.wav", { "--target", "-9", "--set", "limiterceiling=-3dB" }, std::nan (""), -3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input + std::string (" ") + c.extra[0] + " " + c.extra[1]);
        auto args = c.extra;
        args.insert (args.begin(), { path (s / c.input), path (s / "out.wav"), "--normalize", "--force" });
        const auto run = renderWith (args);
        ASSERT_EQ (run.code, 0) << run.err;
        EXPECT_EQ (s.leftovers(), 0);

        const auto f = render::OutputMeter::measureFile (s / "out.wav");
        EXPECT_LE (f.truePeakDb, c.ceiling + 0.05);

        if (std::isnan (c.lufs))
        {
            EXPECT_NEAR (f.truePeakDb, c.ceiling, 0.1);
            EXPECT_NE (run.err.find ("LU under -9.0 LUFS, so that its true peak stays at the -3.0 dBTP ceiling"),
                       std::string::npos)
                << run.err;
        }
        else
        {
            EXPECT_NEAR (f.loudnessLufs, c.lufs, 0.5);
            EXPECT_TRUE (run.err.empty()) << run.err;
        }
    }

    // What it cannot do is refused before anything is written.
    (s / "out.wav").deleteFile();
    for (const auto& args : { std::vector<std::string> { path (s / "steady.wav"), path (s / "out.wav"), "--normalize", "--set",
                                                         "outputtarget=Custom" },
                              std::vector<std::string> { path (s / "steady.wav"), path (s / "out.wav"), "--target", "-14" },
                              std::vector<std::string> { path (s / "steady.wav"), "--hits", path (s / "h.csv"), "--normalize" } })
    {
        const auto run = renderWith (args);
        EXPECT_EQ (run.code, render::usageError) << run.err;
        EXPECT_FALSE ((s / "out.wav").exists());
        EXPECT_EQ (s.leftovers(), 0);
    }
}
} // namespace

// Hosts bounce with large blocks: the mix must not change when they do.
TEST (RendererFigures, TheHostBlockDoesNotChangeTheMix)
{
    Scratch s;
    const auto render = [&] (const juce::File& input, int block, const char* target)
    {
        const auto out = s / (input.getFileNameWithoutExtension() + "-block-" + juce::String (block) + ".wav").toRawUTF8();
        const auto r =
            renderWith ({ input.getFullPathName().toStdString(), out.getFullPathName().toStdString(), "--bits", "32", "--block",
                          std::to_string (block), "--set", std::string ("outputtarget=") + target, "--set", "inputgain=12dB" });
        EXPECT_EQ (r.code, 0) << r.err;
        return out;
    };

    // A real take, where the output trim and every adaptive stage work:
    // the same loudness and true peak at every block.
    const auto take = fixtureFile ("beatbox").getChildFile ("afr-freestyle.flac");
    const auto at512 = render::OutputMeter::measureFile (render (take, 512, "Live PA"));

    for (const int block : { 32, 4096 })
    {
        const auto figures = render::OutputMeter::measureFile (render (take, block, "Live PA"));
        EXPECT_NEAR (figures.loudnessLufs, at512.loudnessLufs, 0.1) << block;
        EXPECT_NEAR (figures.truePeakDb, at512.truePeakDb, 0.2) << block;
    }

    // A steady tone and no loudness target, where nothing adapts once the
    // smoothers and the dynamics have settled:
    // the same samples (to float rounding) over its last second.
    juce::AudioBuffer<float> tone (2, 48000 * 4);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            tone.setSample (c, i, 0.2f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0));

    writeWav (s / "tone.wav", tone, 48000.0);
    const auto reference = readWav (render (s / "tone.wav", 512, "Custom"));

    for (const int block : { 32, 4096 })
    {
        const auto other = readWav (render (s / "tone.wav", block, "Custom"));
        ASSERT_EQ (other.getNumSamples(), reference.getNumSamples());
        float worst = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = reference.getNumSamples() - 48000; i < reference.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (other.getSample (c, i) - reference.getSample (c, i)));

        EXPECT_LT (worst, 1.0e-6f) << block;
    }
}

// The summary's figures are taken as the file is written, in one pass: they
// are exactly what reading the written file back gives, at every depth and
// in both formats (samples past full scale included).
TEST (RendererFigures, FiguresTakenWhileWritingEqualTheFileReadBack)
{
    Scratch s;
    auto audio = noiseProgramme (2, 48000 * 2, 48000.0, 0.9f, 7);
    audio.setSample (0, 1000, 1.7f);
    audio.setSample (1, 2000, -1.3f);

    struct Case
    {
        const char* name;
        bool flac;
        int bits;
    };

    for (const auto& c : { Case { "out16.wav", false, 16 }, Case { "out24.wav", false, 24 }, Case { "out32.wav", false, 32 },
                           Case { "out16.flac", true, 16 }, Case { "out24.flac", true, 24 } })
    {
        SCOPED_TRACE (c.name);
        const auto file = s / c.name;
        juce::WavAudioFormat wav;
        juce::FlacAudioFormat flac;
        juce::AudioFormat& format = c.flac ? static_cast<juce::AudioFormat&> (flac) : wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (file.createOutputStream().release(), 48000.0, 2, c.bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        render::OutputMeter meter (48000.0, 2);

        for (int at = 0; at < audio.getNumSamples(); at += 4096)
        {
            const int n = std::min (4096, audio.getNumSamples() - at);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, at, n);
            meter.addAsWritten (block, n, c.bits);
            writer->writeFromAudioSampleBuffer (block, 0, n);
        }

        writer.reset();
        const auto onePass = meter.finish(), readBack = render::OutputMeter::measureFile (file);
        EXPECT_EQ (onePass.loudnessLufs, readBack.loudnessLufs);
        EXPECT_EQ (onePass.truePeakDb, readBack.truePeakDb);
        EXPECT_EQ (onePass.samplePeakDb, readBack.samplePeakDb);
    }
}
