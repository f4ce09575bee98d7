/*
 * Paints the editor's buttons and picks the faces for its text. The shapes drawn here go through
 * fillWithShadow(), which lays a dark rounded shape slightly lower and the coloured one over it;
 * the callers first work out the fill from the on, pressed, hovered and disabled states. The
 * advancedStyle switch drops the outlines of toggles and takes plain text buttons over from the
 * base class, which draws them otherwise.
 */
#include "UiLookAndFeel.h"

#include "EditorFonts.h"
#include "Palette.h"

namespace voxtram
{
namespace
{
constexpr float corner = 5.5f;

// Mixes towards the grey first and then darkens the result, so a disabled button keeps a hint of
// its own hue. With 0.4 and 0.74 the mix is 60 % fill and 40 % grey, at 74 % of its brightness.
juce::Colour greyedOut (juce::Colour fill, float towardGrey, float brightness)
{
    return fill.interpolatedWith (palette::button::grey, towardGrey).withMultipliedBrightness (brightness);
}

void fillWithShadow (juce::Graphics& g, juce::Rectangle<float> r, float shadowDrop, juce::uint8 shadowAlpha, juce::Colour fill)
{
    g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
    g.fillRoundedRectangle (r.translated (0.0f, shadowDrop), corner);
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);
}
} // namespace

void UiLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                          bool highlighted, bool down)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    // The inset leaves room for the shadow: in a button 30 high the shape ends at 28.8 and its
    // shadow, 1.2 lower, at 30, just inside the clip. The jmax calls keep a tiny button from
    // giving a negative size.
    const juce::Rectangle<float> r { 1.2f, 1.2f, juce::jmax (0.0f, w - 2.4f), juce::jmax (0.0f, h - 2.4f) };
    const bool disabled = ! button.isEnabled(); // isEnabled also looks at the parents
    auto* textButton = dynamic_cast<juce::TextButton*> (&button);
    const bool toggling = button.getClickingTogglesState();

    if (advancedStyle && textButton != nullptr && ! toggling)
    {
        // A button the editor switches on while its task runs (CALIBRATE,
        // ANALYZE) shows its on colour, so its dark caption stays readable.
        auto fill =
            button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);

        // Disabled is tested first, so neither hover nor press shows on a greyed button.
        if (disabled)
            fill = greyedOut (fill, 0.35f, 0.75f);
        else if (down)
            fill = fill.darker (0.14f);
        else if (highlighted)
            fill = fill.brighter (0.1f);

        fillWithShadow (g, r, 1.2f, 56, fill);
        return;
    }

    // Plain text buttons in the simple view, and buttons that are no TextButton in either view,
    // keep the stock drawing.
    if (textButton == nullptr || ! toggling)
    {
        juce::LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, highlighted, down);
        return;
    }

    const bool on = button.getToggleState();
    const auto c = button.findColour (juce::TextButton::buttonOnColourId);
    auto fill = on ? c : palette::button::toggleOffFill;
    auto outline = on ? c.brighter (0.2f) : palette::button::toggleOffOutline;

    if (down)
    {
        outline = outline.darker (0.12f);
        fill = fill.darker (0.14f);
    }
    else if (highlighted)
    {
        outline = outline.brighter (0.1f);
        fill = fill.brighter (on ? 0.06f : 0.14f);
    }

    // Comes after press and hover because it greys whatever fill they left.
    if (disabled)
    {
        fill = greyedOut (fill, 0.4f, 0.74f);
        // The cast selects the overload that takes 0 to 255; the float one expects 0 to 1.
        outline = outline.withAlpha ((juce::uint8) 140);
    }

    fillWithShadow (g, r, 1.2f, 56, fill);

    if (! advancedStyle)
    {
        g.setColour (outline);
        g.drawRoundedRectangle (r, corner, 1.0f);
    }
}

juce::Font UiLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Text is 8 px smaller than the button: 24 high gives 16. Buttons under 20 stay at 12, those
    // over 28 at 20.
    return condensedFont (juce::jlimit (12.0f, 20.0f, (float) buttonHeight - 8.0f));
}

void UiLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const juce::Rectangle<float> r { 0.8f, 0.8f, juce::jmax (0.0f, w - 1.6f), juce::jmax (0.0f, h - 1.6f) };
    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState();

    juce::Colour fill, text, outline;

    // Disabled outranks on, so a disabled pill looks the same whether it is on or off.
    if (! enabled)
        fill = palette::button::disabledFill, text = palette::button::disabledText, outline = palette::button::disabledOutline;
    else if (on)
        fill = palette::orange, text = palette::button::onText, outline = palette::button::onOutline;
    else
        fill = palette::button::offFill, text = palette::button::offText, outline = palette::button::offOutline;

    if (down)
    {
        fill = fill.darker (0.12f);
        outline = outline.darker (0.15f);
    }
    else if (highlighted && enabled)
    {
        fill = fill.brighter (on ? 0.08f : 0.12f);
        outline = outline.brighter (0.12f);
    }

    fillWithShadow (g, r, 1.0f, 66, fill);

    if (! advancedStyle)
    {
        g.setColour (outline);
        g.drawRoundedRectangle (r, corner, 1.0f);
    }

    g.setColour (text);
    // A pill 28 high gives 16.4; below 22.6 the text stays at 11.
    g.setFont (condensedFont (juce::jmax (11.0f, (h - 1.6f) - 10.0f)));
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (8, 1, juce::jmax (0, button.getWidth() - 16), juce::jmax (0, button.getHeight() - 2)),
                      juce::Justification::centred, 1);
}

juce::Font UiLookAndFeel::getPopupMenuFont()
{
    return uiFont (14.0f, true);
}

juce::Font UiLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return uiFont (14.0f, true);
}

juce::Font UiLookAndFeel::getLabelFont (juce::Label& label)
{
    // A label given a face of its own keeps it; the others (slider and
    // combo box texts) read in the condensed face.
    if (label.getProperties().getWithDefault (ownFontProperty, false))
        return label.getFont();

    return condensedFont (juce::jmax (12.0f, label.getFont().getHeight()));
}

} // namespace voxtram
