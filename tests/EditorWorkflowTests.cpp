// The editor over time: its views and pages, how controls follow the
// switches and automation, and the faces its labels are given.

#include "EditorWorkflowSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace voxtram::test::workflow;

// Drives a real editor through a whole processor and reads the result back from its components.
// The fixture gives each test a fresh pair, prepared at 48 kHz with 512-sample blocks, so nothing
// carries over between tests. Input arrives either as clicks, which also run the pending messages,
// or as parameter values that show up once the test calls the editor's tick by hand. Because the
// test makes the ticks itself, it decides exactly which change each one has to carry.
TEST_F (Workflow, ViewsFollowEveryTransition)
{
    auto& e = *editor;
    using P = EditorPage;
    // Each row is a button and the view expected right after its click. The rows form one
    // continuous session on one editor, so a row's result depends on those before it: adding,
    // removing or moving one shifts the expectations of the rest.
    const std::pair<juce::Button*, View> steps[] = {
        { &e.control<juce::TextButton> ("showAdvancedButton"), { true, P::None, false, false } }, // simple -> advanced
        { &e.control<juce::TextButton> ("eqTabButton"), { true, P::Eq, false, false } },          // -> page
        { &e.control<juce::TextButton> ("eqTabButton"), { true, P::None, false, false } },        // same tab closes it
        { &e.control<juce::TextButton> ("reverbTabButton"), { true, P::Reverb, false, false } },
        { &e.control<juce::TextButton> ("controlTabButton"), { true, P::Control, false, false } }, // straight to another page
        { &e.control<juce::TextButton> ("infoButton"), { true, P::Control, true, false } },        // guide over the page
        { &e.control<juce::TextButton> ("infoButton"), { true, P::Control, false, false } },       // the page again
        { &e.control<juce::TextButton> ("updatesButton"), { true, P::Control, true, true } },      // changelog, INFO on
        { &e.control<juce::TextButton> ("updatesButton"), { true, P::Control, false, false } },    // closes the overlay
        { &e.control<juce::TextButton> ("updatesButton"), { true, P::Control, true, true } },
        { &e.control<juce::TextButton> ("infoButton"), { true, P::Control, false, false } }, // INFO off closes the changelog too
        { &e.control<juce::TextButton> ("showAdvancedButton"),
          { false, P::None, false, false } },                                                     // HIDE ADVANCED resets the page
        { &e.control<juce::TextButton> ("showAdvancedButton"), { true, P::None, false, false } }, // knobs, not the page
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        // The click flips a toggling button, calls its handler and then runs the pending messages,
        // so the view is read only after any queued work is done. A failure prints the row's
        // index, counted from 0.
        click (*steps[i].first);
        expectView (e, steps[i].second, (int) i);
    }

    // The changelog was last closed through infoButton, not through its own button, so the editor
    // itself has to have cleared this toggle.
    EXPECT_FALSE (e.control<juce::TextButton> ("updatesButton").getToggleState());
    EXPECT_FALSE (e.control<juce::TextButton> ("infoButton").getToggleState());
    EXPECT_EQ (e.control<juce::TextButton> ("infoButton").getButtonText(), "?");
    EXPECT_EQ (e.control<juce::TextButton> ("showAdvancedButton").getButtonText(), "HIDE ADVANCED");

    click (e.control<juce::TextButton> ("infoButton")); // the tabs hide under the overlay
    EXPECT_FALSE (e.control<juce::TextButton> ("engineTabButton").isVisible());
    // The button's text doubles as the state of the overlay: "?" while it is closed, "X" while it
    // is open.
    EXPECT_EQ (e.control<juce::TextButton> ("infoButton").getButtonText(), "X");
}

