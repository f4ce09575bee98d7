#pragma once

// What the renderer's tests share: a scratch folder, running the renderer
// as its command line would, and WAV files in and out.

#include "tools/render/Renderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sstream>
#include <string>
#include <vector>

namespace voxtram::test
{
// A fresh folder per test, removed afterwards.
struct Scratch
{
    juce::File dir =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("voxtram-render-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

    Scratch() { dir.createDirectory(); }
    ~Scratch() { dir.deleteRecursively(); }

    juce::File operator/ (const char* name) const { return dir.getChildFile (name); }

    // Files in the folder whose name marks an unfinished render.
    int leftovers() const { return dir.findChildFiles (juce::File::findFiles, false, "*.voxtram-tmp").size(); }
};

struct Run
{
    int code;
    std::string out, err;
};

inline Run renderWith (const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int code = render::runRenderer (args, out, err);
    return { code, out.str(), err.str() };
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 32)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate,
                                                                          (unsigned int) audio.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
        return;
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

inline juce::AudioBuffer<float> readWav (const juce::File& file, double* sampleRate = nullptr)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;

    return audio;
}

// A command line as one string, for failure messages.
inline std::string described (const std::vector<std::string>& args)
{
    std::string text;

    for (const auto& a : args)
        text += a + " ";

    return text;
}

inline std::string path (const juce::File& f)
{
    return f.getFullPathName().toStdString();
}

} // namespace voxtram::test
