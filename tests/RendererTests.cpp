// voxtram-render's contracts: what it renders, how it lines up, and how it
// refuses bad input without losing anything.

#include "EngineTestSupport.h"
#include "RendererTestSupport.h"
#include "core/strip/ParameterSet.h"
#include "tools/render/ParameterText.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace voxtram;
using namespace voxtram::test;
using voxtram::render::runRenderer;

namespace
{
juce::AudioBuffer<float> programme (int channels, int samples, int seed)
{
    juce::AudioBuffer<float> audio (channels, samples);
    juce::Random random (seed);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, (random.nextFloat() - 0.5f) * ((i / 2400) % 4 == 0 ? 0.8f : 0.02f));

    return audio;
}

// A WAV header naming an encoding, over `dataBytes` of zeros.
void writeWavWithEncoding (const juce::File& file, int tag, int bits, int dataBytes = 4800, int channels = 1, int rate = 48000,
                           bool dataFirst = false)
{
    juce::MemoryOutputStream out;
    const int blockAlign = juce::jmax (1, channels * bits / 8);
    const auto data = [&]
    {
        out.write ("data", 4);
        out.writeInt (dataBytes);
        out.writeRepeatedByte (0, (size_t) dataBytes);
    };

    out.write ("RIFF", 4);
    out.writeInt (36 + dataBytes);
    out.write ("WAVE", 4);

    if (dataFirst)
        data();

    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort ((short) tag);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    out.writeInt ((int) (uint32_t) ((uint64_t) rate * (uint64_t) blockAlign)); // as a 32-bit field holds it
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);

    if (! dataFirst)
        data();

    file.replaceWithData (out.getData(), out.getDataSize());
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

void writeFlac (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (file.createOutputStream().release(), 48000.0, (unsigned int) audio.getNumChannels(), 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::MemoryBlock oggVorbis (const juce::AudioBuffer<float>& audio, double rate)
{
    juce::MemoryBlock bytes;
    juce::OggVorbisAudioFormat ogg;
    std::unique_ptr<juce::AudioFormatWriter> writer (ogg.createWriterFor (new juce::MemoryOutputStream (bytes, false), rate,
                                                                          (unsigned int) audio.getNumChannels(), 16, {}, 5));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();
    return bytes;
}

// An AIFF-C file of one channel at 48 kHz: `compression` over samples
// already encoded, with the FVER and COMM chunks other programs write.
void writeAiffC (const juce::File& file, const char* compression, int bits, const juce::MemoryBlock& samples)
{
    const int frames = (int) samples.getSize() / (bits / 8);
    juce::MemoryOutputStream comm, out;
    comm.writeShortBigEndian (1);
    comm.writeIntBigEndian (frames);
    comm.writeShortBigEndian ((short) bits);
    const unsigned char rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
    comm.write (rate48k, 10);
    comm.write (compression, 4);
    comm.writeByte (0); // an empty name, padded to an even length
    comm.writeByte (0);

    out.write ("FORM", 4);
    out.writeIntBigEndian ((int) (4 + 12 + 8 + comm.getDataSize() + 16 + samples.getSize()));
    out.write ("AIFC", 4);
    out.write ("FVER", 4);
    out.writeIntBigEndian (4);
    out.writeIntBigEndian ((int) 0xa2805140);
    out.write ("COMM", 4);
    out.writeIntBigEndian ((int) comm.getDataSize());
    out << comm.getMemoryBlock();
    out.write ("SSND", 4);
    out.writeIntBigEndian ((int) samples.getSize() + 8);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out << samples;
    file.replaceWithData (out.getData(), out.getDataSize());
}

} // namespace

TEST (Renderer, AFileRenderedWithDefaultsEqualsTheProcessorRunInMemory)
{
    Scratch s;
    const auto input = programme (2, 48000, 3);
    writeWav (s / "in.wav", input, 48000.0);

    const auto run = renderWith ({ path (s / "in.wav"), path (s / "out.wav"), "--bits", "32" });
    ASSERT_EQ (run.code, 0) << run.err;
    EXPECT_NE (run.out.find ("realtime factor"), std::string::npos);
    const auto rendered = readWav (s / "out.wav");

    // The file starts where the processor's output catches up with its
    // input: the reported latency later, silence fed in behind the input.
    ZoreVizuroProcessor p;
    p.prepareToPlay (48000.0, 512);
    const int latency = p.getLatencySamples();
    juce::AudioBuffer<float> output (2, 48000 + latency + 512), block (2, 512);
    juce::MidiBuffer midi;

    for (int start = 0; start < 48000 + latency; start += 512)
    {
        block.clear();

        for (int c = 0; c < 2 && start < 48000; ++c)
            block.copyFrom (c, 0, input, c, start, std::min (512, 48000 - start));

        p.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, 512);
    }

    juce::AudioBuffer<float> expected (2, 48000);

    for (int c = 0; c < 2; ++c)
        expected.copyFrom (c, 0, output, c, latency, 48000);

    ASSERT_EQ (rendered.getNumSamples(), 48000);
    EXPECT_EQ (largestDifference (rendered, expected), 0.0f);
}

