// The editor: its controls follow and move their parameters, its layout maps
// the design canvas into the window, and its look draws what it promises.

#include "editor/EditorFonts.h"
#include "editor/ZoreVizuroProcessorEditor.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using voxtram::EditorPage;
using voxtram::test::runMessagesFor;

// Returns the value on the parameter's 0 to 1 scale, unlike getRawParameterValue, which gives it
// in the parameter's own units. Choice 3 of 15 therefore reads as 3/14 here and as 3 there. An
// unknown id would give a null parameter, so pass ids that exist.
float normalised (ZoreVizuroProcessor& p, const char* id)
{
    return p.apvts.getParameter (id)->getValue();
}

// The processor is declared before the editor so that it is destroyed after it; the editor is
// built on a reference to the processor and must not outlive it.
struct EditorTest : ::testing::Test
{
    ZoreVizuroProcessor processor;
    std::unique_ptr<ZoreVizuroProcessorEditor> editor;

    // Opening is left to each test, not done in set-up, so that a test can change parameters first
    // and then see what a fresh editor makes of them. The returned reference is valid until the
    // editor is reset or open is called again.
    ZoreVizuroProcessorEditor& open()
    {
        editor = std::make_unique<ZoreVizuroProcessorEditor> (processor);
        return *editor;
    }
};

juce::Colour pixelOf (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
} // namespace

//==============================================================================
TEST_F (EditorTest, OpeningShowsValuesSetWhileItWasClosed)
{
    // All of these are set before open, so no editor hears them change. The controls have to read
    // their starting values from the parameters as they are built.
    processor.setParameterValue ("live", 0.37f);
    processor.setParameterValue ("bypass", 1.0f);
    processor.setParameterValue ("mixmode", 2.0f);
    processor.setParameterValue ("mic", 14.0f);
    processor.setParameterValue ("fbfreq2", 10.0f);
    processor.setParameterValue ("revlivedecay", 2.5f);
    processor.setParameterValue ("inputgain", -6.0f);

    auto& e = open();

    EXPECT_NEAR (e.control<voxtram::PercentSlider> ("liveKnob").getValue(), 0.37, 1e-6);
    EXPECT_NEAR (e.control<voxtram::PercentSlider> ("liveAmountSlider").getValue(), 0.37, 1e-6);
    EXPECT_TRUE (e.control<juce::ToggleButton> ("bypassButton").getToggleState());
    // Menu ids are the choice plus one: choice 2 is id 3 here, and choice 14 is id 15 in the
    // microphone menu below.
    EXPECT_EQ (e.control<juce::ComboBox> ("mixModeBox").getSelectedId(), 3);
    EXPECT_EQ (e.control<juce::ComboBox> ("micBox").getSelectedId(), 15);
    EXPECT_EQ (e.control<juce::ComboBox> ("micBox").getText(), "AKG D7");
    // The parameter's value is 10, yet the slider has to read 1.25 kHz: the number is a position
    // that the slider turns into a frequency. Going through getTextFromValue checks that
    // conversion as well as the value.
    EXPECT_EQ (e.control<voxtram::FeedbackNotchSlider> ("notchSlider2")
                   .getTextFromValue (e.control<voxtram::FeedbackNotchSlider> ("notchSlider2").getValue()),
               "1.25 kHz");
    EXPECT_NEAR (e.control<juce::Slider> ("liveDecaySlider").getValue(), 2.5, 1e-6);
    EXPECT_EQ (e.control<voxtram::DecibelSlider> ("inputGainSlider")
                   .getTextFromValue (e.control<voxtram::DecibelSlider> ("inputGainSlider").getValue()),
               "-6.0 dB");
}

