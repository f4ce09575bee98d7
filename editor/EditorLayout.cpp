// Where every control sits on the 1240 x 840 design canvas, and how the
// canvas maps into the window.

#include "EditorFonts.h"
#include "Palette.h"
#include "ZoreVizuroProcessorEditor.h"

#include <cmath>

namespace voxtram
{
namespace
{
using Bounds = juce::Rectangle<int>;

struct Placement
{
    juce::Component* control;
    Bounds bounds;
};

void place (std::initializer_list<Placement> placements)
{
    for (const auto& p : placements)
        p.control->setBounds (p.bounds);
}
} // namespace
} // namespace voxtram

using namespace voxtram;

void ZoreVizuroProcessorEditor::resized()
{
    layOutControls();
    applyDesignTransform();
}

void ZoreVizuroProcessorEditor::layOutControls()
{
    // Header and fixed controls.
    place ({
        { &infoButton, { 1158, 18, 54, 24 } },
        { &updatesButton, { 1064, 18, 90, 24 } },
        { &showAdvancedButton, { 34, 18, 156, 28 } },
        { &engineTabButton, { 346, 20, 98, 24 } },
        { &outputTabButton, { 452, 20, 98, 24 } },
        { &eqTabButton, { 558, 20, 98, 24 } },
        { &reverbTabButton, { 664, 20, 98, 24 } },
        { &controlTabButton, { 770, 20, 124, 24 } },
        { &calibrateButton, { 34, 764, 150, 34 } },
        { &helpButton, { 190, 764, 34, 34 } },
        { &defaultButton, { 1090, 764, 150, 34 } },
        { &factoryPresetButton, { 1090, 722, 150, 34 } },
    });

    // The fine-control pages' columns, always in place; the CONTROL page's
    // rows only while it is open (its switches rest elsewhere, hidden).
    for (const auto& row : controlRows())
    {
        if (row.page == EditorPage::Control)
            row.control (*this).setBounds (currentPage == EditorPage::Control ? row.bounds : row.restBounds);
        else if (row.page != EditorPage::None)
            row.control (*this).setBounds (row.bounds);
    }

    // The macros and their switches. In the simple view the macros it does
    // not show keep their bounds, hidden, and their switches have none.
    for (const auto& row : controlRows())
    {
        if (! row.isMacro())
            continue;

        auto& onSwitch = rowFor (row.switchId, ControlKind::toggle).control (*this);

        if (advancedShown || row.simpleSlot >= 0)
        {
            const auto place = macroPlace (row, advancedShown);
            row.control (*this).setBounds (place.knob);
            onSwitch.setBounds (place.onSwitch);
        }
        else
        {
            onSwitch.setBounds ({});
        }
    }
}

void ZoreVizuroProcessorEditor::applyDesignTransform()
{
    const float scale =
        juce::jmax (0.1f, juce::jmin ((float) getWidth() / (float) designWidth, (float) getHeight() / (float) designHeight));
    const int canvasWidth = (int) std::nearbyint (scale * (float) designWidth);
    const int canvasHeight = (int) std::nearbyint (scale * (float) designHeight);

    designScale = scale;
    designOffsetX = (getWidth() - canvasWidth) / 2;
    designOffsetY = (getHeight() - canvasHeight) / 2;

    // Only the editor's own controls: JUCE's resize corner and the tooltip
    // window keep their own places.
    const auto transform = juce::AffineTransform::scale (scale).translated ((float) designOffsetX, (float) designOffsetY);

    for (auto* control : designControls)
        control->setTransform (transform);
}

void ZoreVizuroProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (infoShown || ! advancedShown || currentPage != EditorPage::Control)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (designScale).translated ((float) designOffsetX, (float) designOffsetY));

    g.setColour (palette::panel);
    g.fillRoundedRectangle (42.0f, 84.0f, 1156.0f, 56.0f, 8.0f);

    g.setColour (palette::orange);
    g.setFont (voxtram::condensedFont (18.0f));
    g.drawFittedText ("CONTROL - MODULE TOGGLES", { 56, 92, 1128, 24 }, juce::Justification::centredLeft, 1);

    g.setColour (palette::caption);
    g.setFont (voxtram::uiFont (12.6f, false));
    g.drawFittedText ("Click the same module again to close it, or select another module to switch.", { 56, 116, 1128, 24 },
                      juce::Justification::centredRight, 2);
}
