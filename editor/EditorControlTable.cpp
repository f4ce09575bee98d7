// Every control of the editor, one row each, in the order the editor makes
// and stacks them.

#include "EditorControls.h"
#include "Palette.h"
#include "core/parameters/ParameterIds.h"

namespace voxtram
{
namespace
{
using Name = const char*;

// The makers from here to made() fill in null, 0 or false for whatever their kind has no use for,
// so a row of the table says only what is its own. What they return has no place in the editor
// yet; the table adds that with chained calls such as macro, on, inHeader or inFooter.
ControlRow knob (Name c, const char* id, const char* tooltip = nullptr)
{
    // The values are matched by position: name, kind, parameter ID, caption or unit, tooltip,
    // decimals, button colours, toggling, and last the value text, which only linear() gives. A
    // field added anywhere but at the end has to be added in every maker here, or later values
    // land in the wrong field.
    return { c, ControlKind::knob, id, nullptr, tooltip, 0, {}, false };
}

// Takes no tooltip, unlike knob(). Macros on large knobs are numbered in a series of their own: in
// the table BEAST, SUB and DETAIL have 0, 1 and 2, although GATE, SMACK and LOUD have the same
// numbers among the small knobs.
ControlRow largeKnob (Name c, const char* id)
{
    return { c, ControlKind::largeKnob, id, nullptr, nullptr, 0, {}, false };
}

// valueText picks how the value is written, and decimals how finely. The unit comes before the
// tooltip, so a row that wants a tooltip but no unit must pass "" first, as the two reverb width
// sliders do; without it the tooltip would be taken for the unit.
ControlRow linear (Name c, const char* id, ValueText valueText, int decimals, const char* unit = "",
                   const char* tooltip = nullptr)
{
    // Here the fourth value is the unit, where toggles, buttons and labels have their text. A row
    // that gives no unit gets an empty text, not null.
    return { c, ControlKind::linear, id, unit, tooltip, decimals, {}, false, valueText };
}

// The tooltip has no default, so a row cannot leave it out. A blend passes no caption either: its
// name on screen comes from a separate label or switch row beside it, as "ANTI-POP" in pathLabel0
// does for antiPopSlider, both at y 359.
ControlRow blend (Name c, const char* id, const char* tooltip)
{
    // In the chain blend rows, greyedBy names the switch that governs the slider: eqAmountSlider
    // goes with ids::eqon, the parameter of eqModuleButton. Copying such a row for another stage
    // means changing both IDs, or the new slider follows the old stage's switch.
    return { c, ControlKind::blend, id, nullptr, tooltip, 0, {}, false };
}

// Ties an on/off parameter to a switch. The caption given here is separate from the text that on()
// can take; autoGainButton and linearPhaseButton pass the same wording for both, so a change of
// name has to be made twice there.
ControlRow toggle (Name c, const char* id, const char* caption, const char* tooltip = nullptr)
{
    // The switches under the macros are rows without an area. Their link is the parameter ID:
    // ids::gateknobon stands both in the macro call of gateKnob and in gateKnobOnButton, and the
    // two have to change together. punchKnobOnButton has no macro row and is therefore given an
    // area on the CONTROL page.
    return { c, ControlKind::toggle, id, caption, tooltip, 0, {}, false };
}

// toggling tells buttons that hold a state, such as the page tabs, INFO and help, from those that
// act once, such as SAVE. CALIBRATE and ANALYZE pass false although they light up during a run:
// updateAssistantButtons sets their state from the processor, and a click alone should not flip
// it.
ControlRow textButton (Name c, const char* caption, ButtonColours colours, bool toggling, const char* tooltip = nullptr)
{
    // The null is the parameter ID: a text button is not tied to a parameter through its row, so
    // what a click does has to be connected outside this table.
    return { c, ControlKind::textButton, nullptr, caption, tooltip, 0, colours, toggling };
}

// Gives the menu only its parameter ID; the entries are no part of the row. A menu without a
// parameter in its row, such as micBox, comes from made() with ControlKind::menu instead.
ControlRow choice (Name c, const char* id, const char* tooltip = nullptr)
{
    return { c, ControlKind::choice, id, nullptr, tooltip, 0, {}, false };
}

// Serves two kinds, so the caller names the one it wants. A label has no parameter ID and no link
// to the slider beside it: where both should grey out, each row needs its own greying call.
ControlRow label (Name c, ControlKind kind, const char* text)
{
    // Labels are used on the CONTROL page; on the other pages a caption is the text passed to
    // on(). On the REVERB page only the left column passes one, which serves both: "DECAY" at y
    // 166 stands for liveDecaySlider at x 494 and flavourDecaySlider at x 748.
    return { c, kind, nullptr, text, nullptr, 0, {}, false };
}

// Needs only the name and the ID. FeedbackNotchSlider sets its own range, colours and tooltip in
// its constructor, so there is nothing of that kind to pass here.
ControlRow notch (Name c, const char* id)
{
    return { c, ControlKind::notch, id, nullptr, nullptr, 0, {}, false };
}

// For controls described by no more than a name and a kind: the preset name field and the profile
// and microphone menus. The row holds neither a parameter ID nor a text, so their contents and
// their effect have to be set up outside the table.
ControlRow made (Name c, ControlKind kind)
{
    return { c, kind, nullptr, nullptr, nullptr, 0, {}, false };
}

// Shared by the width sliders of both reverbs, so their wording cannot drift apart. The literal
// lives as long as the program, and so at least as long as the static table that uses it.
const char* const reverbWidthTip =
    "Stereo width for this reverb tail only (0% = mono tail, 100% = widest). Independent from the main WIDTH control.";
} // namespace

// The names are keys: assistantTick and updateAssistantButtons fetch learnKickButton,
// clearLearnButton, calibrateButton and others through control<juce::Button>, so renaming a row or
// giving it a kind that is not a button breaks those lookups while this code still compiles. Names
// must be unique, but a parameter may have several rows: liveKnob and liveAmountSlider both use
// ids::live, and adaptMixSlider and adaptMixPathSlider both use ids::adaptmix.
const std::vector<ControlRow>& controlRows()
{
    namespace p = palette;
    // The four values go by position. Compared with standard, calibrate and amberText change only
    // the third, amberOn and cyanOn only the second, help only the first, and cyanText the second
    // and third; the fourth is p::ink in all of them. The sets are made on every call but read
    // only during the first, when the rows are built.
    const ButtonColours standard { p::buttonFace, p::orange, p::lightText, p::ink },
        calibrate { p::buttonFace, p::orange, p::orange, p::ink }, amberText { p::buttonFace, p::orange, p::amber, p::ink },
        help { p::helpButtonFace, p::orange, p::lightText, p::ink }, cyanText { p::buttonFace, p::cyan, p::cyan, p::ink },
        amberOn { p::buttonFace, p::amber, p::lightText, p::ink }, cyanOn { p::buttonFace, p::cyan, p::lightText, p::ink };
    // Short names keep the label rows to a line or two; one auto covers both because they have the
    // same type. header marks the titles of row groups, item the captions. In the chain blend
    // group the switches take the place of captions, and their numbers must be kept in step with
    // the sliders': the EQ switch has its middle at 521 + 24 / 2 = 533, its slider at 519 + 28 / 2
    // = 533, and each following pair is 29 lower.
    constexpr auto header = ControlKind::header, item = ControlKind::item;

    // Built once, on the first call. Areas are x, y, width and height, so a change can be checked
    // by adding: the notch sliders at 342, 372 and 402 are 30 high and touch, and the last ends at
    // 432, just above adaptMixSlider at 434. Order matters where areas overlap: punchKnobOnButton,
    // x 308 to 380 and y 252 to 278, lies across transientHeaderLabel, x 94 to 654 and y 254 to
    // 274, and so has to stay after it; it is raised as well.
    static const std::vector<ControlRow> rows {
        // The macros.
        knob ("gateKnob", ids::gate).macro ("GATE", ids::gateknobon, Module::dynamics, 0, 0),
        knob ("smackKnob", ids::smack).macro ("SMACK", ids::smackknobon, Module::dynamics, 1, 1),
        knob ("loudKnob", ids::loudness).macro ("LOUD", ids::loudknobon, Module::dynamics, 2, 2),
        knob ("widthKnob", ids::width).macro ("WIDTH", ids::widthknobon, Module::width, 3),
        knob ("airKnob", ids::air,
              "High shelf brightness plus a level-aware harmonic exciter on very highs (~9.8 kHz+); quiets down "
              "when there is little real HF signal so hiss does not get exaggerated.")
            .macro ("AIR", ids::airknobon, Module::eq, 4),
        knob ("smartKnob", ids::smart).macro ("SMART", ids::smartknobon, Module::dynamics, 5, 3),
        knob ("liveKnob", ids::live).macro ("LIVE", ids::liveknobon, Module::reverb, 6),
        knob ("flavourKnob", ids::flavour).macro ("FLAVOUR", ids::flavourknobon, Module::reverb, 7),

        // The ENGINE, OUTPUT, EQ and REVERB pages' sliders.
        linear ("adaptMixSlider", ids::adaptmix, ValueText::percent, 2)
            .on (EditorPage::Engine, { 494, 434, 360, 22 }, "ADAPT MIX")
            .greyed (Greying::modules),
        linear ("inputGainSlider", ids::inputgain, ValueText::decibels, 1, " dB")
            .on (EditorPage::Output, { 494, 194, 360, 28 }, "INPUT GAIN")
            .greyed (Greying::modules),
        linear ("eqLowSlider", ids::eqlow, ValueText::decibels, 1, " dB")
            .on (EditorPage::Eq, { 494, 158, 360, 28 }, "LOW")
            .greyedBy (ids::eqon),
        linear ("eqMidSlider", ids::eqmid, ValueText::decibels, 1, " dB")
            .on (EditorPage::Eq, { 494, 196, 360, 28 }, "MID")
            .greyedBy (ids::eqon),
        linear ("eqHighSlider", ids::eqhigh, ValueText::decibels, 1, " dB")
            .on (EditorPage::Eq, { 494, 234, 360, 28 }, "HIGH")
            .greyedBy (ids::eqon),
        linear ("liveDecaySlider", ids::revlivedecay, ValueText::plain, 0)
            .on (EditorPage::Reverb, { 494, 166, 230, 28 }, "DECAY")
            .greyedBy (ids::reverbon),
        linear ("liveDampingSlider", ids::revlivedamping, ValueText::plain, 0)
            .on (EditorPage::Reverb, { 494, 204, 230, 28 }, "COLOR")
            .greyedBy (ids::reverbon),
        linear ("liveLowCutSlider", ids::revlivelowcut, ValueText::plain, 0)
            .on (EditorPage::Reverb, { 494, 242, 230, 28 }, "LOW-CUT")
            .greyedBy (ids::reverbon),
        linear ("liveAmountSlider", ids::live, ValueText::percent, 0)
            .on (EditorPage::Reverb, { 494, 128, 230, 28 }, "LEVEL")
            .greyedBy (ids::reverbon),
        linear ("liveWidthSlider", ids::revlivewidth, ValueText::percent, 0, "", reverbWidthTip)
            .on (EditorPage::Reverb, { 494, 280, 230, 28 }, "WIDTH")
            .greyedBy (ids::reverbon),
        linear ("flavourDecaySlider", ids::revflavourdecay, ValueText::plain, 0)
            .on (EditorPage::Reverb, { 748, 166, 230, 28 })
            .greyedBy (ids::reverbon),
        linear ("flavourDampingSlider", ids::revflavourdamping, ValueText::plain, 0)
            .on (EditorPage::Reverb, { 748, 204, 230, 28 })
            .greyedBy (ids::reverbon),
        linear ("flavourLowCutSlider", ids::revflavourlowcut, ValueText::plain, 0)
            .on (EditorPage::Reverb, { 748, 242, 230, 28 })
            .greyedBy (ids::reverbon),
        linear ("flavourAmountSlider", ids::flavour, ValueText::percent, 0)
            .on (EditorPage::Reverb, { 748, 128, 230, 28 })
            .greyedBy (ids::reverbon),
        linear ("flavourWidthSlider", ids::revflavourwidth, ValueText::percent, 0, "", reverbWidthTip)
            .on (EditorPage::Reverb, { 748, 280, 230, 28 })
            .greyedBy (ids::reverbon),
        linear ("liveDuckSlider", ids::revducklive, ValueText::percent, 0)
            .on (EditorPage::Reverb, { 494, 318, 230, 28 }, "DUCK")
            .greyedBy (ids::reverbon),
        linear ("flavourDuckSlider", ids::revduckflavour, ValueText::percent, 0)
            .on (EditorPage::Reverb, { 748, 318, 230, 28 })
            .greyedBy (ids::reverbon),
        linear ("outputGainSlider", ids::outputgain, ValueText::decibels, 1)
            .on (EditorPage::Output, { 494, 270, 360, 28 }, "OUT GAIN"),
        linear ("ceilingSlider", ids::limiterceiling, ValueText::decibels, 1)
            .on (EditorPage::Output, { 494, 384, 360, 28 }, "LIMIT TP"),

        largeKnob ("beastKnob", ids::beast).macro ("BEAST", ids::beastknobon, Module::saturation, 0, 0),
        largeKnob ("subKnob", ids::sub).macro ("SUB", ids::subknobon, Module::saturation, 1),
        largeKnob ("detailKnob", ids::detail).macro ("DETAIL", ids::detailknobon, Module::dynamics, 2, 1),

        // The switches of the CONTROL page (and the main view's).
        toggle ("bypassButton", ids::bypass, "BYPASS")
            .on (EditorPage::Control, { 94, 146, 272, 26 })
            .restingAt ({ 34, 220, 170, 28 }),
        toggle ("voiceModeButton", ids::voicemode, "VOICE MODE")
            .on (EditorPage::Control, { 374, 146, 272, 26 })
            .restingAt ({ 218, 220, 170, 28 }),
        toggle ("wildcardButton", ids::wildcardmode, "WILDCARD",
                "Hard bypass for advanced color modules to keep a strict clean chain.")
            .on (EditorPage::Control, { 654, 146, 272, 26 })
            .restingAt ({ 610, 288, 106, 24 }),
        toggle ("wildcardHybridButton", ids::wildcardhybridfx, "WILDCARD HYBRID FX",
                "When enabled, other modules can still run while Wildcard is ON.")
            .on (EditorPage::Control, { 934, 146, 272, 26 })
            .restingAt ({ 610, 316, 220, 24 })
            .greyed (Greying::never),
        toggle ("cuppedButton", ids::cupped, "CUPPED MIC", "On when you cup the mic: less mud, more top end.")
            .on (EditorPage::Control, { 94, 180, 552, 26 })
            .restingAt ({ 34, 254, 136, 28 })
            .greyed (Greying::modules),
        toggle ("popFilterButton", ids::popfilter, "POP FILTER",
                "Enable when your microphone is used behind a pop filter. Restores clarity and a little air.")
            .on (EditorPage::Control, { 654, 180, 552, 26 })
            .restingAt ({ 179, 254, 136, 28 })
            .greyed (Greying::modules),
        toggle ("learnPercussionButton", ids::adaptivehit, "LEARN PERCUSSION",
                "Adaptive percussion detection (kick, snare, hi-hat, inward K). Turn on to morph macros toward each hit; use "
                "KICK / SNARE / HI-HAT to capture personal profiles.")
            .on (EditorPage::Control, { 94, 214, 176, 26 })
            .restingAt ({ 402, 220, 170, 28 })
            .greyed (Greying::modules),
        textButton ("learnKickButton", "LEARN KICK", standard, false, "Record your own kick profile for Adaptive Hit.")
            .on (EditorPage::Control, { 278, 214, 150, 26 })
            .greyed (Greying::modulesOrBypass),
        textButton ("learnSnareButton", "LEARN SNARE", standard, false, "Record your own snare profile for Adaptive Hit.")
            .on (EditorPage::Control, { 436, 214, 150, 26 })
            .greyed (Greying::modulesOrBypass),
        textButton ("learnHiHatButton", "LEARN HI-HAT", standard, false, "Record your own hi-hat profile for Adaptive Hit.")
            .on (EditorPage::Control, { 594, 214, 150, 26 })
            .greyed (Greying::modulesOrBypass),
        textButton ("clearLearnButton", "CLEAR", standard, false, "Clear all learned Adaptive Hit profiles.")
            .on (EditorPage::Control, { 752, 214, 92, 26 })
            .greyed (Greying::modulesOrBypass),
        label ("hitSensitivityLabel", item, "HIT SENSITIVITY")
            .on (EditorPage::Control, { 856, 214, 112, 26 })
            .greyed (Greying::never),
        blend ("hitSensitivitySlider", ids::hitsensitivity,
               "How readily a sound counts as a hit. In a loud venue turn it down: the room and the PA stop making hits "
               "before your own sounds do.")
            .on (EditorPage::Control, { 968, 214, 238, 26 })
            .greyed (Greying::never),
        toggle ("autoGainButton", ids::autogain, "AUTO GAIN", "Keeps overall output level stable when tone controls change.")
            .on (EditorPage::Output, { 494, 232, 360, 28 }, "AUTO GAIN")
            .greyed (Greying::modules),
        toggle ("eqModuleButton", ids::eqon, "EQ").on (EditorPage::Control, { 94, 521, 70, 24 }).raise (Raised::moduleSwitch),
        toggle ("dynModuleButton", ids::dynamicson, "DYN")
            .on (EditorPage::Control, { 94, 550, 70, 24 })
            .raise (Raised::moduleSwitch),
        toggle ("satModuleButton", ids::saturationon, "SAT")
            .on (EditorPage::Control, { 94, 579, 70, 24 })
            .greyed (Greying::modules)
            .raise (Raised::moduleSwitch),
        toggle ("revModuleButton", ids::reverbon, "REV")
            .on (EditorPage::Control, { 94, 608, 70, 24 })
            .raise (Raised::moduleSwitch),
        toggle ("widthModuleButton", ids::widthon, "WIDTH")
            .on (EditorPage::Control, { 94, 637, 70, 24 })
            .greyed (Greying::modules)
            .raise (Raised::moduleSwitch),
        toggle ("limModuleButton", ids::limiteron, "LIM")
            .on (EditorPage::Control, { 94, 666, 70, 24 })
            .raise (Raised::moduleSwitch),
        toggle ("linearPhaseButton", ids::lineareq, "LINEAR PHASE", "Studio mode: linear-phase FIR EQ (higher latency).")
            .on (EditorPage::Eq, { 674, 118, 180, 24 }, "LINEAR PHASE")
            .greyedBy (ids::eqon),

        // The CONTROL page's rows.
        label ("pathHeaderLabel", header, "PATH").on (EditorPage::Control, { 94, 337, 440, 20 }).greyed (Greying::never),
        label ("pathLabel0", item, "ANTI-POP").on (EditorPage::Control, { 94, 359, 72, 28 }).greyed (Greying::never),
        label ("pathLabel1", item, "MAKEUP").on (EditorPage::Control, { 94, 388, 72, 28 }).greyed (Greying::never),
        label ("pathLabel2", item, "SUB HARM").on (EditorPage::Control, { 94, 417, 72, 28 }).greyed (Greying::never),
        label ("pathLabel3", item, "ADAPT").on (EditorPage::Control, { 94, 446, 72, 28 }).greyed (Greying::never),
        blend ("antiPopSlider", ids::antipoppct,
               "Anti-pop high-pass (~35 Hz) blend toward dry. Lower = retain more low-end transients.")
            .on (EditorPage::Control, { 174, 359, 962, 28 })
            .greyed (Greying::modules),
        blend ("makeupSlider", ids::makeuppct,
               "Scales dynamics body + loudness makeup gain toward unity. Tame macro loudness boosts.")
            .on (EditorPage::Control, { 174, 388, 962, 28 })
            .greyed (Greying::never),
        blend ("subHarmSlider", ids::subharmpct,
               "Harmonic enhancement under the SUB macro: 100% follows Sub knob harmonic amount.")
            .on (EditorPage::Control, { 174, 417, 962, 28 })
            .greyed (Greying::modules),
        blend ("adaptMixPathSlider", ids::adaptmix,
               "Adaptive Hit modulation depth (duplicate of ENGINE). Only active when Adaptive Hit is on.")
            .on (EditorPage::Control, { 174, 446, 962, 28 })
            .greyedBy (ids::adaptivehit),
        label ("transientHeaderLabel", header, "TRANSIENT SHAPER (~160 Hz)")
            .on (EditorPage::Control, { 94, 254, 560, 20 })
            .greyed (Greying::never),
        label ("transientLabel0", item, "ATTACK").on (EditorPage::Control, { 94, 278, 72, 28 }).greyed (Greying::never),
        label ("transientLabel1", item, "SUSTAIN").on (EditorPage::Control, { 94, 307, 72, 28 }).greyed (Greying::never),
        blend ("transientAttackSlider", ids::transientattack,
               "Boosts low-band attack energy in the first ~20 ms (follower release). Up to +15 dB at 100%.")
            .on (EditorPage::Control, { 174, 278, 962, 28 })
            .greyedBy (ids::punchknobon),
        blend ("transientSustainSlider", ids::transientsustain,
               "Controls perceived decay length after the transient: lower = shorter, drier tail (combine with high "
               "Attack for a very tight slap); higher = longer body.")
            .on (EditorPage::Control, { 174, 307, 962, 28 })
            .greyedBy (ids::punchknobon),
        choice ("speakerBox", ids::speaker, "Headphone/monitor simulator: softly darkens treble.")
            .on (EditorPage::Output, { 494, 346, 360, 28 }, "LISTEN")
            .greyed (Greying::never),
        choice ("outputPadBox", ids::output, "Fixed output pad before OUTPUT GAIN slider (streaming / headphone headroom).")
            .on (EditorPage::Output, { 494, 308, 360, 28 }, "PAD")
            .greyed (Greying::never),
        blend ("eqAmountSlider", ids::eqpct,
               "EQ path blend (percentage). Maps how much shaping from the EQ chain is applied; 100% = full.")
            .on (EditorPage::Control, { 176, 519, 960, 28 })
            .greyedBy (ids::eqon),
        blend ("dynAmountSlider", ids::dynpct, "Multiband dynamics + tone compressor blend. 100% = full processed.")
            .on (EditorPage::Control, { 176, 548, 960, 28 })
            .greyedBy (ids::dynamicson),
        blend ("satAmountSlider", ids::satpct, "Beast saturation blend (when Beast mode is active).")
            .on (EditorPage::Control, { 176, 577, 960, 28 })
            .greyedBy (ids::saturationon),
        blend ("revAmountSlider", ids::revpct, "Reverb wet blend (both Live and Flavour busses scale with this).")
            .on (EditorPage::Control, { 176, 606, 960, 28 })
            .greyedBy (ids::reverbon),
        blend ("widthAmountSlider", ids::widpct, "Stereo width processing blend.")
            .on (EditorPage::Control, { 176, 635, 960, 28 })
            .greyedBy (ids::widthon),
        blend ("limAmountSlider", ids::limpct,
               "Limiter stage blend when LIMITER is on (dry vs clipped). Ignored when limiter is off (safety clip still "
               "applies).")
            .on (EditorPage::Control, { 176, 664, 960, 28 })
            .greyedBy (ids::limiteron),
        label ("chainHeaderLabel", header, "CHAIN BLEND (%)")
            .on (EditorPage::Control, { 94, 495, 440, 20 })
            .greyed (Greying::modules),

        // The switch under each macro.
        toggle ("gateKnobOnButton", ids::gateknobon, "ON", "Enable/disable Gate knob processing."),
        toggle ("smackKnobOnButton", ids::smackknobon, "ON", "Enable/disable Smack knob processing."),
        toggle ("punchKnobOnButton", ids::punchknobon, "ON", "Enable/disable transient shaper (Attack / Sustain sliders below).")
            .on (EditorPage::Control, { 308, 252, 72, 26 })
            .greyed (Greying::modules)
            .raise (Raised::withMacroSwitches),
        toggle ("loudKnobOnButton", ids::loudknobon, "ON", "Enable/disable Loud knob processing."),
        toggle ("widthKnobOnButton", ids::widthknobon, "ON", "Enable/disable Width knob processing."),
        toggle ("airKnobOnButton", ids::airknobon, "ON", "Enable/disable Air knob processing."),
        toggle ("smartKnobOnButton", ids::smartknobon, "ON", "Enable/disable Smart knob processing."),
        toggle ("liveKnobOnButton", ids::liveknobon, "ON", "Enable/disable Live reverb amount knob."),
        toggle ("flavourKnobOnButton", ids::flavourknobon, "ON", "Enable/disable Flavour reverb amount knob."),
        toggle ("beastKnobOnButton", ids::beastknobon, "ON", "Enable/disable Beast knob processing."),
        toggle ("subKnobOnButton", ids::subknobon, "ON", "Enable/disable Sub knob processing."),
        toggle ("detailKnobOnButton", ids::detailknobon, "ON", "Enable/disable Detail knob processing."),

        // The assistants, the presets and the slot panel.
        textButton ("calibrateButton", "CALIBRATE", calibrate, false).inFooter ({ 34, 764, 150, 34 }),
        textButton ("analyzeButton", "ANALYZE", amberText, false,
                    "Measures 5 seconds of incoming audio (RMS + peak), then sets limiter ceiling, transient "
                    "Attack/Sustain, and Output Target for YouTube -14 LUFS.")
            .on (EditorPage::Engine, { 494, 492, 360, 28 })
            .raise (Raised::header),
        textButton ("helpButton", "i", help, true).inFooter ({ 190, 764, 34, 34 }).raise (Raised::header),
        textButton ("defaultButton", "DEFAULT", cyanText, false).inFooter ({ 1090, 764, 150, 34 }),
        textButton ("factoryPresetButton", "VEDUVER UZUVO", amberText, false).inFooter ({ 1090, 722, 150, 34 }),
        textButton ("saveButton", "SAVE", standard, false).on (EditorPage::Output, { 660, 118, 58, 30 }),
        textButton ("loadButton", "LOAD", standard, false).on (EditorPage::Output, { 722, 118, 58, 30 }),
        made ("presetNameEditor", ControlKind::field).on (EditorPage::Output, { 494, 156, 286, 28 }, "PRESET NAME"),
        textButton ("renameButton", "RENAME", amberOn, false).on (EditorPage::Output, { 786, 156, 68, 28 }),
        made ("profileSlotBox", ControlKind::menu).on (EditorPage::Output, { 494, 118, 160, 30 }, "PROFILE"),

        // The header: the view, the pages, the overlay.
        textButton ("showAdvancedButton", "SHOW ADVANCED", standard, true).inHeader ({ 34, 18, 156, 28 }).raise (Raised::header),
        textButton ("engineTabButton", "ENGINE", standard, true)
            .inHeader ({ 346, 20, 98, 24 })
            .opening (EditorPage::Engine)
            .raise (Raised::header),
        textButton ("outputTabButton", "OUTPUT", standard, true)
            .inHeader ({ 452, 20, 98, 24 })
            .opening (EditorPage::Output)
            .raise (Raised::header),
        textButton ("controlTabButton", "CONTROL", standard, true)
            .inHeader ({ 770, 20, 124, 24 })
            .opening (EditorPage::Control)
            .raise (Raised::header),
        textButton ("eqTabButton", "EQ", standard, true)
            .inHeader ({ 558, 20, 98, 24 })
            .opening (EditorPage::Eq)
            .raise (Raised::header),
        textButton ("reverbTabButton", "REVERB", standard, true)
            .inHeader ({ 664, 20, 98, 24 })
            .opening (EditorPage::Reverb)
            .raise (Raised::header),
        textButton ("infoButton", "INFO", standard, true).inHeader ({ 1158, 18, 54, 24 }).raise (Raised::header),
        textButton ("updatesButton", "UPDATES", cyanOn, true).inHeader ({ 1064, 18, 90, 24 }).raise (Raised::header),

        // The ENGINE and OUTPUT pages' menus and the notches.
        choice ("lookaheadBox", ids::lookahead).on (EditorPage::Engine, { 494, 118, 360, 30 }, "LIMITER SPEED"),
        choice ("responseProfileBox", ids::responseprofile).on (EditorPage::Engine, { 494, 156, 360, 30 }, "RESPONSE"),
        choice ("outputTargetBox", ids::outputtarget).on (EditorPage::Engine, { 494, 194, 360, 30 }, "TARGET"),
        choice ("mixModeBox", ids::mixmode).on (EditorPage::Engine, { 494, 232, 360, 30 }, "BEAST MODE"),
        choice ("venueBox", ids::venue).on (EditorPage::Engine, { 494, 270, 360, 30 }, "VENUE"),
        made ("micBox", ControlKind::menu).on (EditorPage::Engine, { 494, 308, 360, 30 }, "MIC PRESET"),
        notch ("notchSlider1", ids::fbfreq1)
            .on (EditorPage::Engine, { 494, 342, 360, 30 }, "FB NOTCH 1")
            .greyed (Greying::modules),
        notch ("notchSlider2", ids::fbfreq2)
            .on (EditorPage::Engine, { 494, 372, 360, 30 }, "FB NOTCH 2")
            .greyed (Greying::modules),
        notch ("notchSlider3", ids::fbfreq3)
            .on (EditorPage::Engine, { 494, 402, 360, 30 }, "FB NOTCH 3")
            .greyed (Greying::modules),
    };
    // Each call returns the same vector, which is const and lives until the program ends, so a
    // caller may keep references to its rows. What changes while the editor runs, such as a
    // button's text, has to be kept in the controls and not here.
    return rows;
}

} // namespace voxtram
