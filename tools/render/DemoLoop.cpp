#include "DemoLoop.h"

#include "tools/sounds/BeatboxSounds.h"

#include "RenderLoop.h"

namespace voxtram::render
{

juce::AudioBuffer<float> makeDemoLoop (double sampleRate)
{
    using sounds::Sound;

    // Two bars at 96 BPM in sixteenths: K . h . S . h K . K h . S . h IK
    const Sound none = (Sound) -1;
    const Sound pattern[] = { Sound::kick, none,        Sound::hiHat, none, Sound::snare, none, Sound::hiHat, Sound::kick,
                              none,        Sound::kick, Sound::hiHat, none, Sound::snare, none, Sound::hiHat, Sound::inwardK };
    const double sixteenth = 60.0 / 96.0 / 4.0;
    const int bars = 4;
    const auto length = (int) (bars * 16 * sixteenth * sampleRate + 0.5 * sampleRate);
    juce::AudioBuffer<float> loop (2, length);
    loop.clear();

    juce::Random random (2024);
    float* x = loop.getWritePointer (0);
    int variation = 0;

    for (int bar = 0; bar < bars; ++bar)
    {
        for (int step = 0; step < 16; ++step)
        {
            const auto sound = pattern[step];

            if ((int) sound < 0)
                continue;

            const auto start = (int) ((bar * 16 + step) * sixteenth * sampleRate) + random.nextInt (200);
            const float level = (sound == Sound::hiHat ? -20.0f : -12.0f) + 2.0f * (random.nextFloat() - 0.5f);
            const auto hit = sounds::synthesiseHit (sound, sampleRate, level, variation++);

            for (size_t i = 0; i < hit.size() && start + (int) i < length; ++i)
                x[start + (int) i] += hit[i];
        }
    }

    // Breath noise between the phrases, and a room floor throughout.
    double breath = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double t = (double) i / sampleRate;
        const double swell = std::pow (std::max (0.0, std::sin (juce::MathConstants<double>::pi * t / (16 * sixteenth))), 8.0);
        breath += ((random.nextDouble() * 2.0 - 1.0) - breath) * 0.3;
        x[i] += (float) (0.01 * swell * breath + 0.0008 * (random.nextDouble() * 2.0 - 1.0));
    }

    loop.copyFrom (1, 0, loop, 0, 0, length);
    return loop;
}

void teachDemoSounds (ChannelStrip& strip, double sampleRate, int blockSize)
{
    using sounds::Sound;
    strip.prepare (sampleRate, blockSize, stripChannels);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const Sound taught[] = { Sound::kick, Sound::snare, Sound::hiHat };

    for (const auto sound : taught)
    {
        const auto take = sounds::makeTake ({ sound, sound, sound, sound, sound }, sampleRate, -12.0f, 0.3, 7, 2.0f);
        size_t position = 0;

        for (int pass = 0; pass < 3; ++pass)
        {
            strip.startLearning (sounds::expectedClass (sound));

            do
            {
                for (int i = 0; i < blockSize; ++i, position = (position + 1) % take.samples.size())
                    for (int c = 0; c < 2; ++c)
                        block.setSample (c, i, take.samples[position]);

                strip.process (block, midi, stripChannels);
            } while (strip.getLearnMode() != 0);
        }
    }
}

} // namespace voxtram::render