TEST_F (EditorTest, EveryToggleFlipsItsOwnParameter)
{
    auto& e = open();
    // Each button is paired with the one parameter it must move. A new toggle needs its own row
    // here to be covered.
    const std::pair<juce::ToggleButton*, const char*> toggles[] = {
        { &e.control<juce::ToggleButton> ("bypassButton"), "bypass" },
        { &e.control<juce::ToggleButton> ("voiceModeButton"), "voicemode" },
        { &e.control<juce::ToggleButton> ("wildcardButton"), "wildcardmode" },
        { &e.control<juce::ToggleButton> ("wildcardHybridButton"), "wildcardhybridfx" },
        { &e.control<juce::ToggleButton> ("cuppedButton"), "cupped" },
        { &e.control<juce::ToggleButton> ("popFilterButton"), "popfilter" },
        { &e.control<juce::ToggleButton> ("learnPercussionButton"), "adaptivehit" },
        { &e.control<juce::ToggleButton> ("autoGainButton"), "autogain" },
        { &e.control<juce::ToggleButton> ("eqModuleButton"), "eqon" },
        { &e.control<juce::ToggleButton> ("dynModuleButton"), "dynamicson" },
        { &e.control<juce::ToggleButton> ("satModuleButton"), "saturationon" },
        { &e.control<juce::ToggleButton> ("revModuleButton"), "reverbon" },
        { &e.control<juce::ToggleButton> ("widthModuleButton"), "widthon" },
        { &e.control<juce::ToggleButton> ("limModuleButton"), "limiteron" },
        { &e.control<juce::ToggleButton> ("linearPhaseButton"), "lineareq" },
        { &e.control<juce::ToggleButton> ("gateKnobOnButton"), "gateknobon" },
        { &e.control<juce::ToggleButton> ("smackKnobOnButton"), "smackknobon" },
        { &e.control<juce::ToggleButton> ("punchKnobOnButton"), "punchknobon" },
        { &e.control<juce::ToggleButton> ("loudKnobOnButton"), "loudknobon" },
        { &e.control<juce::ToggleButton> ("widthKnobOnButton"), "widthknobon" },
        { &e.control<juce::ToggleButton> ("airKnobOnButton"), "airknobon" },
        { &e.control<juce::ToggleButton> ("smartKnobOnButton"), "smartknobon" },
        { &e.control<juce::ToggleButton> ("liveKnobOnButton"), "liveknobon" },
        { &e.control<juce::ToggleButton> ("flavourKnobOnButton"), "flavourknobon" },
        { &e.control<juce::ToggleButton> ("beastKnobOnButton"), "beastknobon" },
        { &e.control<juce::ToggleButton> ("subKnobOnButton"), "subknobon" },
        { &e.control<juce::ToggleButton> ("detailKnobOnButton"), "detailknobon" },
    };

    for (const auto& [button, id] : toggles)
    {
        // The starting state comes from the parameter, so the table holds no defaults and the loop
        // works for toggles that start on as well as off.
        const bool before = normalised (processor, id) > 0.5f;
        EXPECT_EQ (button->getToggleState(), before) << id;
        button->setToggleState (! before, juce::sendNotificationSync);
        // Reading the parameter named in the row, not the button, catches a button wired to some
        // other parameter: its own would stay as it was. The toggles stay flipped, so later rows
        // run with the earlier ones changed.
        EXPECT_EQ (normalised (processor, id) > 0.5f, ! before) << id;
    }
}

TEST_F (EditorTest, TwoControlsOfOneParameterFollowEachOther)
{
    auto& e = open();
    const std::tuple<juce::Slider*, juce::Slider*, const char*> pairs[] = {
        { &e.control<voxtram::PercentSlider> ("liveKnob"), &e.control<voxtram::PercentSlider> ("liveAmountSlider"), "live" },
        { &e.control<voxtram::PercentSlider> ("flavourAmountSlider"), &e.control<voxtram::PercentSlider> ("flavourKnob"),
          "flavour" },
        { &e.control<voxtram::PercentSlider> ("adaptMixSlider"), &e.control<voxtram::PercentSlider> ("adaptMixPathSlider"),
          "adaptmix" },
    };

    for (const auto& [moved, other, id] : pairs)
    {
        // Two targets, because a control might already stand at one of them. At most one of 0.2
        // and 0.9 can match the starting value, so the other has to arrive through the parameter.
        for (const double v : { 0.2, 0.9 })
        {
            moved->setValue (v, juce::sendNotificationSync);
            // The second slider is read at once, with no tick between. The synchronous
            // notification must therefore carry the value through the parameter and back out to
            // the other control before setValue returns.
            EXPECT_NEAR (other->getValue(), v, 1e-3) << id;
            EXPECT_NEAR (processor.apvts.getRawParameterValue (id)->load(), v, 1e-3) << id;
        }
    }
}

