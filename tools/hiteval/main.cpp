// voxtram-hiteval: how well the strip hears a performer's hits, measured on
// annotated recordings (the layout of the project's beatbox share), untaught
// and after LEARN, at several host block sizes.

#include "Evaluation.h"
#include "MapTable.h"
#include "Performers.h"
#include "Reference.h"
#include "Rolls.h"
#include "SynthMaterial.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

using namespace voxtram::hiteval;
using voxtram::HitOnsetTuning;
namespace hitmodel = voxtram::hitmodel;

namespace
{
// Sessions kept aside from tuning: a third of each kind, each performer's
// sessions on one side only.
const std::set<std::string> heldOutSessions {
    "ASR_1624992547175", "LOD_1624992635178", "BEA", "CAV", "JOL", "MAR", "RIC", "ZGA", "GCG", "JSO"
};

// A bare FOLDER leaves these defaults in force: every session, untaught and after LEARN, at four
// block sizes, with a row per session. parse() only overwrites what an option names.
struct Options
{
    // An empty File means no folder was given yet; parse() relies on this to accept a single
    // positional argument and to reject a command line without one.
    juce::File root;
    std::vector<int> blocks { 32, 128, 512, 2048 };
    std::string split = "all"; // all, tuning, held-out
    // Empty means no restriction, so main() tests for emptiness before looking a name up here.
    std::set<std::string> only;
    bool untaught = true, taught = true, perSession = true, confusion = false, halves = false, listSessions = false,
         listPerformers = false;
    std::string dumpFile, annotatedFile, synthFile, weightsFile, foldsDir;
    // Kept in milliseconds and divided by 1000 where it is used. leaveOnePerformerOut() compares
    // it exactly with this same expression to see whether the default was changed.
    double referenceMs = 1000.0 * reference::windowSeconds;
    HitOnsetTuning tuning;
    std::vector<double> rollSpacingsMs;
    // A negative limit is switched off. Because 0 counts as a real limit, every check tests for >=
    // 0 before comparing.
    double floorF = -1.0, floorTaught = -1.0, floorTaughtAll = -1.0, floorUntaught = -1.0, ceilingMs = -1.0;
};

// Printed to stderr whenever parse() returns false. It is plain text with no link to the parser,
// so an option added or renamed there has to be changed here too.
const char* usage = R"(usage: voxtram-hiteval [options] FOLDER

FOLDER holds one folder per session: Kick_X, Snare_X, HH_X and Freestyle_X
recordings, or a phrase (..P2) and an improvisation (..I2), each beside a CSV
of annotated starts and ends.

  --folds DIR                the main figure: every performer named with the map trained without
                             their sessions (DIR/<INITIALS>.cpp, as tools/hitmodel/train.py --folds
                             DIR writes them), untaught, after LEARN and taught from playing, with
                             the reference beside; then the held-out split with the committed map
  --weights FILE             name hits with this map table (as train.py writes it), not the committed one
  --reference-ms X           the reference reads X ms of each sound (10; up to 80)
  --blocks 32,128,512,2048   host block sizes to play at
  --split all|tuning|held-out  which sessions (held-out: kept aside from tuning)
  --sessions A,B             only these sessions
  --untaught-only, --taught-only
  --halves                   also each scored recording taught from its first half's annotations
                             (as from a corrected label track) and scored on its second half
  --summary                  averages only, no row per session
  --list-sessions            only name the sessions chosen, one a line, and stop
  --list-performers          only name each performer and their sessions ("AFR AFR,AFR_1625001619666"), and stop
  --confusion                the confusion matrix of each run
  --dump-hits FILE           every hit heard, with its measurements, as CSV (for tuning)
  --dump-annotated FILE      only write every hit of every annotated recording, with the class
                             of the sound it matches, as CSV (material to learn from), and stop
  --dump-synthesised FILE    only write the same for the synthesised kit (all four classes), and stop
  --rolls 45,60,80           also rolls of each performer's own sounds at these spacings (ms)
  --tune NAME=X,...          the onset tracker's tuning (HitOnsetTuning's fields), for tuning
  --floor-f X                fail (exit 1) when the mean onset F is below X
  --floor-taught X           ... when after LEARN any class's mean accuracy is below X
  --floor-taught-all X       ... when after LEARN the mean accuracy (all classes) is below X
  --floor-untaught X         ... when untaught the mean accuracy is below X
  --ceiling-ms X             ... when the class is known later than X ms on average
)";

