/*
 * Tests the engine on fast repeats by building rolls from a performer's own sounds and checking
 * what it reports. For each class, evaluateRolls picks isolated annotated hits, finds their true
 * start with soundStart, lays copies over room noise and plays the result through playRecording.
 * The reported hits are then matched to the known starts and counted by class. Tallies of several
 * sessions can be summed with add().
 */
#include "Rolls.h"

#include "Evaluation.h"
#include "SoundStart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace voxtram::hiteval
{

void RollTally::add (const RollTally& o)
{
    for (size_t c = 0; c < laid.size(); ++c)
    {
        laid[c] += o.laid[c];
        found[c] += o.found[c];
        named[c] += o.named[c];
        extra[c] += o.extra[c];
    }
}

RollTally evaluateRolls (const Session& session, double spacing, int blockSize, juce::AudioFormatManager& formats,
                         const HitOnsetTuning& tuning)
{
    RollTally tally;

    for (int c = 1; c <= 3; ++c)
    {
        std::vector<Recording> sources = session.takes[c - 1];

        // Decided class by class: a session with kick takes but no snare takes still draws its
        // snares from the phrase, if it has one.
        if (sources.empty() && session.hasPhrase())
            sources.push_back (session.phrase);

        int made = 0;

        for (const auto& recording : sources)
        {
            const auto audio = readAudio (recording.audio, formats);
            const double fs = audio.sampleRate;

            if (audio.samples.empty())
                continue;

            const auto room = quietestStretch (audio.samples, fs, 0.03, 0.005);
            const auto& hits = recording.hits;

            // `made` runs on across the class's recordings, so three is the limit for the class
            // and not for each file. The hits are sorted by start, which makes h + 1 the next
            // sound in time.
            for (size_t h = 0; h < hits.size() && made < 3; ++h)
            {
                // A sound of the class with nothing else in the 150 ms after it.
                if (hits[h].hitClass != c || (h + 1 < hits.size() && hits[h + 1].startSeconds - hits[h].startSeconds < 0.15))
                    continue;

                const auto start = soundStart (audio.samples, fs, hits[h].startSeconds);
                // Each copy begins 10 ms before the sound so that its attack is whole, and is
                // exactly one spacing long. At 48 kHz and 60 ms, `step` is 2880 and `pre` 480.
                const auto pre = (size_t) (0.01 * fs), step = (size_t) std::lround (spacing * fs);
                const auto fade = (size_t) (0.002 * fs);

                if (start < pre || start + step > audio.samples.size())
                    continue;

                ++made;
                Audio roll;
                roll.sampleRate = fs;
                // 50 ms of room comes before the first copy and 150 ms after the last, so late
                // reports still fall inside the roll.
                const size_t length = RollTally::copies * step + (size_t) (0.2 * fs);
                roll.samples.resize (length);

                for (size_t i = 0; i < length; ++i)
                    roll.samples[i] = room[i % room.size()];

                std::vector<int64_t> starts;

                for (int k = 0; k < RollTally::copies; ++k)
                {
                    const size_t at = (size_t) k * step + (size_t) (0.05 * fs);
                    // The sound itself starts `pre` into its copy, and that is what reported
                    // onsets are held against: 2400 + 480 = 2880 for the first copy at 48 kHz.
                    starts.push_back ((int64_t) (at + pre));

                    for (size_t i = 0; i < step; ++i)
                    {
                        // Over its last 2 ms the copy fades into the room noise already there, not
                        // into the next copy, which begins where this one ends. This avoids a
                        // click that could count as an onset.
                        const float gain = i + fade > step ? (float) (step - i) / (float) fade : 1.0f;
                        const float sound = audio.samples[start - pre + i];
                        roll.samples[at + i] = gain * sound + (1.0f - gain) * roll.samples[at + i];
                    }
                }

                const auto reported = playRecording (roll, blockSize, tuning);

                if (const auto* dir = std::getenv ("VOXTRAM_HITEVAL_ROLLS"))
                {
                    const auto name = session.name + "-" + std::to_string (c) + "-" + std::to_string (made) + "-"
                                      + std::to_string ((int) std::lround (spacing * 1000.0));
                    juce::File wav (juce::String (dir) + "/" + name + ".wav");
                    // A FileOutputStream appends to an existing file, so an earlier run's roll has
                    // to go first.
                    wav.deleteFile();
                    juce::WavAudioFormat format;
                    std::unique_ptr<juce::AudioFormatWriter> writer (
                        format.createWriterFor (new juce::FileOutputStream (wav), fs, 1, 24, {}, 0));
                    const float* channels[] = { roll.samples.data() };
                    writer->writeFromFloatArrays (channels, 1, (int) roll.samples.size());
                    juce::String text;

                    for (const auto s : starts)
                        text << "laid," << (double) s / fs << "\n";

                    for (const auto& r : reported)
                        text << "hit," << (double) r.onsetSample / fs << "," << r.hitClass << "\n";

                    wav.withFileExtension ("csv").replaceWithText (text);
                }
                std::vector<bool> used (reported.size());
                tally.laid[(size_t) c] += RollTally::copies;

                // Each start takes the first unused report within 15 ms. Marking it used matters
                // at spacings under 30 ms, where one report can lie within reach of two starts.
                for (const auto s : starts)
                {
                    for (size_t r = 0; r < reported.size(); ++r)
                    {
                        if (used[r] || std::abs ((double) (reported[r].onsetSample - s)) > RollTally::toleranceSeconds * fs)
                            continue;

                        used[r] = true;
                        ++tally.found[(size_t) c];
                        tally.named[(size_t) c] += reported[r].hitClass == c ? 1 : 0;
                        break;
                    }
                }

                // Reports left over include a second hit on one copy and hits in the bare room, so
                // found and extra together equal the number reported.
                tally.extra[(size_t) c] += (int) std::count (used.begin(), used.end(), false);
            }
        }
    }

    return tally;
}

} // namespace voxtram::hiteval
