// The hit evaluation's own parts: a map table read back for the engine, the
// folds that keep a performer's sessions out of their own map, the plain
// reference it is measured beside, and how performers' figures add up.

#include "tools/hiteval/MapTable.h"
#include "tools/hiteval/Performers.h"
#include "tools/hiteval/Reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace voxtram;
using namespace voxtram::hiteval;

namespace
{
// Climbs two folders from the fixture directory and resolves the path from there, so fixtures in
// root/a/b give root. The tests read the engine's source text at run time and need the source tree
// in place.
juce::File sourceFile (const char* relative)
{
    return juce::File (VOXTRAM_FIXTURE_DIR).getParentDirectory().getParentDirectory().getChildFile (relative);
}

// A failed read is recorded with EXPECT because gtest's ASSERT macros return without a value and
// can't be used in a function that returns one. The caller still gets a table after a failure,
// whatever the reader left in it.
MapTable committedTableText()
{
    MapTable t;
    std::string error;
    EXPECT_TRUE (readMapTable (sourceFile ("engine/hits/HitModelWeights.cpp"), t, error)) << error;
    return t;
}

// The length comes from b, so a must point to at least that many floats. Comparing bytes is
// stricter than comparing values: 0.0f and -0.0f differ here, although == calls them equal.
bool sameFloats (const float* a, const std::vector<float>& b)
{
    return std::memcmp (a, b.data(), b.size() * sizeof (float)) == 0;
}

// Draws inputs spread the way the committed table expects them, by undoing its scaling: with a
// mean of 2, a scale of 0.5 and a draw of -1, the input is 1.5. The same seed gives the same
// print.
HitPrint printFrom (uint32_t seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> spread (0.0f, 1.0f);
    HitPrint p {};
    const auto& t = hitmodel::committedTable();

    for (int i = 0; i < printSize; ++i)
        p[(size_t) i] = t.inputMean[i] + t.inputScale[i] * spread (random);

    return p;
}
} // namespace

TEST (HitEvaluationMap, TheCommittedTableReadBackHoldsTheEnginesFloatsBitForBit)
{
    const auto text = committedTableText();
    const auto& compiled = hitmodel::committedTable();

    EXPECT_TRUE (sameFloats (compiled.inputMean, text.inputMean));
    EXPECT_TRUE (sameFloats (compiled.inputScale, text.inputScale));
    EXPECT_TRUE (sameFloats (compiled.hiddenWeights, text.hiddenWeights));
    EXPECT_TRUE (sameFloats (compiled.hiddenBias, text.hiddenBias));
    EXPECT_TRUE (sameFloats (compiled.embeddingWeights, text.embeddingWeights));
    EXPECT_TRUE (sameFloats (compiled.embeddingBias, text.embeddingBias));
    EXPECT_TRUE (sameFloats (compiled.classWeights, text.classWeights));
    EXPECT_TRUE (sameFloats (compiled.classBias, text.classBias));
    EXPECT_TRUE (sameFloats (compiled.growthWeights, text.growthWeights));
    // The table read from text keeps this bias as a single float, so its address is taken to
    // compare it with the compiled one byte for byte.
    EXPECT_EQ (std::memcmp (compiled.growthBias, &text.growthBias, sizeof (float)), 0);

    // Its header's two lists: the sessions trained on, then those left out.
    EXPECT_EQ (text.leftOut.size(), 10u);
    // A lower bound lets the list of training sessions grow, while the count of those left out is
    // fixed above.
    EXPECT_GE (text.trainedOn.size(), 15u);
}