// Reads text such as "riseDb=6,holdMs=40" and writes each value through a pointer to member looked
// up by name. Items are applied from left to right, so a bad one returns false after the earlier
// ones have already been written to t; parse() then fails and the run stops.
bool setTuning (HitOnsetTuning& t, const std::string& text)
{
    // A tuning field can be set from the command line only if it is listed here, and it must be a
    // float for the member pointer type to fit.
    const std::map<std::string, float HitOnsetTuning::*> fields {
        { "riseDb", &HitOnsetTuning::riseDb },
        { "wholeBandFurtherDb", &HitOnsetTuning::wholeBandFurtherDb },
        { "aboveFloorDb", &HitOnsetTuning::aboveFloorDb },
        { "lowestDb", &HitOnsetTuning::lowestDb },
        { "lagMs", &HitOnsetTuning::lagMs },
        { "tailFallDbPerMs", &HitOnsetTuning::tailFallDbPerMs },
        { "startDb", &HitOnsetTuning::startDb },
        { "lookBackMs", &HitOnsetTuning::lookBackMs },
        { "holdMs", &HitOnsetTuning::holdMs },
        { "holdDb", &HitOnsetTuning::holdDb },
        { "maskMs", &HitOnsetTuning::maskMs },
        { "dipDb", &HitOnsetTuning::dipDb },
        { "dipMs", &HitOnsetTuning::dipMs },
        { "riseMaskMs", &HitOnsetTuning::riseMaskMs },
        { "returnDb", &HitOnsetTuning::returnDb },
        { "underLoudestDb", &HitOnsetTuning::underLoudestDb },
        { "assumedFloorDb", &HitOnsetTuning::assumedFloorDb },
        { "settleMs", &HitOnsetTuning::settleMs },
        { "silenceMs", &HitOnsetTuning::silenceMs },
        { "floorRiseDbPerSecond", &HitOnsetTuning::floorRiseDbPerSecond },
        { "levelMs", &HitOnsetTuning::levelMs },
        { "slowLevelMs", &HitOnsetTuning::slowLevelMs },
        { "valleyRiseDbPerMs", &HitOnsetTuning::valleyRiseDbPerMs },
        { "overTailDb", &HitOnsetTuning::overTailDb },
    };

    for (const auto& item : juce::StringArray::fromTokens (juce::String (text), ",", ""))
    {
        const auto name = item.upToFirstOccurrenceOf ("=", false, false).trim().toStdString();
        const auto found = fields.find (name);

        // The "=" needs its own test: without one, upToFirstOccurrenceOf returns the whole item,
        // so a bare "riseDb" would match a field and then be set to 0 from the missing value.
        if (found == fields.end() || ! item.contains ("="))
            return false;

        t.*(found->second) = item.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
    }

    return true;
}

// Items are trimmed and blank ones dropped, so "32, ,128" gives "32" and "128", and an empty text
// gives an empty list.
std::vector<std::string> splitList (const std::string& text)
{
    std::vector<std::string> out;

    for (const auto& t : juce::StringArray::fromTokens (juce::String (text), ",", ""))
        if (t.trim().isNotEmpty())
            out.push_back (t.trim().toStdString());

    return out;
}

