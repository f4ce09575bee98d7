/*
 * Plays annotated recordings through a Strip block by block and turns what its detector reports
 * into tallies or comma-separated rows. Feeder is the common path: it fills a block, advances the
 * position and runs the strip, after which the caller reads that block's new hits and then its
 * settled peaks. evaluateSession can teach classes 1 to 3 first and then plays the scored
 * recordings through the same strip. evaluateSecondHalves instead corrects the detector during the
 * first half of a recording and scores the second.
 */
#include "Evaluation.h"

#include "Strip.h"

#include "engine/hits/HitMidi.h"
#include "tools/common/MonoAudio.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace voxtram::hiteval
{
namespace
{
constexpr int learnPasses = 3;

// What a performer plays when asked to teach one class, made of a phrase:
// each annotated hit of the class with the 60 ms before it and 20 ms after
// it, every other annotated sound in that span replaced by the phrase's own
// room noise, laid one after another over that noise a hit every 0.4 s at
// least, joined with 5 ms crossfades.
Audio teachingFromPhrase (const Audio& phrase, const std::vector<AnnotatedHit>& hits, int hitClass)
{
    Audio out;
    out.sampleRate = phrase.sampleRate;
    const double fs = phrase.sampleRate;
    const auto& x = phrase.samples;
    // A 50 ms stretch, searched every 10 ms and repeated end to end by noiseAt. It holds at least
    // one sample even for an empty phrase, so the modulo never divides by zero.
    const auto noise = quietestStretch (x, fs, 0.05, 0.01);
    const auto fade = std::max ((size_t) 1, (size_t) (0.005 * fs));
    const auto noiseAt = [&noise] (size_t i)
    {
        return noise[i % noise.size()];
    };

    for (const auto& h : hits)
    {
        if (h.hitClass != hitClass)
            continue;

        // Both ends are clamped at zero before the cast, as a negative double has no valid size_t
        // value. A hit annotated past the end of the phrase gives an empty span and is skipped.
        const auto from = (size_t) std::max (0.0, (h.startSeconds - 0.06) * fs);
        const auto to = std::min (x.size(), (size_t) std::max (0.0, (h.endSeconds + 0.02) * fs));

        if (to <= from)
            continue;

        std::vector<float> segment (x.begin() + (long) from, x.begin() + (long) to);

        // Other sounds within the span give way to the room noise.
        for (const auto& other : hits)
        {
            if (&other == &h)
                continue;

            // The other sound is taken from 20 ms before its annotated start, to cover an early
            // attack. Only its overlap with this span is replaced, which keeps i - from inside the
            // segment; where two annotations overlap, this hit's own sound gives way too.
            const auto a = (size_t) std::max (0.0, (other.startSeconds - 0.02) * fs);
            const auto b = (size_t) std::max (0.0, other.endSeconds * fs);

            for (size_t i = std::max (a, from); i < std::min (b, to); ++i)
                segment[i - from] = noiseAt (i);
        }

        // At 48 kHz a 100 ms hit makes a segment of 8640 samples, and with 4800 of noise after it
        // that is less than 19200, so the 0.4 s spacing holds. A 300 ms hit needs 0.38 s plus 0.1
        // s and gets 0.48 s.
        const auto spacing = std::max ((size_t) (0.4 * fs), segment.size() + (size_t) (0.1 * fs));
        const auto start = out.samples.size();
        out.samples.resize (start + spacing);

        for (size_t i = 0; i < spacing; ++i)
        {
            // The bed is indexed by the output position, not by the segment, so the noise runs on
            // unbroken from one hit to the next.
            const float bed = noiseAt (start + i);
            const float sound = i < segment.size() ? segment[i] : bed;
            const float in = std::min (1.0f, (float) i / (float) fade);
            const float outGain = i < segment.size() ? std::min (1.0f, (float) (segment.size() - i) / (float) fade) : 0.0f;
            // The smaller ramp wins: at 48 kHz the sound rises from 0 to full over 240 samples and
            // falls over its last 240. Past the segment the gain is 0 and only the bed remains.
            const float g = std::min (in, outGain);
            out.samples[start + i] = g * sound + (1.0f - g) * bed;
        }
    }

    return out;
}

// Feeds `audio` from `position` on, looping, one block at a time.
class Feeder
{
public:
    // The strip is held by reference and must outlive the feeder. The block size is fixed here, so
    // a recording's last block is filled up rather than shortened.
    Feeder (Strip& s, int blockSize) : strip (s), block (1, blockSize) { }

    // Processes one block of `audio` (zeros past its end unless looping);
    // returns the block's first sample position in `audio`.
    int64_t feed (const Audio& audio, int64_t& position, bool loop)
    {
        const int n = block.getNumSamples();
        float* x = block.getWritePointer (0);
        const auto length = (int64_t) audio.samples.size();
        const int64_t start = position;

        for (int i = 0; i < n; ++i)
        {
            // Only the read index wraps; position itself keeps counting. When looping over 1000
            // samples, position 2500 reads sample 500.
            int64_t at = position + i;

            if (loop && length > 0)
                at %= length;

            x[i] = at < length ? audio.samples[(size_t) at] : 0.0f;
        }

        position += n;
        strip.process (block);
        return start;
    }

private:
    Strip& strip;
    juce::AudioBuffer<float> block;
};

// Writes the block's hits to the dump, with the last one's measurements.
void dumpHits (const Strip& strip, std::ostream* dump, const std::string& session, const std::string& what, double sampleRate)
{
    const auto* d = strip.detector();

    if (dump == nullptr || d == nullptr)
        return;

    // The detector keeps the measurements of its last hit only. With two hits in a block both rows
    // show the second one's values, so the first row is marked stale.
    for (int h = 0; h < d->numBlockHits(); ++h)
    {
        const auto& hit = d->blockHit (h);
        const auto& f = d->lastFeatures();
        *dump << session << "," << what << "," << (double) hit.onsetSample / sampleRate << "," << hit.hitClass << ","
              << hit.peakDb << "," << f.transient << "," << f.lowRatio << "," << f.highRatio << "," << f.zcr << "," << f.level;

        for (const float v : d->lastTimbre())
            *dump << "," << v;

        *dump << (h + 1 < d->numBlockHits() ? ",stale\n" : "\n");
    }
}

void teachClass (Strip& p, const Audio& audio, int hitClass, int blockSize, std::ostream* dump, const std::string& session)
{
    // Without material the loop below would feed nothing but silence while waiting for learning to
    // end, so the class is left untaught.
    if (audio.samples.empty())
        return;

    p.prepare (audio.sampleRate, blockSize);
    Feeder feeder (p, blockSize);
    int64_t position = 0;

    // The position is not reset between passes, so each pass goes on in the looped material where
    // the one before stopped.
    for (int pass = 0; pass < learnPasses; ++pass)
    {
        p.startLearning (hitClass);

        // At least one block is processed before the mode is asked. Looping keeps sound coming for
        // as long as the strip goes on learning.
        do
        {
            feeder.feed (audio, position, true);
            dumpHits (p, dump, session, "teach" + std::to_string (hitClass), audio.sampleRate);
        } while (p.learnMode() != 0);
    }
}

// What the strip reported over one recording.
std::vector<ReportedHit> play (Strip& p, const Audio& audio, const std::string& name, int blockSize, std::ostream* dump,
                               const std::string& session)
{
    // The strip may have been taught at this point, so evaluateSession counts on what was learned
    // outlasting a new prepare.
    p.prepare (audio.sampleRate, blockSize);
    Feeder feeder (p, blockSize);
    std::vector<ReportedHit> hits;
    int64_t position = 0;
    const auto* detector = p.detector();

    // On past the end for 100 ms of silence, whatever the block, so that a
    // sound at the very end is named at every block size alike.
    const auto end = (int64_t) audio.samples.size() + (int64_t) (0.1 * audio.sampleRate);

    // Finds a hit again by its number, because its settled peak may be reported some blocks after
    // the hit itself.
    std::map<uint32_t, size_t> byNumber;

    while (position < end && detector != nullptr)
    {
        const auto start = feeder.feed (audio, position, false);

        for (int h = 0; h < detector->numBlockHits(); ++h)
        {
            // The onset is already a position in the recording, while knownAt counts from the
            // start of the block: with start 64 and knownAt 5 the hit was known at 69. The live
            // velocity also stands in as the settled one until a settled peak arrives.
            const auto& hit = detector->blockHit (h);
            const int velocity = velocityForPeak (hit.velocityDb);
            byNumber[hit.number] = hits.size();
            hits.push_back ({ hit.onsetSample, start + hit.knownAt, hit.hitClass, velocity, velocity });
        }

        // This comes after the new hits are stored, so a hit that settles within its own block is
        // found as well.
        for (int h = 0; h < detector->numBlockSettled(); ++h)
            if (const auto found = byNumber.find (detector->blockSettled (h).number); found != byNumber.end())
                hits[found->second].settledVelocity = velocityForPeak (detector->blockSettled (h).peakDb);

        dumpHits (p, dump, session, "play:" + name, audio.sampleRate);
    }

    return hits;
}
} // namespace

std::vector<float> quietestStretch (const std::vector<float>& x, double fs, double seconds, double stepSeconds)
{
    // Converts seconds to whole samples, rounding down: 0.05 s at 48 kHz is 2400.
    return voxtram::quietestStretch (x, (size_t) (seconds * fs), (size_t) (stepSeconds * fs));
}

std::vector<ReportedHit> playRecording (const Audio& audio, int blockSize, const HitOnsetTuning& tuning)
{
    // A new strip for every call, so nothing taught or heard before affects the result.
    Strip p;
    p.setOnsetTuning (tuning);
    return play (p, audio, "", blockSize, nullptr, "");
}

void dumpPlayed (const Audio& audio, const std::vector<AnnotatedHit>& annotated, const std::string& session,
                 const std::string& recording, const std::string& kind, const HitOnsetTuning& tuning, std::ostream& out)
{
    if (audio.samples.empty())
        return;

    // One reported hit with the measurements the detector held in the block that reported it.
    struct Row
    {
        ReportedHit hit;
        float livePeak = -100.0f, settledPeak = -100.0f;
        HitFeatures features;
        Timbre timbre {};
        Shape shape {};
    };

    std::vector<Row> rows;
    std::map<uint32_t, size_t> byNumber;
    Strip p;
    p.setOnsetTuning (tuning);
    // At 48 kHz this is about 0.67 ms, which leaves little room for two hits to share a block and
    // with it one set of last measurements.
    constexpr int blockSize = 32;
    p.prepare (audio.sampleRate, blockSize);
    Feeder feeder (p, blockSize);
    int64_t position = 0;
    const auto end = (int64_t) audio.samples.size() + (int64_t) (0.1 * audio.sampleRate);
    const auto* detector = p.detector();

    while (position < end && detector != nullptr)
    {
        const auto start = feeder.feed (audio, position, false);

        for (int h = 0; h < detector->numBlockHits(); ++h)
        {
            const auto& hit = detector->blockHit (h);
            byNumber[hit.number] = rows.size();
            // The velocities stay 0 because the rows carry peaks in dB instead. The settled peak
            // starts as the live one and keeps that value if no settled report comes.
            rows.push_back ({ { hit.onsetSample, start + hit.knownAt, hit.hitClass, 0, 0 },
                              hit.peakDb,
                              hit.peakDb,
                              detector->lastFeatures(),
                              detector->lastTimbre(),
                              detector->lastShape() });
        }

        for (int h = 0; h < detector->numBlockSettled(); ++h)
            if (const auto found = byNumber.find (detector->blockSettled (h).number); found != byNumber.end())
                rows[found->second].settledPeak = detector->blockSettled (h).peakDb;
    }

    // Each annotated sound matched to the nearest hit within 50 ms, once.
    std::vector<int> annotatedClass (rows.size(), 0);
    std::vector<bool> used (annotated.size());
    std::vector<std::tuple<double, size_t, size_t>> pairs;

    for (size_t a = 0; a < annotated.size(); ++a)
        for (size_t r = 0; r < rows.size(); ++r)
            if (const double d = std::abs ((double) rows[r].hit.onsetSample / audio.sampleRate - annotated[a].startSeconds);
                d <= Tally::toleranceSeconds)
                pairs.push_back ({ d, a, r });

    // The closest pairs come first, with ties going to the lower annotation and then the lower
    // row. For sounds at 1.000 s and 1.040 s, a hit at 1.030 s goes to the second, 10 ms away, and
    // not to the first, 30 ms away.
    std::sort (pairs.begin(), pairs.end());

    for (const auto& [d, a, r] : pairs)
        if (! used[a] && annotatedClass[r] == 0)
        {
            used[a] = true;
            annotatedClass[r] = annotated[a].hitClass;
        }

    // Hits that matched nothing are written too, with 0 as their annotated class.
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto& row = rows[r];
        const auto& f = row.features;
        out << session << "," << recording << "," << kind << "," << (double) row.hit.onsetSample / audio.sampleRate << ","
            << row.hit.hitClass << "," << row.livePeak << "," << row.settledPeak << "," << annotatedClass[r] << "," << f.transient
            << "," << f.lowRatio << "," << f.highRatio << "," << f.zcr << "," << f.level;

        for (const float v : row.timbre)
            out << "," << v;

        for (const float v : row.shape)
            out << "," << v;

        out << "\n";
    }
}