TEST_F (Workflow, WildcardExclusiveGreysTheModulesUntilHybridReleasesThem)
{
    auto& e = *editor;
    // The view is set directly here, without clicks, as the subject is the switches and not the
    // way to the page.
    e.showView (true, EditorPage::Control);
    processor.setParameterValue ("wildcardmode", 1.0f);
    // Set explicitly so that the test does not lean on the parameter's default: the greying needs
    // wildcard mode on and hybrid off together.
    processor.setParameterValue ("wildcardhybridfx", 0.0f);
    ticks (1);

    for (auto* knob : { &e.control<voxtram::PercentSlider> ("gateKnob"), &e.control<voxtram::PercentSlider> ("smackKnob"),
                        &e.control<voxtram::PercentSlider> ("loudKnob"), &e.control<voxtram::PercentSlider> ("widthKnob"),
                        &e.control<voxtram::PercentSlider> ("airKnob"), &e.control<voxtram::PercentSlider> ("smartKnob"),
                        &e.control<voxtram::PercentSlider> ("liveKnob"), &e.control<voxtram::PercentSlider> ("flavourKnob"),
                        &e.control<voxtram::PercentSlider> ("beastKnob"), &e.control<voxtram::PercentSlider> ("subKnob"),
                        &e.control<voxtram::PercentSlider> ("detailKnob") })
        EXPECT_FALSE (knob->isEnabled());

    // The element type is spelled out because the list mixes buttons, sliders and a label, from
    // which no common pointer type could be deduced.
    for (auto* c : std::initializer_list<juce::Component*> {
             &e.control<juce::ToggleButton> ("satModuleButton"), &e.control<juce::ToggleButton> ("widthModuleButton"),
             &e.control<juce::TextButton> ("learnKickButton"), &e.control<juce::ToggleButton> ("cuppedButton"),
             &e.control<juce::ToggleButton> ("popFilterButton"), &e.control<voxtram::PercentSlider> ("eqAmountSlider"),
             &e.control<voxtram::PercentSlider> ("antiPopSlider"), &e.control<voxtram::PercentSlider> ("transientAttackSlider"),
             &e.control<voxtram::PercentSlider> ("adaptMixPathSlider"), &e.control<juce::Label> ("chainHeaderLabel") })
    {
        EXPECT_FALSE (c->isEnabled());
        // JUCE keeps a component's alpha in 8 bits, so 0.38 comes back as 97/255 = 0.3804. One
        // step of 1/255 is allowed for that rounding.
        EXPECT_NEAR (c->getAlpha(), 0.38f, 1.0f / 255.0f);
    }

    // The switches that lead out of the mode must stay usable, or the user could not leave it from
    // here. Of the module buttons, EQ, dynamics, reverb and limiter stay live while saturation and
    // width are greyed above.
    for (auto* c : std::initializer_list<juce::Component*> {
             &e.control<juce::ToggleButton> ("wildcardButton"), &e.control<juce::ToggleButton> ("wildcardHybridButton"),
             &e.control<juce::ToggleButton> ("bypassButton"), &e.control<juce::ToggleButton> ("voiceModeButton"),
             &e.control<juce::ToggleButton> ("eqModuleButton"), &e.control<juce::ToggleButton> ("dynModuleButton"),
             &e.control<juce::ToggleButton> ("revModuleButton"), &e.control<juce::ToggleButton> ("limModuleButton") })
    {
        EXPECT_TRUE (c->isEnabled());
        EXPECT_FLOAT_EQ (c->getAlpha(), 1.0f);
    }

    // Wildcard mode stays on, so hybrid alone has to release the controls. One module button, one
    // slider and one knob stand for the groups checked above.
    processor.setParameterValue ("wildcardhybridfx", 1.0f);
    ticks (1);
    EXPECT_TRUE (e.control<juce::ToggleButton> ("satModuleButton").isEnabled());
    EXPECT_TRUE (e.control<voxtram::PercentSlider> ("eqAmountSlider").isEnabled());
    EXPECT_TRUE (e.control<voxtram::PercentSlider> ("beastKnob").isEnabled());
}

TEST_F (Workflow, ASwitchGreysOnlyWhatHangsOnIt)
{
    auto& e = *editor;
    e.showView (true, EditorPage::None);

    processor.setParameterValue ("dynamicson", 0.0f);
    ticks (1);
    for (auto* knob : { &e.control<voxtram::PercentSlider> ("gateKnob"), &e.control<voxtram::PercentSlider> ("smackKnob"),
                        &e.control<voxtram::PercentSlider> ("loudKnob"), &e.control<voxtram::PercentSlider> ("smartKnob"),
                        &e.control<voxtram::PercentSlider> ("detailKnob") })
        EXPECT_FALSE (knob->isEnabled());
    // Together with the five knobs above these make up the same eleven as in the wildcard test:
    // each knob is either greyed by the dynamics switch or shown to be independent of it.
    for (auto* knob : { &e.control<voxtram::PercentSlider> ("beastKnob"), &e.control<voxtram::PercentSlider> ("subKnob"),
                        &e.control<voxtram::PercentSlider> ("liveKnob"), &e.control<voxtram::PercentSlider> ("flavourKnob"),
                        &e.control<voxtram::PercentSlider> ("airKnob"), &e.control<voxtram::PercentSlider> ("widthKnob") })
        EXPECT_TRUE (knob->isEnabled());
    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("dynAmountSlider").isEnabled());

    // Dynamics goes back on first. Otherwise loudKnob would still be grey from the module, and its
    // own switch would prove nothing.
    processor.setParameterValue ("dynamicson", 1.0f);
    processor.setParameterValue ("loudknobon", 0.0f);
    ticks (1);
    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("loudKnob").isEnabled());
    EXPECT_EQ (e.control<voxtram::PercentSlider> ("loudKnob").findColour (juce::Slider::textBoxTextColourId),
               juce::Colour (0xff6c7480));
    // Grey a moment ago under the dynamics switch, so this shows both that the module is back and
    // that the loud switch reaches no further than its own knob.
    EXPECT_TRUE (e.control<voxtram::PercentSlider> ("gateKnob").isEnabled());
    // The knob's own switch must stay visible and usable, or the knob could not be turned on again
    // from the editor.
    EXPECT_TRUE (e.control<juce::ToggleButton> ("loudKnobOnButton").isEnabled());
    EXPECT_TRUE (e.control<juce::ToggleButton> ("loudKnobOnButton").isVisible());
}