// Walks the arguments once, from left to right, so a later option overrides an earlier one, while
// --sessions and --rolls add to what is already there. An unknown option or a second folder makes
// it return false.
bool parse (int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Takes the following argument as the option's value and moves i past it, so a branch must
        // call it exactly once. At the end of the line it returns empty text instead of reading
        // beyond argv.
        const auto next = [&]() -> std::string
        {
            return i + 1 < argc ? argv[++i] : "";
        };

        if (a == "--blocks")
        {
            // The default sizes go first, so the option replaces them rather than adding to them.
            // If no value follows, the list stays empty and the final check rejects the command
            // line.
            o.blocks.clear();

            // atoi gives 0 for text that is not a number; the lower bound of 1 keeps a zero or
            // negative block size from reaching the evaluation.
            for (const auto& b : splitList (next()))
                o.blocks.push_back (std::max (1, std::atoi (b.c_str())));
        }
        else if (a == "--split")
            o.split = next();
        else if (a == "--sessions")
            for (const auto& s : splitList (next()))
                o.only.insert (s);
        else if (a == "--untaught-only")
            o.taught = false;
        else if (a == "--taught-only")
            o.untaught = false;
        else if (a == "--list-sessions")
            o.listSessions = true;
        else if (a == "--list-performers")
            o.listPerformers = true;
        else if (a == "--weights")
            o.weightsFile = next();
        else if (a == "--folds")
            o.foldsDir = next();
        else if (a == "--reference-ms")
            o.referenceMs = std::atof (next().c_str());
        else if (a == "--halves")
            o.halves = true;
        else if (a == "--summary")
            o.perSession = false;
        else if (a == "--confusion")
            o.confusion = true;
        else if (a == "--dump-hits")
            o.dumpFile = next();
        else if (a == "--dump-annotated")
            o.annotatedFile = next();
        else if (a == "--dump-synthesised")
            o.synthFile = next();
        else if (a == "--tune")
        {
            if (! setTuning (o.tuning, next()))
                return false;
        }
        else if (a == "--rolls")
            for (const auto& r : splitList (next()))
                o.rollSpacingsMs.push_back (std::atof (r.c_str()));
        else if (a == "--floor-f")
            o.floorF = std::atof (next().c_str());
        else if (a == "--floor-taught")
            o.floorTaught = std::atof (next().c_str());
        else if (a == "--floor-taught-all")
            o.floorTaughtAll = std::atof (next().c_str());
        else if (a == "--floor-untaught")
            o.floorUntaught = std::atof (next().c_str());
        else if (a == "--ceiling-ms")
            o.ceilingMs = std::atof (next().c_str());
        else if (! a.empty() && a[0] != '-' && o.root == juce::File())
            o.root = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (a));
        else
            return false;
    }

    // The split is checked here because main() compares only with "tuning" and "held-out": a
    // misspelt name would otherwise quietly select every session.
    return o.root != juce::File() && (o.split == "all" || o.split == "tuning" || o.split == "held-out") && ! o.blocks.empty();
}

// Formats one table cell at a fixed width. Negative values stand for "nothing to measure" and
// become a dash, so cell (-1.0) is five spaces and "-", while cell (0.5) is "  0.50"; both keep
// the columns aligned.
std::string cell (double v, int width = 6, int decimals = 2)
{
    char text[32];

    if (v < 0.0)
        std::snprintf (text, sizeof (text), "%*s", width, "-");
    else
        std::snprintf (text, sizeof (text), "%*.*f", width, decimals, v);

    return text;
}

// Means over sessions; each class accuracy over the sessions where that class was found.
struct Averages
{
    // While average() runs these hold sums; they become means only after its division by the
    // number of sessions.
    double p = 0, r = 0, f = 0, extraPerMinute = 0, ms = 0;
    // Indices 1 to 3 are Kick, Snare and Hi-hat, the same numbers Tally uses. An entry is -1 when
    // no session had an accuracy for it.
    double classes[4] { 0, 0, 0, 0 }; // [0] all classes
    int sessions = 0;
    // All sessions' tallies added together, so a session with many hits weighs more here than in
    // the means above.
    Tally pooled;
};

Averages average (const std::vector<SessionResult>& results)
{
    Averages a;
    int classSessions[4] {};

    for (const auto& r : results)
    {
        const auto& t = r.tally;
        a.p += t.precision();
        a.r += t.recall();
        a.f += t.f();
        // Turns a count into a rate so that short and long sessions compare: 3 extra hits in 90
        // seconds are 2 a minute. A tally without any duration counts as 0 instead of dividing by
        // zero.
        a.extraPerMinute += t.seconds > 0 ? 60.0 * t.extra / t.seconds : 0.0;
        a.ms += t.meanKnownMs();

        for (int c = 0; c <= 3; ++c)
        {
            const double acc = c == 0 ? t.accuracy() : t.classAccuracy (c);

            // A negative accuracy means there was nothing to judge. Adding it would drag the mean
            // down, so neither the sum nor the count is touched.
            if (acc >= 0.0)
            {
                a.classes[c] += acc;
                ++classSessions[c];
            }
        }

        a.pooled.add (t);
        ++a.sessions;
    }

    // At least 1, so an empty result list gives means of 0 rather than NaN. An F of 0 then still
    // falls below any positive --floor-f.
    const double n = std::max (1, a.sessions);
    a.p /= n;
    a.r /= n;
    a.f /= n;
    a.extraPerMinute /= n;
    a.ms /= n;

    // The -1 is shown as a dash by cell() and skipped by the per-class floor check in main().
    for (int c = 0; c <= 3; ++c)
        a.classes[c] = classSessions[c] > 0 ? a.classes[c] / classSessions[c] : -1.0;

    return a;
}