void dumpAnnotated (const Session& session, juce::AudioFormatManager& formats, const HitOnsetTuning& tuning, std::ostream& out)
{
    // The list points into the session instead of copying its recordings, so it is valid only
    // while the session is.
    std::vector<std::pair<const Recording*, const char*>> recordings;

    for (const auto& takes : session.takes)
        for (const auto& r : takes)
            recordings.push_back ({ &r, "take" });

    if (session.hasPhrase())
        recordings.push_back ({ &session.phrase, "phrase" });

    for (const auto& r : session.scored)
        recordings.push_back ({ &r, "scored" });

    for (const auto& [recording, kind] : recordings)
        dumpPlayed (readAudio (recording->audio, formats), recording->hits, session.name,
                    recording->audio.getFileNameWithoutExtension().toStdString(), kind, tuning, out);
}

// Measures how well corrections made while playing carry over to the rest of the same recording.
// Each recording gets its own strip, so nothing corrected in one helps in the next.
SessionResult evaluateSecondHalves (const Session& session, int blockSize, juce::AudioFormatManager& formats,
                                    const HitOnsetTuning& tuning)
{
    SessionResult result;
    result.session = session.name;

    for (const auto& recording : session.scored)
    {
        const auto audio = readAudio (recording.audio, formats);

        if (audio.samples.empty())
            continue;

        const double fs = audio.sampleRate;
        const double half = 0.5 * (double) audio.samples.size() / fs;
        Strip p;
        p.setOnsetTuning (tuning);
        p.prepare (fs, blockSize);
        Feeder feeder (p, blockSize);
        std::vector<ReportedHit> second;
        std::map<uint32_t, size_t> byNumber;
        std::vector<bool> used (recording.hits.size());
        int64_t position = 0;
        const auto end = (int64_t) audio.samples.size() + (int64_t) (0.1 * fs);
        auto* detector = p.detector();

        while (position < end && detector != nullptr)
        {
            const auto start = feeder.feed (audio, position, false);

            for (int h = 0; h < detector->numBlockHits(); ++h)
            {
                // Held as a copy, so it stays as reported while applyCorrection works on the
                // detector.
                const auto hit = detector->blockHit (h);
                const double t = (double) hit.onsetSample / fs;

                // Hits from the midpoint on are only collected and never corrected, so the score
                // rests on what the first half taught.
                if (t >= half)
                {
                    const int velocity = velocityForPeak (hit.velocityDb);
                    byNumber[hit.number] = second.size();
                    second.push_back ({ hit.onsetSample, start + hit.knownAt, hit.hitClass, velocity, velocity });
                    continue;
                }

                // Taught: the nearest annotated start of the first half.
                size_t best = recording.hits.size();

                // The size of the list stands for no match yet. For a hit at 2.00 s, annotations
                // at 1.97 s and 2.01 s are both near enough and the second wins. A used annotation
                // can't teach again, and a hit without a match is left uncorrected.
                for (size_t a = 0; a < recording.hits.size(); ++a)
                    if (! used[a] && recording.hits[a].startSeconds < half
                        && std::abs (recording.hits[a].startSeconds - t) <= Tally::toleranceSeconds
                        && (best == recording.hits.size()
                            || std::abs (recording.hits[a].startSeconds - t) < std::abs (recording.hits[best].startSeconds - t)))
                        best = a;

                if (best < recording.hits.size())
                {
                    used[best] = true;
                    detector->applyCorrection (hit.number, recording.hits[best].hitClass);
                }
            }

            // Hits of the first half were never entered in byNumber, so their settled peaks are
            // passed over.
            for (int h = 0; h < detector->numBlockSettled(); ++h)
                if (const auto found = byNumber.find (detector->blockSettled (h).number); found != byNumber.end())
                    second[found->second].settledVelocity = velocityForPeak (detector->blockSettled (h).peakDb);
        }

        std::vector<AnnotatedHit> annotated;

        for (const auto& a : recording.hits)
            if (a.startSeconds >= half)
                annotated.push_back (a);

        const auto from = (size_t) (half * fs);
        // Hits and annotations keep their times from the start of the recording, so the whole
        // audio goes in with them. The first half is then taken off the seconds: 480000 samples at
        // 48 kHz take off 5 s.
        result.tally.add (annotated, second, fs, std::vector<float> (audio.samples.begin(), audio.samples.end()));
        result.tally.seconds -= (double) from / fs;
    }

    return result;
}

