#pragma once

#include "CustomSliders.h"
#include "KnobLookAndFeel.h"
#include "UiLookAndFeel.h"

#include "../core/ZoreVizuroProcessor.h"

#include <array>
#include <memory>
#include <vector>

// The pages of the advanced view.
enum class EditorPage
{
    None = 0,
    Engine = 1,
    Output = 2,
    Eq = 3,
    Reverb = 4,
    Control = 5
};

// The single window: every control the performer touches, bound to the
// processor's parameters, laid out on a 1240 x 840 design canvas that is
// scaled to the window. The members are declared in an order that matters:
// the look-and-feels come first so they outlive every control, and the
// attachments come after every control so they go first. The controls are
// public so that tests and tools can reach them by name.
class ZoreVizuroProcessorEditor
    : public juce::AudioProcessorEditor
    , private juce::Timer
    , private juce::AudioProcessorValueTreeState::Listener
{
public:
    using UiLookAndFeel = voxtram::UiLookAndFeel;
    using KnobLookAndFeel = voxtram::KnobLookAndFeel;
    using PercentSlider = voxtram::PercentSlider;
    using DecibelSlider = voxtram::DecibelSlider;
    using FeedbackNotchSlider = voxtram::FeedbackNotchSlider;

    static constexpr int designWidth = 1240, designHeight = 840;

    explicit ZoreVizuroProcessorEditor (ZoreVizuroProcessor&);
    ~ZoreVizuroProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    // The view: simple or advanced, and the open page of the advanced view.
    void showView (bool advanced, EditorPage page);
    bool isAdvancedShown() const noexcept { return advancedShown; }
    EditorPage getCurrentPage() const noexcept { return currentPage; }

    // The canvas mapping of the last layout.
    float getDesignScale() const noexcept { return designScale; }
    juce::Point<int> getDesignOffset() const noexcept { return { designOffsetX, designOffsetY }; }

    // The parameters whose changes re-evaluate the controls' states.
    static const std::array<const char*, 20> listenedParameterIds;

private:
    ZoreVizuroProcessor& audioProcessor;

public:
    KnobLookAndFeel knobLookAndFeel;
    UiLookAndFeel uiLookAndFeel;

    PercentSlider gateKnob, smackKnob, loudKnob, widthKnob, airKnob, smartKnob, liveKnob, flavourKnob, beastKnob, subKnob,
        detailKnob;

    PercentSlider adaptMixSlider, eqAmountSlider, dynAmountSlider, satAmountSlider, revAmountSlider, widthAmountSlider,
        limAmountSlider, antiPopSlider, makeupSlider, subHarmSlider, adaptMixPathSlider, transientAttackSlider,
        transientSustainSlider;

    juce::Label transientHeaderLabel;
    std::array<juce::Label, 2> transientLabels;
    juce::Label pathHeaderLabel;
    std::array<juce::Label, 4> pathLabels;

    juce::ComboBox speakerBox, outputPadBox;

    juce::Label chainHeaderLabel;
    std::array<juce::Label, 6> chainLabels;

    DecibelSlider inputGainSlider, eqLowSlider, eqMidSlider, eqHighSlider;

    PercentSlider liveAmountSlider, liveWidthSlider, liveDuckSlider, flavourAmountSlider, flavourWidthSlider, flavourDuckSlider;
    juce::Slider liveDecaySlider, liveDampingSlider, liveLowCutSlider, flavourDecaySlider, flavourDampingSlider,
        flavourLowCutSlider;

    DecibelSlider outputGainSlider, ceilingSlider;

    juce::ToggleButton bypassButton, voiceModeButton, wildcardButton, wildcardHybridButton, cuppedButton, popFilterButton,
        learnPercussionButton, autoGainButton, eqModuleButton, dynModuleButton, satModuleButton, revModuleButton,
        widthModuleButton, limModuleButton, linearPhaseButton, gateKnobOnButton, smackKnobOnButton, punchKnobOnButton,
        loudKnobOnButton, widthKnobOnButton, airKnobOnButton, smartKnobOnButton, liveKnobOnButton, flavourKnobOnButton,
        beastKnobOnButton, subKnobOnButton, detailKnobOnButton;

    juce::TextButton showAdvancedButton, engineTabButton, outputTabButton, controlTabButton, eqTabButton, reverbTabButton,
        calibrateButton, analyzeButton, helpButton, learnKickButton, learnSnareButton, learnHiHatButton, clearLearnButton,
        defaultButton, factoryPresetButton, saveButton, loadButton, renameButton;
    juce::TextEditor presetNameEditor;
    juce::TextButton infoButton, updatesButton;

    juce::ComboBox lookaheadBox, profileSlotBox, responseProfileBox, outputTargetBox, mixModeBox, venueBox, micBox;

    FeedbackNotchSlider notchSlider1, notchSlider2, notchSlider3;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::array<std::unique_ptr<ButtonAttachment>, 27> buttonAttachments;
    std::array<std::unique_ptr<ComboBoxAttachment>, 7> comboBoxAttachments;
    std::array<std::unique_ptr<SliderAttachment>, 3> notchAttachments;

    // View state
    float designScale = 1.0f;
    int designOffsetX = 0, designOffsetY = 0;
    bool advancedShown = false;
    EditorPage currentPage = EditorPage::None;
    bool infoShown = false, updatesShown = false, helpShown = false;

    // Workflow state
    juce::String statusMessage;
    int statusMessageTicks = 0;

    // The controls laid out on the design canvas, in the order they were
    // added; only these take the design transform.
    std::vector<juce::Component*> designControls;

    // Parameter changes from any thread re-evaluate the controls on the
    // message thread.
    struct ControlStateRefresh : juce::AsyncUpdater
    {
        explicit ControlStateRefresh (ZoreVizuroProcessorEditor& e) : editor (e) { }
        void handleAsyncUpdate() override { editor.updateControlStates(); }
        ZoreVizuroProcessorEditor& editor;
    };

    ControlStateRefresh controlStateRefresh { *this };

    // Tooltips show in the editor's own window.
    juce::TooltipWindow tooltipWindow { this };

    struct ToggleRow;
    struct TextButtonRow;
    static const std::array<ToggleRow, 27>& toggleRows();
    static const std::array<TextButtonRow, 20>& textButtonRows();

    void show (juce::Component&);
    void attach (juce::Slider&, const char* parameterId);
    void setUpKnob (PercentSlider&, bool large);
    void setUpLinear (juce::Slider&, double low, double high, double interval, int decimals, const juce::String& suffix);
    void setUpDetail (juce::Slider&, double low, double high, double interval);
    void setUpBlend (PercentSlider&, const char* parameterId, const char* tooltip);
    void setUpChoice (juce::ComboBox&, const juce::StringArray& items, int firstId = 1);
    void setUpChoice (juce::ComboBox&, const char* parameterId);
    void setUpHeader (juce::Label&, const juce::String& text);
    void setUpItem (juce::Label&, const juce::String& text);
    void setUpToggles (int first, int last);
    void setUpTextButtons (int first, int last);

    void selectMicrophone();
    void syncMicrophoneBox();

    void updateControlStates();
    void updatePageVisibility();
    void layOutControls();
    void applyDesignTransform();

    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoreVizuroProcessorEditor)
};