// The widths and the order of these columns are repeated by hand in printRow() and printAverage();
// change all three together.
void printHeader()
{
    std::printf ("%-20s %5s %6s %6s %6s %7s %6s %6s %6s %6s %7s %7s\n", "session", "hits", "P", "R", "F", "extra/m", "Kick",
                 "Snare", "Hi-hat", "all", "ms", "p90 ms");
}

// The hits column is found plus missed, that is, the annotated hits; extra ones appear only as a
// rate per minute.
void printRow (const std::string& name, const Tally& t)
{
    std::printf ("%-20s %5d %s %s %s %s %s %s %s %s %s %s\n", name.c_str(), t.found + t.missed, cell (t.precision()).c_str(),
                 cell (t.recall()).c_str(), cell (t.f()).c_str(),
                 cell (t.seconds > 0 ? 60.0 * t.extra / t.seconds : 0.0, 7, 1).c_str(), cell (t.classAccuracy (1)).c_str(),
                 cell (t.classAccuracy (2)).c_str(), cell (t.classAccuracy (3)).c_str(), cell (t.accuracy()).c_str(),
                 cell (t.meanKnownMs(), 7, 1).c_str(), cell (t.percentileKnownMs (0.9), 7, 1).c_str());
}

// Mixes two kinds of figure: the hit count and the p90 come from the pooled tally, since a
// percentile needs all the single times, while the others are means over sessions. The ms and p90
// columns therefore weigh sessions differently.
void printAverage (const Averages& a)
{
    std::printf ("%-20s %5d %s %s %s %s %s %s %s %s %s %s\n", "mean over sessions", a.pooled.found + a.pooled.missed,
                 cell (a.p).c_str(), cell (a.r).c_str(), cell (a.f).c_str(), cell (a.extraPerMinute, 7, 1).c_str(),
                 cell (a.classes[1]).c_str(), cell (a.classes[2]).c_str(), cell (a.classes[3]).c_str(),
                 cell (a.classes[0]).c_str(), cell (a.ms, 7, 1).c_str(), cell (a.pooled.percentileKnownMs (0.9), 7, 1).c_str());
}

// Expects a pooled tally: the ghost count is given in recordings, and the correlations and the p90
// are taken over all hits at once.
void printWeightsAndGhosts (const Tally& t)
{
    std::printf ("  pooled: P %.3f R %.3f F %.3f (%d found, %d missed, %d extra); takes with a ghost %d of %d\n", t.precision(),
                 t.recall(), t.f(), t.found, t.missed, t.extra, t.ghostRecordings, t.recordings);
    // Passing false asks for the live velocity and true for the settled one, in the order the text
    // names them.
    std::printf ("  velocity against the 50 ms peak: rank correlation live %.3f, settled %.3f; above -20 dBFS but below 40: "
                 "live %d, settled %d of %zu\n",
                 t.velocityRankCorrelation (false), t.velocityRankCorrelation (true), t.loudButSoft (false), t.loudButSoft (true),
                 t.weights.size());
    // Nearest-rank percentile, on a copy because it sorts. For 15 values ceil (13.5) - 1 = 13
    // picks the second largest; for 5 values ceil (4.5) - 1 = 4 picks the largest. An empty list
    // gives 0.
    const auto p90 = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v[(size_t) std::min (v.size() - 1, (size_t) std::ceil (0.9 * (double) v.size()) - 1)];
    };
    std::printf ("  p90 after the start found %.1f ms\n", p90 (t.knownAfterOnsetMs));
    // One moment, when the class is known, measured from three different starts: the annotation,
    // the sound's own start near it, and the onset the tracker found.
    std::printf ("  class known after the annotated start %.1f ms (p90 %.1f); after the sound's own start near it %.1f ms (p90 "
                 "%.1f); after the start found %.1f ms\n",
                 t.meanKnownMs(), t.percentileKnownMs (0.9), t.meanKnownAfterSoundMs(), t.percentileKnownAfterSoundMs (0.9),
                 t.meanKnownAfterOnsetMs());
}

// Each row is an annotated class and each column what was reported for it. Column 0 holds the hits
// with nothing reported, and column 4 exists only on the reported side, because no annotated class
// has that number here.
void printConfusion (const Tally& t)
{
    std::printf ("  annotated \\ reported    None   Kick  Snare Hi-hat InwardK\n");
    // The empty first name lets the class numbers 1 to 3 index the array directly.
    const char* names[] = { "", "Kick", "Snare", "Hi-hat" };

    for (int a = 1; a <= 3; ++a)
    {
        std::printf ("  %-22s", names[a]);

        for (int r = 0; r <= 4; ++r)
            std::printf (" %6d", t.confusion[(size_t) a][(size_t) r]);

        std::printf ("\n");
    }
}
// juce::File wants an absolute path, so a relative argument is resolved against the working
// directory; getChildFile returns an absolute one unchanged.
juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

