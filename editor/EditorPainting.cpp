// What the editor paints itself: background, wave, title, page panels and
// captions, knob captions, the status box, the INFO overlay and, over the
// controls, the CONTROL page's heading.

#include "EditorFonts.h"
#include "GuideText.h"
#include "Palette.h"
#include "ZoreVizuroProcessorEditor.h"

#include <cmath>

namespace voxtram
{
namespace
{
const char* const pageHint = "Click the same module again to close it, or select another module to switch.";

using Rect = juce::Rectangle<int>;

// Draws one line of text, ending it with an ellipsis where it is too wide for its area.
void text (juce::Graphics& g, const juce::String& s, Rect area, juce::Justification j)
{
    g.drawText (s, area, j, true);
}

// The id must name an existing parameter: the pointer is used without a check, and JUCE returns
// nullptr for an unknown id.
bool switchOn (ZoreVizuroProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load() > 0.5f;
}
} // namespace
} // namespace voxtram

using namespace voxtram;

// Moves the wave on by one step. The level closes 17% of its distance to the mean output peak on
// each call, so it rises and falls smoothly. From rest, a peak of 1 gives a level of 0.17 and a
// phase step of 0.17 * 0.18 + 0.036 = 0.0666. In silence the phase still gains 0.036, so the wave
// keeps drifting.
void ZoreVizuroProcessorEditor::advanceGlow()
{
    // A non-finite peak (a host feeding garbage to a bypassed chain) counts
    // as silence, so the wave cannot stick at NaN.
    const auto finite = [] (float v)
    {
        return std::isfinite (v) ? v : 0.0f;
    };
    const float peak = (finite (audioProcessor.outputPeakLeft.load()) + finite (audioProcessor.outputPeakRight.load())) * 0.5f;

    glowLevel += (peak - glowLevel) * 0.17f;
    glowPhase += glowLevel * 0.18f + 0.036f;

    if (glowPhase > juce::MathConstants<float>::twoPi)
        glowPhase -= juce::MathConstants<float>::twoPi;

    // Two finite peaks can still add up to infinity. Each new level is derived from the last, so a
    // non-finite value would never leave by itself; starting again from zero clears it.
    if (! std::isfinite (glowLevel) || ! std::isfinite (glowPhase))
        glowLevel = glowPhase = 0.0f;
}

// Takes an area in design units, notes it in tickRepaints and invalidates the matching window
// pixels. The result is rounded outwards and widened by 2 pixels, so that smoothed edges are not
// left behind. At scale 0.5 with no offset, y 169 to 241 becomes 84.5 to 120.5, then 84 to 121,
// then 82 to 123.
void ZoreVizuroProcessorEditor::repaintDesignArea (juce::Rectangle<float> area)
{
    tickRepaints.add (area);
    repaint ((area * designScale)
                 .translated ((float) designOffsetX, (float) designOffsetY)
                 .getSmallestIntegerContainer()
                 .expanded (2));
}