TEST_F (EditorTest, MicrophoneMenuWritesTheChoiceAndFollowsAutomation)
{
    auto& e = open();

    e.control<juce::ComboBox> ("micBox").setSelectedId (15, juce::sendNotificationSync); // AKG D7, the last choice
    // With 15 choices, the normalised value is the choice divided by 14. Id 15 is choice 14 and
    // gives 1, id 4 is choice 3 and gives about 0.214, and id 1 is choice 0 and gives 0.
    EXPECT_FLOAT_EQ (normalised (processor, "mic"), 1.0f);
    e.control<juce::ComboBox> ("micBox").setSelectedId (4, juce::sendNotificationSync); // Shure SM58, choice 3
    EXPECT_NEAR (normalised (processor, "mic"), 3.0f / 14.0f, 1e-6);
    e.control<juce::ComboBox> ("micBox").setSelectedId (1, juce::sendNotificationSync); // Flat
    EXPECT_FLOAT_EQ (normalised (processor, "mic"), 0.0f);

    processor.setParameterValue ("mic", 12.0f); // automation: Sennheiser e945
    // Ticked by hand, so the menu is up to date without waiting for a timer to fire.
    e.tick();
    EXPECT_EQ (e.control<juce::ComboBox> ("micBox").getSelectedId(), 13);
    EXPECT_EQ (e.control<juce::ComboBox> ("micBox").getText(), "Sennheiser e945");
    // Showing an automated value must not write a different one back. The parameter still holds 12
    // after the menu has moved to id 13.
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("mic")->load(), 12.0f, 1e-6);
}

TEST_F (EditorTest, DoubleClickReturnsAControlToItsParametersDefault)
{
    auto& e = open();
    const std::tuple<juce::Slider*, const char*> sliders[] = {
        { &e.control<voxtram::PercentSlider> ("gateKnob"), "gate" },
        { &e.control<voxtram::PercentSlider> ("beastKnob"), "beast" },
        { &e.control<voxtram::PercentSlider> ("antiPopSlider"), "antipoppct" },
        { &e.control<voxtram::PercentSlider> ("limAmountSlider"), "limpct" },
        { &e.control<voxtram::PercentSlider> ("transientAttackSlider"), "transientattack" },
        { &e.control<voxtram::FeedbackNotchSlider> ("notchSlider1"), "fbfreq1" },
        { &e.control<voxtram::DecibelSlider> ("ceilingSlider"), "limiterceiling" },
    };

    for (const auto& [slider, id] : sliders)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // The parameter keeps its default on the 0 to 1 scale, while the slider's return value is
        // in the slider's own units. Without convertFrom0to1 a default in decibels would be
        // compared with a fraction.
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled()) << id;
        EXPECT_NEAR (slider->getDoubleClickReturnValue(), defaultValue, 1e-6) << id;
    }
}

TEST_F (EditorTest, ClosedEditorHearsNoMoreChanges)
{
    // A listener or timer left behind would run on a deleted editor: the
    // sanitizer build reports that as a use after free.
    open();
    editor.reset();

    // Walks the editor's own list of watched parameters, so a parameter added to that list is
    // covered here without a change to the test.
    for (const auto* id : ZoreVizuroProcessorEditor::listenedParameterIds())
        processor.setParameterValue (id, 0.0f);

    // Gives queued messages and any timer still running a chance to fire. Without this, a callback
    // left waiting in the queue would not be run inside the test.
    runMessagesFor (60);
    // There is no value to compare: getting this far without a crash or a sanitizer report is the
    // result.
    SUCCEED();
}

