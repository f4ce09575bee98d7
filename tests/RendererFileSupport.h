#pragma once

// What the renderer's file tests share: a programme of noise, a file's
// bytes, and FLAC, Ogg Vorbis and AIFF-C files written as other programs
// write them.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>

namespace voxtram::test::renderer
{
inline juce::AudioBuffer<float> programme (int channels, int samples, int seed)
{
    juce::AudioBuffer<float> audio (channels, samples);
    juce::Random random (seed);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, (random.nextFloat() - 0.5f) * ((i / 2400) % 4 == 0 ? 0.8f : 0.02f));

    return audio;
}

// A WAV header naming an encoding, over `dataBytes` of zeros.
inline void writeWavWithEncoding (const juce::File& file, int tag, int bits, int dataBytes = 4800, int channels = 1,
                                  int rate = 48000, bool dataFirst = false)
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

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

inline void writeFlac (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (file.createOutputStream().release(), 48000.0, (unsigned int) audio.getNumChannels(), 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

inline juce::MemoryBlock oggVorbis (const juce::AudioBuffer<float>& audio, double rate)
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
inline void writeAiffC (const juce::File& file, const char* compression, int bits, const juce::MemoryBlock& samples)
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

} // namespace voxtram::test::renderer