// Each tick repaints only what changes on its own: the wave (always moving),
// the status box while it shows or fades, the calibration panel and the
// ANALYZE box while they run or when what they show changes. A change of
// view or of a switch repaints everything (updateControlStates), and the
// controls repaint themselves.
void ZoreVizuroProcessorEditor::repaintWhatMoves()
{
    // The list holds the areas of one tick only, in design units.
    tickRepaints.clearQuick();
    // The wave swings at most 28 + 4 = 32 either side of y 205, and half its stroke adds 1, so a
    // band of 36 each way holds it. A larger amplitude in paintWave needs a taller band here.
    const juce::Rectangle<float> waveBand { 0.0f, 205.0f - 36.0f, (float) designWidth, 72.0f };

    // The wave drifts slowly: 30 frames a second show it as smoothly as 60.
    if (++waveTicks % 2 != 0)
    {
    }
    else if (infoShown || (advancedShown && currentPage != EditorPage::None))
    {
        // The INFO overlay or an open page hides the wave but for its ends.
        const float end = infoShown ? 52.0f : 36.0f;
        // An open page's panel spans x 34 to 1206 and the INFO panel 50 to 1190, so strips of 36
        // and 52 reach 2 units under the panel's edge on both sides.
        repaintDesignArea (waveBand.withWidth (end));
        repaintDesignArea (waveBand.withX ((float) designWidth - end).withWidth (end));
    }
    else
    {
        repaintDesignArea (waveBand);
    }

    const bool statusNow = statusMessageTicks > 0 && statusMessage.isNotEmpty();

    // statusShown still holds the previous tick's state, which gives one more repaint after the
    // message ends and so wipes the box away.
    if (statusNow || statusShown)
    {
        repaintDesignArea (mainStatusBox);
        repaintDesignArea (outputPageStatusBox);
    }

    statusShown = statusNow;

    const bool calibrating = audioProcessor.calibrating.load();
    // Each state that changes the panel's look has its own bit, so one comparison finds any
    // change. With the help open in the advanced view the value is 1 + 32 = 33; when calibration
    // starts it becomes 35 and the panel is repainted. A new state that the panel shows needs a
    // bit of its own.
    const int calibration = (helpShown ? 1 : 0) | (calibrating ? 2 : 0) | ((assistantsWaiting & waitingCalibrate) != 0 ? 4 : 0)
                            | (audioProcessor.calibrateDone.load() ? 8 : 0) | (audioProcessor.calibrateNoInput.load() ? 16 : 0)
                            | (advancedShown ? 32 : 0);

    if (calibrating || calibration != calibrationLook)
        repaintDesignArea (calibrationPanelArea (advancedShown));

    calibrationLook = calibration;

    const bool analyzing = audioProcessor.analyzing.load();
    const int analysis = (analyzing ? 1 : 0) | ((assistantsWaiting & waitingAnalyze) != 0 ? 2 : 0)
                         | (audioProcessor.analyzeDone.load() ? 4 : 0) | (audioProcessor.analyzeNoInput.load() ? 8 : 0);

    if (currentPage == EditorPage::Engine && (analyzing || analysis != analyzeLook))
        repaintDesignArea (analyzeBoxArea);

    // Stored whichever page is open, so a change made while another page shows is not caught up
    // here later; opening the page repaints everything anyway.
    analyzeLook = analysis;
}

// Paints from back to front: the wave, the title, the page or the knob captions, the calibration
// panel and last the INFO overlay, which has to cover the rest. The child controls are drawn after
// this method, and paintOverChildren after them.
void ZoreVizuroProcessorEditor::paint (juce::Graphics& g)
{
    // Filled before the transform is added, so the margins around the scaled canvas are covered
    // too.
    g.fillAll (palette::ink);
    // From here on all coordinates are design units. This must stay the same transform that
    // applyDesignTransform gives the controls, or the captions drift away from them.
    g.addTransform (juce::AffineTransform::scale (designScale).translated ((float) designOffsetX, (float) designOffsetY));

    paintWave (g);

    const bool pageOpen = advancedShown && currentPage != EditorPage::None;

    // Only what lies in the area being repainted is drawn (most ticks
    // repaint the wave alone).
    if (! pageOpen && g.clipRegionIntersects ({ 0, 58, designWidth, 64 }))
    {
        g.setColour (palette::titleText);
        g.setFont (voxtram::impactFont (52.0f));
        text (g, "VOXTRAM", { 0, 58, designWidth, 64 }, juce::Justification::centred);
    }

    if (! infoShown)
    {
        if (pageOpen)
            paintPage (g);
        else
            paintKnobCaptions (g);
    }

    // The calibration panel shows where its "i" can close it.
    if ((helpShown || audioProcessor.calibrating.load() || (assistantsWaiting & waitingCalibrate) != 0) && mainViewShown())
        drawCalibrationPanel (g);

    if (infoShown)
        paintInfoOverlay (g);
}

