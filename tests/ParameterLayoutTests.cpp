/*
 * Holds the plug-in's parameters to a checked-in text table, row by row and in order, and then
 * checks how values are written, snapped and read back through the processor. Most tests build a
 * fresh ZoreVizuroProcessor, so they start from the defaults and share no state. The last two
 * compare three sources of engine defaults: what the reader takes from the plug-in, what the
 * parameter table yields without a host, and what a plain EngineParameters starts with. Changing
 * an ID, a range, a default or the order of the rows therefore means changing several places
 * together.
 */
#include "TestSupport.h"

#include "core/parameters/ParameterIds.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <set>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// One row of the published parameter set, read from the checked-in table.
struct PublishedParameter
{
    // Filled by position in publishedParameters, so the order of these fields matters there.
    juce::String id, name, kind;
    int hint;
    float start, end, interval, skew, defaultValue;
    juce::StringArray choices;
};

// Reads one row per line, split at tabs, and skips blank lines and those starting with #. The
// columns are ID, version hint, name, kind, start, end, interval, skew, default and choices, the
// last separated by bars.
std::vector<PublishedParameter> publishedParameters()
{
    std::vector<PublishedParameter> rows;
    juce::StringArray lines;
    lines.addLines (fixtureFile ("parameter_set.tsv").loadFileAsString());

    for (const auto& line : lines)
    {
        if (line.isEmpty() || line.startsWith ("#"))
            continue;

        juce::StringArray c;
        c.addTokens (line, "\t", {});
        // Past its end a StringArray reads as an empty string, and set appends there, so a row of
        // nine columns gets an empty tenth.
        c.set (9, c[9]); // the choice column may be absent

        // The fields do not follow the columns: the hint is the second column but the fourth
        // field.
        rows.push_back ({ c[0], c[2], c[3], c[1].getIntValue(), c[4].getFloatValue(), c[5].getFloatValue(), c[6].getFloatValue(),
                          c[7].getFloatValue(), c[8].getFloatValue(), juce::StringArray::fromTokens (c[9], "|", {}) });
        // A row without choices ends up with an empty list, and a stray bar adds no blank item.
        rows.back().choices.removeEmptyStrings();
    }

    return rows;
}

// Gives the words used in the table's kind column. Any further type, such as an integer parameter,
// reads as "other" and so fails against a row of one of the three kinds.
juce::String kindOf (juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
        return "float";
    if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
        return "bool";
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr)
        return "choice";
    return "other";
}
} // namespace

