// How voxtram-render reads its input: bad input refused with its own code
// and nothing lost, files shorter than their headers say or damaged in the
// middle, and files read by what they hold (AIFF-C in, float WAV out).

#include "RendererFileSupport.h"
#include "RendererTestSupport.h"
#include "TestSupport.h"
#include "tools/render/InputFiles.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

using namespace voxtram;
using namespace voxtram::test;
using namespace voxtram::test::renderer;
using voxtram::render::runRenderer;

TEST (Renderer, BadInputIsRefusedWithItsOwnCodeAndNothingIsLost)
{
    Scratch s;
    writeWav (s / "in.wav", programme (2, 4800, 1), 48000.0);
    writeWav (s / "existing.wav", programme (1, 100, 2), 48000.0);
    writeWav (s / "slow.wav", programme (1, 400, 3), 4000.0);
    writeWav (s / "wide.wav", programme (3, 400, 4), 48000.0);
    (s / "notaudio.wav").replaceWithText ("hello");
    (s / "state.bin").replaceWithText ("not a state block");
    const auto writeState = [&] (const char* name, const juce::String& xml)
    {
        const auto block = blockFromText (xml);
        (s / name).replaceWithData (block.getData(), block.getSize());
    };
    writeState ("foreign.bin", "<OtherSynth><PARAMS><PARAM id=\"cutoff\" value=\"0.3\"/></PARAMS></OtherSynth>");
    writeState ("renamed.bin",
                "<RENAMED_STATE><PARAMS><PARAM id=\"gate\" value=\"0.3\"/></PARAMS><USER_PROFILES/></RENAMED_STATE>");
    (s / "sub").createDirectory();
    writeWav (s / "empty.wav", juce::AudioBuffer<float> (1, 0), 48000.0);
    writeWavWithEncoding (s / "mulaw.wav", 7, 8);
    writeWavWithEncoding (s / "adpcm.wav", 0x11, 4);
    writeWavWithEncoding (s / "double.wav", 3, 64);
    writeWavWithEncoding (s / "nochannels.wav", 1, 16, 4800, 0);
    writeWavWithEncoding (s / "norate.wav", 1, 16, 4800, 1, 0);
    writeWavWithEncoding (s / "datafirst.wav", 1, 16, 4800, 1, 48000, true);
    writeWavWithEncoding (s / "manychannels.wav", 1, 16, 4800, 65535);
    writeWavWithEncoding (s / "rate2g.wav", 1, 16, 4800, 1, (int) 0x80000000u);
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
    symlink (path (s / "nowhere/x.wav").c_str(), path (s / "dangling.wav").c_str());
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
        { { path (s / "rate2g.wav"), out }, render::badInput, "sample rate is 2147483648 Hz; 8000 to 192000 Hz only" },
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
        { { path (input), out, "--state", path (s / "foreign.bin") },
          render::damagedState,
          "not a VOXTRAM state: its root is <OtherSynth>" },
        { { path (input), out, "--state", path (s / "renamed.bin") },
          render::damagedState,
          "not a VOXTRAM state: its root is <RENAMED_STATE>" },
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
        { { path (input), path (s / "dangling.wav") },
          render::outputRefused,
          "nowhere/x.wav, which does not exist (use --force" },
        { { "-", out }, render::badInput, "the standard input, which the renderer does not read" },
        { { path (input), "-" }, render::outputRefused, ".wav or .flac" },
        { { path (input), "--hits", "-", "--labels", "-" }, render::usageError, "only one output can go to the standard output" },
        { { path (input), out, "--tail", "0x10" }, render::usageError, "--tail takes seconds" },
        { { path (input), out, "--tail", "inf" }, render::usageError, "--tail takes seconds" },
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

namespace
{
// A PCM WAV of one tone, `validBits` at the top of `wordBytes`-byte words
// (the bits below them zero), with a plain header (format 1, naming the
// valid bits) or an extensible one (the words' size, then the valid bits).
// Returns the samples as the words hold them, over the word's full scale.
std::vector<float> writePcmWav (const juce::File& file, bool extensible, int validBits, int wordBytes, int channels,
                                int blockAlign = 0, int headerBits = 0)
{
    const int frames = 4800;
    const int wordBits = 8 * wordBytes;
    blockAlign = blockAlign > 0 ? blockAlign : channels * wordBytes;
    juce::MemoryOutputStream data, fmt, out;
    std::vector<float> expected;

    for (int i = 0; i < frames; ++i)
    {
        const double x = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0);
        const auto sample = (int64_t) std::llround (x * (double) ((1 << (validBits - 1)) - 1));
        const auto word = sample * ((int64_t) 1 << (wordBits - validBits));
        expected.push_back (wordBytes == 1 ? (float) (word) / 128.0f
                                           : (float) ((double) word / (double) ((int64_t) 1 << (wordBits - 1))));

        for (int c = 0; c < channels; ++c)
            for (int b = 0; b < wordBytes; ++b)
                data.writeByte ((char) (((wordBytes == 1 ? word + 128 : word) >> (8 * b)) & 0xff));
    }

    fmt.writeShort ((short) (extensible ? 0xfffe : 1));
    fmt.writeShort ((short) channels);
    fmt.writeInt (48000);
    fmt.writeInt (48000 * blockAlign);
    fmt.writeShort ((short) blockAlign);
    fmt.writeShort ((short) (headerBits > 0 ? headerBits : extensible ? wordBits : validBits));

    if (extensible)
    {
        const uint8_t pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        fmt.writeShort (22);
        fmt.writeShort ((short) validBits);
        fmt.writeInt (channels == 1 ? 4 : 3);
        fmt.write (pcm, 16);
    }

    out.write ("RIFF", 4);
    out.writeInt ((int) (4 + 8 + fmt.getDataSize() + 8 + data.getDataSize()));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt ((int) fmt.getDataSize());
    out << fmt.getMemoryBlock();
    out.write ("data", 4);
    out.writeInt ((int) data.getDataSize());
    out << data.getMemoryBlock();
    file.replaceWithData (out.getData(), out.getDataSize());
    return expected;
}
} // namespace

