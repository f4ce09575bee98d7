/*
 * Measures how well fast repetitions of a performer's own sounds are told apart. For each class,
 * evaluateRolls picks isolated annotated sounds, finds their real start with soundStart, lays
 * copies at a fixed spacing over room noise and plays the result through playRecording. The
 * reported hits are then matched to the known starts of the copies and counted per class in a
 * RollTally. soundStart works on the short-window energy from energyMs and also serves the scoring
 * in Tally.
 */
#include "Rolls.h"

#include "Evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace voxtram::hiteval
{
namespace
{
// Mean square over the `width` samples ending at each sample, kept as a running sum: the newest
// square is added and the one leaving the window subtracted. Entry k belongs to sample from + k.
// The first entries cover fewer samples but are still divided by the full width, so they read low.
// The caller must keep `to` within x.
std::vector<float> energyMs (const std::vector<float>& x, size_t from, size_t to, size_t width)
{
    std::vector<float> e;
    double sum = 0.0;

    for (size_t i = from; i < to; ++i)
    {
        sum += (double) x[i] * x[i];

        if (i >= from + width)
            sum -= (double) x[i - width] * x[i - width];

        // Repeated subtraction can leave a tiny negative remainder in the sum, which is cut to 0.
        e.push_back ((float) std::max (0.0, sum / (double) width));
    }

    return e;
}
} // namespace

void RollTally::add (const RollTally& o)
{
    // Slot 0 stays 0 in tallies from evaluateRolls, which counts under classes 1..3 only.
    for (size_t c = 0; c < laid.size(); ++c)
    {
        laid[c] += o.laid[c];
        found[c] += o.found[c];
        named[c] += o.named[c];
        extra[c] += o.extra[c];
    }
}

size_t soundStart (const std::vector<float>& x, double fs, double annotated)
{
    const auto from = (size_t) std::max (0.0, (annotated - 0.02) * fs);
    const auto to = std::min (x.size(), (size_t) std::max (0.0, (annotated + 0.06) * fs));

    // Too little audio to judge, as when the annotation lies at or past the end of the recording.
    // The returned index can then be beyond the last sample, so callers must check it before
    // reading there.
    if (to <= from + 2)
        return from;

    const auto e = energyMs (x, from, to, std::max<size_t> (1, (size_t) (0.001 * fs)));
    const float peak = *std::max_element (e.begin(), e.end());
    const auto first = std::find_if (e.begin(), e.end(),
                                     [peak] (float v)
                                     {
        // Energy is a squared amplitude, so 0.01 of the peak is 20 dB down. The peak itself passes
        // the test, so a match is found; in pure silence the first entry already passes and `from`
        // is returned.
        return v >= 0.01f * peak;
    });
    // The energy is of the millisecond ending at each sample: the sound starts a millisecond before.
    const auto at = from + (size_t) (first - e.begin());
    // At 48 kHz the step back is 48 samples: a crossing at sample 48000 gives 47952. It doesn't go
    // below `from`.
    return at > from + (size_t) (0.001 * fs) ? at - (size_t) (0.001 * fs) : from;
}

RollTally evaluateRolls (const Session& session, double spacing, int blockSize, juce::AudioFormatManager& formats,
                         const HitOnsetTuning& tuning)
{
    RollTally tally;

    for (int c = 1; c <= 3; ++c)
    {
        std::vector<Recording> sources = session.takes[c - 1];

        if (sources.empty() && session.hasPhrase())
            sources.push_back (session.phrase);

        // Counts the rolls made for this class across all its sources, so the limit of three holds
        // per class, not per recording.
        int made = 0;

        for (const auto& recording : sources)
        {
            const auto audio = readAudio (recording.audio, formats);
            const double fs = audio.sampleRate;

            if (audio.samples.empty())
                continue;

            const auto room = quietestStretch (audio.samples, fs, 0.03, 0.005);
            const auto& hits = recording.hits;

            for (size_t h = 0; h < hits.size() && made < 3; ++h)
            {
                // A sound of the class with nothing else in the 150 ms after it.
                if (hits[h].hitClass != c || (h + 1 < hits.size() && hits[h + 1].startSeconds - hits[h].startSeconds < 0.15))
                    continue;

                const auto start = soundStart (audio.samples, fs, hits[h].startSeconds);
                // Each copy takes in 10 ms before the sound's start, so its attack isn't cut.
                const auto pre = (size_t) (0.01 * fs), step = (size_t) std::lround (spacing * fs);
                const auto fade = (size_t) (0.002 * fs);

                // Keeps start - pre from wrapping around, as both are unsigned, and the copy from
                // reading past the end. A sound skipped here doesn't use up one of the three.
                if (start < pre || start + step > audio.samples.size())
                    continue;

                ++made;
                Audio roll;
                roll.sampleRate = fs;
                // The copies begin 50 ms in, which leaves 150 ms of room noise after the last. At
                // 48 kHz and 0.1 s spacing that is 8 * 4800 + 9600 = 48000 samples, with the last
                // copy ending at 40800.
                const size_t length = RollTally::copies * step + (size_t) (0.2 * fs);
                roll.samples.resize (length);

                for (size_t i = 0; i < length; ++i)
                    roll.samples[i] = room[i % room.size()];

                std::vector<int64_t> starts;

                for (int k = 0; k < RollTally::copies; ++k)
                {
                    const size_t at = (size_t) k * step + (size_t) (0.05 * fs);
                    starts.push_back ((int64_t) (at + pre));

                    for (size_t i = 0; i < step; ++i)
                    {
                        // Over its last 2 ms the copy fades into the room noise already lying
                        // there, so the cut makes no click. At 48 kHz the gain falls from 1
                        // through 95/96 to 1/96 at the last sample.
                        const float gain = i + fade > step ? (float) (step - i) / (float) fade : 1.0f;
                        const float sound = audio.samples[start - pre + i];
                        roll.samples[at + i] = gain * sound + (1.0f - gain) * roll.samples[at + i];
                    }
                }

                const auto reported = playRecording (roll, blockSize, tuning);

                // With the variable set to a folder, each roll is kept as a WAV beside a CSV of
                // laid starts and reported hits. Class 2, first roll, 80 ms spacing ends in
                // "-2-1-80.wav".
                if (const auto* dir = std::getenv ("VOXTRAM_HITEVAL_ROLLS"))
                {
                    const auto name = session.name + "-" + std::to_string (c) + "-" + std::to_string (made) + "-"
                                      + std::to_string ((int) std::lround (spacing * 1000.0));
                    juce::File wav (juce::String (dir) + "/" + name + ".wav");
                    // A juce::FileOutputStream appends to an existing file, so an earlier one has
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

                // Copies are taken in time order and each claims the first unused hit within 15 ms
                // (720 samples at 48 kHz), not the closest one as in Tally::add.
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

                tally.extra[(size_t) c] += (int) std::count (used.begin(), used.end(), false);
            }
        }
    }

    return tally;
}

} // namespace voxtram::hiteval