// Evaluates the reference once per session and keys the figures by session name. The host block
// size plays no part in it, so callers compute this once and reuse it for every block size.
std::map<std::string, reference::SessionFigures> referenceFigures (const std::vector<Session>& sessions,
                                                                   juce::AudioFormatManager& formats, double ms)
{
    std::map<std::string, reference::SessionFigures> out;

    for (const auto& s : sessions)
        out[s.name] = reference::evaluateSession (s, formats, ms / 1000.0);

    return out;
}

// The reference beside the engine's tables, session by session, averaged as they are.
void printReference (const std::vector<Session>& sessions, const std::map<std::string, reference::SessionFigures>& figures,
                     const std::string& split, bool perSession, double ms)
{
    std::printf ("\n== reference: the 3 nearest taught sounds by 16 band energies, centroid and zero crossings over %g ms "
                 "from each annotated sound's steepest rise, %zu sessions (%s)\n",
                 ms, sessions.size(), split.c_str());
    std::printf ("%-20s %27s   %27s\n", "", "taught from takes", "taught from the first halves");
    std::printf ("%-20s %6s %6s %6s %6s   %6s %6s %6s %6s\n", "session", "Kick", "Snare", "Hi-hat", "all", "Kick", "Snare",
                 "Hi-hat", "all");
    // Wrapping the reference's tallies as SessionResult lets average() treat them by the same
    // rules as the engine's own, so the two sets of means can be compared.
    std::vector<SessionResult> fromTakes, fromPlaying;

    for (const auto& s : sessions)
    {
        const auto found = figures.find (s.name);

        // Sessions without a scored recording would only add empty rows and pull the means; the
        // lookup also guards against a session the figures do not cover.
        if (s.scored.empty() || found == figures.end())
            continue;

        fromTakes.push_back ({ s.name, found->second.fromTakes });
        fromPlaying.push_back ({ s.name, found->second.fromPlaying });
        const auto& a = found->second.fromTakes;
        const auto& b = found->second.fromPlaying;

        if (perSession)
            std::printf ("%-20s %s %s %s %s   %s %s %s %s\n", s.name.c_str(), cell (a.classAccuracy (1)).c_str(),
                         cell (a.classAccuracy (2)).c_str(), cell (a.classAccuracy (3)).c_str(), cell (a.accuracy()).c_str(),
                         cell (b.classAccuracy (1)).c_str(), cell (b.classAccuracy (2)).c_str(),
                         cell (b.classAccuracy (3)).c_str(), cell (b.accuracy()).c_str());
    }

    const auto a = average (fromTakes), b = average (fromPlaying);
    std::printf ("%-20s %s %s %s %s   %s %s %s %s\n", "mean over sessions", cell (a.classes[1]).c_str(),
                 cell (a.classes[2]).c_str(), cell (a.classes[3]).c_str(), cell (a.classes[0]).c_str(),
                 cell (b.classes[1]).c_str(), cell (b.classes[2]).c_str(), cell (b.classes[3]).c_str(),
                 cell (b.classes[0]).c_str());
    // The pooled row counts every hit equally, while the row above counts every session equally; a
    // large gap between them points to a few long sessions that differ from the rest.
    std::printf ("%-20s %s %s %s %s   %s %s %s %s\n", "pooled", cell (a.pooled.classAccuracy (1)).c_str(),
                 cell (a.pooled.classAccuracy (2)).c_str(), cell (a.pooled.classAccuracy (3)).c_str(),
                 cell (a.pooled.accuracy()).c_str(), cell (b.pooled.classAccuracy (1)).c_str(),
                 cell (b.pooled.classAccuracy (2)).c_str(), cell (b.pooled.classAccuracy (3)).c_str(),
                 cell (b.pooled.accuracy()).c_str());
}