// Valid bits fewer than the word holds, in either header: each sample is
// read as its whole word, as other readers read it (a 20-bit sample in 3
// bytes as 24-bit audio); a layout whose frames do not match its words is
// refused with what it is.
TEST (Renderer, EveryPcmLayoutIsReadAsItsWordsOrRefused)
{
    struct Case
    {
        bool extensible;
        int validBits, wordBytes, channels, blockAlign, headerBits;
        const char* refused; // nullptr: read
    };

    // clang-format off
    const Case cases[] = {
        { false, 20, 3, 1, 0, 0, nullptr },
        { false, 20, 3, 2, 0, 0, nullptr },
        { false, 12, 2, 1, 0, 0, nullptr },
        { false, 18, 3, 2, 0, 0, nullptr },
        { false, 28, 4, 1, 0, 0, nullptr },
        { false, 24, 3, 1, 0, 0, nullptr },
        { true,  20, 3, 1, 0, 0, nullptr },
        { true,  12, 2, 2, 0, 0, nullptr },
        { true,  20, 3, 1, 0, 20, nullptr },  // the words' size given as 20 bits too
        { false, 16, 2, 1, 4, 0, "frames are 4 bytes for 1 channel(s) of 2-byte words" },
        { false, 20, 3, 1, 4, 0, "frames are 4 bytes for 1 channel(s) of 3-byte words" },
        { true,  24, 3, 1, 0, 16, "24-bit PCM in 16-bit words" },
    };
    // clang-format on

    Scratch s;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        const auto name = std::string (c.extensible ? "extensible " : "plain ") + std::to_string (c.validBits) + " bits in "
                          + std::to_string (c.wordBytes) + " bytes, " + std::to_string (c.channels) + " channel(s)";
        SCOPED_TRACE (name);
        const auto file = s / "layout.wav";
        const auto expected = writePcmWav (file, c.extensible, c.validBits, c.wordBytes, c.channels, c.blockAlign, c.headerBits);
        auto reader = render::openAudioFile (formats, file);

        if (c.refused != nullptr)
        {
            EXPECT_EQ (reader, nullptr);
            EXPECT_NE (render::whyUnreadable (file).find (c.refused), std::string::npos) << render::whyUnreadable (file);
            const auto run = renderWith ({ path (file), path (s / "out.wav"), "--quiet" });
            EXPECT_EQ (run.code, render::badInput) << run.err;
            continue;
        }

        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->lengthInSamples, (juce::int64) expected.size());
        EXPECT_EQ ((int) reader->numChannels, c.channels);
        EXPECT_EQ (render::measureHeldAudio (file, *reader).frames, (juce::int64) expected.size()) << "the whole file held";
        juce::AudioBuffer<float> read (c.channels, (int) expected.size());
        reader->read (&read, 0, read.getNumSamples(), 0, true, true);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < read.getNumSamples(); i += 7)
                ASSERT_EQ (read.getSample (ch, i), expected[(size_t) i]) << "channel " << ch << " sample " << i;
    }
}
