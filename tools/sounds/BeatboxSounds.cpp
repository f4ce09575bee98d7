/*
 * Synthesises beatbox sounds and places them in test takes and in a demo loop, together with where
 * each hit starts. synthesiseHit makes one sound from filtered noise, sines and decaying
 * envelopes; makeTake and makeDemoLoop add such sounds into a longer buffer at slightly uneven
 * times and levels. Randomness comes from seeded generators, so the same arguments give the same
 * audio. The order of the random draws is therefore part of the result: an added or moved draw
 * changes what follows it.
 */
#include "BeatboxSounds.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace voxtram::sounds
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// One-pole low-pass coefficient for a corner frequency.
double onePole (double fs, double hz)
{
    // For a filter stepped as y += (x - y) * a. At 48 kHz a corner of 1500 Hz gives 1 -
    // exp(-0.196) = 0.178.
    return 1.0 - std::exp (-twoPi * hz / fs);
}

void normalise (std::vector<float>& x, float peakDb)
{
    float peak = 0.0f;

    for (const float v : x)
        peak = std::max (peak, std::abs (v));

    // Scales the largest sample to peakDb: a peak of 0.5 and a target of -12 dB give 0.251 / 0.5 =
    // 0.502. The floor keeps silence from dividing by zero, and it stays silent.
    const float gain = std::pow (10.0f, peakDb / 20.0f) / std::max (peak, 1.0e-9f);

    for (auto& v : x)
        v *= gain;
}
} // namespace

// The class numbers match the order in which the render summary counts hits: 1 Kick to 4 Inward K.
// A value outside the enum gives 0.
int expectedClass (Sound sound) noexcept
{
    switch (sound)
    {
        case Sound::kick:
            return 1;
        case Sound::snare:
            return 2;
        case Sound::hiHat:
            return 3;
        case Sound::inwardK:
            return 4;
    }

    return 0;
}

std::vector<float> synthesiseHit (Sound sound, double fs, float peakDb, int variation)
{
    juce::Random random (1000 + variation * 7 + (int) sound * 131);
    const auto vary = [&random] (double amount)
    {
        // A factor around 1: vary (0.12) lies between 0.88 and 1.12.
        return 1.0 + amount * (2.0 * random.nextDouble() - 1.0);
    };
    const auto noise = [&random]
    {
        return 2.0 * random.nextDouble() - 1.0;
    };

    const double seconds = sound == Sound::kick ? 0.25 : sound == Sound::snare ? 0.2 : sound == Sound::hiHat ? 0.08 : 0.14;
    std::vector<float> x ((size_t) (seconds * fs));
    double phase = 0.0, lp = 0.0, hp1 = 0.0, hp2 = 0.0, lp2 = 0.0;

    // All three are drawn for each sound, used or not, before the first noise sample.
    const double pitch = vary (0.12), decay = vary (0.2), colour = vary (0.15);

    // The sounds' filter coefficients (computed once: they do not change).
    const double kickLp = onePole (fs, 1500.0), snareLp = onePole (fs, 7000.0 * colour), snareHp = onePole (fs, 900.0),
                 hatHp1 = onePole (fs, 7000.0 * colour), hatHp2 = onePole (fs, 6000.0 * colour),
                 inwardLp = onePole (fs, 5000.0 * colour), inwardHp = onePole (fs, 1500.0), inwardLp2 = onePole (fs, 3000.0);

    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / fs;
        double v = 0.0;

        switch (sound)
        {
            case Sound::kick:
            {
                // A sine falling from about 140 Hz to 50 Hz, with a short soft click.
                const double hz = pitch * (50.0 + 90.0 * std::exp (-t / 0.025));
                // The phase is summed step by step because the pitch falls; computing it as
                // frequency times time would bend the pitch wrongly.
                phase += twoPi * hz / fs;
                // The 1 ms rise starts the body from zero, and the longer decay of about 120 ms
                // then shapes its tail.
                const double body = std::sin (phase) * (1.0 - std::exp (-t / 0.001)) * std::exp (-t / (0.12 * decay));
                lp += (noise() - lp) * kickLp;
                v = body + 0.25 * lp * std::exp (-t / 0.003);
                break;
            }
            case Sound::snare:
            {
                // A 190 Hz tone under a band of noise.
                phase += twoPi * 190.0 * pitch / fs;
                const double n = noise();
                lp += (n - lp) * snareLp;
                // hp1 follows the lows of lp, so lp - hp1 is what lies above that corner: together
                // a band of noise.
                hp1 += (lp - hp1) * snareHp;
                v = 0.45 * std::sin (phase) * std::exp (-t / (0.05 * decay)) + (lp - hp1) * std::exp (-t / (0.08 * decay));
                break;
            }
            case Sound::hiHat:
            {
                // Noise above about 7 kHz.
                const double n = noise();
                hp1 += (n - hp1) * hatHp1;
                const double h = n - hp1;
                // A second high-pass over the first's output, for a steeper cut of the lows.
                hp2 += (h - hp2) * hatHp2;
                v = (h - hp2) * std::exp (-t / (0.025 * decay));
                break;
            }
            case Sound::inwardK:
            {
                // A click, then a breathy hiss (1.5 to 5 kHz) that swells and fades.
                const double n = noise();
                lp += (n - lp) * inwardLp;
                hp1 += (lp - hp1) * inwardHp;
                // A second, darker low-pass of the same noise, for the click; its 2 ms decay is
                // over before the hiss has swelled.
                lp2 += (n - lp2) * inwardLp2;
                const double hiss = (lp - hp1) * (1.0 - std::exp (-t / 0.012)) * std::exp (-t / (0.05 * decay));
                v = 0.8 * hiss + 0.6 * lp2 * std::exp (-t / 0.002);
                break;
            }
        }

        x[i] = (float) v;
    }

    // The last 5 ms fade out, so that a sound ends without a click of its own.
    const auto fade = std::min (x.size(), (size_t) (0.005 * fs));

    // Counts back from the end: the last sample is multiplied by 0, the middle of the fade by 0.5.
    // At 48 kHz the fade is 240 samples.
    for (size_t i = 0; i < fade; ++i)
        x[x.size() - 1 - i] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (double) i / (double) fade));

    // Done after the fade and envelopes, so the finished sound has exactly the peak asked for.
    normalise (x, peakDb);
    return x;
}