SessionResult evaluateSession (const Session& session, int blockSize, bool teach, juce::AudioFormatManager& formats,
                               const HitOnsetTuning& tuning, std::ostream* dump)
{
    SessionResult result;
    result.session = session.name;
    // One strip serves the whole session, which is how the taught classes reach the scored
    // recordings.
    Strip p;
    p.setOnsetTuning (tuning);

    if (teach)
    {
        const auto phrase = session.hasPhrase() ? readAudio (session.phrase.audio, formats) : Audio {};

        for (int c = 1; c <= 3; ++c)
        {
            Audio material;

            for (const auto& take : session.takes[c - 1])
            {
                auto audio = readAudio (take.audio, formats);
                // Takes are joined end to end without resampling and the last one's rate stands
                // for them all, so the takes of a class must share one rate.
                material.sampleRate = audio.sampleRate;
                material.samples.insert (material.samples.end(), audio.samples.begin(), audio.samples.end());
            }

            // The phrase is used only for a class whose takes gave no samples.
            if (material.samples.empty() && session.hasPhrase())
                material = teachingFromPhrase (phrase, session.phrase.hits, c);

            teachClass (p, material, c, blockSize, dump, session.name);
        }

        result.learnedMask = p.learnedMask();
    }

    for (const auto& recording : session.scored)
    {
        const auto audio = readAudio (recording.audio, formats);

        if (audio.samples.empty())
            continue;

        result.tally.add (
            recording.hits,
            play (p, audio, recording.audio.getFileNameWithoutExtension().toStdString(), blockSize, dump, session.name),
            audio.sampleRate, audio.samples);
    }

    return result;
}

} // namespace voxtram::hiteval
