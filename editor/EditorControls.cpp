#include "EditorControls.h"

#include "../core/ParameterTable.h"
#include "Palette.h"
#include "ZoreVizuroProcessorEditor.h"

#include <cstring>

namespace voxtram
{
namespace
{
using E = ZoreVizuroProcessorEditor;

template <auto member>
juce::Component& memberOf (E& editor)
{
    return editor.*member;
}

template <auto member, size_t index>
juce::Component& elementOf (E& editor)
{
    return (editor.*member)[index];
}

using Get = juce::Component& (*) (E&);

ControlRow knob (Get c, const char* id, const char* tooltip = nullptr)
{
    return { c, ControlKind::knob, id, nullptr, tooltip, 0, {}, false };
}

ControlRow largeKnob (Get c, const char* id)
{
    return { c, ControlKind::largeKnob, id, nullptr, nullptr, 0, {}, false };
}

ControlRow linear (Get c, const char* id, int decimals, const char* unit = "", const char* tooltip = nullptr)
{
    return { c, ControlKind::linear, id, unit, tooltip, decimals, {}, false };
}

ControlRow blend (Get c, const char* id, const char* tooltip)
{
    return { c, ControlKind::blend, id, nullptr, tooltip, 0, {}, false };
}

ControlRow toggle (Get c, const char* id, const char* caption, const char* tooltip = nullptr)
{
    return { c, ControlKind::toggle, id, caption, tooltip, 0, {}, false };
}

ControlRow textButton (Get c, const char* caption, ButtonColours colours, bool toggling, const char* tooltip = nullptr)
{
    return { c, ControlKind::textButton, nullptr, caption, tooltip, 0, colours, toggling };
}

ControlRow choice (Get c, const char* id, const char* tooltip = nullptr)
{
    return { c, ControlKind::choice, id, nullptr, tooltip, 0, {}, false };
}

ControlRow label (Get c, ControlKind kind, const char* text)
{
    return { c, kind, nullptr, text, nullptr, 0, {}, false };
}

ControlRow notch (Get c, const char* id)
{
    return { c, ControlKind::notch, id, nullptr, nullptr, 0, {}, false };
}

ControlRow custom (Get c)
{
    return { c, ControlKind::custom, nullptr, nullptr, nullptr, 0, {}, false };
}

const char* const reverbWidthTip =
    "Stereo width for this reverb tail only (0% = mono tail, 100% = widest). Independent from the main WIDTH control.";
} // namespace

const std::vector<ControlRow>& controlRows()
{
    namespace p = palette;
    const ButtonColours standard { p::buttonFace, p::orange, p::lightText, p::ink },
        calibrate { p::buttonFace, p::orange, p::orange, p::ink }, amberText { p::buttonFace, p::orange, p::amber, p::ink },
        help { p::helpButtonFace, p::orange, p::lightText, p::ink }, cyanText { p::buttonFace, p::cyan, p::cyan, p::ink },
        amberOn { p::buttonFace, p::amber, p::lightText, p::ink }, cyanOn { p::buttonFace, p::cyan, p::lightText, p::ink };
    constexpr auto header = ControlKind::header, item = ControlKind::item;

    static const std::vector<ControlRow> rows {
        // The macros.
        knob (memberOf<&E::gateKnob>, "gate").macro ("GATE", "gateknobon", Module::dynamics, 0, 0),
        knob (memberOf<&E::smackKnob>, "smack").macro ("SMACK", "smackknobon", Module::dynamics, 1, 1),
        knob (memberOf<&E::loudKnob>, "loudness").macro ("LOUD", "loudknobon", Module::dynamics, 2, 2),
        knob (memberOf<&E::widthKnob>, "width").macro ("WIDTH", "widthknobon", Module::width, 3),
        knob (memberOf<&E::airKnob>, "air",
              "High shelf brightness plus a level-aware harmonic exciter on very highs (~9.8 kHz+); quiets down "
              "when there is little real HF signal so hiss does not get exaggerated.")
            .macro ("AIR", "airknobon", Module::eq, 4),
        knob (memberOf<&E::smartKnob>, "smart").macro ("SMART", "smartknobon", Module::dynamics, 5, 3),
        knob (memberOf<&E::liveKnob>, "live").macro ("LIVE", "liveknobon", Module::reverb, 6),
        knob (memberOf<&E::flavourKnob>, "flavour").macro ("FLAVOUR", "flavourknobon", Module::reverb, 7),

        // The ENGINE, OUTPUT, EQ and REVERB pages' sliders.
        linear (memberOf<&E::adaptMixSlider>, "adaptmix", 2).on (EditorPage::Engine, { 494, 434, 360, 22 }, "ADAPT MIX"),
        linear (memberOf<&E::inputGainSlider>, "inputgain", 1, " dB")
            .on (EditorPage::Output, { 494, 194, 360, 28 }, "INPUT GAIN"),
        linear (memberOf<&E::eqLowSlider>, "eqlow", 1, " dB").on (EditorPage::Eq, { 494, 158, 360, 28 }, "LOW"),
        linear (memberOf<&E::eqMidSlider>, "eqmid", 1, " dB").on (EditorPage::Eq, { 494, 196, 360, 28 }, "MID"),
        linear (memberOf<&E::eqHighSlider>, "eqhigh", 1, " dB").on (EditorPage::Eq, { 494, 234, 360, 28 }, "HIGH"),
        linear (memberOf<&E::liveDecaySlider>, "revlivedecay", 0).on (EditorPage::Reverb, { 494, 166, 230, 28 }, "DECAY"),
        linear (memberOf<&E::liveDampingSlider>, "revlivedamping", 0).on (EditorPage::Reverb, { 494, 204, 230, 28 }, "COLOR"),
        linear (memberOf<&E::liveLowCutSlider>, "revlivelowcut", 0).on (EditorPage::Reverb, { 494, 242, 230, 28 }, "LOW-CUT"),
        linear (memberOf<&E::liveAmountSlider>, "live", 0).on (EditorPage::Reverb, { 494, 128, 230, 28 }, "LEVEL"),
        linear (memberOf<&E::liveWidthSlider>, "revlivewidth", 0, "", reverbWidthTip)
            .on (EditorPage::Reverb, { 494, 280, 230, 28 }, "WIDTH"),
        linear (memberOf<&E::flavourDecaySlider>, "revflavourdecay", 0).on (EditorPage::Reverb, { 748, 166, 230, 28 }),
        linear (memberOf<&E::flavourDampingSlider>, "revflavourdamping", 0).on (EditorPage::Reverb, { 748, 204, 230, 28 }),
        linear (memberOf<&E::flavourLowCutSlider>, "revflavourlowcut", 0).on (EditorPage::Reverb, { 748, 242, 230, 28 }),
        linear (memberOf<&E::flavourAmountSlider>, "flavour", 0).on (EditorPage::Reverb, { 748, 128, 230, 28 }),
        linear (memberOf<&E::flavourWidthSlider>, "revflavourwidth", 0, "", reverbWidthTip)
            .on (EditorPage::Reverb, { 748, 280, 230, 28 }),
        linear (memberOf<&E::liveDuckSlider>, "revducklive", 0).on (EditorPage::Reverb, { 494, 318, 230, 28 }, "DUCK"),
        linear (memberOf<&E::flavourDuckSlider>, "revduckflavour", 0).on (EditorPage::Reverb, { 748, 318, 230, 28 }),
        linear (memberOf<&E::outputGainSlider>, "outputgain", 1).on (EditorPage::Output, { 494, 270, 360, 28 }, "OUT GAIN"),
        linear (memberOf<&E::ceilingSlider>, "limiterceiling", 1).on (EditorPage::Output, { 494, 384, 360, 28 }, "LIMIT TP"),

        largeKnob (memberOf<&E::beastKnob>, "beast").macro ("BEAST", "beastknobon", Module::saturation, 0, 0),
        largeKnob (memberOf<&E::subKnob>, "sub").macro ("SUB", "subknobon", Module::saturation, 1),
        largeKnob (memberOf<&E::detailKnob>, "detail").macro ("DETAIL", "detailknobon", Module::dynamics, 2, 1),

        // The switches of the CONTROL page (and the main view's).
        toggle (memberOf<&E::bypassButton>, "bypass", "BYPASS")
            .on (EditorPage::Control, { 94, 146, 272, 26 })
            .restingAt ({ 34, 220, 170, 28 }),
        toggle (memberOf<&E::voiceModeButton>, "voicemode", "VOICE MODE")
            .on (EditorPage::Control, { 374, 146, 272, 26 })
            .restingAt ({ 218, 220, 170, 28 }),
        toggle (memberOf<&E::wildcardButton>, "wildcardmode", "WILDCARD",
                "Hard bypass for advanced color modules to keep a strict clean chain.")
            .on (EditorPage::Control, { 654, 146, 272, 26 })
            .restingAt ({ 610, 288, 106, 24 }),
        toggle (memberOf<&E::wildcardHybridButton>, "wildcardhybridfx", "WILDCARD HYBRID FX",
                "When enabled, other modules can still run while Wildcard is ON.")
            .on (EditorPage::Control, { 934, 146, 272, 26 })
            .restingAt ({ 610, 316, 220, 24 }),
        toggle (memberOf<&E::cuppedButton>, "cupped", "CUPPED MIC", "On when you cup the mic: less mud, more top end.")
            .on (EditorPage::Control, { 94, 180, 552, 26 })
            .restingAt ({ 34, 254, 136, 28 }),
        toggle (memberOf<&E::popFilterButton>, "popfilter", "POP FILTER",
                "Enable when your microphone is used behind a pop filter. Restores clarity and a little air.")
            .on (EditorPage::Control, { 654, 180, 552, 26 })
            .restingAt ({ 179, 254, 136, 28 }),
        toggle (memberOf<&E::learnPercussionButton>, "adaptivehit", "LEARN PERCUSSION",
                "Adaptive percussion detection (kick, snare, hi-hat, inward K). Turn on to morph macros toward each hit; use "
                "KICK / SNARE / HI-HAT to capture personal profiles.")
            .on (EditorPage::Control, { 94, 214, 216, 26 })
            .restingAt ({ 402, 220, 170, 28 }),
        textButton (memberOf<&E::learnKickButton>, "LEARN KICK", standard, false,
                    "Record your own kick profile for Adaptive Hit.")
            .on (EditorPage::Control, { 318, 214, 216, 26 }),
        textButton (memberOf<&E::learnSnareButton>, "LEARN SNARE", standard, false,
                    "Record your own snare profile for Adaptive Hit.")
            .on (EditorPage::Control, { 542, 214, 216, 26 }),
        textButton (memberOf<&E::learnHiHatButton>, "LEARN HI-HAT", standard, false,
                    "Record your own hi-hat profile for Adaptive Hit.")
            .on (EditorPage::Control, { 766, 214, 216, 26 }),
        textButton (memberOf<&E::clearLearnButton>, "CLEAR", standard, false, "Clear all learned Adaptive Hit profiles.")
            .on (EditorPage::Control, { 990, 214, 216, 26 }),
        toggle (memberOf<&E::autoGainButton>, "autogain", "AUTO GAIN",
                "Keeps overall output level stable when tone controls change.")
            .on (EditorPage::Output, { 494, 232, 360, 28 }, "AUTO GAIN"),
        toggle (memberOf<&E::eqModuleButton>, "eqon", "EQ").on (EditorPage::Control, { 94, 521, 70, 24 }),
        toggle (memberOf<&E::dynModuleButton>, "dynamicson", "DYN").on (EditorPage::Control, { 94, 550, 70, 24 }),
        toggle (memberOf<&E::satModuleButton>, "saturationon", "SAT").on (EditorPage::Control, { 94, 579, 70, 24 }),
        toggle (memberOf<&E::revModuleButton>, "reverbon", "REV").on (EditorPage::Control, { 94, 608, 70, 24 }),
        toggle (memberOf<&E::widthModuleButton>, "widthon", "WIDTH").on (EditorPage::Control, { 94, 637, 70, 24 }),
        toggle (memberOf<&E::limModuleButton>, "limiteron", "LIM").on (EditorPage::Control, { 94, 666, 70, 24 }),
        toggle (memberOf<&E::linearPhaseButton>, "lineareq", "LINEAR PHASE", "Studio mode: linear-phase FIR EQ (higher latency).")
            .on (EditorPage::Eq, { 674, 118, 180, 24 }, "LINEAR PHASE"),

        // The CONTROL page's rows.
        label (memberOf<&E::pathHeaderLabel>, header, "PATH").on (EditorPage::Control, { 94, 337, 440, 20 }),
        label (elementOf<&E::pathLabels, 0>, item, "ANTI-POP").on (EditorPage::Control, { 94, 359, 72, 28 }),
        label (elementOf<&E::pathLabels, 1>, item, "MAKEUP").on (EditorPage::Control, { 94, 388, 72, 28 }),
        label (elementOf<&E::pathLabels, 2>, item, "SUB HARM").on (EditorPage::Control, { 94, 417, 72, 28 }),
        label (elementOf<&E::pathLabels, 3>, item, "ADAPT").on (EditorPage::Control, { 94, 446, 72, 28 }),
        blend (memberOf<&E::antiPopSlider>, "antipoppct",
               "Anti-pop high-pass (~35 Hz) blend toward dry. Lower = retain more low-end transients.")
            .on (EditorPage::Control, { 174, 359, 962, 28 }),
        blend (memberOf<&E::makeupSlider>, "makeuppct",
               "Scales dynamics body + loudness makeup gain toward unity. Tame macro loudness boosts.")
            .on (EditorPage::Control, { 174, 388, 962, 28 }),
        blend (memberOf<&E::subHarmSlider>, "subharmpct",
               "Harmonic enhancement under the SUB macro: 100% follows Sub knob harmonic amount.")
            .on (EditorPage::Control, { 174, 417, 962, 28 }),
        blend (memberOf<&E::adaptMixPathSlider>, "adaptmix",
               "Adaptive Hit modulation depth (duplicate of ENGINE). Only active when Adaptive Hit is on.")
            .on (EditorPage::Control, { 174, 446, 962, 28 }),
        label (memberOf<&E::transientHeaderLabel>, header, "TRANSIENT SHAPER (~160 Hz)")
            .on (EditorPage::Control, { 94, 254, 560, 20 }),
        label (elementOf<&E::transientLabels, 0>, item, "ATTACK").on (EditorPage::Control, { 94, 278, 72, 28 }),
        label (elementOf<&E::transientLabels, 1>, item, "SUSTAIN").on (EditorPage::Control, { 94, 307, 72, 28 }),
        blend (memberOf<&E::transientAttackSlider>, "transientattack",
               "Boosts low-band attack energy in the first ~20 ms (follower release). Up to +15 dB at 100%.")
            .on (EditorPage::Control, { 174, 278, 962, 28 }),
        blend (memberOf<&E::transientSustainSlider>, "transientsustain",
               "Controls perceived decay length after the transient: lower = shorter, drier tail (combine with high "
               "Attack for a very tight slap); higher = longer body.")
            .on (EditorPage::Control, { 174, 307, 962, 28 }),
        choice (memberOf<&E::speakerBox>, "speaker", "Headphone/monitor simulator: softly darkens treble.")
            .on (EditorPage::Output, { 494, 346, 360, 28 }, "LISTEN"),
        choice (memberOf<&E::outputPadBox>, "output",
                "Fixed output pad before OUTPUT GAIN slider (streaming / headphone headroom).")
            .on (EditorPage::Output, { 494, 308, 360, 28 }, "PAD"),
        blend (memberOf<&E::eqAmountSlider>, "eqpct",
               "EQ path blend (percentage). Maps how much shaping from the EQ chain is applied; 100% = full.")
            .on (EditorPage::Control, { 176, 519, 960, 28 }),
        blend (memberOf<&E::dynAmountSlider>, "dynpct", "Multiband dynamics + tone compressor blend. 100% = full processed.")
            .on (EditorPage::Control, { 176, 548, 960, 28 }),
        blend (memberOf<&E::satAmountSlider>, "satpct", "Beast saturation blend (when Beast mode is active).")
            .on (EditorPage::Control, { 176, 577, 960, 28 }),
        blend (memberOf<&E::revAmountSlider>, "revpct", "Reverb wet blend (both Live and Flavour busses scale with this).")
            .on (EditorPage::Control, { 176, 606, 960, 28 }),
        blend (memberOf<&E::widthAmountSlider>, "widpct", "Stereo width processing blend.")
            .on (EditorPage::Control, { 176, 635, 960, 28 }),
        blend (memberOf<&E::limAmountSlider>, "limpct",
               "Limiter stage blend when LIMITER is on (dry vs clipped). Ignored when limiter is off (safety clip still "
               "applies).")
            .on (EditorPage::Control, { 176, 664, 960, 28 }),
        label (memberOf<&E::chainHeaderLabel>, header, "CHAIN BLEND (%)").on (EditorPage::Control, { 94, 495, 440, 20 }),
        label (elementOf<&E::chainLabels, 0>, item, "EQ").on (EditorPage::Control, {}),
        label (elementOf<&E::chainLabels, 1>, item, "DYN").on (EditorPage::Control, {}),
        label (elementOf<&E::chainLabels, 2>, item, "SAT").on (EditorPage::Control, {}),
        label (elementOf<&E::chainLabels, 3>, item, "REV").on (EditorPage::Control, {}),
        label (elementOf<&E::chainLabels, 4>, item, "WIDTH").on (EditorPage::Control, {}),
        label (elementOf<&E::chainLabels, 5>, item, "LIM").on (EditorPage::Control, {}),

        // The switch under each macro.
        toggle (memberOf<&E::gateKnobOnButton>, "gateknobon", "ON", "Enable/disable Gate knob processing."),
        toggle (memberOf<&E::smackKnobOnButton>, "smackknobon", "ON", "Enable/disable Smack knob processing."),
        toggle (memberOf<&E::punchKnobOnButton>, "punchknobon", "ON",
                "Enable/disable transient shaper (Attack / Sustain sliders below).")
            .on (EditorPage::Control, { 308, 252, 72, 26 }),
        toggle (memberOf<&E::loudKnobOnButton>, "loudknobon", "ON", "Enable/disable Loud knob processing."),
        toggle (memberOf<&E::widthKnobOnButton>, "widthknobon", "ON", "Enable/disable Width knob processing."),
        toggle (memberOf<&E::airKnobOnButton>, "airknobon", "ON", "Enable/disable Air knob processing."),
        toggle (memberOf<&E::smartKnobOnButton>, "smartknobon", "ON", "Enable/disable Smart knob processing."),
        toggle (memberOf<&E::liveKnobOnButton>, "liveknobon", "ON", "Enable/disable Live reverb amount knob."),
        toggle (memberOf<&E::flavourKnobOnButton>, "flavourknobon", "ON", "Enable/disable Flavour reverb amount knob."),
        toggle (memberOf<&E::beastKnobOnButton>, "beastknobon", "ON", "Enable/disable Beast knob processing."),
        toggle (memberOf<&E::subKnobOnButton>, "subknobon", "ON", "Enable/disable Sub knob processing."),
        toggle (memberOf<&E::detailKnobOnButton>, "detailknobon", "ON", "Enable/disable Detail knob processing."),

        // The assistants, the presets and the slot panel.
        textButton (memberOf<&E::calibrateButton>, "CALIBRATE", calibrate, false).at ({ 34, 764, 150, 34 }),
        textButton (memberOf<&E::analyzeButton>, "ANALYZE", amberText, false,
                    "Measures 5 seconds of incoming audio (RMS + peak), then sets limiter ceiling, transient "
                    "Attack/Sustain, and Output Target for YouTube -14 LUFS.")
            .on (EditorPage::Engine, { 494, 492, 360, 28 }),
        textButton (memberOf<&E::helpButton>, "i", help, true).at ({ 190, 764, 34, 34 }),
        textButton (memberOf<&E::defaultButton>, "DEFAULT", cyanText, false).at ({ 1090, 764, 150, 34 }),
        textButton (memberOf<&E::factoryPresetButton>, "VEDUVER UZUVO", amberText, false).at ({ 1090, 722, 150, 34 }),
        textButton (memberOf<&E::saveButton>, "SAVE", standard, false).on (EditorPage::Output, { 660, 118, 58, 30 }),
        textButton (memberOf<&E::loadButton>, "LOAD", standard, false).on (EditorPage::Output, { 722, 118, 58, 30 }),
        custom (memberOf<&E::presetNameEditor>).on (EditorPage::Output, { 494, 156, 286, 28 }, "PRESET NAME"),
        textButton (memberOf<&E::renameButton>, "RENAME", amberOn, false).on (EditorPage::Output, { 786, 156, 68, 28 }),
        custom (memberOf<&E::profileSlotBox>).on (EditorPage::Output, { 494, 118, 160, 30 }, "PROFILE"),

        // The header: the view, the pages, the overlay.
        textButton (memberOf<&E::showAdvancedButton>, "SHOW ADVANCED", standard, true).at ({ 34, 18, 156, 28 }),
        textButton (memberOf<&E::engineTabButton>, "ENGINE", standard, true).at ({ 346, 20, 98, 24 }),
        textButton (memberOf<&E::outputTabButton>, "OUTPUT", standard, true).at ({ 452, 20, 98, 24 }),
        textButton (memberOf<&E::controlTabButton>, "CONTROL", standard, true).at ({ 770, 20, 124, 24 }),
        textButton (memberOf<&E::eqTabButton>, "EQ", standard, true).at ({ 558, 20, 98, 24 }),
        textButton (memberOf<&E::reverbTabButton>, "REVERB", standard, true).at ({ 664, 20, 98, 24 }),
        textButton (memberOf<&E::infoButton>, "INFO", standard, true).at ({ 1158, 18, 54, 24 }),
        textButton (memberOf<&E::updatesButton>, "UPDATES", cyanOn, true).at ({ 1064, 18, 90, 24 }),

        // The ENGINE and OUTPUT pages' menus and the notches.
        choice (memberOf<&E::lookaheadBox>, "lookahead").on (EditorPage::Engine, { 494, 118, 360, 30 }, "LIMITER SPEED"),
        choice (memberOf<&E::responseProfileBox>, "responseprofile").on (EditorPage::Engine, { 494, 156, 360, 30 }, "RESPONSE"),
        choice (memberOf<&E::outputTargetBox>, "outputtarget").on (EditorPage::Engine, { 494, 194, 360, 30 }, "TARGET"),
        choice (memberOf<&E::mixModeBox>, "mixmode").on (EditorPage::Engine, { 494, 232, 360, 30 }, "BEAST MODE"),
        choice (memberOf<&E::venueBox>, "venue").on (EditorPage::Engine, { 494, 270, 360, 30 }, "VENUE"),
        custom (memberOf<&E::micBox>).on (EditorPage::Engine, { 494, 308, 360, 30 }, "MIC PRESET"),
        notch (memberOf<&E::notchSlider1>, "fbfreq1").on (EditorPage::Engine, { 494, 342, 360, 30 }, "FB NOTCH 1"),
        notch (memberOf<&E::notchSlider2>, "fbfreq2").on (EditorPage::Engine, { 494, 372, 360, 30 }, "FB NOTCH 2"),
        notch (memberOf<&E::notchSlider3>, "fbfreq3").on (EditorPage::Engine, { 494, 402, 360, 30 }, "FB NOTCH 3"),
    };
    return rows;
}

const char* moduleSwitchId (Module module)
{
    switch (module)
    {
        case Module::eq:
            return "eqon";
        case Module::dynamics:
            return "dynamicson";
        case Module::saturation:
            return "saturationon";
        case Module::reverb:
            return "reverbon";
        case Module::width:
            return "widthon";
    }
    return "dynamicson";
}

juce::StringArray choicesOf (const char* id)
{
    juce::StringArray items;

    if (const auto* spec = voxtram::findParameterSpec (id))
        for (int i = 0; i < spec->choices.size; ++i)
            items.add (spec->choices.items[i]);

    return items;
}

const ControlRow& rowFor (const char* parameterId, ControlKind kind)
{
    for (const auto& row : controlRows())
        if (row.kind == kind && row.parameterId != nullptr && std::strcmp (row.parameterId, parameterId) == 0)
            return row;

    jassertfalse; // no such control
    return controlRows().front();
}

const std::vector<const char*>& greyingSwitchIds()
{
    static const std::vector<const char*> ids = []
    {
        std::vector<const char*> list { "wildcardmode", "wildcardhybridfx" };

        for (const auto module : allModules)
            list.push_back (moduleSwitchId (module));

        for (const auto& row : controlRows())
            if (row.isMacro())
                list.push_back (row.switchId);

        list.push_back ("punchknobon");
        list.push_back ("adaptivehit");
        return list;
    }();
    return ids;
}

MacroPlace macroPlace (const ControlRow& macro, bool advanced)
{
    const bool large = macro.kind == ControlKind::largeKnob;
    const int place = advanced ? macro.slot : macro.simpleSlot;
    const juce::Rectangle<int> knob =
        large ? juce::Rectangle<int> { (advanced ? 230 : 375) + 290 * place, 574, 200, 212 }
              : juce::Rectangle<int> { (advanced ? 112 : 320) + (advanced ? 128 : 160) * place, 348, 120, 128 };
    const int captionHeight = large ? 30 : 24;
    return { knob,
             { knob.getX(), large ? 540 : 316, knob.getWidth(), captionHeight },
             { knob.getX() + (knob.getWidth() - 52) / 2, large ? 788 : 478, 52, 22 } };
}

} // namespace voxtram