// The table in use is shared state behind hitmodel::read and growthDb, so the order matters: read
// with the committed table, switch, compare, and switch back before the next seed. useTable takes
// an address, so both tables are declared outside the loop and outlive their use.
TEST (HitEvaluationMap, TheEngineNamesWithTheTableInUseAndReturnsToTheCommittedOne)
{
    const auto text = committedTableText();
    auto everythingHiHat = text;
    // Index 2 is the bias of class 3, since class numbers start at 1 and 0 stands for no hit.
    // Adding 1000 outweighs what the other classes can score on these prints, so the answer shows
    // whether the swapped table was really used.
    everythingHiHat.classBias[2] += 1000.0f;
    const auto same = text.table(), skewed = everythingHiHat.table();

    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        const auto print = printFrom (seed);
        const auto committed = hitmodel::read (print);
        const float growth = hitmodel::growthDb (print, -20.0f);

        hitmodel::useTable (&same);
        const auto readBack = hitmodel::read (print);
        EXPECT_EQ (std::memcmp (&readBack.probability, &committed.probability, sizeof (committed.probability)), 0);
        EXPECT_EQ (std::memcmp (&readBack.embedding, &committed.embedding, sizeof (committed.embedding)), 0);
        EXPECT_EQ (hitmodel::growthDb (print, -20.0f), growth);

        hitmodel::useTable (&skewed);
        EXPECT_EQ (hitmodel::read (print).hitClass, 3);

        // A null pointer brings back the committed table. Without this the next seed's reference,
        // and tests that run later in the same process, would be read with the skewed one.
        hitmodel::useTable (nullptr);
        const auto back = hitmodel::read (print);
        EXPECT_EQ (std::memcmp (&back.probability, &committed.probability, sizeof (committed.probability)), 0);
    }
}

TEST (HitEvaluationMap, ATableThatIsNotWholeIsRefusedAndSaysWhatIsWrong)
{
    const auto good = sourceFile ("engine/hits/HitModelWeights.cpp").loadFileAsString();
    const auto header = good.upToFirstOccurrenceOf ("// clang-format off", false, false);

    struct Case
    {
        const char* what;
        juce::String text;
        const char* said;
    };
    // The edits match the file's exact text, line break and indent included. If the layout
    // changed, the replacement would find nothing, the text would stay whole and the case would
    // fail on EXPECT_FALSE. In the first case 0.5f goes in front of the four class biases, so the
    // message reports 5 numbers.
    const Case cases[] {
        { "a number short",
          good.replaceFirstOccurrenceOf ("const float classBias[4] = {\n    ", "const float classBias[4] = {\n    0.5f, "),
          "classBias holds 5 numbers" },
        { "a word for a number",
          good.replaceFirstOccurrenceOf ("const float hiddenBias[48] = {\n    ", "const float hiddenBias[48] = {\n    nan, "),
          "hiddenBias holds something other than numbers" },
        { "no growth bias", good.upToLastOccurrenceOf ("const float growthBias", false, false), "no growthBias" },
        { "no header", good.fromFirstOccurrenceOf ("// clang-format off", true, false), "the header does not name" },
        { "the header alone", header, "no " },
    };

    for (const auto& c : cases)
    {
        MapTable t;
        std::string error;
        EXPECT_FALSE (readMapTable (c.text, t, error)) << c.what;
        EXPECT_NE (error.find (c.said), std::string::npos) << c.what << ": " << error;
    }
}

// A map may be used for a performer when all of their sessions are in leftOut and none is in
// trainedOn. A session missing from both lists is refused too, as in the third case, where MOB_2
// is not mentioned.
TEST (HitEvaluationFolds, APerformersMapMustHaveLeftOutEveryOneOfTheirSessions)
{
    Session a, b;
    a.name = "MOB_1";
    b.name = "MOB_2";
    const std::vector<const Session*> mob { &a, &b };

    struct Case
    {
        std::vector<std::string> trainedOn, leftOut;
        bool allowed;
    };
    const Case cases[] {
        { { "AFR", "CAT" }, { "MOB_1", "MOB_2" }, true },
        { { "AFR", "MOB_2" }, { "MOB_1" }, false },          // trained on one of them
        { { "AFR", "CAT" }, { "MOB_1" }, false },            // says nothing of the other
        { { "AFR", "MOB_1" }, { "MOB_1", "MOB_2" }, false }, // a header at odds with itself
    };

    for (const auto& c : cases)
    {
        MapTable t;
        t.trainedOn = c.trainedOn;
        t.leftOut = c.leftOut;
        // whyNotFor returns the reason for refusing, and an empty string means the map may be
        // used. The reason is printed if the expectation fails.
        EXPECT_EQ (whyNotFor (t, mob).empty(), c.allowed) << whyNotFor (t, mob);
    }
}

