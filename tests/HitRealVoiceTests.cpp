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

struct Recording
{
    std::vector<float> samples;
    double rate = 0.0;
};

Recording readRecording (const char* name)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (fixtureFile ("beatbox").getChildFile (name)));
    Recording r;

    if (reader == nullptr)
        return r;

    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    r.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    r.rate = reader->sampleRate;
    return r;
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

TEST (HitLearning, APerformersSnareThatTheUntaughtRulesTakeForAHiHatReadsSnareOnceTaught)
{
    const auto snareTake = readRecording ("tmo-snare-take.flac");
    const auto hiHatTake = readRecording ("tmo-hihat-take.flac");
    const auto freestyle = readRecording ("tmo-freestyle-snares.flac");
    const auto starts = annotatedStarts ("tmo-freestyle-snares.csv");
    ASSERT_FALSE (snareTake.samples.empty() || hiHatTake.samples.empty() || freestyle.samples.empty());
    ASSERT_EQ (starts.size(), 4u);

    ZoreVizuroProcessor p;
    const auto untaught = classesHeard (p, freestyle, starts);
    EXPECT_EQ (std::count (untaught.begin(), untaught.end(), (int) HitClass::HiHat), 4) << "untaught, every snare reads Hi-hat";

    p.prepareToPlay (snareTake.rate, block);
    teach (p, snareTake, (int) HitClass::Snare);
    teach (p, hiHatTake, (int) HitClass::HiHat);
    ASSERT_EQ (p.getLearnedMask(), 6);

    const auto taught = classesHeard (p, freestyle, starts);
    EXPECT_EQ (std::count (taught.begin(), taught.end(), (int) HitClass::Snare), 4) << "taught, every snare reads Snare";
}
