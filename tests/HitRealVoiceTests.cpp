// The hit engine on a real performer's voice: short cuts of one session of
// annotated beatbox recordings (tests/fixtures/beatbox, with its licence).

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
constexpr int block = 256;

Recording readRecording (const char* name)
{
    return readBeatboxFixture (name);
}

std::vector<double> annotatedStarts (const char* name)
{
    juce::StringArray lines;
    lines.addLines (fixtureFile ("beatbox").getChildFile (name).loadFileAsString());
    std::vector<double> starts;

    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            starts.push_back (line.upToFirstOccurrenceOf (",", false, false).getDoubleValue());

    return starts;
}

// Plays `r` from `position` on (looping) for one block.
void playBlock (ZoreVizuroProcessor& p, const Recording& r, size_t& position)
{
    juce::AudioBuffer<float> buffer (1, block);
    juce::MidiBuffer midi;

    for (int i = 0; i < block; ++i, position = (position + 1) % r.samples.size())
        buffer.setSample (0, i, r.samples[position]);

    p.processBlock (buffer, midi);
}

// Three LEARN passes over a take, as the editor's button starts them.
void teach (ZoreVizuroProcessor& p, const Recording& take, int hitClass)
{
    size_t position = 0;

    for (int pass = 0; pass < 3; ++pass)
    {
        p.startLearning (hitClass);

        do
            playBlock (p, take, position);
        while (p.getLearnMode() != 0);
    }
}

// The class reported for each annotated start: that of the hit found
// nearest it within 50 ms, 0 when none was.
std::vector<int> classesHeard (ZoreVizuroProcessor& p, const Recording& r, const std::vector<double>& starts)
{
    p.prepareToPlay (r.rate, block);
    std::vector<std::pair<double, int>> hits;
    size_t position = 0;

    for (size_t played = 0; played < r.samples.size(); played += block)
    {
        playBlock (p, r, position);
        const auto* d = p.getHitDetector();

        for (int h = 0; h < d->numBlockHits(); ++h)
            hits.emplace_back ((double) d->blockHit (h).onsetSample / r.rate, d->blockHit (h).hitClass);
    }

    std::vector<int> classes;

    for (const double start : starts)
    {
        int heard = 0;
        double nearest = 0.05;

        for (const auto& [t, c] : hits)
            if (std::abs (t - start) <= nearest)
            {
                nearest = std::abs (t - start);
                heard = c;
            }

        classes.push_back (heard);
    }

    return classes;
}
} // namespace

TEST (HitLearning, APerformersOwnTeachingDecidesHowTheirSnaresRead)
{
    const auto snareTake = readRecording ("tmo-snare-take.flac");
    const auto hiHatTake = readRecording ("tmo-hihat-take.flac");
    const auto freestyle = readRecording ("tmo-freestyle-snares.flac");
    const auto starts = annotatedStarts ("tmo-freestyle-snares.csv");
    ASSERT_FALSE (snareTake.samples.empty() || hiHatTake.samples.empty() || freestyle.samples.empty());
    ASSERT_EQ (starts.size(), 4u);

    // Taught as they are, the freestyle's snares read Snare.
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (snareTake.rate, block);
        teach (p, snareTake, (int) HitClass::Snare);
        teach (p, hiHatTake, (int) HitClass::HiHat);
        ASSERT_EQ (p.getLearnedMask(), 6);

        const auto taught = classesHeard (p, freestyle, starts);
        EXPECT_EQ (std::count (taught.begin(), taught.end(), (int) HitClass::Snare), 4) << "taught, every snare reads Snare";
    }

    // Taught the other way round, they read what the performer taught.
    {
        ZoreVizuroProcessor p;
        p.prepareToPlay (snareTake.rate, block);
        teach (p, snareTake, (int) HitClass::HiHat);
        teach (p, hiHatTake, (int) HitClass::Snare);

        const auto taught = classesHeard (p, freestyle, starts);
        EXPECT_EQ (std::count (taught.begin(), taught.end(), (int) HitClass::HiHat), 4) << "every snare reads as taught: Hi-hat";
    }
}
