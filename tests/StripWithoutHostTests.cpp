// A tool runs the channel strip on parameters of its own, without a host:
// for the same calls it must hold, notify and save exactly what the plug-in
// does on the host's parameters.

#include "TestSupport.h"

#include "core/strip/ParameterSet.h"
#include "tools/sounds/BeatboxSounds.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace voxtram;
using namespace voxtram::test;

namespace
{
// Every change heard, in order, on every parameter.
struct ChangeLog : StripParameters::Listener
{
    explicit ChangeLog (StripParameters& p) : parameters (p)
    {
        for (const auto& spec : parameterTable())
            parameters.addParameterListener (spec.id, this);
    }

    ~ChangeLog() override
    {
        for (const auto& spec : parameterTable())
            parameters.removeParameterListener (spec.id, this);
    }

    void parameterChanged (const juce::String& id, float value) override { heard.emplace_back (id, value); }

    StripParameters& parameters;
    std::vector<std::pair<juce::String, float>> heard;
};

// The plug-in (the host's parameters) and a strip on parameters of its own,
// each with a log of what its listeners hear.
struct TwoStrips
{
    ZoreVizuroProcessor plugin;
    ParameterSet own;
    ChannelStrip strip { own };
    ChangeLog pluginLog { plugin.hostParameters }, stripLog { own };

    static juce::String treeText (StripParameters& p)
    {
        return p.copyState().toXmlString (juce::XmlElement::TextFormat().singleLine());
    }

    // Every value read, every change heard and the tree as saved, alike.
    void expectAlike (const juce::String& after)
    {
        for (const auto& spec : parameterTable())
            EXPECT_EQ (plugin.hostParameters.getRawParameterValue (spec.id)->load(),
                       own.getRawParameterValue (spec.id)->load())
                << spec.id << " after " << after; // exactly

        EXPECT_EQ (pluginLog.heard, stripLog.heard) << "after " << after;
        EXPECT_EQ (treeText (plugin.hostParameters), treeText (own)) << "after " << after;
    }
};
} // namespace

TEST (StripWithoutHost, EveryParameterMovesIsHeardAndSavedAsThePluginsDoes)
{
    TwoStrips s;
    s.expectAlike ("nothing");

    // The default it holds, between steps, the same value twice, off the
    // ends, back to the default.
    const float values[] = { 0.1234567f, 0.1234567f, -0.25f, 0.5f, 0.77777f, 1.25f, 1.0f, 0.0f, 0.3f };

    for (const auto& spec : parameterTable())
    {
        for (auto* p : { s.plugin.hostParameters.getParameter (spec.id), s.own.getParameter (spec.id) })
            p->setValueNotifyingHost (p->getDefaultValue());

        for (const float v : values)
        {
            s.plugin.hostParameters.getParameter (spec.id)->setValueNotifyingHost (v);
            s.own.getParameter (spec.id)->setValueNotifyingHost (v);
        }

        s.expectAlike (spec.id);

        for (auto* p : { s.plugin.hostParameters.getParameter (spec.id), s.own.getParameter (spec.id) })
            p->setValueNotifyingHost (p->getDefaultValue());

        s.expectAlike (juce::String (spec.id) + " back to its default");
    }
}

TEST (StripWithoutHost, AGivenTreeIsTakenBackAsThePluginTakesIt)
{
    // Text a float cannot hold, values off their steps or out of range, text
    // that is not a number, no value, unknown and repeated IDs, an entry of
    // another type, most parameters left out (they go back to their default),
    // and the venue, which moves the loudness when heard.
    const char* trees[] = {
        R"(<PARAMS><PARAM id="gate" value="0.123456789012"/><PARAM id="venue" value="1"/></PARAMS>)",
        R"(<PARAMS><PARAM id="outputtarget" value="2.6"/><PARAM id="limiteron" value="0.4"/>)"
        R"(<PARAM id="eqlow" value="3.14159"/><PARAM id="inputgain" value="99"/></PARAMS>)",
        R"(<PARAMS><PARAM id="gate" value="abc"/><PARAM id="smart"/><PARAM id="nosuch" value="1"/>)"
        R"(<PARAM id="eqmid" value="2"/><PARAM id="eqmid" value="-4"/><OTHER id="width" value="0.9"/></PARAMS>)",
        R"(<SOMETHING_ELSE><PARAM id="loudness" value="0.5"/><PARAM id="venue" value="0"/></SOMETHING_ELSE>)",
    };

    TwoStrips s;

    for (const auto* text : trees)
    {
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << text;

        s.plugin.hostParameters.replaceState (juce::ValueTree::fromXml (*xml));
        s.own.replaceState (juce::ValueTree::fromXml (*xml));
        s.expectAlike (text);

        // A value moved afterwards is written over the text it was given;
        // the rest keep theirs.
        s.plugin.setParameterValue ("gate", 0.25f);
        s.strip.setParameterValue ("gate", 0.25f);
        s.expectAlike (juce::String (text) + " and gate moved");
    }
}