// Leave one performer out: each performer's sessions named with the map
// trained without them; then the held-out split with the committed map.
int leaveOnePerformerOut (const Options& o, const std::vector<Session>& sessions, juce::AudioFormatManager& formats)
{
    // The groups built below hold pointers into sessions, so that vector must neither change nor
    // go away while this function runs.
    const auto folds = fileFromArgument (o.foldsDir);
    std::vector<std::vector<const Session*>> groups;

    // Performers with something to score (a phrase alone teaches, but is not scored).
    for (auto& group : byPerformer (sessions))
        if (std::any_of (group.begin(), group.end(),
                         [] (const Session* s)
                         {
            return ! s->scored.empty();
            }))
            groups.push_back (std::move (group));

    // Runs parallel to groups: tables[g] is the map that may name groups[g].
    std::vector<MapTable> tables (groups.size());

    // Every fold is read and checked before anything is played, so one missing or unsuitable file
    // ends the run with 2 at once instead of after a long evaluation.
    for (size_t g = 0; g < groups.size(); ++g)
    {
        const auto& performer = groups[g].front()->performer;
        const auto file = folds.getChildFile (juce::String (performer) + ".cpp");
        std::string error;

        if (! readMapTable (file, tables[g], error))
        {
            std::cerr << "voxtram-hiteval: " << error << " (make the folds with python3 tools/hitmodel/train.py --folds "
                      << folds.getFullPathName() << ")\n";
            return 2;
        }

        // An empty answer means the table may be used. Otherwise the text gives the reason, and
        // the run stops, because scoring performers with a map that does not suit them would spoil
        // the whole figure.
        if (const auto why = whyNotFor (tables[g], groups[g]); ! why.empty())
        {
            std::cerr << "voxtram-hiteval: " << file.getFullPathName() << " may not name " << performer << "'s hits: " << why
                      << "\n";
            return 2;
        }
    }

    // Computed once for all sessions, then shared by both summaries at every block size.
    const auto references = referenceFigures (sessions, formats, o.referenceMs);
    std::vector<const Session*> heldOut;

    for (const auto& s : sessions)
        if (heldOutSessions.count (s.name) > 0)
            heldOut.push_back (&s);

    for (const int block : o.blocks)
    {
        std::vector<PerformerFigures> performers;

        for (size_t g = 0; g < groups.size(); ++g)
        {
            // useTable() is handed the address of this local, so the table has to live through
            // evaluatePerformer() and be taken out again before the iteration ends.
            const auto table = tables[g].table();
            hitmodel::useTable (&table);
            performers.push_back (evaluatePerformer (groups[g], block, formats, o.tuning, references));
            // Passing nullptr goes back to the committed map. This avoids a dangling pointer, and
            // the held-out split further down depends on it to be named with that map.
            hitmodel::useTable (nullptr);
        }

        // The exact comparison of doubles works because the default was computed by this same
        // expression. The note appears only when --reference-ms changed the window.
        const auto referenceNote = o.referenceMs == 1000.0 * reference::windowSeconds
                                       ? std::string()
                                       : ", the reference over " + juce::String (o.referenceMs).toStdString() + " ms";
        printSummary (stdout,
                      "block " + std::to_string (block)
                          + ", leave one performer out: each performer named with the map trained without their sessions"
                          + referenceNote,
                      performers, o.perSession);

        if (o.confusion)
            for (const auto figure : { untaughtFigure, learnFigure, playingFigure })
            {
                // A fresh tally for each figure, so the untaught, LEARN and playing results are
                // not mixed in one matrix.
                Tally pooled;

                for (const auto& p : performers)
                    pooled.add (p.figures[(size_t) figure]);

                std::printf ("  %s, pooled:\n", figure == untaughtFigure ? "untaught"
                                                : figure == learnFigure  ? "after LEARN"
                                                                         : "taught from playing");
                printConfusion (pooled);
            }

        // byPerformer() wants a vector of sessions and gives back pointers into it, so the
        // held-out sessions are copied into one that outlives the loop over its groups. With
        // --split tuning it is empty.
        std::vector<Session> split;

        for (const auto* s : heldOut)
            split.push_back (*s);

        std::vector<PerformerFigures> splitPerformers;

        for (const auto& group : byPerformer (split))
            if (std::any_of (group.begin(), group.end(),
                             [] (const Session* s)
                             {
                return ! s->scored.empty();
                }))
                splitPerformers.push_back (evaluatePerformer (group, block, formats, o.tuning, references));

        printSummary (stdout,
                      "block " + std::to_string (block) + ", the held-out split, named with the committed map" + referenceNote,
                      splitPerformers, o.perSession);
    }

    std::fflush (stdout);
    return 0;
}
} // namespace