TEST (HitEvaluationFolds, SessionsAreGroupedByTheirPerformersInitials)
{
    // Used for its unique name: a folder is made at that path instead of a file.
    const juce::TemporaryFile root;
    const auto dir = root.getFile();
    ASSERT_TRUE (dir.createDirectory());

    struct Case
    {
        const char* folder;
        const char* participants; // nullptr: no participant file
        const char* performer;
    };
    // Initials are read after a comma or a semicolon, from whichever row holds them, then trimmed
    // and put in upper case, so " mob " gives MOB. With no file or no initials, the folder name up
    // to the underscore is used: Lod_1624992635178 gives LOD.
    const Case cases[] {
        { "AFR", "Initials,AFR\nGender,*\n", "AFR" },
        { "AFR_1625001619666", "Initials;AFR\nGender;Female\n", "AFR" },
        { "MOB_1616751225808", "Initials;MOB\n", "MOB" },
        { "MOB_1624992420264", "Gender;Male\nInitials; mob \n", "MOB" },
        { "GCG", nullptr, "GCG" },
        { "Lod_1624992635178", "Initials;\n", "LOD" },
    };

    for (const auto& c : cases)
    {
        const auto folder = dir.getChildFile (c.folder);
        ASSERT_TRUE (folder.createDirectory());

        if (c.participants != nullptr)
            folder.getChildFile ("participant_data.csv").replaceWithText (c.participants);

        // Gives the folder an annotation and a recording so that findSessions takes it for a
        // session. The recording is empty, so finding sessions can't depend on decoding audio.
        folder.getChildFile ("Freestyle_X.csv").replaceWithText ("0.5,Kick\n0.6,Kick\n");
        folder.getChildFile ("Freestyle_X.flac").replaceWithText ("");
        EXPECT_EQ (performerOf (folder), c.performer) << c.folder;
    }

    // The groups hold pointers to sessions, not copies, so the list is kept in a variable that
    // outlives them.
    const auto sessions = findSessions (dir);
    const auto groups = byPerformer (sessions);
    std::vector<std::vector<std::string>> names;

    for (const auto& g : groups)
    {
        names.emplace_back();

        for (const auto* s : g)
            names.back().push_back (s->name);
    }

    // Order is part of the comparison: groups are sorted by performer, and sessions by name within
    // a group. The two MOB folders meet although one wrote its initials in lower case.
    const std::vector<std::vector<std::string>> expected {
        { "AFR", "AFR_1625001619666" }, { "GCG" }, { "Lod_1624992635178" }, { "MOB_1616751225808", "MOB_1624992420264" }
    };
    EXPECT_EQ (names, expected);
    // TemporaryFile deletes a folder only if it is empty, so the contents have to be removed here.
    dir.deleteRecursively();
}

TEST (HitEvaluationFolds, APerformersFiguresAddUpToTheMeanTheWorstAndThePool)
{
    // Kicks: A 9 of 10 named, B 0 of 4 (too few to count alone), C 3 of 6.
    const auto performer = [] (const char* name, int right, int wrong)
    {
        PerformerFigures p;
        p.performer = name;
        // The first index is the class played and the second the class named, so a kick called a
        // snare is counted at [1][2].
        p.figures[untaughtFigure].confusion[1][1] = right;
        p.figures[untaughtFigure].confusion[1][2] = wrong;
        return p;
    };
    const std::vector<PerformerFigures> performers { performer ("A", 9, 1), performer ("B", 0, 4), performer ("C", 3, 3) };
    // Class 1 with at least 5 sounds per performer. B has 4 and is kept out of the mean, the worst
    // and the count of performers, but its sounds still enter the pool: (9 + 0 + 3) / (10 + 4 + 6)
    // = 0.6. The mean is (0.9 + 0.5) / 2 = 0.7.
    const auto s = summarise (performers, untaughtFigure, 1, 5);

    EXPECT_DOUBLE_EQ (s.pooled, 12.0 / 20.0);
    EXPECT_DOUBLE_EQ (s.mean, (0.9 + 0.5) / 2.0);
    EXPECT_DOUBLE_EQ (s.worst, 0.5);
    EXPECT_EQ (s.worstPerformer, "C");
    EXPECT_EQ (s.performers, 2);
    // Nobody's snare row holds a count, and a negative share says so. Zero would read as snares
    // that were all named wrongly.
    EXPECT_LT (summarise (performers, untaughtFigure, 2, 5).pooled, 0.0) << "no snare was scored";
}

