/*
 * Turns the strip's hit log into marks that can be seen and clicked. update() copies the log into
 * entries, and layOutMarks() then filters those by age and rebuilds shown. Painting and hit
 * testing both read shown, so a click is matched against the latest layout. A correction goes to
 * the strip and not to the mark; the lane picks up its effect from the log at a later update().
 */
#include "HitLane.h"

#include "EditorFonts.h"
#include "Palette.h"

namespace voxtram
{
namespace
{
constexpr float markLeft = 52.0f, markRight = 64.0f; // room for the caption at the left, UNDO at the right

// Class 0 and any unknown class fall to the dimmed default. The cases must stay in step with
// letterOf() below.
juce::Colour colourOf (int hitClass)
{
    switch (hitClass)
    {
        case 1:
            return palette::orange;
        case 2:
            return palette::amber;
        case 3:
            return palette::cyan;
        case 4:
            return palette::lightText;
        default:
            return palette::dimmed;
    }
}

const char* letterOf (int hitClass)
{
    switch (hitClass)
    {
        case 1:
            return "K";
        case 2:
            return "S";
        case 3:
            return "H";
        case 4:
            return "I";
        default:
            return "x";
    }
}
} // namespace

HitLane::HitLane (ChannelStrip& s) : strip (s)
{
    setInterceptsMouseClicks (true, true);
    undo.setTooltip ("Take the last correction back.");
    undo.onClick = [this]
    {
        strip.undoHitCorrection();
    };
    // Added as a child without being made visible; update() shows it once there is a correction to
    // undo.
    addChildComponent (undo);
}

void HitLane::resized()
{
    // The strip cut off is 64 - 6 = 58 wide, and the button inside it 50 wide and 24 lower than
    // the lane.
    undo.setBounds (getLocalBounds().removeFromRight ((int) markRight - 6).reduced (4, 12));
}

bool HitLane::update()
{
    const auto* log = strip.getHitLog();
    entryCount = log != nullptr ? log->read (entries) : 0;
    undo.setVisible (strip.getHitCorrectionsToUndo() > 0);

    // Taken before the layout clears the marks, so that the update in which the last one leaves
    // can still repaint.
    const auto before = shown.size();
    layOutMarks();

    // The marks drift left as time passes: 30 frames a second while any
    // shows (and once more as the last leaves); what they are changes at once.
    size_t signature = shown.size();

    // Position and radius are left out, so drifting alone does not count as a change.
    for (const auto& m : shown)
        signature = signature * 31 + (size_t) m.number * 7 + (size_t) m.hitClass * 3 + (m.corrected ? 1 : 0);

    const bool changed = signature != lastSignature;
    lastSignature = signature;

    // The tick counter advances only when the signature is unchanged, so a real change repaints
    // immediately and drift on every second such tick.
    if (changed || ((++ticks % 2) == 0 && (! shown.empty() || before != 0)))
    {
        repaint();
        return true;
    }

    return false;
}

void HitLane::layOutMarks()
{
    shown.clear();
    const auto* log = strip.getHitLog();

    if (log == nullptr || getWidth() <= 0)
        return;

    // The floor of 1 keeps the division below defined if the log reports a rate of 0.
    const double rate = std::max (1.0, log->sampleRate());
    const auto now = log->now();
    const float width = (float) getWidth() - markLeft - markRight;
    const float middle = (float) getHeight() * 0.5f;

    for (int i = 0; i < entryCount; ++i)
    {
        const auto& e = entries[(size_t) i];
        const double age = (double) (now - e.onsetSample) / rate;

        if (age < 0.0 || age > secondsShown)
            continue;

        // In a lane 300 wide the marks span 52 to 236: age 0 lies at 236, age 1.5 s at 144 and age
        // 3 s at 52.
        const float x = markLeft + width * (float) (1.0 - age / secondsShown);
        // Velocity is clamped to 1..127, which gives radii from about 5.1 to 12.
        const float radius = 5.0f + 0.055f * (float) juce::jlimit (1, 127, e.velocity);
        shown.push_back ({ e.number, e.hitClass, e.corrected, { x, middle }, radius });
    }
}

void HitLane::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (palette::panel);
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (palette::divider);
    g.drawHorizontalLine ((int) (area.getCentreY()), markLeft, area.getRight() - markRight);
    g.setColour (palette::caption);
    g.setFont (condensedFont (12.0f));
    g.drawText ("HITS", area.withWidth (markLeft - 8.0f).withTrimmedLeft (12.0f), juce::Justification::centredLeft);

    g.setFont (condensedFont (12.0f));

    for (const auto& m : shown)
    {
        const auto c = colourOf (m.hitClass);
        const auto circle = juce::Rectangle<float> (2.0f * m.radius, 2.0f * m.radius).withCentre (m.centre);
        g.setColour (c.withAlpha (0.28f));
        g.fillEllipse (circle);
        g.setColour (c);
        g.drawEllipse (circle, m.corrected ? 2.0f : 1.2f);
        g.drawText (letterOf (m.hitClass), circle.toNearestInt(), juce::Justification::centred);
    }
}

// A mark can be hit up to 3 pixels outside its circle. The returned pointer points into shown and
// is valid only until the next layout.
const HitLane::Mark* HitLane::markAt (juce::Point<float> position) const
{
    const Mark* nearest = nullptr;
    float best = 1.0e9f;

    // The newest mark under the pointer wins where marks overlap.
    for (const auto& m : shown)
    {
        const float d = m.centre.getDistanceFrom (position);

        if (d <= m.radius + 3.0f && d <= best)
        {
            best = d;
            nearest = &m;
        }
    }

    return nearest;
}

void HitLane::correct (uint32_t number, int hitClass)
{
    strip.correctHit (number, hitClass);
}

void HitLane::mouseUp (const juce::MouseEvent& event)
{
    const auto* mark = markAt (event.position);

    if (mark == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader ("This hit was");

    // IDs are the class plus 1 because JUCE returns 0 for a dismissed menu; class 0 could not be
    // told from that otherwise.
    for (int c = 1; c <= 4; ++c)
        menu.addItem (menuIdFor (c), hitClassName (c), true, mark->hitClass == c);

    menu.addSeparator();
    menu.addItem (menuIdFor (0), "Not a hit", true, mark->hitClass == 0);

    // The menu answers later, when shown may have been rebuilt, so the number is copied instead of
    // the mark's pointer. The SafePointer turns null if the lane is deleted meanwhile.
    const auto number = mark->number;
    juce::Component::SafePointer<HitLane> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [self, number] (int chosen)
                        {
        if (self != nullptr && chosen > 0)
            self->correct (number, chosen - 1);
    });
}

} // namespace voxtram
