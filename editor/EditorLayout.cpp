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

void clear (std::initializer_list<juce::Component*> controls)
{
    for (auto* c : controls)
        c->setBounds ({});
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
        { &bypassButton, { 34, 220, 170, 28 } },
        { &voiceModeButton, { 218, 220, 170, 28 } },
        { &learnPercussionButton, { 402, 220, 170, 28 } },
        { &cuppedButton, { 34, 254, 136, 28 } },
        { &popFilterButton, { 179, 254, 136, 28 } },
        { &wildcardButton, { 610, 288, 106, 24 } },
        { &wildcardHybridButton, { 610, 316, 220, 24 } },
        { &calibrateButton, { 34, 764, 150, 34 } },
        { &helpButton, { 190, 764, 34, 34 } },
        { &defaultButton, { 1090, 764, 150, 34 } },
        { &factoryPresetButton, { 1090, 722, 150, 34 } },
    });
    clear ({ &learnKickButton, &learnSnareButton, &learnHiHatButton, &clearLearnButton, &eqModuleButton, &dynModuleButton,
             &satModuleButton, &revModuleButton, &widthModuleButton, &limModuleButton });

    // The fine-control pages' columns.
    for (const auto& row : controlRows())
        if (row.page != EditorPage::None)
            row.control (*this).setBounds (row.bounds);

    // The CONTROL page's own controls are placed only while it is open.
    juce::Label* transientRowLabels[] = { &transientLabels[0], &transientLabels[1] };
    juce::Slider* transientRows[] = { &transientAttackSlider, &transientSustainSlider };
    juce::Slider* pathRows[] = { &antiPopSlider, &makeupSlider, &subHarmSlider, &adaptMixPathSlider };
    juce::Slider* chainRows[] = { &eqAmountSlider,  &dynAmountSlider,   &satAmountSlider,
                                  &revAmountSlider, &widthAmountSlider, &limAmountSlider };
    juce::Button* moduleRows[] = { &eqModuleButton,  &dynModuleButton,   &satModuleButton,
                                   &revModuleButton, &widthModuleButton, &limModuleButton };

    clear ({ &chainHeaderLabel, &punchKnobOnButton, &pathHeaderLabel, &transientHeaderLabel });

    for (auto& label : chainLabels)
        label.setBounds ({});
    for (auto& label : transientLabels)
        label.setBounds ({});
    for (auto& label : pathLabels)
        label.setBounds ({});
    for (auto* slider : transientRows)
        slider->setBounds ({});
    for (auto* slider : pathRows)
        slider->setBounds ({});
    for (auto* slider : chainRows)
        slider->setBounds ({});

    if (currentPage == EditorPage::Control)
    {
        place ({
            { &bypassButton, { 94, 146, 272, 26 } },
            { &voiceModeButton, { 374, 146, 272, 26 } },
            { &wildcardButton, { 654, 146, 272, 26 } },
            { &wildcardHybridButton, { 934, 146, 272, 26 } },
            { &cuppedButton, { 94, 180, 552, 26 } },
            { &popFilterButton, { 654, 180, 552, 26 } },
            { &transientHeaderLabel, { 94, 254, 560, 20 } },
            { &punchKnobOnButton, { 308, 252, 72, 26 } },
            { &pathHeaderLabel, { 94, 337, 440, 20 } },
            { &chainHeaderLabel, { 94, 495, 440, 20 } },
        });

        juce::Button* learnRow[] = { &learnPercussionButton, &learnKickButton, &learnSnareButton, &learnHiHatButton,
                                     &clearLearnButton };

        for (int i = 0; i < 5; ++i)
            learnRow[i]->setBounds (94 + 224 * i, 214, 216, 26);

        for (int i = 0; i < 2; ++i)
        {
            transientRowLabels[i]->setBounds (94, 278 + 29 * i, 72, 28);
            transientRows[i]->setBounds (174, 278 + 29 * i, 962, 28);
        }

        for (int i = 0; i < 4; ++i)
        {
            pathLabels[(size_t) i].setBounds (94, 359 + 29 * i, 72, 28);
            pathRows[i]->setBounds (174, 359 + 29 * i, 962, 28);
        }

        for (int i = 0; i < 6; ++i)
        {
            moduleRows[i]->setBounds (94, 521 + 29 * i, 70, 24);
            chainRows[i]->setBounds (176, 519 + 29 * i, 960, 28);
        }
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
