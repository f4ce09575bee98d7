// The editor's table of controls: every row bound to a parameter moves it
// and follows it, each menu offers what its parameter offers, every macro is
// greyed by what it hangs on, and the pages and macro rows keep their
// controls apart.

#include "core/parameters/ParameterTable.h"
#include "editor/EditorControls.h"
#include "editor/ZoreVizuroProcessorEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
using voxtram::ControlKind;
using voxtram::controlRows;
using voxtram::EditorPage;

// Googletest builds this fixture anew for each test, so values one test leaves in the processor
// cannot reach another.
struct ControlTableTest : ::testing::Test
{
    ZoreVizuroProcessor processor;
    // The editor is built on a reference to the processor, so it is declared after it: members are
    // destroyed in reverse order, and the editor goes first.
    std::unique_ptr<ZoreVizuroProcessorEditor> editor = std::make_unique<ZoreVizuroProcessorEditor> (processor);
};

// Reads the value in real units, not the host's 0 to 1 scale, so it compares directly with a
// spec's start, end and default. The id must exist, as the pointer is used unchecked.
float realValue (ZoreVizuroProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// Two legal values of a parameter, both away from its default.
std::pair<float, float> twoOtherValues (const voxtram::ParameterSpec& spec)
{
    if (spec.kind == voxtram::ParameterSpec::Kind::Float)
    {
        // Snapping to the interval matters: a value between two steps could be rounded on its way
        // to the control and fail the comparison.
        const auto snap = [&] (float fraction)
        {
            const auto range = juce::NormalisableRange<float> (spec.start, spec.end, spec.interval);
            return range.snapToLegalValue (spec.start + fraction * (spec.end - spec.start));
        };
        // Both values come from the half away from the default. With a range of 0 to 10, a default
        // of 2 gives 9 then 6, and a default of 5 gives 1 then 4.
        const bool nearStart = spec.defaultValue < spec.start + 0.5f * (spec.end - spec.start);
        return nearStart ? std::pair { snap (0.9f), snap (0.6f) } : std::pair { snap (0.1f), snap (0.4f) };
    }

    // Choices are numbered from 0, so four of them have 3 as their last value.
    const auto last = spec.kind == voxtram::ParameterSpec::Kind::Bool ? 1.0f : (float) (spec.choices.size - 1);
    const auto other = spec.defaultValue == last ? 0.0f : last;
    // What counts here is that the second value differs from the first. A menu of four with
    // default 0 gives 3 then 2, with default 3 it gives 0 then 2. A switch has only two values, so
    // its second is the default again.
    return { other, spec.kind == voxtram::ParameterSpec::Kind::Bool ? spec.defaultValue : juce::jmax (0.0f, last - 1.0f) };
}

// What a control shows of its parameter, in the parameter's real units.
float shownValue (juce::Component& control)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        return (float) slider->getValue();
    if (auto* button = dynamic_cast<juce::Button*> (&control))
        return button->getToggleState() ? 1.0f : 0.0f;
    // Item ids start at 1, because JUCE keeps 0 for "nothing selected". An empty selection
    // therefore reads as -1, which matches no choice.
    if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
        return (float) (box->getSelectedId() - 1);
    // This failure does not stop the test; the 0 only lets the function return.
    ADD_FAILURE() << "a bound control of no known kind";
    return 0.0f;
}

// The synchronous notification runs the listeners before the call returns, so the caller can read
// the parameter straight away. A control of another kind is left as it is; shownValue reports that
// case.
void moveTo (juce::Component& control, float value)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        slider->setValue (value, juce::sendNotificationSync);
    else if (auto* button = dynamic_cast<juce::Button*> (&control))
        button->setToggleState (value > 0.5f, juce::sendNotificationSync);
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
        box->setSelectedId ((int) value + 1, juce::sendNotificationSync);
}

// A thousandth of the range for continuous parameters, so -60 to 0 allows 0.06. Switches and menus
// must match exactly.
float tolerance (const voxtram::ParameterSpec& spec)
{
    return spec.kind == voxtram::ParameterSpec::Kind::Float ? 1.0e-3f * (spec.end - spec.start) : 0.0f;
}
} // namespace

TEST_F (ControlTableTest, EveryBoundControlFollowsItsParameterAndMovesIt)
{
    for (const auto& row : controlRows())
    {
        if (row.parameterId == nullptr)
            continue;

        const auto* spec = voxtram::findParameterSpec (row.parameterId);
        ASSERT_NE (spec, nullptr) << row.parameterId;
        auto& control = editor->control (row);
        const auto [first, second] = twoOtherValues (*spec);

        // No tick runs before the check, so the control has to show the new value by the time this
        // call returns.
        processor.setParameterValue (row.parameterId, first);
        EXPECT_NEAR (shownValue (control), first, tolerance (*spec)) << row.parameterId << " did not follow its parameter";

        // The other direction starts from a different value, so a control that moves nothing
        // leaves the parameter at the first value and fails.
        moveTo (control, second);
        EXPECT_NEAR (realValue (processor, row.parameterId), second, tolerance (*spec))
            << row.parameterId << " did not move its parameter";

        processor.setParameterValue (row.parameterId, spec->defaultValue);
    }
}

