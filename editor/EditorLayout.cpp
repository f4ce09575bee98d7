// Where every control sits on the 1240 x 840 design canvas, and how the
// canvas maps into the window.

#include "ZoreVizuroProcessorEditor.h"

#include <cmath>

using namespace voxtram;

void ZoreVizuroProcessorEditor::resized()
{
    layOutControls();
    applyDesignTransform();
}

void ZoreVizuroProcessorEditor::layOutControls()
{
    // The header and the footer, and the fine-control pages' columns, always
    // in place; the CONTROL page's rows only while it is open (its switches
    // rest elsewhere, hidden).
    for (const auto& row : controlRows())
    {
        if (row.page == EditorPage::Control)
            control (row).setBounds (currentPage == EditorPage::Control ? row.bounds : row.restBounds);
        else if (! row.bounds.isEmpty())
            control (row).setBounds (row.bounds);
    }

    hitLane.setBounds (hitLaneArea);

    // The macros and their switches. In the simple view the macros it does
    // not show keep their bounds, hidden, and their switches have none.
    for (const auto& row : controlRows())
    {
        if (! row.isMacro())
            continue;

        auto& onSwitch = control (rowFor (row.switchId, ControlKind::toggle));

        if (advancedShown || row.simpleSlot >= 0)
        {
            const auto place = macroPlace (row, advancedShown);
            control (row).setBounds (place.knob);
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

    for (auto& c : controls)
        c->setTransform (transform);

    hitLane.setTransform (transform);
}