TEST_F (EditorTest, ChangesFromAnotherThreadReachTheControlsOnTheMessageThread)
{
    auto& e = open();
    e.showView (true, EditorPage::None);
    // A precondition. If the knob started disabled, finding it disabled at the end would prove
    // nothing about the change made on the other thread.
    ASSERT_TRUE (e.control<voxtram::PercentSlider> ("gateKnob").isEnabled());

    std::thread automation (
        [this]
        {
        processor.setParameterValue ("dynamicson", 0.0f);
    });
    // Joining first means the write is complete before the message loop runs, so the outcome does
    // not depend on how the two threads happen to interleave.
    automation.join();
    runMessagesFor (20); // whatever the message loop brings meanwhile
    // One certain tick after the loop, so the checks hold even if no timer fired in the time given
    // above.
    e.tick();

    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("gateKnob").isEnabled());
    // The knob's number must dim along with the knob, so its text colour is checked as well as its
    // enablement.
    EXPECT_EQ (e.control<voxtram::PercentSlider> ("gateKnob").findColour (juce::Slider::textBoxTextColourId),
               juce::Colour (0xff6c7480));
    // The counterpart: switching the dynamics off must leave a knob that does not depend on them
    // usable. A tick that disabled the whole row would fail here.
    EXPECT_TRUE (e.control<voxtram::PercentSlider> ("beastKnob").isEnabled());
}

//==============================================================================
TEST_F (EditorTest, DesignCanvasFitsTheWindowCentred)
{
    auto& e = open();
    struct Case
    {
        int width, height;
        float scale;
        int offsetX, offsetY;
    };

    // The canvas is 1240 by 840, and the smaller of the two ratios sets the scale; the rest is
    // split evenly. At 1680 by 1140 the width decides: 840 x 1.3548 is about 1138, leaving 2
    // pixels, so the offset is 1. At 900 by 620 the height comes to about 610, so the offset is 5.
    // At 1680 by 620 the height decides: 1240 x 0.7381 is about 915, which leaves 765 across and
    // an offset of 382.
    for (const auto& c : { Case { 1080, 732, 1080.0f / 1240.0f, 0, 0 }, Case { 1680, 1140, 1680.0f / 1240.0f, 0, 1 },
                           Case { 900, 620, 900.0f / 1240.0f, 0, 5 }, Case { 1680, 620, 620.0f / 840.0f, 382, 0 } })
    {
        e.setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (e.getDesignScale(), c.scale) << c.width << "x" << c.height;
        EXPECT_EQ (e.getDesignOffset(), juce::Point<int> (c.offsetX, c.offsetY)) << c.width << "x" << c.height;

        // A design point lands where the mapping says.
        const auto info = e.control<juce::TextButton> ("infoButton").getBoundsInParent();
        EXPECT_NEAR (info.getX(), 1158.0f * c.scale + (float) c.offsetX, 1.0f);
        EXPECT_NEAR (info.getY(), 18.0f * c.scale + (float) c.offsetY, 1.0f);
    }

    // The host's window keeps to the limits.
    auto* limits = e.getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The rectangle is used only to compare four numbers at once: its position holds the minimum
    // size and its size the maximum. It does not describe an area on screen.
    EXPECT_EQ (juce::Rectangle<int> (limits->getMinimumWidth(), limits->getMinimumHeight(), limits->getMaximumWidth(),
                                     limits->getMaximumHeight()),
               juce::Rectangle<int> (900, 620, 1680, 1140));
}

