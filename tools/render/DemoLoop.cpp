/*
 * Supplies the demo's audio and teaches a strip its three sounds: the strip is prepared once, then
 * hears one generated take per class through teachFromTake.
 */
#include "DemoLoop.h"

#include "tools/sounds/BeatboxSounds.h"

#include "LearnFromFiles.h"
#include "StripBuses.h"
#include "core/strip/ChannelStrip.h"

namespace voxtram::render
{

juce::AudioBuffer<float> makeDemoLoop (double sampleRate)
{
    return sounds::makeDemoLoop (sampleRate).audio;
}

void teachDemoSounds (ChannelStrip& strip, double sampleRate, int blockSize)
{
    using sounds::Sound;
    // teachFromTake leaves preparing to its caller, so this must come first.
    strip.prepare (sampleRate, blockSize, stripChannels);

    for (const auto sound : { Sound::kick, Sound::snare, Sound::hiHat })
    {
        const auto take = sounds::makeTake ({ sound, sound, sound, sound, sound }, sampleRate, -12.0f, 0.3, 7, 2.0f);
        teachFromTake (strip, take.samples, sounds::expectedClass (sound), blockSize);
    }
}

} // namespace voxtram::render
