#include "DemoLoop.h"

#include "tools/sounds/BeatboxSounds.h"

#include "RenderLoop.h"

namespace voxtram::render
{

juce::AudioBuffer<float> makeDemoLoop (double sampleRate)
{
    return sounds::makeDemoLoop (sampleRate).audio;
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