TEST_F (EditorTest, OnlyTheEditorsOwnControlsTakeTheDesignTransform)
{
    auto& e = open();
    // A size that needs both a scale and an offset. JUCE reports a component with an identity
    // transform as not transformed, so at the canvas's own size the check on the editor's controls
    // would fail.
    e.setSize (1680, 620);
    int framework = 0, tooltips = 0;

    for (auto* child : e.getChildren())
    {
        // Ownership is decided by exclusion: whatever is neither the resize corner nor the tooltip
        // window counts as the editor's own. A new framework child of another kind would land in
        // the wrong group and has to be named here.
        const bool ours = dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr
                          && dynamic_cast<juce::TooltipWindow*> (child) == nullptr;

        if (! ours)
        {
            // The tooltip window is counted in both totals. One tooltip window out of two
            // framework children leaves exactly one resize corner.
            ++framework;
            tooltips += dynamic_cast<juce::TooltipWindow*> (child) != nullptr ? 1 : 0;
            EXPECT_FALSE (child->isTransformed());
        }
        else
        {
            EXPECT_TRUE (child->isTransformed());
        }
    }

    EXPECT_EQ (tooltips, 1);  // tooltips have a window to show in
    EXPECT_EQ (framework, 2); // with the resize corner

    // The corner stays in the window's corner.
    for (auto* child : e.getChildren())
    {
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
        {
            // The corner has no transform, so its bounds are already in window coordinates and can
            // be compared directly. Scaled with the canvas, it would drift inwards in a window of
            // this shape.
            EXPECT_EQ (child->getBounds().getBottomRight(), e.getLocalBounds().getBottomRight());
        }
    }
}

TEST_F (EditorTest, ControlPagePlacesItsRowsAndOtherViewsHideThem)
{
    auto& e = open();
    e.showView (true, EditorPage::Control);

    // These rectangles are in design coordinates: getBounds leaves the transform out, so the
    // numbers do not depend on the window's size.
    EXPECT_EQ (e.control<juce::ToggleButton> ("bypassButton").getBounds(), juce::Rectangle<int> (94, 146, 272, 26));
    EXPECT_EQ (e.control<juce::ToggleButton> ("popFilterButton").getBounds(), juce::Rectangle<int> (654, 180, 552, 26));
    EXPECT_EQ (e.control<juce::TextButton> ("clearLearnButton").getBounds(), juce::Rectangle<int> (752, 214, 92, 26));
    // Right edges line up down the column: 968 + 238 is 1206, as is 654 + 552 for the pop filter
    // button above. Moving one of them means moving the other.
    EXPECT_EQ (e.control<voxtram::PercentSlider> ("hitSensitivitySlider").getBounds(), juce::Rectangle<int> (968, 214, 238, 26));
    EXPECT_TRUE (e.control<voxtram::PercentSlider> ("hitSensitivitySlider").isVisible());
    EXPECT_EQ (e.control<voxtram::PercentSlider> ("transientSustainSlider").getBounds(),
               juce::Rectangle<int> (174, 307, 962, 28));
    EXPECT_EQ (e.control<juce::ToggleButton> ("limModuleButton").getBounds(), juce::Rectangle<int> (94, 666, 70, 24));
    // The slider is taller than its button but shares its centre line: 664 + 14 and 666 + 12 are
    // both 678. It starts 12 pixels after the button's right edge at 164.
    EXPECT_EQ (e.control<voxtram::PercentSlider> ("limAmountSlider").getBounds(), juce::Rectangle<int> (176, 664, 960, 28));
    EXPECT_EQ (e.control<juce::ToggleButton> ("punchKnobOnButton").getBounds(), juce::Rectangle<int> (308, 252, 72, 26));
    EXPECT_TRUE (e.control<juce::ToggleButton> ("bypassButton").isVisible());
    EXPECT_EQ (e.control<juce::Label> ("chainHeaderLabel").getBounds(), juce::Rectangle<int> (94, 495, 440, 20));
    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("gateKnob").isVisible());

    e.showView (true, EditorPage::None);
    // A control can be out of sight in two ways. The bypass button goes back to bounds of its own
    // and is made invisible, while the limiter slider is given empty bounds. The test pins each
    // case, so a change to how pages hide their rows shows up here.
    EXPECT_EQ (e.control<juce::ToggleButton> ("bypassButton").getBounds(), juce::Rectangle<int> (34, 220, 170, 28));
    EXPECT_FALSE (e.control<juce::ToggleButton> ("bypassButton").isVisible());
    EXPECT_TRUE (e.control<voxtram::PercentSlider> ("limAmountSlider").getBounds().isEmpty());
    EXPECT_EQ (e.control<voxtram::PercentSlider> ("flavourKnob").getBounds(), juce::Rectangle<int> (1008, 348, 120, 128));
    // The switch is centred under its knob: 1042 + 26 and 1008 + 60 are both 1068, and it starts 2
    // pixels below the knob's bottom edge at 476.
    EXPECT_EQ (e.control<juce::ToggleButton> ("flavourKnobOnButton").getBounds(), juce::Rectangle<int> (1042, 478, 52, 22));

    e.showView (false, EditorPage::None);
    // The simple view gives this knob 200 by 212, against 120 by 128 for the flavour knob in the
    // advanced view, so a layout left over from the previous view cannot pass.
    EXPECT_EQ (e.control<voxtram::PercentSlider> ("detailKnob").getBounds(), juce::Rectangle<int> (665, 574, 200, 212));
    EXPECT_TRUE (e.control<juce::ToggleButton> ("punchKnobOnButton").getBounds().isEmpty());
    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("flavourKnob").isVisible());
    EXPECT_TRUE (e.control<voxtram::PercentSlider> ("smartKnob").isVisible());
}