TEST (ParameterLayout, HostSeesThePublishedParameterSetInOrder)
{
    ZoreVizuroProcessor p;
    const auto expected = publishedParameters();
    const auto& params = p.getParameters();

    // Both sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ (expected.size(), (size_t) voxtram::numParameters);
    ASSERT_EQ (params.size(), voxtram::numParameters);
    EXPECT_EQ (expected.back().id, "hitsensitivity") << "what came after the first 86 comes last";

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        // Stops the test here, since everything below dereferences param.
        ASSERT_NE (param, nullptr);
        SCOPED_TRACE (e.id.toStdString());

        EXPECT_EQ (param->getParameterIndex(), (int) i);
        EXPECT_EQ (param->paramID, e.id);
        EXPECT_EQ (param->getVersionHint(), e.hint);
        EXPECT_EQ (param->getName (100), e.name);
        EXPECT_EQ (kindOf (param), e.kind);

        const auto& range = param->getNormalisableRange();
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        // Switches and choices move in whole steps whatever their interval column says; only float
        // rows are held to it.
        EXPECT_EQ (range.interval, e.kind == "float" ? e.interval : 1.0f);
        EXPECT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // Defaults travel through the skewed normalised form: equal to float precision.
        const float tolerance = 1.0e-6f * std::max (1.0f, std::abs (e.defaultValue));
        // getDefaultValue is normalised to 0..1, so it is converted back to the parameter's own
        // units first. The tolerance grows with the value: 0.000001 for a default of 0.5, but
        // 0.001 for one of 1000.
        EXPECT_NEAR (range.convertFrom0to1 (param->getDefaultValue()), e.defaultValue, tolerance);
        // Nothing has been moved yet, so the current value must equal the default too.
        EXPECT_NEAR (valueOf (p, e.id.toRawUTF8()), e.defaultValue, tolerance);

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
        {
            EXPECT_EQ (choice->choices, e.choices);
        }

        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());
        EXPECT_FALSE (param->isOrientationInverted());
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_EQ (param->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

// Code names parameters by the constants; each must be a row's ID, and
// every row must have one, in the table's order.
TEST (ParameterLayout, TheNamedIdsAreTheTablesRowsInOrder)
{
    const auto& table = parameterTable();
    // The loop runs over the table's size but also indexes ids::all, so unequal lengths must stop
    // the test first.
    ASSERT_EQ (std::size (ids::all), table.size());

    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_STREQ (ids::all[i], table[i].id) << "row " << i;
}

// The processor is untouched, so these are the texts of the default choices.
TEST (ParameterLayout, FreshChoicesReadAsTheirItemTexts)
{
    ZoreVizuroProcessor p;
    const std::pair<const char*, const char*> cases[] = {
        { "output", "-3 dB" },
        { "venue", "Home" },
        { "outputtarget", "YouTube -14 LUFS" },
        { "responseprofile", "Balanced" },
        { "mic", "Flat" },
        { "fbfreq2", "Off" },
        { "speaker", "Off" },
    };

    for (const auto& [id, text] : cases)
        EXPECT_EQ (p.apvts.getParameter (id)->getCurrentValueAsText(), text) << id;
}

// Values are given in the parameter's own units, limited to its range and rounded to its step. An
// inputgain of 30 ends at 18 and 1.234 becomes 1.23; mic, a choice, takes 7.4 as item 7 and 40 as
// its last item, 14. A gate of 0.123456 is kept as asked.
TEST (ParameterLayout, SetParameterValueSnapsToTheRange)
{
    struct Case
    {
        const char* id;
        float asked, stored;
    };
    const Case cases[] = {
        { "inputgain", 30.0f, 18.0f },
        { "inputgain", -40.0f, -18.0f },
        { "inputgain", 1.234f, 1.23f },
        { "revlivelowcut", 99.6f, 100.0f },
        { "revdamping", 1000.0f, 1200.0f },
        { "revdecay", 2.456f, 2.46f },
        { "mic", 7.4f, 7.0f },
        { "mic", 40.0f, 14.0f },
        { "bypass", 0.7f, 1.0f },
        { "gate", 0.123456f, 0.123456f },
        { "gate", -1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, so no result can be left over from the case before.
        ZoreVizuroProcessor p;
        p.setParameterValue (c.id, c.asked);
        EXPECT_NEAR (valueOf (p, c.id), c.stored, 1.0e-4f) << c.id << " <- " << c.asked;
    }
}

TEST (ParameterLayout, SetParameterValueIgnoresUnknownIds)
{
    ZoreVizuroProcessor p;
    const auto before = parameterValues (p);

    // The match is exact: other case or a trailing space makes an ID unknown. Comparing all values
    // afterwards shows that no other parameter was hit instead.
    for (const auto* id : { "nosuchparam", "", "GATE", "gate " })
        p.setParameterValue (id, 0.5f);

    EXPECT_EQ (parameterValues (p), before);
}

// The result is the smaller of the current index and the given maximum: with output at 2, a
// maximum of 1 gives 1 and a maximum of 9 gives 2. Parameters that are not choices, and unknown
// IDs, give 0.
TEST (ParameterLayout, GetChoiceIndexLimitsAndRejectsNonChoices)
{
    ZoreVizuroProcessor p;
    p.setParameterValue ("output", 2.0f);
    p.setParameterValue ("mic", 12.0f);

    struct Case
    {
        const char* id;
        int maximum, expected;
    };
    const Case cases[] = {
        { "output", 1, 1 }, { "output", 2, 2 }, { "output", 9, 2 },  { "mic", 14, 12 }, { "mic", 3, 3 },
        { "gate", 5, 0 },   { "bypass", 5, 0 }, { "missing", 5, 0 }, { "venue", 1, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.getChoiceIndex (c.id, c.maximum), c.expected) << c.id << " max " << c.maximum;
}

// Zero and negative indices mean no notch and give 0 Hz. From 1 on the frequency climbs in
// third-octave steps from 160 Hz, and anything above 18 stays at 8000 Hz.
TEST (ParameterLayout, NotchChoicesMapToThirdOctaveCentres)
{
    const std::pair<int, float> cases[] = { { -5, 0.0f },    { -1, 0.0f },    { 0, 0.0f },      { 1, 160.0f },
                                            { 4, 315.0f },   { 9, 1000.0f },  { 10, 1250.0f },  { 14, 3150.0f },
                                            { 18, 8000.0f }, { 19, 8000.0f }, { 1000, 8000.0f } };

    for (const auto& [index, hz] : cases)
        EXPECT_EQ (ZoreVizuroProcessor::notchFrequencyForChoice (index), hz) << index;
}

TEST (ParameterLayout, EveryNotchChoiceTextNamesItsFrequency)
{
    ZoreVizuroProcessor p;
    auto* notch = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("fbfreq1"));
    ASSERT_NE (notch, nullptr);

    // Starts at 1 because choice 0 has no frequency. The number is read from the front of the
    // text, so "1.25 kHz" would give 1.25 times 1000.
    for (int i = 1; i < notch->choices.size(); ++i)
    {
        const auto text = notch->choices[i];
        const float hz = text.getFloatValue() * (text.endsWith ("kHz") ? 1000.0f : 1.0f);
        EXPECT_FLOAT_EQ (ZoreVizuroProcessor::notchFrequencyForChoice (i), hz) << text;
    }
}

// A tool that runs the engine without a host (the hit evaluation) must hear
// what the plug-in plays before anything is moved, to the last bit.
TEST (ParameterLayout, TheEnginesDefaultsWithoutAHostAreWhatThePluginReads)
{
    ZoreVizuroProcessor p;
    EngineParameterReader reader (p.hostParameters);
    EngineParameters read;
    reader.read (read);
    auto defaults = defaultEngineParameters();

    // The rows hold pointers to members, so one row picks the same field out of both structs.
    for (const auto& row : engineFloatRows())
        EXPECT_EQ (defaults.*(row.field), read.*(row.field)) << row.id; // exactly

    for (const auto& row : engineSwitchRows())
        EXPECT_EQ (defaults.*(row.field), read.*(row.field)) << row.id;

    // For choices, row.field is called with the struct and returns a pointer to the value inside
    // it.
    for (const auto& row : engineChoiceRows())
        EXPECT_EQ (*row.field (defaults), *row.field (read)) << row.id;
}

// The engine's own defaults (EngineParameters restates them) are the table's,
// as the plug-in reads them: a unit test of the engine alone hears the
// plug-in at rest. Exactly, but where the table's default reads back a few
// float steps off through its skewed normalised form (the engine keeps the
// decimal it restates; both play the same to a listener).
TEST (ParameterLayout, TheEnginesOwnDefaultsAreTheTables)
{
    // Holding strings makes the lookup below compare the text of the ID, not its address.
    const std::set<std::string> offByRounding { ids::revlivedecay };
    const EngineParameters engine;
    auto table = defaultEngineParameters();

    for (const auto& row : engineFloatRows())
    {
        const float ours = engine.*(row.field), theirs = table.*(row.field);
        // Called only when a comparison fails. Nine significant digits are enough to tell any two
        // floats apart.
        const auto differs = [&]
        {
            return ::testing::Message() << "the field " << row.id << " feeds: " << std::setprecision (9) << ours
                                        << " in the engine, " << theirs << " in the table";
        };

        // EXPECT_FLOAT_EQ allows four float steps; fields not in the set must match exactly.
        if (offByRounding.count (row.id) > 0)
            EXPECT_FLOAT_EQ (ours, theirs) << differs();
        else
            EXPECT_EQ (ours, theirs) << differs();
    }

    for (const auto& row : engineSwitchRows())
        EXPECT_EQ (engine.*(row.field), table.*(row.field)) << "the field " << row.id << " feeds";

    // The choice rows are given a copy that is not const, as engine itself is.
    auto engineChoices = engine;

    for (const auto& row : engineChoiceRows())
        EXPECT_EQ (*row.field (engineChoices), *row.field (table)) << "the field " << row.id << " feeds";
}