void ZoreVizuroProcessorEditor::paintWave (juce::Graphics& g)
{
    // The main swing is 10 in silence and grows to 28, which it reaches at a level of about 0.83;
    // the limit holds it there for louder signals.
    const float amplitude = juce::jlimit (0.0f, 1.0f, glowLevel * 1.2f) * 18.0f + 10.0f;
    juce::Path wave;
    wave.startNewSubPath (0.0f, 205.0f);

    // The step of 4 divides the canvas width of 1240 evenly, so the last point falls exactly on
    // the right edge.
    for (int x = 0; x <= designWidth; x += 4)
    {
        const float t = (float) x / (float) designWidth * juce::MathConstants<float>::twoPi;
        // The phase enters the two sines with opposite signs, so the large wave drifts left while
        // the small ripple runs right, and the shape keeps changing.
        const float y = 205.0f + amplitude * std::sin (2.2f * t + glowPhase) + 4.0f * std::sin (5.0f * t - 0.6f * glowPhase);
        wave.lineTo ((float) x, y);
    }

    g.setColour (palette::orange.withAlpha (0.48f));
    g.strokePath (wave, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ZoreVizuroProcessorEditor::paintPage (juce::Graphics& g)
{
    const juce::Rectangle<float> panel { 34.0f, 78.0f, 1172.0f, currentPage == EditorPage::Control ? 720.0f : 498.0f };
    g.setColour (palette::panel);
    g.fillRoundedRectangle (panel, 10.0f);

    if (currentPage == EditorPage::Control)
        return; // its title and hint are painted over the children

    // The wave's end strips touch the panel's rim but not this inner area, x 46 to 1194, so a tick
    // that moves only the wave refills the panel without drawing its text again.
    if (! g.clipRegionIntersects (panel.reduced (12.0f).toNearestInt()))
        return;

    struct PageLook
    {
        const char* title;
        int captionX, captionWidth; // the captions' column
    };

    // REVERB takes the return after the switch. None and Control are listed only to complete the
    // switch: paint calls this with a page open, and CONTROL has returned above.
    const auto page = [&]() -> PageLook
    {
        switch (currentPage)
        {
            case EditorPage::Engine:
                return { "ENGINE - FINE CONTROL", 82, 126 };
            case EditorPage::Output:
                return { "OUTPUT - FINE CONTROL", 82, 126 };
            case EditorPage::Eq:
                return { "EQ - FINE CONTROL", 82, 126 };
            case EditorPage::Reverb:
            case EditorPage::None:
            case EditorPage::Control:
                break;
        }
        return { "REVERB - FINE CONTROL", 386, 104 };
    }();

    g.setColour (palette::orange);
    g.setFont (voxtram::condensedFont (18.0f));
    text (g, page.title, { 48, 84, 1158, 24 }, juce::Justification::centredLeft);

    g.setColour (palette::caption);
    g.setFont (voxtram::uiFont (12.8f, false));
    text (g, pageHint, { 34, 86, 1158, 22 }, juce::Justification::centredRight);

    g.setFont (voxtram::condensedFont (13.0f));
    // Each caption takes its height on the page from its control's bounds, so moving a row in the
    // table moves both. Only the column's x and width belong to the page.
    for (const auto& row : controlRows())
        if (row.page == currentPage && row.caption != nullptr)
            text (g, row.caption, { page.captionX, row.bounds.getY(), page.captionWidth, 28 }, juce::Justification::centredLeft);

    // These headings use the colour and font set for the captions, so they must be drawn before
    // either is changed.
    if (currentPage == EditorPage::Reverb)
    {
        text (g, "LIVE REVERB", { 494, 94, 230, 22 }, juce::Justification::centredLeft);
        text (g, "FLAVOUR REVERB", { 748, 94, 230, 22 }, juce::Justification::centredLeft);
    }

    if (currentPage == EditorPage::Engine)
    {
        g.setColour (palette::mutedText);
        g.setFont (voxtram::uiFont (10.5f, false));
        text (g, "Anti-feedback notches are always active (stage-safe).", { 82, 458, 520, 18 }, juce::Justification::centredLeft);
        drawAnalyzeBox (g);
    }

    // The slot actions report where they are clicked, clear of the controls.
    if (currentPage == EditorPage::Output)
        paintStatusBox (g, outputPageStatusBox, palette::field); // lighter than the page
}

void ZoreVizuroProcessorEditor::paintKnobCaptions (juce::Graphics& g)
{
    // Under the title, clear of every control of both views.
    paintStatusBox (g, mainStatusBox, palette::panel);

    // The band y 310 to 580 holds both rows of captions and the divider. The status box is painted
    // before this test because it checks the clip against its own area.
    if (! g.clipRegionIntersects ({ 0, 310, designWidth, 270 }))
        return;

    // The small macros' captions, then the large ones', each lit while its
    // switch is on.
    const auto paintCaptions = [&] (bool large)
    {
        for (const auto& row : controlRows())
        {
            // Macros missing from the simple view must be skipped: their slot of -1 would still
            // give a rectangle, for a small one at x 320 - 160 = 160.
            if (! row.isMacro() || (row.kind == ControlKind::largeKnob) != large || ! (advancedShown || row.simpleSlot >= 0))
                continue;

            const bool lit = switchOn (audioProcessor, row.switchId);
            const auto litColour = large ? palette::orange : (advancedShown ? palette::caption : palette::captionSwitchedOn);
            g.setColour (lit ? litColour : (large ? palette::bigCaptionOff : palette::dimmed));
            text (g, row.caption, macroPlace (row, advancedShown).caption, juce::Justification::centred);
        }
    };

    g.setFont (voxtram::condensedFont (17.0f));
    // The lambda sets colours but no font, so the font for each size has to be set just before its
    // call.
    paintCaptions (false);

    g.setColour (palette::divider);
    g.fillRect (advancedShown ? juce::Rectangle<int> (70, 520, 1100, 1) : juce::Rectangle<int> (300, 520, 640, 1));

    g.setFont (voxtram::condensedFont (22.0f));
    paintCaptions (true);
}

// Draws nothing once the ticks have run out, the message is empty or the box lies outside the
// clip. Callers can therefore call it on every paint.
void ZoreVizuroProcessorEditor::paintStatusBox (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour fill)
{
    if (statusMessageTicks <= 0 || statusMessage.isEmpty() || ! g.clipRegionIntersects (box.toNearestInt()))
        return;

    // The fill fades with the ticks left: at half of statusMessageLife its alpha is 0.475. The
    // minimum caps it at 0.95 should the ticks exceed the life. The text does not fade with it.
    g.setColour (fill.withAlpha (juce::jmin (1.0f, (float) statusMessageTicks / (float) statusMessageLife) * 0.95f));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (palette::caption);
    g.setFont (voxtram::uiFont (12.0f, true));
    text (g, statusMessage, box.reduced (10.0f, 2.0f).toNearestInt(), juce::Justification::centredLeft);
}

void ZoreVizuroProcessorEditor::paintInfoOverlay (juce::Graphics& g)
{
    g.setColour (palette::overlayShade);
    g.fillRect (0, 0, designWidth, designHeight);

    const juce::Rectangle<float> panel { 50.0f, 54.0f, 1140.0f, 732.0f };
    g.setColour (palette::panel);
    g.fillRoundedRectangle (panel, 14.0f);
    g.setColour (palette::overlayOutline);
    g.drawRoundedRectangle (panel, 14.0f, 1.4f);

    // The wave's end strips stop at x 52 and start again at 1188, outside this inner area of x 66
    // to 1174, so wave ticks skip the costly guide text.
    if (! g.clipRegionIntersects (panel.reduced (16.0f).toNearestInt()))
        return;

    g.setColour (palette::titleText);
    g.setFont (voxtram::impactFont (28.0f));
    text (g, "CONTROL GUIDE", { 50, 54, 280, 70 }, juce::Justification::centredLeft);
    g.setColour (palette::subtitleText);
    g.setFont (voxtram::uiFont (13.5f, false));
    text (g, "Use the top modules to switch control pages.", { 330, 64, 860, 50 }, juce::Justification::centredRight);

    // The changelog takes the place of the guide's two columns, hence the return at the end of
    // this branch.
    if (updatesShown)
    {
        const juce::Rectangle<float> card { 100.0f, 160.0f, 1040.0f, 590.0f };
        g.setColour (palette::card);
        g.fillRoundedRectangle (card, 10.0f);
        g.setColour (palette::cardOutline);
        g.drawRoundedRectangle (card, 10.0f, 1.0f);

        g.setColour (palette::orange);
        g.setFont (voxtram::impactFont (24.0f));
        text (g, "V2 CHANGELOG", { 120, 176, 1000, 34 }, juce::Justification::centredLeft);
        g.setColour (palette::changelogText);
        g.setFont (voxtram::uiFont (12.8f, false));
        text (g, "Major V2 updates for cleaner sound, anti-aliasing, live control and workflow.", { 120, 210, 1000, 24 },
              juce::Justification::centredLeft);
        g.setColour (palette::caption);
        g.setFont (voxtram::uiFont (12.2f, false));
        g.drawFittedText (voxtram::guide::changelog, { 120, 244, 1000, 490 }, juce::Justification::topLeft, 22);
        return;
    }

    const auto column = [&g] (const voxtram::guide::Entry* entries, size_t count, Rect area)
    {
        // The array has a fixed size whatever the count, so the loop stops at the smaller of the
        // two; entries beyond maxGuideEntries are not drawn.
        const auto areas = guideEntryAreas ((int) count, area);
        for (size_t i = 0; i < std::min (count, areas.size()); ++i)
            drawGuideEntry (g, areas[i], entries[i].title, entries[i].description);
    };

    column (voxtram::guide::leftColumn, std::size (voxtram::guide::leftColumn), { 78, 142, 530, 626 });
    column (voxtram::guide::rightColumn, std::size (voxtram::guide::rightColumn), { 632, 142, 530, 626 });
}

std::array<juce::Rectangle<int>, ZoreVizuroProcessorEditor::maxGuideEntries>
ZoreVizuroProcessorEditor::guideEntryAreas (int count, juce::Rectangle<int> column)
{
    // Entries of 64 with gaps of 10 from the top; a column with more entries
    // than fit that way gives each a little less (and the gaps 4), so that
    // every entry shows its title and two lines of description.
    count = juce::jlimit (1, maxGuideEntries, count);
    int gap = 10;
    // In a column 626 high, 8 entries could have (626 - 70) / 8 = 69 and are held to 64. With 11
    // entries, where maxGuideEntries allows them, 47 is under 52, so the gap drops to 4 and each
    // gets (626 - 40) / 11 = 53.
    int height = juce::jmin (64, (column.getHeight() - gap * (count - 1)) / count);

    if (height < 52)
    {
        gap = 4;
        height = juce::jmin (64, (column.getHeight() - gap * (count - 1)) / count);
    }

    // Places past the count stay empty rectangles.
    std::array<juce::Rectangle<int>, maxGuideEntries> areas {};
    int y = column.getY();

    for (int i = 0; i < count; ++i)
    {
        // Height and gap are both cut to the space left, so no entry reaches below the column; in
        // one too short, the last entries shrink to a height of 0.
        const int h = juce::jmax (0, juce::jmin (height, column.getBottom() - y));
        areas[(size_t) i] = { column.getX(), y, column.getWidth(), h };
        y += h + juce::jmax (0, juce::jmin (gap, column.getBottom() - y - h));
    }

    return areas;
}

void ZoreVizuroProcessorEditor::drawGuideEntry (juce::Graphics& g, Rect area, const juce::String& title,
                                                const juce::String& description)
{
    const int titleHeight = juce::jmin (area.getHeight(), 20);
    g.setColour (palette::orange);
    g.setFont (voxtram::condensedFont (14.5f));
    text (g, title, { area.getX(), area.getY(), area.getWidth(), titleHeight }, juce::Justification::centredLeft);

    g.setColour (palette::lightText);
    g.setFont (voxtram::uiFont (12.5f, false));
    // The description gets what is left under the title and a gap of 4: 40 of a 64-high entry, 29
    // of a 53-high one. Below a height of 24 nothing is left, and the limit at 0 keeps the height
    // from going negative.
    g.drawFittedText (
        description,
        { area.getX(), area.getY() + titleHeight + 4, area.getWidth(), juce::jmax (0, area.getHeight() - titleHeight - 4) },
        juce::Justification::topLeft, 4);
}

// JUCE calls this after the child controls are painted, so the heading strip covers any control
// that reaches into y 84 to 140.
void ZoreVizuroProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // The INFO overlay is painted beneath the children, in paint, so without this test the heading
    // would be drawn on top of it.
    if (infoShown || ! advancedShown || currentPage != EditorPage::Control)
        return;

    // Restores the graphics state on leaving, so the design transform does not outlast this
    // method.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (designScale).translated ((float) designOffsetX, (float) designOffsetY));

    g.setColour (palette::panel);
    g.fillRoundedRectangle (42.0f, 84.0f, 1156.0f, 56.0f, 8.0f);

    g.setColour (palette::orange);
    g.setFont (voxtram::condensedFont (18.0f));
    g.drawFittedText ("CONTROL - MODULE TOGGLES", { 56, 92, 1128, 24 }, juce::Justification::centredLeft, 1);

    g.setColour (palette::caption);
    g.setFont (voxtram::uiFont (12.6f, false));
    g.drawFittedText (pageHint, { 56, 116, 1128, 24 }, juce::Justification::centredRight, 2);
}
