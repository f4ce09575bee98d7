#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <vector>

namespace voxtram::render
{

// The figures of a finished output as a BS.1770 meter reads the file: the
// integrated loudness over the whole of it (K-weighted channels, each
// weighted 1, 400 ms blocks every 100 ms, gates at -70 LUFS and 10 LU below),
// the true peak (BS.1770-4's interpolator at four times the rate; below 192
// kHz, where it reads more than the samples), the true peak eight times
// oversampled by a long windowed sinc (64 taps, Kaiser beta 10: it reads
// within a few thousandths of a dB of a signal's peak up to 0.45 of the rate,
// where the standard's 48 taps read up to 2.5 dB low) and the sample peak.
// Silence reads minus infinity.
struct OutputFigures
{
    double loudnessLufs = -HUGE_VAL;
    double truePeakDb = -HUGE_VAL;   // BS.1770-4's interpolator
    double truePeak8xDb = -HUGE_VAL; // the long windowed sinc at eight times the rate
    double samplePeakDb = -HUGE_VAL;
    int channels = 0;
};

class OutputMeter
{
public:
    OutputMeter (double sampleRate, int channels);

    void add (const juce::AudioBuffer<float>& block, int numSamples);

    // The same block as a file of `bits` holds it once written (WAV or FLAC
    // of 16 or 24 bits: rounded and cut to that many bits as the writer
    // does; 32: float, as it is), so that the figures are the written
    // file's without reading it back.
    void addAsWritten (const juce::AudioBuffer<float>& block, int numSamples, int bits);
    OutputFigures finish() const;

    // The figures of an audio file, read back as written.
    static OutputFigures measureFile (const juce::File& file);

private:
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
        double process (double x) noexcept
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    // The interpolator's span of input samples, each written twice
    // (historyLength apart) so that the last historyLength lie in one piece.
    static constexpr int historyLength = 12, longLength = 64;

    double rate;
    int numChannels;
    std::vector<std::array<Biquad, 2>> weighting;               // per channel: shelf, high-pass
    std::vector<std::array<float, 2 * historyLength>> history;  // per channel: the last samples, for the interpolator
    std::vector<std::array<float, 2 * longLength>> longHistory; // per channel: the last samples, for the long sinc
    int historyPosition = 0, longPosition = 0;
    bool interpolate = true; // below 192 kHz

    int stepLength, inStep = 0;
    double stepEnergy = 0.0;
    std::vector<double> steps; // mean square of the weighted channels' sum, every 100 ms
    float truePeak = 0.0f, truePeak8x = 0.0f, samplePeak = 0.0f;
    juce::AudioBuffer<float> written; // addAsWritten's copy of a block, as the file holds it
};

} // namespace voxtram::render
