#pragma once

// What the editor's workflow tests share: an editor open on a prepared
// processor with its ticks, clicks and typing as the performer makes them,
// the view it shows, and the editor painted.

#include "editor/ZoreVizuroProcessorEditor.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace voxtram::test::workflow
{
using voxtram::EditorPage;
using voxtram::test::runPendingMessages;

// A click as the performer makes it: a toggling button flips first.
inline void click (juce::Button& b)
{
    if (b.getClickingTogglesState())
        b.setToggleState (! b.getToggleState(), juce::dontSendNotification);

    if (b.onClick)
        b.onClick();

    runPendingMessages();
}

// Typing into the name field: its text, and the change it reports (at once,
// so that no timer tick of the message loop slips in between).
inline void type (juce::TextEditor& field, const juce::String& text)
{
    field.setText (text, false);

    if (field.onTextChange)
        field.onTextChange();
}

struct Workflow : ::testing::Test
{
    ZoreVizuroProcessor processor;
    std::unique_ptr<ZoreVizuroProcessorEditor> editor;

    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<ZoreVizuroProcessorEditor> (processor);
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            editor->tick();
    }

    float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
};

struct View
{
    bool advanced;
    EditorPage page;
    bool info, updates;
};

inline void expectView (const ZoreVizuroProcessorEditor& e, View v, int step)
{
    EXPECT_EQ (e.isAdvancedShown(), v.advanced) << "step " << step;
    EXPECT_EQ (e.getCurrentPage(), v.page) << "step " << step;
    EXPECT_EQ (e.isInfoShown(), v.info) << "step " << step;
    EXPECT_EQ (e.isUpdatesShown(), v.updates) << "step " << step;
}

inline juce::Image paintEditor (ZoreVizuroProcessorEditor& e)
{
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    juce::Graphics g (image);
    e.paintEntireComponent (g, true);
    return image;
}

// The window point of a design point.
inline juce::Point<int> onScreen (const ZoreVizuroProcessorEditor& e, float x, float y)
{
    return { juce::roundToInt (x * e.getDesignScale()) + e.getDesignOffset().x,
             juce::roundToInt (y * e.getDesignScale()) + e.getDesignOffset().y };
}
} // namespace voxtram::test::workflow