//==============================================================================
namespace
{
// Paints a button off screen and returns the picture, so a test can read single pixels without
// opening a window. The image starts fully transparent. The look is borrowed for the one paint and
// cleared before returning, because JUCE components do not own their look and must not be left
// using one that is destroyed.
juce::Image drawButton (juce::Button& button, juce::LookAndFeel& look, int width, int height)
{
    button.setLookAndFeel (&look);
    button.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    button.setLookAndFeel (nullptr);
    return image;
}
} // namespace

TEST (EditorLook, ARunningTaskButtonShowsItsOnColourInTheAdvancedView)
{
    // CALIBRATE and ANALYZE are switched on while their task runs; in the
    // flat style their dark "on" caption must stand on the orange fill.
    voxtram::UiLookAndFeel look;
    // Selects the flat style that this test is about. It has to be set before drawing, since the
    // look reads its style when it paints.
    look.advancedStyle = true;
    juce::TextButton button ("CALIBRATE");
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1b2128));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xfff15a00));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff020304));

    button.setToggleState (true, juce::dontSendNotification);
    // The pixel sits at half the button's height and close to its left edge, clear of the centred
    // caption, so it shows the fill alone. Comparing it exactly also means that the flat style may
    // not shade or blend the colour there.
    EXPECT_EQ (pixelOf (drawButton (button, look, 150, 34), 6, 17), juce::Colour (0xfff15a00));

    // Checked in the off state too, because a look that ignored the toggle state and painted the
    // "on" colour throughout would pass the first check.
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (pixelOf (drawButton (button, look, 150, 34), 6, 17), juce::Colour (0xff1b2128));
}

TEST (EditorLook, TogglePillColoursFollowStateAndEnablement)
{
    voxtram::UiLookAndFeel look;
    juce::ToggleButton toggle ("BYPASS");
    // A point near the left end of the 170 by 28 button, just above its middle: inside the pill,
    // but left of the caption.
    const int x = 4, y = 13;

    EXPECT_EQ (pixelOf (drawButton (toggle, look, 170, 28), x, y), juce::Colour (0xff4a5462));
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (pixelOf (drawButton (toggle, look, 170, 28), x, y), juce::Colour (0xfff15a00));
    // The toggle is still on when it is disabled. The third colour therefore shows that being
    // disabled outranks the orange of the on state.
    toggle.setEnabled (false);
    EXPECT_EQ (pixelOf (drawButton (toggle, look, 170, 28), x, y), juce::Colour (0xff2e343d));
}

