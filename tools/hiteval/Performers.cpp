/*
 * Turns sessions into accuracy figures per performer and prints how they spread across performers.
 * byPerformer groups the sessions, evaluatePerformer plays each group through the engine in
 * several ways and gathers one Tally per figure, and summarise reduces one figure and class to a
 * mean, a worst and a pooled value for printSummary. whyNotFor tells beforehand whether a map may
 * be measured on a group at all. Throughout, class 0 stands for all three classes together and a
 * negative accuracy for no data.
 */
#include "Performers.h"

#include "Evaluation.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace voxtram::hiteval
{
namespace
{
// Indexed by Figure, so the names must keep that order.
constexpr const char* figureNames[numFigures] { "untaught", "after LEARN", "taught from playing", "reference, from takes",
                                                "reference, from playing" };

int soundsOf (const Tally& t, int hitClass)
{
    int total = 0;

    // Class 0 runs over rows 1 to 3, any other class over its own row alone. The rows hold found
    // sounds only, so missed ones do not help a performer reach the minimum.
    for (int c = hitClass == 0 ? 1 : hitClass; c <= (hitClass == 0 ? 3 : hitClass); ++c)
        total += std::accumulate (t.confusion[(size_t) c].begin(), t.confusion[(size_t) c].end(), 0);

    return total;
}

double accuracyOf (const Tally& t, int hitClass)
{
    return hitClass == 0 ? t.accuracy() : t.classAccuracy (hitClass);
}

std::string cell (double v, int width = 5)
{
    char text[32];

    // Negative values are the mark for no data and print as a dash of the same width, which keeps
    // the columns aligned.
    if (v < 0.0)
        std::snprintf (text, sizeof (text), "%*s", width, "-");
    else
        std::snprintf (text, sizeof (text), "%*.2f", width, v);

    return text;
}

bool isEngineFigure (int figure)
{
    return figure == untaughtFigure || figure == learnFigure || figure == playingFigure;
}
} // namespace

// The groups point into the vector passed in, which must outlive them and not be resized
// meanwhile. Performers come out sorted by name, their sessions in the order given.
std::vector<std::vector<const Session*>> byPerformer (const std::vector<Session>& sessions)
{
    std::map<std::string, std::vector<const Session*>> groups;

    for (const auto& s : sessions)
        groups[s.performer].push_back (&s);

    std::vector<std::vector<const Session*>> out;

    for (auto& [performer, group] : groups)
        out.push_back (std::move (group));

    return out;
}

// An empty answer means the map may be used. A session must be absent from the first list and also
// present in the second: if the header lists a as trained on and b as left out, b passes, a is
// refused, and so is a session c that it does not mention.
std::string whyNotFor (const MapTable& table, const std::vector<const Session*>& sessions)
{
    const std::set<std::string> trainedOn (table.trainedOn.begin(), table.trainedOn.end());
    const std::set<std::string> leftOut (table.leftOut.begin(), table.leftOut.end());

    for (const auto* s : sessions)
    {
        if (trainedOn.count (s->name) > 0)
            return "it was trained on " + s->name;

        if (leftOut.count (s->name) == 0)
            return "it does not say it left " + s->name + " out";
    }

    return {};
}

PerformerFigures evaluatePerformer (const std::vector<const Session*>& sessions, int blockSize, juce::AudioFormatManager& formats,
                                    const HitOnsetTuning& tuning,
                                    const std::map<std::string, reference::SessionFigures>& references)
{
    PerformerFigures p;

    for (const auto* s : sessions)
    {
        // The sessions are expected to be one performer's, as grouped by byPerformer; with mixed
        // ones the last name would stand for all.
        p.performer = s->performer;
        p.sessions.push_back (s->name);

        // A session without scored recordings is still listed by name but adds to no figure.
        if (s->scored.empty())
            continue;

        p.figures[untaughtFigure].add (evaluateSession (*s, blockSize, false, formats, tuning).tally);

        // A session that cannot be taught is left out of this figure alone, so the figures of one
        // performer can rest on different numbers of sounds.
        if (s->teachable())
            p.figures[learnFigure].add (evaluateSession (*s, blockSize, true, formats, tuning).tally);

        // Scored on the second half of the annotations only, so it covers fewer sounds than the
        // untaught figure.
        p.figures[playingFigure].add (evaluateSecondHalves (*s, blockSize, formats, tuning).tally);

        // The reference figures are computed beforehand and looked up by session name; a session
        // without them adds nothing.
        if (const auto found = references.find (s->name); found != references.end())
        {
            p.figures[referenceFromTakesFigure].add (found->second.fromTakes);
            p.figures[referenceFromPlayingFigure].add (found->second.fromPlaying);
        }
    }

    return p;
}

// The mean counts each performer once, the pooled value each sound once. With 9 of 10 right for
// one and 45 of 90 for another, the mean is 0.70 and the pooled value 0.54. minimumSounds must be
// at least 1, or the -1 of a performer without sounds would enter the mean.
ClassSummary summarise (const std::vector<PerformerFigures>& performers, Figure figure, int hitClass, int minimumSounds)
{
    ClassSummary s;
    Tally pooled;
    double sum = 0.0;

    for (const auto& p : performers)
    {
        const auto& t = p.figures[(size_t) figure];
        // Pooled before the minimum is applied, so performers with too few sounds for the mean
        // still count here.
        pooled.add (t);

        if (soundsOf (t, hitClass) < minimumSounds)
            continue;

        const double a = accuracyOf (t, hitClass);
        sum += a;
        ++s.performers;

        // A negative worst means that no performer has been taken yet. On a tie the first
        // performer keeps the place.
        if (s.worst < 0.0 || a < s.worst)
        {
            s.worst = a;
            s.worstPerformer = p.performer;
        }
    }

    s.pooled = accuracyOf (pooled, hitClass);
    s.mean = s.performers > 0 ? sum / s.performers : -1.0;
    return s;
}

void printSummary (std::FILE* out, const std::string& title, const std::vector<PerformerFigures>& performers, bool perPerformer)
{
    size_t sessions = 0;

    for (const auto& p : performers)
        sessions += p.sessions.size();

    std::fprintf (out, "\n== %s: %zu performers, %zu sessions\n", title.c_str(), performers.size(), sessions);
    std::fprintf (out,
                  "   (accuracy of the sounds found; mean and worst over performers with %d or more sounds of the class, "
                  "pooled over all)\n",
                  minimumSoundsForAPerformer);
    std::fprintf (out, "%-24s %-17s  %-17s  %-17s  %-17s  %5s %5s %7s %7s\n", "", "Kick", "Snare", "Hi-hat", "all", "", "", "",
                  "");
    std::fprintf (out, "%-24s", "");

    for (int c = 0; c < 4; ++c)
        std::fprintf (out, " %5s %5s %5s  ", "mean", "worst", "pool");

    std::fprintf (out, "%5s %5s %7s %7s\n", "P", "R", "extra/m", "ghosts");

    for (int f = 0; f < numFigures; ++f)
    {
        std::fprintf (out, "%-24s", figureNames[f]);

        // Class 0 comes last to match the heading, where "all" follows the three classes.
        for (const int c : { 1, 2, 3, 0 })
        {
            const auto s = summarise (performers, (Figure) f, c, minimumSoundsForAPerformer);
            std::fprintf (out, " %s %s %s  ", cell (s.mean).c_str(), cell (s.worst).c_str(), cell (s.pooled).c_str());
        }

        Tally pooled;

        for (const auto& p : performers)
            pooled.add (p.figures[(size_t) f]);

        // Precision, recall, extras and ghosts are printed only for figures the engine itself was
        // played for; the references get dashes.
        if (isEngineFigure (f))
        {
            char ghosts[32];
            std::snprintf (ghosts, sizeof (ghosts), "%d/%d", pooled.ghostRecordings, pooled.recordings);
            // Extra hits per minute of audio: 12 extras in 360 s give 2.00. Without any audio the
            // -1 prints as a dash.
            std::fprintf (out, "%s %s %s %7s\n", cell (pooled.precision()).c_str(), cell (pooled.recall()).c_str(),
                          cell (pooled.seconds > 0.0 ? 60.0 * pooled.extra / pooled.seconds : -1.0, 7).c_str(), ghosts);
        }
        else
            std::fprintf (out, "%5s %5s %7s %7s\n", "-", "-", "-", "-");
    }

    std::fprintf (out, "   worst performer:");

    for (int f = 0; f < numFigures; ++f)
    {
        std::fprintf (out, "%s %s", f == 0 ? "" : ";", figureNames[f]);

        for (const int c : { 1, 2, 3 })
        {
            // The same minimum as in the table applies, so each name belongs to the "worst" value
            // printed above.
            const auto worst = summarise (performers, (Figure) f, c, minimumSoundsForAPerformer).worstPerformer;
            std::fprintf (out, " %s", worst.empty() ? "-" : worst.c_str());
        }
    }

    std::fprintf (out, "\n");

    if (! perPerformer)
        return;

    std::fprintf (out, "%-10s %5s  %-18s %-18s %-18s %-18s %-18s\n", "performer", "hits", "untaught K S H", "LEARN K S H",
                  "playing K S H", "ref takes K S H", "ref playing K S H");

    for (const auto& p : performers)
    {
        const auto& u = p.figures[untaughtFigure];
        // Found and missed together are all the annotated sounds played untaught, whatever was
        // recognised.
        std::fprintf (out, "%-10s %5d ", p.performer.c_str(), u.found + u.missed);

        // Runs through the figures in Figure order, which the heading above must follow. No
        // minimum applies here, so a value may rest on a single sound.
        for (const auto& t : p.figures)
            std::fprintf (out, " %s %s %s ", cell (t.classAccuracy (1)).c_str(), cell (t.classAccuracy (2)).c_str(),
                          cell (t.classAccuracy (3)).c_str());

        std::fprintf (out, "\n");
    }
}

} // namespace voxtram::hiteval