namespace
{
constexpr double fs = 48000.0;

// A second of low hiss with a sound laid from `at`: a decaying 70 Hz thump
// (kick) or a decaying burst of noise (hi-hat), at `gain`.
std::vector<float> take (double at, bool kick, float gain, uint32_t seed)
{
    // One generator feeds both the hiss and the hi-hat burst, so a seed fixes the whole signal and
    // another seed changes both.
    std::mt19937 random (seed);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    std::vector<float> x ((size_t) fs);

    for (auto& v : x)
        v = 1.0e-4f * noise (random);

    for (size_t i = (size_t) (at * fs); i < x.size(); ++i)
    {
        // Time runs from the onset, so the kick's sine starts at zero. The envelope falls to 37%
        // after 30 ms and to about 5% after 90 ms.
        const double t = (double) i / fs - at;
        const double tone = kick ? std::sin (juce::MathConstants<double>::twoPi * 70.0 * t) : noise (random) * 0.5;
        x[i] += (float) (gain * std::exp (-t / 0.03) * tone);
    }

    return x;
}
} // namespace

TEST (HitEvaluationReference, ItReadsASoundFromItsSteepestRiseWhereverTheHandMarkedIt)
{
    // Marked 15 ms early, on time and 12 ms late: read from the sound's start.
    for (const double marked : { 0.485, 0.5, 0.512 })
        for (const bool kick : { true, false })
        {
            const auto x = take (0.5, kick, 0.5f, 7);
            const auto at = (double) reference::steepestRise (x, fs, marked);
            // The tolerance of 1.5 ms is 72 samples, far less than the 12 and 15 ms by which the
            // marks are off, so returning the mark itself would fail.
            EXPECT_NEAR (at / fs, 0.5, 0.0015) << "marked at " << marked << (kick ? " kick" : " hi-hat");
        }
}

TEST (HitEvaluationReference, ItsPrintIsTheSameAtAnyLevel)
{
    for (const bool kick : { true, false })
    {
        const auto loud = take (0.5, kick, 0.5f, 3);
        auto quiet = loud;

        // The hiss is scaled together with the sound, by 40 dB, so the ratio between them stays as
        // it was and level is the one difference.
        for (auto& v : quiet)
            v *= 0.01f;

        const auto start = (size_t) (0.5 * fs);
        const auto a = reference::printAt (loud, fs, start), b = reference::printAt (quiet, fs, start);

        for (size_t f = 0; f < a.size(); ++f)
            EXPECT_NEAR (a[f], b[f], 1.0e-3 * std::max (1.0f, std::abs (a[f])))
                << "feature " << f << (kick ? " kick" : " hi-hat");
    }
}

TEST (HitEvaluationReference, TheThreeNearestNameASoundAtAnyLevel)
{
    std::vector<reference::Example> taught;

    for (uint32_t seed = 0; seed < 4; ++seed)
        for (const bool kick : { true, false })
        {
            const auto x = take (0.5, kick, 0.3f, seed);
            taught.push_back ({ reference::printAt (x, fs, (size_t) (0.5 * fs)), kick ? 1 : 3 });
        }

    // One stray snare example in among the kicks does not outvote them.
    taught.push_back ({ taught.front().print, 2 });
    // The stray example has the very print of the first kick, so it can be as near to a new kick
    // as a true one. Among three neighbours it has one vote, against two from the kicks.
    const reference::Naming naming (taught);
    ASSERT_TRUE (naming.taught());

    // These seeds differ from the taught ones, so no sound is compared with its own copy. The
    // examples were taught at a gain of 0.3, and the other two gains test levels not taught.
    for (uint32_t seed = 10; seed < 16; ++seed)
        for (const float gain : { 0.02f, 0.3f, 0.9f })
            for (const bool kick : { true, false })
            {
                const auto x = take (0.5, kick, gain, seed);
                // The mark is 10 ms early, so the print also depends on the start being found from
                // the rise.
                const auto start = reference::steepestRise (x, fs, 0.49);
                EXPECT_EQ (naming.name (reference::printAt (x, fs, start)), kick ? 1 : 3) << "gain " << gain;
            }

    EXPECT_EQ (reference::Naming ({}).name (taught.front().print), 0) << "untaught, it names nothing";
}