TEST (StripWithoutHost, TheSavedStateIsThePluginsByteForByte)
{
    TwoStrips s;
    const auto both = [&] (auto&& change)
    {
        change (static_cast<ChannelStrip&> (s.plugin));
        change (s.strip);
    };
    const auto expectSameBlock = [&] (const char* after)
    {
        juce::MemoryBlock fromPlugin, fromStrip;
        s.plugin.getStateInformation (fromPlugin);
        s.strip.saveState (fromStrip);
        EXPECT_EQ (fromPlugin, fromStrip) << "after " << after << ":\n"
                                          << textOfBlock (fromPlugin) << "\n"
                                          << textOfBlock (fromStrip);
    };

    expectSameBlock ("nothing");

    both (
        [] (ChannelStrip& c)
        {
        c.setParameterValue ("venue", 1.0f);
    });
    both (
        [] (ChannelStrip& c)
        {
        c.setParameterValue ("eqlow", 3.33f);
    });
    expectSameBlock ("the venue and the EQ");

    both (
        [] (ChannelStrip& c)
        {
        c.saveProfile (2);
    });
    both (
        [] (ChannelStrip& c)
        {
        c.setProfileName (2, "  Club night  ");
    });
    both (
        [] (ChannelStrip& c)
        {
        c.applyFactoryPreset();
    });
    expectSameBlock ("a slot saved and the factory preset");

    both (
        [] (ChannelStrip& c)
        {
        c.loadProfile (2);
    });
    expectSameBlock ("the slot loaded");

    // A block written by the plug-in, with learned hits, given to both.
    ZoreVizuroProcessor full;
    fillEverything (full);
    const auto block = saveState (full);
    both (
        [&] (ChannelStrip& c)
        {
        c.restoreState (block.getData(), (int) block.getSize());
    });
    expectSameBlock ("a full state restored");

    both (
        [] (ChannelStrip& c)
        {
        c.resetAllParametersToDefaults();
    });
    expectSameBlock ("a reset");
}

TEST (StripWithoutHost, TheHitEngineAloneLearnsWhatTheWholeStripLearns)
{
    // A tool teaching from recordings no one hears skips the sound: the
    // hit engine must learn exactly what it learns inside the whole strip,
    // and learn with the strip bypassed too (the whole strip would never
    // finish a pass then).
    using sounds::Sound;
    ParameterSet wholeParameters, aloneParameters;
    ChannelStrip whole (wholeParameters), alone (aloneParameters);
    alone.setParameterValue ("bypass", 1.0f);
    constexpr int blockSize = 256;
    whole.prepare (48000.0, blockSize, 2);
    alone.prepare (48000.0, blockSize, 2);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (const auto sound : { Sound::kick, Sound::snare, Sound::hiHat })
    {
        const auto take = sounds::makeTake ({ sound, sound, sound, sound, sound }, 48000.0, -14.0f, 0.3, 11, 2.0f).samples;

        for (auto* strip : { &whole, &alone })
        {
            size_t position = 0;
            int blocks = 0;
            strip->startLearning (sounds::expectedClass (sound));

            do
            {
                for (int i = 0; i < blockSize; ++i, position = (position + 1) % take.size())
                    for (int c = 0; c < 2; ++c)
                        block.setSample (c, i, take[position]);

                if (strip == &whole)
                    strip->process (block, midi, 2);
                else
                    strip->listenForHits (block);
            } while (strip->getLearnMode() != 0 && ++blocks < 10000);
        }
    }

    EXPECT_EQ (whole.getLearnedMask(), 0b111);
    alone.setParameterValue ("bypass", 0.0f);
    juce::MemoryBlock fromWhole, fromAlone;
    whole.saveState (fromWhole);
    alone.saveState (fromAlone);
    EXPECT_EQ (fromWhole, fromAlone) << textOfBlock (fromWhole) << "\n" << textOfBlock (fromAlone);
}