TEST (Renderer, WithTheLinearPhaseEqTheOutputLinesUpWithTheInput)
{
    Scratch s;
    juce::AudioBuffer<float> impulse (1, 20000);
    impulse.clear();
    impulse.setSample (0, 7000, 0.5f);
    writeWav (s / "impulse.wav", impulse, 44100.0);

    const auto peakOf = [&] (const char* name, const char* lineareq)
    {
        const auto run = renderWith ({ path (s / "impulse.wav"), path (s / name), "--set", std::string ("lineareq=") + lineareq,
                                       "--set", "eqpct=1", "--bits", "32", "--quiet" });
        EXPECT_EQ (run.code, 0) << run.err;
        const auto out = readWav (s / name);
        EXPECT_EQ (out.getNumSamples(), 20000) << "the input's length";
        int at = 0;

        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) > std::abs (out.getSample (0, at)))
                at = i;

        return at;
    };

    // The FIR's 128 samples are taken back out: the impulse lands where it
    // does without the FIR (a few samples on: the chain's own filters).
    const int withFir = peakOf ("fir.wav", "on"), without = peakOf ("iir.wav", "off");
    EXPECT_EQ (withFir, without);
    EXPECT_NEAR (withFir, 7000, 12);

    const auto tail =
        renderWith ({ path (s / "impulse.wav"), path (s / "tail.wav"), "--set", "lineareq=on", "--tail", "0.5", "--quiet" });
    ASSERT_EQ (tail.code, 0);
    EXPECT_EQ (readWav (s / "tail.wav").getNumSamples(), 20000 + 22050);
}