TEST (EditorLook, KnobPointerTurnsDarkAsTheBodyTurnsOrange)
{
    voxtram::KnobLookAndFeel look;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    // The same angles serve to draw the knob and to work out where its pointer must be, so the
    // probe follows the slider if its rotary range changes.
    const auto params = knob.getRotaryParameters();

    const auto pointerPixel = [&] (float p)
    {
        juce::Image image (juce::Image::ARGB, 136, 136, true);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 136, 136, p, params.startAngleRadians, params.endAngleRadians, knob);
        // The rotary angle runs clockwise from the top, hence sine for x and minus cosine for y
        // around the centre at 68. The reach is 24 pixels, so an angle of 0 would probe (68, 44),
        // straight above the centre.
        const float angle = params.startAngleRadians + p * (params.endAngleRadians - params.startAngleRadians);
        const float reach = 0.2f * 120.0f; // within the pointer's 0.29 x size
        return image.getPixelAt (juce::roundToInt (68.0f + reach * std::sin (angle)),
                                 juce::roundToInt (68.0f - reach * std::cos (angle)));
    };

    // Two ends of one change: a bright pointer on the dark body at the minimum, and a dark one on
    // the orange body at the maximum. Brightness is compared with limits, not an exact colour, so
    // the shades can be tuned without touching the test.
    EXPECT_GT (pointerPixel (0.0f).getBrightness(), 0.9f);
    EXPECT_LT (pointerPixel (1.0f).getBrightness(), 0.2f);

    // Too small to draw: nothing shows, nothing fails.
    juce::Image tiny (juce::Image::ARGB, 12, 12, true);
    juce::Graphics g (tiny);
    look.drawRotarySlider (g, 0, 0, 12, 12, 0.5f, params.startAngleRadians, params.endAngleRadians, knob);
    // The image was cleared to transparent, so a single drawn pixel would show up as alpha above
    // 0.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ (tiny.getPixelAt (x, y).getAlpha(), 0);
}

TEST (EditorLook, EachFaceIsItsOwnWhateverTheSystemHas)
{
    // Width stands in for the shape of a face. Two requests that quietly ended in the same
    // fallback font would measure this text the same.
    const auto width = [] (const juce::Font& f)
    {
        return f.getStringWidthFloat ("SHOW ADVANCED 42%");
    };
    const juce::Font faces[] = { voxtram::uiFont (14.0f, false), voxtram::uiFont (14.0f, true), voxtram::condensedFont (14.0f),
                                 voxtram::impactFont (14.0f) };

    for (size_t i = 0; i < std::size (faces); ++i)
    {
        // Equal heights are confirmed first, so that a difference in width below comes from the
        // face and not from its size.
        EXPECT_FLOAT_EQ (faces[i].getHeight(), 14.0f);

        // Starting at i + 1 compares each pair once, six pairs for the four faces, and never a
        // face with itself.
        for (size_t j = i + 1; j < std::size (faces); ++j)
            EXPECT_GT (std::abs (width (faces[i]) - width (faces[j])), 2.0f) << i << " and " << j << " look alike";
    }

    // Where the system has this family installed, the bundled faces are not asserted, since the
    // installed one may be used instead. The pairwise comparison above runs on all systems.
    if (! juce::Font::findAllTypefaceNames().contains ("Avenir Next"))
    {
        EXPECT_TRUE (voxtram::usesBundledFace (faces[0]));
        // A font resized after it was made must still resolve to the bundled face, as layout code
        // often asks for another height.
        EXPECT_TRUE (voxtram::usesBundledFace (faces[1].withHeight (20.0f)));
    }
}
