/*
 * Writes labelled hit data from generated beatbox sounds, whose onsets are known exactly.
 * dumpSynthesised makes loops and single-sound takes over a grid of sample rates and levels, turns
 * their onsets into annotations with labels and hands both to dumpPlayed, which writes the lines
 * to the given stream.
 */
#include "SynthMaterial.h"

#include "Evaluation.h"

#include "tools/sounds/BeatboxSounds.h"

#include <string>

namespace voxtram::hiteval
{
namespace
{
// Onsets are sample positions, so the rate must be the one the audio was made at: 22050 at 44100
// Hz becomes 0.5 s. The end is a nominal 50 ms later.
std::vector<AnnotatedHit> labels (const std::vector<std::pair<int, sounds::Sound>>& hits, double sampleRate)
{
    std::vector<AnnotatedHit> out;

    for (const auto& [onset, sound] : hits)
        out.push_back ({ onset / sampleRate, onset / sampleRate + 0.05, sounds::expectedClass (sound) });

    return out;
}
} // namespace

void dumpSynthesised (const HitOnsetTuning& tuning, std::ostream& out)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        for (int seed = 1; seed <= 6; ++seed)
        {
            // The gain is applied to the finished loop, so the onsets stay valid at each level;
            // -12 dB multiplies by about 0.25 and 6 dB by about 2. With two rates and six seeds
            // this makes 36 loops.
            for (const float gainDb : { -12.0f, 0.0f, 6.0f })
            {
                const auto demo = sounds::makeDemoLoop (rate, seed);
                Audio audio;
                audio.sampleRate = rate;
                const float gain = juce::Decibels::decibelsToGain (gainDb);

                for (int i = 0; i < demo.audio.getNumSamples(); ++i)
                    audio.samples.push_back (gain * demo.audio.getSample (0, i));

                dumpPlayed (audio, labels (demo.hits, rate), "synth",
                            "loop-" + std::to_string (seed) + "-" + std::to_string ((int) rate) + "-"
                                + std::to_string ((int) gainDb),
                            "synth", tuning, out);
            }
        }

        for (const auto sound : sounds::allSounds)
        {
            for (const float peakDb : { -30.0f, -18.0f, -6.0f })
            {
                const auto take = sounds::makeTake ({ sound, sound, sound, sound, sound }, rate, peakDb, 0.3, (int) peakDb, 3.0f);
                Audio audio;
                audio.sampleRate = rate;
                audio.samples = take.samples;
                // The name carries the expected class, not the sound, so sounds sharing a class
                // also share a recording name. A negative level gives a double hyphen, as in
                // "take-1-48000--30".
                dumpPlayed (audio, labels (take.hits, rate), "synth",
                            "take-" + std::to_string (sounds::expectedClass (sound)) + "-" + std::to_string ((int) rate) + "-"
                                + std::to_string ((int) peakDb),
                            "synth", tuning, out);
            }
        }
    }
}

} // namespace voxtram::hiteval