TEST_F (ControlTableTest, EveryParameterHasAControlButThoseTheEditorNeverShows)
{
    // Starts with every parameter id and strikes out those a row binds. The exact comparison fails
    // both when a new parameter lacks a control and when a listed one gains one.
    std::set<std::string> withoutControl;

    for (const auto& spec : voxtram::parameterTable())
        withoutControl.insert (spec.id);

    for (const auto& row : controlRows())
        if (row.parameterId != nullptr)
            withoutControl.erase (row.parameterId);

    // The microphone has a menu of its own, in the makers' order; the rest
    // are kept for hosts and saved states, with no control.
    const std::set<std::string> expected { "antifeedback", "kickpunch",          "loudnessmeter",   "mic",       "revdamping",
                                           "revdecay",     "revflavourpredelay", "revlivepredelay", "revlowcut", "revpredelay" };
    EXPECT_EQ (withoutControl, expected);
}

TEST_F (ControlTableTest, EveryMenuOffersItsParametersChoicesInOrder)
{
    for (const auto& row : controlRows())
    {
        if (row.kind != ControlKind::choice)
            continue;

        const auto* spec = voxtram::findParameterSpec (row.parameterId);
        ASSERT_NE (spec, nullptr);
        auto& box = dynamic_cast<juce::ComboBox&> (editor->control (row));
        // The counts must agree before the loop, which indexes the menu and the choices with the
        // same i.
        ASSERT_EQ (box.getNumItems(), spec->choices.size) << row.parameterId;

        for (int i = 0; i < spec->choices.size; ++i)
        {
            EXPECT_EQ (box.getItemText (i), juce::String (spec->choices.items[i])) << row.parameterId;
            // shownValue and moveTo rely on this step of one between choice index and item id.
            EXPECT_EQ (box.getItemId (i), i + 1) << row.parameterId;
        }
    }
}

TEST_F (ControlTableTest, EveryPageAndTheHeaderKeepTheirControlsApartOnTheirPanels)
{
    // Keeps pointers to the rows, so the table must outlive the loop that collects them.
    std::map<EditorPage, std::vector<const voxtram::ControlRow*>> pages;

    for (const auto& row : controlRows())
        if (! row.bounds.isEmpty())
            pages[row.page].push_back (&row);

    // A page enters the map only through a row with bounds, so a page left without any also breaks
    // this count.
    EXPECT_EQ (pages.size(), 6u); // the five pages, and the header and footer of every view

    for (const auto& [page, rows] : pages)
    {
        const auto panel = page == EditorPage::None      ? juce::Rectangle<int> { 0, 0, 1240, 840 }
                           : page == EditorPage::Control ? juce::Rectangle<int> { 34, 78, 1172, 720 }
                                                         : juce::Rectangle<int> { 34, 78, 1172, 498 };

        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_TRUE (panel.contains (rows[i]->bounds)) << rows[i]->bounds.toString().toStdString();

            for (size_t j = i + 1; j < rows.size(); ++j)
            {
                // The transient shaper's switch sits in its heading's row.
                const auto kinds = std::pair { rows[i]->kind, rows[j]->kind };
                // Either kind can come first in the table, so both orders are excused. Rectangles
                // that merely share an edge do not intersect.
                const bool headingAndItsSwitch = kinds == std::pair { ControlKind::header, ControlKind::toggle }
                                                 || kinds == std::pair { ControlKind::toggle, ControlKind::header };
                EXPECT_TRUE (headingAndItsSwitch || ! rows[i]->bounds.intersects (rows[j]->bounds))
                    << rows[i]->bounds.toString().toStdString() << " and " << rows[j]->bounds.toString().toStdString();
            }
        }
    }
}

TEST_F (ControlTableTest, EveryMacroIsGreyedByItsOwnSwitchAndByItsModule)
{
    editor->showView (true, EditorPage::None);

    for (const auto& row : controlRows())
    {
        if (! row.isMacro())
            continue;

        auto& knob = editor->control (row);
        const auto* module = voxtram::moduleSwitchId (row.module);
        // Greying is brought up to date by the tick, so one follows each change. This first check
        // also proves that both switches start on.
        editor->tick();
        ASSERT_TRUE (knob.isEnabled()) << row.parameterId;

        // Each switch is turned back on before the next goes off, so a greyed knob has a single
        // cause.
        for (const auto* off : { row.switchId, module })
        {
            processor.setParameterValue (off, 0.0f);
            editor->tick();
            EXPECT_FALSE (knob.isEnabled()) << row.parameterId << " with " << off << " off";
            processor.setParameterValue (off, 1.0f);
            editor->tick();
            EXPECT_TRUE (knob.isEnabled()) << row.parameterId << " with " << off << " on again";
        }
    }
}

