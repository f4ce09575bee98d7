// A long run of the processor (seconds of wall time as the first argument):
// varied audio in blocks of varied size, a parameter moving every block, the
// measuring assistants asked now and then, the host saving the state now and
// then. Reports the resident size once a minute and fails on a non-finite
// output sample, or when the resident size after the first tenth of the run
// grows by more than the second argument in MB (default 4).

#include "core/ZoreVizuroProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// Five-second scenes: beatbox-like hits, a sweep, noise, silence, a clipped
// square, and a hum with clicks.
float scene (long long n, int ch, juce::Random& random)
{
    constexpr double rate = 48000.0;
    const double t = (double) n / rate;
    const double local = std::fmod (t, 5.0);
    const double pi2 = juce::MathConstants<double>::twoPi;

    switch ((n / (long long) (5 * rate)) % 6)
    {
        case 0:
        {
            const double sinceHit = std::fmod (local, 0.25);
            const bool kick = std::fmod (local, 0.5) < 0.25;
            const double env = std::exp (-sinceHit * (kick ? 18.0 : 40.0));
            const double body = kick ? std::sin (pi2 * (50.0 + 120.0 * std::exp (-sinceHit * 30.0)) * sinceHit)
                                     : random.nextFloat() * 2.0f - 1.0f;
            return (float) (0.8 * env * body);
        }
        case 1:
            return (float) (0.5 * std::sin (pi2 * 20.0 * (std::pow (1000.0, local / 5.0) - 1.0) * 5.0 / std::log (1000.0)));
        case 2:
            return 0.1f * (random.nextFloat() * 2.0f - 1.0f);
        case 3:
            return 0.0f;
        case 4:
            return std::sin (pi2 * 110.0 * t + ch) > 0.0 ? 1.0f : -1.0f;
        default:
            return (float) (0.05 * std::sin (pi2 * 60.0 * t) + (n % 4801 == 0 ? 0.9 : 0.0));
    }
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 60.0;
    const double allowedGrowth = argc > 2 ? std::atof (argv[2]) : 4.0;
    juce::ScopedJuceInitialiser_GUI juceRunning;

    constexpr double rate = 48000.0;
    constexpr int announced = 512;
    ZoreVizuroProcessor processor;
    processor.prepareToPlay (rate, announced);

    const auto& parameters = processor.getParameters();
    juce::AudioBuffer<float> buffer (2, announced);
    juce::MidiBuffer midi;
    juce::Random random (7);

    const double start = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = [&]
    {
        return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    };

    long long frames = 0, nonFinite = 0;
    double settledRss = -1.0, lastReport = 0.0, peakRss = residentMegabytes();
    const double firstRss = peakRss;
    std::printf ("0 min: %.1f MB resident\n", firstRss);

    while (elapsed() < seconds)
    {
        const int n = 1 + random.nextInt (announced);
        buffer.setSize (2, n, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, scene (frames + i, ch, random));

        auto* parameter = parameters[random.nextInt (parameters.size())];
        const bool bypass = parameter->getName (16) == "Bypass";
        parameter->setValueNotifyingHost (bypass ? 0.0f : random.nextFloat());

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    ++nonFinite;

        // Every minute of audio the assistants are asked and the host saves.
        if (frames / (long long) (60 * rate) != (frames + n) / (long long) (60 * rate))
        {
            processor.startCalibration();
            processor.startAnalysis();
            processor.startLearning (random.nextInt (6));
            juce::MemoryBlock state;
            processor.getStateInformation (state);
        }

        frames += n;

        if (settledRss < 0.0 && elapsed() >= seconds / 10.0)
            settledRss = residentMegabytes();

        if (elapsed() - lastReport >= 60.0)
        {
            lastReport = elapsed();
            peakRss = std::max (peakRss, residentMegabytes());
            std::printf ("%.0f min: %.1f MB resident, %.1f h of audio\n", lastReport / 60.0, residentMegabytes(),
                         (double) frames / rate / 3600.0);
            std::fflush (stdout);
        }
    }

    const double endRss = residentMegabytes();

    if (settledRss < 0.0)
        settledRss = endRss;

    std::printf ("%.0f s: %.2f h of audio (%.0fx real time); resident %.1f MB at the start, %.1f MB after the first tenth, "
                 "%.1f MB at the end; %lld non-finite output samples\n",
                 seconds, (double) frames / rate / 3600.0, (double) frames / rate / elapsed(), firstRss, settledRss, endRss,
                 nonFinite);

    return nonFinite == 0 && endRss - settledRss <= allowedGrowth ? 0 : 1;
}
