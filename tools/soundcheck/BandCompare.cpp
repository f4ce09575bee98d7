// voxtram-bandcompare: two renders of the same take compared by third-octave
// band, so that a change of sound reads as what moved where.
//
//     voxtram-bandcompare BEFORE.wav AFTER.wav [TITLE]
//
// Each file's long-term spectrum (Hann segments of 8192, half overlapping,
// both channels' power averaged) summed into the standard third-octave bands
// from 20 Hz to 20 kHz, each as the RMS level of that band in dBFS; then the
// difference, and the difference with the overall level change (20 Hz to
// 20 kHz) taken out, which is what moved in the balance.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int order = 13;
constexpr int segment = 1 << order;

struct Spectrum
{
    std::vector<double> power; // mean square per bin, one-sided
    double sampleRate = 0.0;
    double seconds = 0.0;
};

bool readSpectrum (const juce::File& file, Spectrum& out)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || reader->lengthInSamples < segment)
        return false;

    const int channels = (int) reader->numChannels;
    const int length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> audio (channels, length);
    reader->read (&audio, 0, length, 0, true, true);

    std::vector<float> window ((size_t) segment);
    double windowPower = 0.0;

    for (int i = 0; i < segment; ++i)
    {
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / segment));
        windowPower += (double) window[(size_t) i] * window[(size_t) i];
    }

    juce::dsp::FFT fft (order);
    std::vector<float> frame ((size_t) segment * 2);
    out.power.assign ((size_t) segment / 2 + 1, 0.0);
    out.sampleRate = reader->sampleRate;
    out.seconds = length / reader->sampleRate;
    int frames = 0;

    for (int c = 0; c < channels; ++c)
    {
        const float* x = audio.getReadPointer (c);

        for (int start = 0; start + segment <= length; start += segment / 2, ++frames)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);

            for (int i = 0; i < segment; ++i)
                frame[(size_t) i] = x[start + i] * window[(size_t) i];

            fft.performFrequencyOnlyForwardTransform (frame.data(), true);

            for (size_t k = 0; k < out.power.size(); ++k)
            {
                const double m = frame[k];
                const double oneSided = (k == 0 || k == out.power.size() - 1) ? 1.0 : 2.0;
                out.power[k] += oneSided * m * m / (segment * windowPower);
            }
        }
    }

    for (auto& p : out.power)
        p /= std::max (1, frames);

    return true;
}

double bandPower (const Spectrum& s, double lowHz, double highHz)
{
    const double binHz = s.sampleRate / segment;
    double sum = 0.0;

    for (size_t k = 1; k < s.power.size(); ++k)
    {
        const double f = k * binHz;

        if (f >= lowHz && f < highHz)
            sum += s.power[k];
    }

    return sum;
}

double db (double power)
{
    return power > 0.0 ? 10.0 * std::log10 (power) : -300.0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: voxtram-bandcompare BEFORE.wav AFTER.wav [TITLE]\n");
        return 2;
    }

    Spectrum before, after;

    if (! readSpectrum (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), before)
        || ! readSpectrum (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), after))
    {
        std::fprintf (stderr, "voxtram-bandcompare: cannot read both files (audio of at least %d frames)\n", segment);
        return 1;
    }

    if (before.sampleRate != after.sampleRate)
    {
        std::fprintf (stderr, "voxtram-bandcompare: the two files have different rates\n");
        return 1;
    }

    const double edge = std::pow (2.0, 1.0 / 6.0);
    const double overall =
        db (bandPower (after, 20.0 / edge, 20000.0 * edge)) - db (bandPower (before, 20.0 / edge, 20000.0 * edge));

    std::printf ("### %s\n\n", argc > 3 ? argv[3] : "Third-octave bands");
    std::printf ("%.1f s at %.0f Hz; overall (20 Hz to 20 kHz) %+.2f dB.\n\n", before.seconds, before.sampleRate, overall);
    std::printf ("| band Hz | before dBFS | after dBFS | after - before dB | less the overall dB |\n");
    std::printf ("|---|---|---|---|---|\n");

    // clang-format off
    const char* const nominal[] = { "20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160", "200", "250",
                                    "315", "400", "500", "630", "800", "1k", "1.25k", "1.6k", "2k", "2.5k", "3.15k",
                                    "4k", "5k", "6.3k", "8k", "10k", "12.5k", "16k", "20k" };
    // clang-format on

    for (int n = -17; n <= 13; ++n) // the bands' exact centres, 2^(n/3) kHz
    {
        const double centre = 1000.0 * std::pow (2.0, n / 3.0);
        const double b = db (bandPower (before, centre / edge, centre * edge));
        const double a = db (bandPower (after, centre / edge, centre * edge));
        std::printf ("| %s | %.1f | %.1f | %+.2f | %+.2f |\n", nominal[n + 17], b, a, a - b, a - b - overall);
    }

    return 0;
}