// Exit codes: 0 for success, 1 when a floor or ceiling was broken or a dump could not be written,
// 2 for bad arguments or missing input. The modes that print or write one thing and stop are tried
// in turn before the full evaluation.
int main (int argc, char** argv)
{
    Options o;

    if (! parse (argc, argv, o))
    {
        std::cerr << usage;
        return 2;
    }

    if (! o.root.isDirectory())
    {
        std::cerr << "voxtram-hiteval: " << o.root.getFullPathName() << " is not a folder\n";
        return 2;
    }

    juce::AudioFormatManager formats;
    // The manager knows no audio format until this call, so it must come before any recording is
    // opened.
    formats.registerBasicFormats();

    std::vector<Session> sessions;

    for (auto& s : findSessions (o.root))
    {
        // Held-out membership goes by session name alone, so renaming a session's folder can move
        // it to the other side of the split.
        const bool heldOut = heldOutSessions.count (s.name) > 0;

        if ((o.split == "tuning" && heldOut) || (o.split == "held-out" && ! heldOut))
            continue;

        if (! o.only.empty() && o.only.count (s.name) == 0)
            continue;

        // The session is moved out of the temporary list that the loop runs over. From here on the
        // vector is left unchanged, which keeps the pointers handed out by byPerformer() valid.
        sessions.push_back (std::move (s));
    }

    if (sessions.empty())
    {
        std::cerr << "voxtram-hiteval: no annotated sessions found in " << o.root.getFullPathName() << "\n";
        return 2;
    }

    if (o.listSessions)
    {
        for (const auto& s : sessions)
            std::printf ("%s\n", s.name.c_str());

        return 0;
    }

    if (o.listPerformers)
    {
        for (const auto& group : byPerformer (sessions))
        {
            // Prints the performer, a space, then the sessions joined by commas without spaces, so
            // the second word can be passed straight to --sessions.
            std::printf ("%s ", group.front()->performer.c_str());

            for (size_t i = 0; i < group.size(); ++i)
                std::printf ("%s%s", i == 0 ? "" : ",", group[i]->name.c_str());

            std::printf ("\n");
        }

        return 0;
    }

    // Leaves main() here, so --weights, the dumps, the rolls and the floors take no part in a
    // folds run.
    if (! o.foldsDir.empty())
        return leaveOnePerformerOut (o, sessions, formats);

    // Both are declared outside the if because useTable() keeps working from the address it is
    // given: the table must stay alive for all the evaluations and rolls below.
    MapTable weights;
    hitmodel::Table weightsTable {};

    if (! o.weightsFile.empty())
    {
        std::string error;

        if (! readMapTable (fileFromArgument (o.weightsFile), weights, error))
        {
            std::cerr << "voxtram-hiteval: " << error << "\n";
            return 2;
        }

        weightsTable = weights.table();
        hitmodel::useTable (&weightsTable);
        std::vector<const Session*> chosen;

        for (const auto& s : sessions)
            chosen.push_back (&s);

        // Overlap between the map's training sessions and the scored ones is only noted here,
        // whereas leaveOnePerformerOut() refuses to run in that case.
        std::printf ("map: %s (trained on %zu sessions)%s\n", o.weightsFile.c_str(), weights.trainedOn.size(),
                     whyNotFor (weights, chosen).empty() ? "" : "; some sessions scored were not left out of it");
    }

    if (! o.synthFile.empty())
    {
        std::ofstream out (o.synthFile);
        dumpSynthesised (o.tuning, out);
        // A file that could not be opened leaves the stream in a failed state, so that case also
        // ends with 1.
        return out.good() ? 0 : 1;
    }

    if (! o.annotatedFile.empty())
    {
        std::ofstream out (o.annotatedFile);

        for (const auto& s : sessions)
            dumpAnnotated (s, formats, o.tuning, out);

        return out.good() ? 0 : 1;
    }

    // Remembered across all runs, so every table is still printed after a limit is broken and only
    // the exit code changes.
    bool belowFloor = false;
    // Opened once, outside the loops, so the hits of every block size and mode go into one file.
    // Without --dump-hits the pointer stays null, and that null is what evaluateSession()
    // receives.
    std::unique_ptr<std::ofstream> dump;

    if (! o.dumpFile.empty())
        dump = std::make_unique<std::ofstream> (o.dumpFile);

    for (const int block : o.blocks)
    {
        // Mode 0 is untaught, 1 after LEARN, and 2 taught from the first half. Mode 2 depends on
        // --halves alone, so --untaught-only and --taught-only do not switch it off.
        for (const int mode : { 0, 1, 2 })
        {
            const bool teach = mode == 1;

            if ((mode == 1 && ! o.taught) || (mode == 0 && ! o.untaught) || (mode == 2 && ! o.halves))
                continue;

            std::vector<SessionResult> results;

            // Runs after LEARN also need sessions with something to teach from, so the session
            // count in the heading can differ between modes. The second-half runs are not given
            // the dump and add nothing to it.
            for (const auto& s : sessions)
                if (! s.scored.empty() && (! teach || s.teachable()))
                    results.push_back (mode == 2 ? evaluateSecondHalves (s, block, formats, o.tuning)
                                                 : evaluateSession (s, block, teach, formats, o.tuning, dump.get()));

            std::printf ("\n== block %d, %s, %zu sessions (%s)\n", block,
                         mode == 2 ? "taught from the first halves, scored on the second"
                         : teach   ? "after LEARN"
                                   : "untaught",
                         results.size(), o.split.c_str());
            printHeader();

            if (o.perSession)
                for (const auto& r : results)
                    printRow (r.session, r.tally);

            const auto a = average (results);
            printAverage (a);

            printWeightsAndGhosts (a.pooled);

            if (o.confusion)
                printConfusion (a.pooled);

            // Reports and remembers a broken limit without stopping, so one run can report
            // several.
            const auto fail = [&] (const char* what, double value, double limit)
            {
                std::printf ("BELOW FLOOR: block %d %s: %s %.3f (limit %.3f)\n", block, teach ? "after LEARN" : "untaught", what,
                             value, limit);
                belowFloor = true;
            };

            // The comparison is strict, so a mean exactly on the limit passes; the ceiling below
            // works the same way.
            if (o.floorF >= 0.0 && a.f < o.floorF)
                fail ("onset F", a.f, o.floorF);

            if (o.ceilingMs >= 0.0 && a.ms > o.ceilingMs)
                fail ("mean ms to class", a.ms, o.ceilingMs);

            if (! teach && o.floorUntaught >= 0.0 && a.classes[0] < o.floorUntaught)
                fail ("accuracy", a.classes[0], o.floorUntaught);

            // With no accuracy at all the mean is -1, which is below any active floor, so a run
            // that could judge nothing fails here.
            if (teach && o.floorTaughtAll >= 0.0 && a.classes[0] < o.floorTaughtAll)
                fail ("accuracy", a.classes[0], o.floorTaughtAll);

            // Checks each class by itself, so a weak one cannot hide behind two strong ones. A
            // class with no accuracy (-1) is left out.
            if (teach && o.floorTaught >= 0.0)
                for (int c = 1; c <= 3; ++c)
                    if (a.classes[c] >= 0.0 && a.classes[c] < o.floorTaught)
                        fail (c == 1   ? "Kick accuracy"
                              : c == 2 ? "Snare accuracy"
                                       : "Hi-hat accuracy",
                              a.classes[c], o.floorTaught);
        }
    }

    for (const int block : o.blocks)
    {
        // The list is the same for every block size, so when it is empty the whole loop can end at
        // once.
        if (o.rollSpacingsMs.empty())
            break;

        std::printf ("\n== block %d, rolls of each performer's own sounds (%s): found, named as their class, extra\n", block,
                     o.split.c_str());

        for (const double ms : o.rollSpacingsMs)
        {
            // One tally per spacing, summed over all chosen sessions, so these lines are pooled
            // counts and not means.
            RollTally all;

            for (const auto& s : sessions)
                all.add (evaluateRolls (s, ms / 1000.0, block, formats, o.tuning));

            std::printf ("  every %3.0f ms:", ms);

            // In "found/laid" the second number is how many hits of the class were placed in the
            // rolls; named counts those given their own class.
            for (int c = 1; c <= 3; ++c)
                std::printf ("  %s %d/%d named %d extra %d",
                             c == 1   ? "Kick"
                             : c == 2 ? "Snare"
                                      : "Hi-hat",
                             all.found[(size_t) c], all.laid[(size_t) c], all.named[(size_t) c], all.extra[(size_t) c]);

            std::printf ("\n");
        }
    }

    // Comes once, after all block sizes, because the reference does not depend on them. It covers
    // the same chosen sessions, so its rows can be read against the tables above.
    printReference (sessions, referenceFigures (sessions, formats, o.referenceMs), o.split, o.perSession, o.referenceMs);
    std::fflush (stdout);
    return belowFloor ? 1 : 0;
}