TEST (Renderer, BadInputIsRefusedWithItsOwnCodeAndNothingIsLost)
{
    Scratch s;
    writeWav (s / "in.wav", programme (2, 4800, 1), 48000.0);
    writeWav (s / "existing.wav", programme (1, 100, 2), 48000.0);
    writeWav (s / "slow.wav", programme (1, 400, 3), 4000.0);
    writeWav (s / "wide.wav", programme (3, 400, 4), 48000.0);
    (s / "notaudio.wav").replaceWithText ("hello");
    (s / "state.bin").replaceWithText ("not a state block");
    (s / "sub").createDirectory();
    writeWav (s / "empty.wav", juce::AudioBuffer<float> (1, 0), 48000.0);
    writeWavWithEncoding (s / "mulaw.wav", 7, 8);
    writeWavWithEncoding (s / "adpcm.wav", 0x11, 4);
    writeWavWithEncoding (s / "double.wav", 3, 64);
    writeWavWithEncoding (s / "nochannels.wav", 1, 16, 4800, 0);
    writeWavWithEncoding (s / "norate.wav", 1, 16, 4800, 1, 0);
    writeWavWithEncoding (s / "datafirst.wav", 1, 16, 4800, 1, 48000, true);
    writeWavWithEncoding (s / "manychannels.wav", 1, 16, 4800, 65535);
    mkfifo (path (s / "fifo.wav").c_str(), 0600);
    {
        // Two Ogg streams one after the other: a chained file whose second
        // part is at another rate.
        auto chained = oggVorbis (programme (1, 9600, 5), 48000.0);
        chained.append (oggVorbis (programme (1, 9600, 6), 44100.0).getData(),
                        oggVorbis (programme (1, 9600, 6), 44100.0).getSize());
        (s / "chained.ogg").replaceWithData (chained.getData(), chained.getSize());
    }
    symlink (path (s / "in.wav").c_str(), path (s / "link.wav").c_str());
    link (path (s / "in.wav").c_str(), path (s / "hard.wav").c_str());

    const auto input = s / "in.wav", existing = s / "existing.wav";
    const auto inputBytes = input.loadFileAsString(), existingBytes = existing.loadFileAsString();
    const auto out = path (s / "out.wav");

    struct Case
    {
        std::vector<std::string> args;
        int code;
        const char* says;
    };

    const Case cases[] = {
        { { path (s / "missing.wav"), out }, render::badInput, "does not exist" },
        { { path (s / "notaudio.wav"), out }, render::badInput, "not a WAV, AIFF, FLAC or Ogg Vorbis file" },
        { { path (s / "sub"), out }, render::badInput, "is a folder" },
        { { path (s / "empty.wav"), out }, render::badInput, "holds no audio" },
        { { path (s / "mulaw.wav"), out }, render::badInput, "a WAV file in mu-law" },
        { { path (s / "adpcm.wav"), out }, render::badInput, "a WAV file in IMA ADPCM" },
        { { path (s / "double.wav"), out }, render::badInput, "a WAV file in 64-bit float" },
        { { path (s / "nochannels.wav"), out }, render::badInput, "a WAV file of no channels" },
        { { path (s / "norate.wav"), out }, render::badInput, "sample rate is 0" },
        { { path (s / "datafirst.wav"), out }, render::badInput, "audio comes before the format chunk" },
        { { path (s / "manychannels.wav"), out }, render::badInput, "has 65535 channels" },
        { { path (s / "fifo.wav"), out }, render::badInput, "is a pipe or a device" },
        { { path (s / "chained.ogg"), out }, render::badInput, "part 2 is 1 channel(s) at 44100 Hz after 1 at 48000 Hz" },
        { { path (input), out, "--preset", "factory", "--state", path (s / "state.bin") }, render::usageError, "give one" },
        { { path (input), path (s / "out.flac"), "--bits", "32" }, render::usageError, "FLAC holds 16 or 24 bits" },
        { { path (s / "slow.wav"), out }, render::badInput, "8000 to 192000" },
        { { path (s / "wide.wav"), out }, render::badInput, "mono or stereo" },
        { { path (input), out, "--set", "nosuchknob=1" }, render::usageError, "nosuchknob" },
        { { path (input), out, "--set", "eqlow=30" }, render::usageError, "-12 .. 12" },
        { { path (input), out, "--set", "mixmode=Loud" }, render::usageError, "\"Total Beast\"" },
        { { path (input), out, "--set", "limiteron=maybe" }, render::usageError, "on or off" },
        { { path (input), out, "--state", path (s / "state.bin") }, render::damagedState, "not a VOXTRAM state" },
        { { path (input), out, "--state", path (s / "missing.bin") }, render::badInput, "does not exist" },
        { { path (input), out, "--state", path (s / "sub") }, render::badInput, "is a folder" },
        { { path (input), out, "--hits", path (existing), "--force" }, render::usageError, "named like an audio file" },
        { { path (input), out, "--midi", path (s / "take.flac") }, render::usageError, "named like an audio file" },
        { { path (input), out, "--labels", path (s / "take.AIFF") }, render::usageError, "named like an audio file" },
        { { path (input), out, "--save-state", path (s / "mine.wav") }, render::usageError, "named like an audio file" },
        { { path (input), "" }, render::usageError, "OUTPUT named is empty" },
        { { path (input), "--hits", path (s / "take.csv"), "" }, render::usageError, "OUTPUT named is empty" },
        { { path (input), out, "--force=yes" }, render::usageError, "--force takes no value" },
        { { path (input), path (existing) }, render::outputRefused, "--force" },
        { { path (input), path (input) }, render::outputRefused, "is the input" },
        { { path (input), path (s.dir.getChildFile ("sub/../in.wav")) }, render::outputRefused, "is the input" },
        { { path (input), path (s / "link.wav"), "--force" }, render::outputRefused, "is the input" },
        { { path (input), path (s / "hard.wav"), "--force" }, render::outputRefused, "is the input" },
        { { path (input), path (s / "out.mp3") }, render::outputRefused, ".wav or .flac" },
        { { path (input), path (s / "sub") }, render::outputRefused, "" },
        { { path (input) }, render::usageError, "INPUT and OUTPUT" },
        { { "--block", "0", path (input), out }, render::usageError, "--block" },
        { { "--frobnicate", path (input), out }, render::usageError, "unknown option" },
    };

    for (const auto& c : cases)
    {
        const auto run = renderWith (c.args);
        const auto args = described (c.args);

        EXPECT_EQ (run.code, c.code) << args << ": " << run.err;
        EXPECT_NE (run.err.find (c.says), std::string::npos) << args << ": " << run.err;
        EXPECT_EQ (std::count (run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
        EXPECT_FALSE ((s / "out.wav").exists()) << args;
        EXPECT_EQ (s.leftovers(), 0) << args;
        EXPECT_EQ (input.loadFileAsString(), inputBytes) << args;
        EXPECT_EQ (existing.loadFileAsString(), existingBytes) << args;
    }

    // --force replaces an existing output, which keeps its mode (here
    // readable by its owner and group only, whatever the umask); the input
    // stays as it was.
    ASSERT_EQ (chmod (path (existing).c_str(), 0640), 0);
    EXPECT_EQ (renderWith ({ path (input), path (existing), "--force", "--quiet" }).code, 0);
    EXPECT_NE (existing.loadFileAsString(), existingBytes);
    EXPECT_EQ (input.loadFileAsString(), inputBytes);
    struct stat replaced
    {
    };
    ASSERT_EQ (stat (path (existing).c_str(), &replaced), 0);
    EXPECT_EQ (replaced.st_mode & 07777, 0640u);
}

// A header can promise more than the file holds: a file cut short, a WAV
// written as a stream (its data size left at 4 GB). What is there is rendered,
// and no more; the user is told.
TEST (Renderer, AnInputThatEndsBeforeItsHeaderSaysRendersWhatItHolds)
{
    Scratch s;
    const double rate = 48000.0;

    writeWav (s / "cut.wav", programme (1, 8 * 48000, 5), rate, 16);
    auto cut = bytesOf (s / "cut.wav");
    (s / "cut.wav").replaceWithData (cut.getData(), cut.getSize() - 7 * 48000 * 2); // 1 s of 8 left

    writeWav (s / "streamed.wav", programme (2, 48000, 6), rate, 16);
    auto streamed = bytesOf (s / "streamed.wav");
    auto* bytes = static_cast<char*> (streamed.getData());
    for (size_t i = 12; i + 8 <= streamed.getSize(); ++i)
        if (std::memcmp (bytes + i, "data", 4) == 0)
        {
            const uint32_t huge = 0xfffffff0u;
            std::memcpy (bytes + i + 4, &huge, 4); // little-endian machine
            break;
        }
    (s / "streamed.wav").replaceWithData (streamed.getData(), streamed.getSize());

    writeFlac (s / "half.flac", programme (1, 4 * 48000, 7));
    auto half = bytesOf (s / "half.flac");
    (s / "half.flac").replaceWithData (half.getData(), half.getSize() / 2);

    struct Case
    {
        const char* name;
        double heldSeconds, tolerance, promisedSeconds;
    };

    const Case cases[] = { { "cut.wav", 1.0, 0.0, 8.0 }, { "streamed.wav", 1.0, 0.0, 0.0 }, { "half.flac", 2.0, 0.2, 4.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto output = s.dir.getChildFile (juce::String (c.name) + ".out.wav");
        const auto run = renderWith ({ path (s / c.name), path (output), "--quiet" });
        ASSERT_EQ (run.code, 0) << run.err;
        EXPECT_NE (run.err.find ("rendering what it holds"), std::string::npos) << run.err;
        if (c.promisedSeconds > 0.0)
        {
            EXPECT_NE (run.err.find ("promises " + juce::String (c.promisedSeconds, 2).toStdString() + " s"), std::string::npos)
                << run.err;
        }

        const auto rendered = readWav (output);
        EXPECT_NEAR (rendered.getNumSamples() / rate, c.heldSeconds, c.tolerance + 1.0e-9);
    }
}

TEST (Renderer, ACompressedFileDamagedInTheMiddleIsRefusedWithNothingWritten)
{
    Scratch s;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    for (auto* format : std::initializer_list<juce::AudioFormat*> { &flac, &ogg })
    {
        SCOPED_TRACE (format->getFormatName());
        const auto file = s / (format == &flac ? "damaged.flac" : "damaged.ogg");
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format->createWriterFor (file.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (programme (1, 4 * 48000, 8), 0, 4 * 48000);
        }

        auto bytes = bytesOf (file);
        auto* b = static_cast<uint8_t*> (bytes.getData());
        for (size_t i = bytes.getSize() / 2; i < bytes.getSize() / 2 + 64; ++i)
            b[i] ^= 0x5a;
        file.replaceWithData (bytes.getData(), bytes.getSize());

        const auto run = renderWith ({ path (file), path (s / "out.wav") });
        EXPECT_EQ (run.code, render::badInput) << run.err;
        EXPECT_NE (run.err.find ("is damaged"), std::string::npos) << run.err;
        EXPECT_FALSE ((s / "out.wav").exists());
        EXPECT_EQ (s.leftovers(), 0);
    }
}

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
        args.insert (args.begin(), { path (s / "in.wav"), path (s / "out.wav"), "--force" });
        const auto run = renderWith (args);
        EXPECT_EQ (run.code, 0) << run.err;
        EXPECT_NE (run.err.find (c.says), std::string::npos) << run.err;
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

    const Case cases[] = {
        { "short.wav", "--calibrate", "CALIBRATE listens for 4 s but the input holds 1.00 s" },
        { "short.wav", "--analyze", "ANALYZE listens for 5 s but the input holds 1.00 s" },
        { "long.wav", "--calibrate", nullptr },
        { "long.wav", "--analyze", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto run = renderWith ({ path (s / c.input), path (s / "out.wav"), "--force", "--quiet", c.option });
        EXPECT_EQ (run.code, 0) << run.err;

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

    const auto run = renderWith ({ path (s / "in.wav"), path (s / "out.flac"), "--preset", "factory", "--set",
                                   "outputtarget=broadcast -23 lufs", "--set", "eqlow=3.5", "--set", "voicemode=on", "--set",
                                   "speaker=2", "--save-state", path (s / "state.bin"), "--quiet" });
    ASSERT_EQ (run.code, 0) << run.err;
    EXPECT_TRUE ((s / "out.flac").existsAsFile());

    juce::MemoryBlock state;
    ASSERT_TRUE ((s / "state.bin").loadFileAsData (state));
    ZoreVizuroProcessor p;
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (valueOf (p, "outputtarget"), 4.0f);
    EXPECT_NEAR (valueOf (p, "eqlow"), 3.5f, 1.0e-3f);
    EXPECT_EQ (valueOf (p, "voicemode"), 1.0f);
    EXPECT_EQ (valueOf (p, "speaker"), 2.0f);

    // And --state takes it back.
    const auto again = renderWith ({ path (s / "in.wav"), path (s / "again.wav"), "--state", path (s / "state.bin"),
                                     "--save-state", path (s / "state2.bin"), "--quiet" });
    ASSERT_EQ (again.code, 0) << again.err;
    juce::MemoryBlock state2;
    ASSERT_TRUE ((s / "state2.bin").loadFileAsData (state2));
    EXPECT_EQ (textOfBlock (state2), textOfBlock (state));
}

TEST (Renderer, CalibrateOnAQuietFileWritesItsChoicesIntoTheSavedState)
{
    Scratch s;
    // A steady -40 dBFS square, 2 s: CALIBRATE loops it to hear its 4 s.
    juce::AudioBuffer<float> quiet (1, 96000);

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
    EXPECT_NEAR (valueOf (p, "loudness"), 0.434f, 1.0e-4f);
    EXPECT_NEAR (valueOf (p, "smart"), 0.4f, 1.0e-4f);

    // Over digital silence it says so and changes nothing.
    quiet.clear();
    writeWav (s / "silent.wav", quiet, 48000.0);
    const auto silent =
        renderWith ({ path (s / "silent.wav"), path (s / "out2.wav"), "--calibrate", "--save-state", path (s / "silent.bin") });
    ASSERT_EQ (silent.code, 0);
    EXPECT_NE (silent.err.find ("heard no input"), std::string::npos);
    juce::MemoryBlock silentState;
    ASSERT_TRUE ((s / "silent.bin").loadFileAsData (silentState));
    ZoreVizuroProcessor q;
    q.setStateInformation (silentState.getData(), (int) silentState.getSize());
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

    const float refused = std::numeric_limits<float>::quiet_NaN();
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
        ParameterSet parameters;
        const auto problem = render::setParameterFromText (parameters, c.id, c.text);
        const float value = parameters.getRawParameterValue (c.id)->load();

        if (std::isnan (c.real))
        {
            EXPECT_FALSE (problem.empty()) << c.id << "=" << c.text << " read as " << value;
        }
        else
        {
            EXPECT_TRUE (problem.empty()) << c.id << "=" << c.text << ": " << problem;
            EXPECT_NEAR (value, c.real, 0.011f) << c.id << "=" << c.text;
        }
    }
}

TEST (Renderer, AFileIsReadByWhatItHoldsNotByItsName)
{
    Scratch s;
    writeWav (s / "in.wav", programme (2, 9600, 10), 48000.0);
    ASSERT_EQ (renderWith ({ path (s / "in.wav"), path (s / "take.flac"), "--quiet", "--bits", "16" }).code, 0);
    ASSERT_TRUE ((s / "take.flac").copyFileTo (s / "flac-named.wav"));

    const auto byName = renderWith ({ path (s / "take.flac"), path (s / "a.wav"), "--quiet" });
    const auto byContent = renderWith ({ path (s / "flac-named.wav"), path (s / "b.wav"), "--quiet" });
    ASSERT_EQ (byName.code, 0) << byName.err;
    ASSERT_EQ (byContent.code, 0) << byContent.err;

    juce::MemoryBlock a, b;
    ASSERT_TRUE ((s / "a.wav").loadFileAsData (a) && (s / "b.wav").loadFileAsData (b));
    EXPECT_EQ (a, b) << "a FLAC file named .wav renders as the same file named .flac";
}

TEST (Renderer, AnOptionTakesItsValueAfterAnEqualsSignAsWell)
{
    Scratch s;
    writeWav (s / "in.wav", programme (2, 9600, 8), 48000.0);
    const auto in = path (s / "in.wav");
    const auto bytes = [&] (const char* name)
    {
        juce::MemoryBlock block;
        (s / name).loadFileAsData (block);
        return block;
    };

    const auto apart =
        renderWith ({ "--block", "128", "--set", "gate=0.2", "--preset", "factory", "--quiet", in, path (s / "a.wav") });
    const auto joined = renderWith ({ "--block=128", "--set=gate=0.2", "--preset=factory", "--quiet", in, path (s / "b.wav") });
    const auto plain = renderWith ({ "--quiet", in, path (s / "c.wav") });
    ASSERT_EQ (apart.code, 0) << apart.err;
    ASSERT_EQ (joined.code, 0) << joined.err;
    ASSERT_EQ (plain.code, 0) << plain.err;
    EXPECT_EQ (bytes ("a.wav"), bytes ("b.wav"));
    EXPECT_NE (bytes ("a.wav"), bytes ("c.wav")) << "the settings were heard";
}

TEST (Renderer, ListsEveryParameterAndAnswersHelpAndVersion)
{
    const auto list = renderWith ({ "--list-params" });
    EXPECT_EQ (list.code, 0);
    EXPECT_EQ (std::count (list.out.begin(), list.out.end(), '\n'), voxtram::numParameters);
    EXPECT_NE (list.out.find ("outputtarget\tOutput Target\tone of 0 \"Custom\""), std::string::npos);
    for (const char* line :
         { "revpredelay\tReverb Pre-Delay\t0 .. 120 ms\tdefault 0 ms\n",
           "limiterceiling\tLimiter Ceiling\t-6 .. 0 dB\tdefault -1 dB\n",
           "revdamping\tReverb Damping\t1200 .. 18000 Hz\tdefault 6800 Hz\n",
           "revdecay\tReverb Decay\t0.3 .. 8 s\tdefault 2.1 s\n", "gate\tGate\t0 .. 1 (or 0% .. 100%)\tdefault 0.04\n" })
        EXPECT_NE (list.out.find (line), std::string::npos) << line;

    EXPECT_EQ (renderWith ({ "--help" }).code, 0);
    const auto version = renderWith ({ "--version" });
    EXPECT_EQ (version.code, 0);
    EXPECT_EQ (version.out.rfind ("voxtram-render ", 0), 0u);
}

// Uncompressed AIFF-C, big- and little-endian and in float, is read; a
// 32-bit float WAV is written with the header readers expect of a format
// other than PCM (an 18-byte fmt chunk and a fact chunk).
TEST (Renderer, AiffCIsReadAndFloatWavIsWrittenWithAFactChunk)
{
    Scratch s;
    juce::MemoryOutputStream big, little, floats;

    for (int i = 0; i < 9600; ++i)
    {
        const double x = 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0);
        big.writeShortBigEndian ((short) std::lround (x * 32767.0));
        little.writeShort ((short) std::lround (x * 32767.0));
        floats.writeFloatBigEndian ((float) x);
    }

    writeAiffC (s / "none.aifc", "NONE", 16, big.getMemoryBlock());
    writeAiffC (s / "sowt.aifc", "sowt", 16, little.getMemoryBlock());
    writeAiffC (s / "fl32.aifc", "fl32", 32, floats.getMemoryBlock());

    for (const char* name : { "none.aifc", "sowt.aifc", "fl32.aifc" })
    {
        const auto out = s / (juce::String (name) + ".wav").toRawUTF8();
        const auto r = renderWith ({ path (s / name), path (out), "--bits", "32", "--quiet" });
        ASSERT_EQ (r.code, render::ok) << name << ": " << r.err;

        juce::MemoryBlock bytes;
        out.loadFileAsData (bytes);
        const auto* b = static_cast<const char*> (bytes.getData());
        ASSERT_GT (bytes.getSize(), 60u);
        EXPECT_EQ (std::string (b + 12, 4), "fmt ");
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + 16), 18) << "fmt chunk with its extension size";
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (b + 20), 3) << "IEEE float";
        EXPECT_EQ (std::string (b + 38, 4), "fact");
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + 46), 9600) << "frames";

        const auto back = readWav (out);
        EXPECT_EQ (back.getNumSamples(), 9600) << name;
        EXPECT_GT (back.getMagnitude (0, 0, back.getNumSamples()), 0.1f) << name << " carries the tone";
    }
}