TEST_F (ControlTableTest, MacrosOfEitherViewKeepApartWithTheirSwitchesUnderThem)
{
    for (const bool advanced : { false, true })
    {
        std::vector<voxtram::MacroPlace> places;

        // A negative simpleSlot keeps a macro out of the simple view.
        for (const auto& row : controlRows())
            if (row.isMacro() && (advanced || row.simpleSlot >= 0))
                places.push_back (voxtram::macroPlace (row, advanced));

        EXPECT_EQ (places.size(), advanced ? 11u : 6u);

        for (size_t i = 0; i < places.size(); ++i)
        {
            const auto& p = places[i];
            EXPECT_EQ (p.onSwitch.getCentreX(), p.knob.getCentreX());
            EXPECT_GE (p.onSwitch.getY(), p.knob.getBottom());
            // The caption may reach 8 pixels into its knob's top: with the knob at y 100, it may
            // end at 108.
            EXPECT_LE (p.caption.getBottom(), p.knob.getY() + 8) << "the caption sits above its knob";

            // Only parts of different macros are compared, so a caption's overlap with its own
            // knob does not count.
            for (size_t j = i + 1; j < places.size(); ++j)
                for (const auto& a : { p.knob, p.caption, p.onSwitch })
                    for (const auto& b : { places[j].knob, places[j].caption, places[j].onSwitch })
                        EXPECT_FALSE (a.intersects (b)) << a.toString().toStdString() << " and " << b.toString().toStdString();
        }
    }
}

TEST_F (ControlTableTest, EveryControlIsFoundByItsUniqueName)
{
    std::set<std::string> names;

    for (const auto& row : controlRows())
    {
        // Inserting a name already in the set returns false, which exposes the duplicate.
        EXPECT_TRUE (names.insert (row.name).second) << row.name << " names two rows";
        EXPECT_EQ (editor->findControl (row.name), &editor->control (row)) << row.name;
        EXPECT_EQ (editor->control (row).getParentComponent(), editor.get()) << row.name;
    }

    EXPECT_EQ (editor->findControl ("noSuchControl"), nullptr);
}

TEST_F (ControlTableTest, EveryPageControlIsGreyedByWhatItsRowNames)
{
    using voxtram::Greying;
    // JUCE stores a component's alpha in 8 bits, so 0.38 comes back as 97/255, about 0.3804; hence
    // the tolerance of one step. Full opacity survives exactly.
    const auto greyed = [] (juce::Component& c)
    {
        return ! c.isEnabled() && std::abs (c.getAlpha() - 0.38f) < 1.0f / 255.0f;
    };
    const auto free = [] (juce::Component& c)
    {
        return c.isEnabled() && c.getAlpha() == 1.0f;
    };

    for (const auto& row : controlRows())
    {
        if (row.greying == Greying::leftAlone)
            continue;

        auto& c = editor->control (row);
        // The row's own switch may be off by default, so it is turned on before the ungreyed state
        // is checked.
        if (row.greying == Greying::ownSwitch)
            processor.setParameterValue (row.greyingSwitch, 1.0f);
        editor->showView (true, row.page);
        editor->tick();
        ASSERT_TRUE (c.isVisible()) << row.name;
        EXPECT_TRUE (free (c)) << row.name;

        // The wildcard alone holds every module.
        processor.setParameterValue ("wildcardmode", 1.0f);
        editor->tick();
        EXPECT_EQ (greyed (c), row.greying != Greying::never) << row.name << " under the wildcard";
        // Wildcard goes off before bypass comes on, so that each is judged alone.
        processor.setParameterValue ("wildcardmode", 0.0f);

        processor.setParameterValue ("bypass", 1.0f);
        editor->tick();
        // Bypass greys only the modulesOrBypass rows, while the wildcard greyed all but the never
        // rows.
        EXPECT_EQ (greyed (c), row.greying == Greying::modulesOrBypass) << row.name << " while bypassed";
        processor.setParameterValue ("bypass", 0.0f);

        if (row.greying == Greying::ownSwitch)
        {
            processor.setParameterValue (row.greyingSwitch, 0.0f);
            editor->tick();
            EXPECT_TRUE (greyed (c)) << row.name << " with " << row.greyingSwitch << " off";
            processor.setParameterValue (row.greyingSwitch, 1.0f);
        }

        // Ticks after the last switch is restored, to show that greying is undone and to leave
        // later rows a neutral start.
        editor->tick();
        EXPECT_TRUE (free (c)) << row.name << " once all is on again";
    }
}