TEST_F (Workflow, UnlistenedAutomationReachesTheControlsWithinATick)
{
    auto& e = *editor;
    e.showView (true, EditorPage::Control);
    // Stops the test if the slider starts out disabled, since the check after the tick would then
    // pass without any change.
    ASSERT_TRUE (e.control<voxtram::PercentSlider> ("limAmountSlider").isEnabled());

    std::thread host (
        [this]
        {
        processor.setParameterValue ("limiteron", 0.0f);
        processor.setParameterValue ("mic", 9.0f);
    });
    // Joining first means both values are set before the tick reads them. No pending messages are
    // run in between, so the tick itself has to pick the changes up.
    host.join();

    ticks (1);
    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("limAmountSlider").isEnabled());
    // In a JUCE combo box an ID of 0 means no selection, so item IDs start at 1 and parameter
    // value 9 is item 10.
    EXPECT_EQ (e.control<juce::ComboBox> ("micBox").getSelectedId(), 10);
    EXPECT_EQ (raw ("mic"), 9.0f); // shown, not written back
}

TEST_F (Workflow, LabelsGivenTheInterfaceFaceShowIt)
{
    auto& e = *editor;
    for (auto* label : { &e.control<juce::Label> ("transientHeaderLabel"), &e.control<juce::Label> ("pathHeaderLabel"),
                         &e.control<juce::Label> ("chainHeaderLabel"), &e.control<juce::Label> ("pathLabel0") })
    {
        // A look and feel may return a font other than the one set on the label, and that returned
        // font is the one used for drawing. Comparing the two catches a face that was set but is
        // never seen.
        const auto shown = label->getLookAndFeel().getLabelFont (*label);
        EXPECT_EQ (shown.getTypefaceName(), label->getFont().getTypefaceName()) << label->getText();
        EXPECT_EQ (shown.getHeight(), label->getFont().getHeight()) << label->getText();
    }
}

TEST_F (Workflow, AQuietTickLeavesTheControlsAlone)
{
    // updateControlStates brings the tabs, switches and module buttons to the
    // front: a control raised by hand stays on top only while no update runs.
    auto& e = *editor;
    e.showView (true, EditorPage::None);
    // Lets any update still owed from opening the editor or changing the view run now, so the
    // first check starts from a settled state.
    ticks (2);

    const auto raisedStaysOnTop = [&]
    {
        e.control<voxtram::PercentSlider> ("gateKnob").toFront (false);
        // The index is taken after the raise. If the knob is then at 39 of 40 children and an
        // update raises one other control above it, it drops to 38 and the comparison fails.
        const int before = e.getIndexOfChildComponent (&e.control<voxtram::PercentSlider> ("gateKnob"));
        ticks (1);
        return e.getIndexOfChildComponent (&e.control<voxtram::PercentSlider> ("gateKnob")) == before;
    };

    EXPECT_TRUE (raisedStaysOnTop()) << "nothing changed";

    // The value is set before the lambda raises the knob, so the update has to happen during the
    // tick. One made inside the set itself would come before the raise and leave the knob on top.
    processor.setParameterValue ("limiteron", 0.0f);
    EXPECT_FALSE (raisedStaysOnTop()) << "an unlistened switch changed";

    processor.setParameterValue ("gateknobon", 0.0f);
    EXPECT_FALSE (raisedStaysOnTop()) << "a listened switch changed";
    EXPECT_FALSE (e.control<voxtram::PercentSlider> ("gateKnob").isEnabled());
}
