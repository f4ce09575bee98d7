#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace voxtram::sounds
{

// Synthesised beatbox sounds, for the renderer's demo and the hit engine's
// tests: a pitched low thump (kick), a noise burst with a tone (snare),
// high-passed noise (hi-hat) and a breathy hiss behind a click (inward K).
enum class Sound
{
    kick,
    snare,
    hiHat,
    inwardK
};

constexpr Sound allSounds[] = { Sound::kick, Sound::snare, Sound::hiHat, Sound::inwardK };

// HitClass value a sound should be reported as.
int expectedClass (Sound sound) noexcept;

// One hit, mono, its peak at `peakDb` dBFS; `variation` seeds small changes
// of pitch, decay and colour between hits of one sound.
std::vector<float> synthesiseHit (Sound sound, double sampleRate, float peakDb, int variation);

// A take: the sounds in turn, `spacingSeconds` apart (jittered by up to
// 20 ms), over silence, each hit's level spread by up to +/- levelSpreadDb.
struct Take
{
    std::vector<float> samples;
    std::vector<std::pair<int, Sound>> hits; // onset sample and sound
};

Take makeTake (const std::vector<Sound>& sounds, double sampleRate, float peakDb, double spacingSeconds, int seed,
               float levelSpreadDb = 0.0f);

// The renderer's demo: a short beatbox loop, four bars at 96 BPM of
// "K . h . S . h K . K h . S . h IK" (12 kicks, 8 snares, 16 hi-hats, 4
// inward Ks), as a dynamic microphone would give them (hits peaking around
// -12 dBFS, hi-hats around -20, over breath noise and a room floor near
// -62 dBFS), stereo. `seed` 2024 is the demo itself; others vary the
// timing, the levels and the sounds alike.
struct DemoLoop
{
    juce::AudioBuffer<float> audio;
    std::vector<std::pair<int, Sound>> hits; // onset sample and sound
};

DemoLoop makeDemoLoop (double sampleRate, int seed = 2024);

} // namespace voxtram::sounds