Take makeTake (const std::vector<Sound>& sounds, double fs, float peakDb, double spacingSeconds, int seed, float levelSpreadDb)
{
    juce::Random random (seed);
    Take take;
    const auto spacing = (size_t) (spacingSeconds * fs);
    // One spacing more than there are sounds leaves about half a spacing of silence at either end.
    // Three sounds 0.5 s apart at 48 kHz make 96000 samples, with onsets from 12000, 36000 and
    // 60000.
    take.samples.assign (spacing * (sounds.size() + 1), 0.0f);

    for (size_t h = 0; h < sounds.size(); ++h)
    {
        // Each onset comes up to 20 ms late, so the hits do not sit on an exact grid.
        const auto onset = spacing / 2 + h * spacing + (size_t) (random.nextDouble() * 0.02 * fs);
        // Drawn even when the spread is 0, so changing the spread leaves the onsets where they
        // were.
        const float level = peakDb + levelSpreadDb * (float) (2.0 * random.nextDouble() - 1.0);
        const auto hit = synthesiseHit (sounds[h], fs, level, seed * 100 + (int) h);

        // Sounds are added, so a long one may ring into the next; what would pass the end of the
        // take is cut.
        for (size_t i = 0; i < hit.size() && onset + i < take.samples.size(); ++i)
            take.samples[onset + i] += hit[i];

        take.hits.emplace_back ((int) onset, sounds[h]);
    }

    return take;
}

DemoLoop makeDemoLoop (double sampleRate, int seed)
{
    // A bar at 96 BPM in sixteenths, four times: K . h . S . h K . K h . S . h IK
    const Sound none = (Sound) -1;
    const Sound pattern[] = { Sound::kick, none,        Sound::hiHat, none, Sound::snare, none, Sound::hiHat, Sound::kick,
                              none,        Sound::kick, Sound::hiHat, none, Sound::snare, none, Sound::hiHat, Sound::inwardK };
    // 0.15625 s, so four bars last 10 s; the extra half second below lets the last sound ring out.
    const double sixteenth = 60.0 / 96.0 / 4.0;
    const int bars = 4;
    const auto length = (int) (bars * 16 * sixteenth * sampleRate + 0.5 * sampleRate);
    DemoLoop demo;
    auto& loop = demo.audio;
    loop.setSize (2, length);
    loop.clear();

    juce::Random random (seed);
    float* x = loop.getWritePointer (0);
    // The pattern has 10 sounds a bar, 40 in all, so steps of 64 keep neighbouring seeds from
    // sharing a variation.
    int variation = 64 * (seed - 2024); // the demo's own sounds from 0

    for (int bar = 0; bar < bars; ++bar)
    {
        for (int step = 0; step < 16; ++step)
        {
            const auto sound = pattern[step];

            if ((int) sound < 0)
                continue;

            // Up to 199 samples late, about 4 ms at 48 kHz. The shifted start is what goes into
            // the hit list.
            const auto start = (int) ((bar * 16 + step) * sixteenth * sampleRate) + random.nextInt (200);
            // Hi-hats peak around -20 dB, the other sounds around -12 dB, each within 1 dB.
            const float level = (sound == Sound::hiHat ? -20.0f : -12.0f) + 2.0f * (random.nextFloat() - 0.5f);
            const auto hit = synthesiseHit (sound, sampleRate, level, variation++);
            demo.hits.push_back ({ start, sound });

            for (size_t i = 0; i < hit.size() && start + (int) i < length; ++i)
                x[start + (int) i] += hit[i];
        }
    }

    // Breath noise between the phrases, and a room floor throughout.
    double breath = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double t = (double) i / sampleRate;
        const double wave = std::sin (juce::MathConstants<double>::pi * t / (16 * sixteenth));
        // The sine is positive in the first and third bars, and the power narrows the swell to
        // around 1.25 s and 6.25 s. An even power would turn the negative halves positive, so they
        // are set to zero.
        const double swell = wave > 0.0 ? std::pow (wave, 8.0) : 0.0;
        breath += ((random.nextDouble() * 2.0 - 1.0) - breath) * 0.3;
        x[i] += (float) (0.01 * swell * breath + 0.0008 * (random.nextDouble() * 2.0 - 1.0));
    }

    // Copied last, so both channels hold the same hits and noise.
    loop.copyFrom (1, 0, loop, 0, 0, length);
    return demo;
}

} // namespace voxtram::sounds
