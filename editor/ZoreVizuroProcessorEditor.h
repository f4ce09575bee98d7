#pragma once

#include "CustomSliders.h"
#include "EditorControls.h"
#include "HitLane.h"
#include "KnobLookAndFeel.h"
#include "UiLookAndFeel.h"

#include "core/ZoreVizuroProcessor.h"

#include <array>
#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

// The single window: every control the performer touches, bound to the
// processor's parameters, laid out on a 1240 x 840 design canvas that is
// scaled to the window. The editor makes its controls from one table
// (EditorControls.h) and owns them; tests and tools find them by name.
class ZoreVizuroProcessorEditor
    : public juce::AudioProcessorEditor
    , private juce::Timer
    , private juce::AudioProcessorValueTreeState::Listener
{
public:
    using EditorPage = voxtram::EditorPage;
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

    // The INFO overlay, with the control guide or the changelog, as INFO and
    // UPDATES leave it; and the calibration panel, as "i" leaves it.
    void showOverlay (bool info, bool changelog);
    void showCalibrationPanel (bool shown);
    EditorPage getCurrentPage() const noexcept { return currentPage; }

    // The canvas mapping of the last layout.
    float getDesignScale() const noexcept { return designScale; }
    juce::Point<int> getDesignOffset() const noexcept { return { designOffsetX, designOffsetY }; }

    // One tick of the 60 Hz timer: the wave, the microphone menu, the slot
    // panel, the status countdown, the assistants' texts and lights, the
    // controls' states when something they depend on changed, and a repaint.
    void tick();

    // What the performer sees of the assistants and the slot actions.
    static constexpr int statusMessageLife = 140; // ticks
    void setStatusMessage (const juce::String& text, int life = statusMessageLife);
    const juce::String& getStatusMessage() const noexcept { return statusMessage; }
    int getStatusMessageTicks() const noexcept { return statusMessageTicks; }
    // The assistants asked for while no audio block has run for a second:
    // they wait for audio, and the editor says so.
    static constexpr double audioIdleMilliseconds = 1000.0;
    enum WaitingAssistant
    {
        waitingCalibrate = 1,
        waitingAnalyze = 2,
        waitingLearn = 4
    };
    int getAssistantsWaitingForAudio() const noexcept { return assistantsWaiting; }

    // Where the parts that change on their own are painted (design canvas).
    inline static const juce::Rectangle<float> mainStatusBox { 470.0f, 130.0f, 300.0f, 24.0f };
    inline static const juce::Rectangle<float> outputPageStatusBox { 494.0f, 424.0f, 360.0f, 24.0f };
    inline static const juce::Rectangle<float> analyzeBoxArea { 56.0f, 500.0f, 1128.0f, 68.0f }; // ENGINE page
    static juce::Rectangle<float> calibrationPanelArea (bool advanced)
    {
        return { 34.0f, advanced ? 212.0f : 662.0f, 346.0f, 94.0f }; // under the knobs, or under the title
    }

    // What the last tick repainted (design canvas areas): at rest, only the
    // moving wave every other tick.
    const juce::Array<juce::Rectangle<float>>& getLastTickRepaints() const noexcept { return tickRepaints; }
    // The hits heard lately, over the knobs of both views (design canvas).
    inline static const juce::Rectangle<int> hitLaneArea { 300, 246, 640, 50 };
    voxtram::HitLane& getHitLane() noexcept { return hitLane; }

    float getHitFlash (int hitClass) const noexcept { return hitFlash[(size_t) juce::jlimit (1, 3, hitClass) - 1]; }
    float getGlowLevel() const noexcept { return glowLevel; }
    float getGlowPhase() const noexcept { return glowPhase; }
    bool isInfoShown() const noexcept { return infoShown; }
    bool isUpdatesShown() const noexcept { return updatesShown; }

    // Where the control guide's entries go in a column of the overlay.
    static constexpr int maxGuideEntries = 16;
    static std::array<juce::Rectangle<int>, maxGuideEntries> guideEntryAreas (int count, juce::Rectangle<int> column);

    // The parameters whose changes re-evaluate the controls' states.
    static const std::vector<const char*>& listenedParameterIds() { return voxtram::greyingSwitchIds(); }

    // The controls, made from the table (voxtram::controlRows()) and found
    // by their row or their row's name.
    juce::Component& control (const voxtram::ControlRow& row) const { return *controls[voxtram::rowIndex (row)]; }
    juce::Component* findControl (std::string_view name) const;

    template <typename ControlType = juce::Component>
    ControlType& control (std::string_view name) const
    {
        auto* found = dynamic_cast<ControlType*> (findControl (name));
        jassert (found != nullptr); // no control of that name and type
        return *found;
    }

private:
    ZoreVizuroProcessor& audioProcessor;

public:
    KnobLookAndFeel knobLookAndFeel;
    UiLookAndFeel uiLookAndFeel;

private:
    // One per row of the table, in its order: declared after the
    // look-and-feels so that they outlive every control, and before the
    // attachments so that those go first.
    std::vector<std::unique_ptr<juce::Component>> controls;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<ComboBoxAttachment>> choiceAttachments;

    // View state
    float designScale = 1.0f;
    int designOffsetX = 0, designOffsetY = 0;
    bool advancedShown = false;
    EditorPage currentPage = EditorPage::None;
    bool infoShown = false, updatesShown = false, helpShown = false;

    // Workflow state
    juce::String statusMessage;
    int statusMessageTicks = 0;
    float glowLevel = 0.0f, glowPhase = 0.0f;
    std::array<float, 3> hitFlash {};
    juce::String listeningStatusText;
    bool nameBeingEdited = false;
    bool wasCalibrating = false, wasAnalyzing = false;
    uint32_t lastBlockCount = 0;
    double lastBlockSeenAt = juce::Time::getMillisecondCounterHiRes();
    int assistantsWaiting = 0;

    // What the last tick painted of the parts that change on their own.
    bool statusShown = false;
    unsigned int waveTicks = 0;
    juce::Array<juce::Rectangle<float>> tickRepaints;
    int calibrationLook = -1, analyzeLook = -1;

    // Set by parameter changes on any thread; the next tick re-evaluates the
    // controls. The tick also watches bypass, which nobody listens to.
    std::atomic<bool> controlStatesDirty { true };
    float lastBypass = -1.0f;

    voxtram::HitLane hitLane { audioProcessor };

    // Tooltips show in the editor's own window.
    juce::TooltipWindow tooltipWindow { this };

    static std::unique_ptr<juce::Component> makeControl (const voxtram::ControlRow&);
    void setUp (const voxtram::ControlRow&);
    void setUpNameField();
    void setUpSlotMenu();
    void setUpMicrophoneMenu();
    void setUpActions();
    void bind (juce::Component&, const char* parameterId);
    void setUpKnob (juce::Slider&, bool large);
    void setUpLinear (juce::Slider&, int decimals, const juce::String& unit);
    void setUpBlend (juce::Slider&);
    void setUpLabel (juce::Label&, const juce::String& text, bool header);
    void setUpTextButton (juce::TextButton&, const voxtram::ControlRow&);
    static void styleMenu (juce::ComboBox&);

    void selectMicrophone();
    void syncMicrophoneBox();

    // The slot panel and presets
    int selectedSlot() const;
    void saveSelectedSlot();
    void loadSelectedSlot();
    void renameSelectedSlot();
    void refreshProfilePanel();

    // The assistants
    void assistantTick();
    void followAudio();
    juce::String audioHint() const;
    void updateAssistantButtons();
    void drawCalibrationPanel (juce::Graphics&);
    void drawAnalyzeBox (juce::Graphics&);

    // Painting
    void advanceGlow();
    void repaintWhatMoves();
    void repaintDesignArea (juce::Rectangle<float> area);
    void paintWave (juce::Graphics&);
    void paintPage (juce::Graphics&);
    void paintKnobCaptions (juce::Graphics&);
    void paintStatusBox (juce::Graphics&, juce::Rectangle<float> box, juce::Colour fill);
    void paintInfoOverlay (juce::Graphics&);
    static void drawGuideEntry (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title,
                                const juce::String& description);
    bool mainViewShown() const noexcept { return ! infoShown && ! (advancedShown && currentPage != EditorPage::None); }

    void updateControlStates();
    void updatePageVisibility();
    void layOutControls();
    void applyDesignTransform();

    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoreVizuroProcessorEditor)
};

namespace voxtram
{
// Makes ZoreVizuroProcessor::createEditor() open this editor (the plug-in's
// entry point does; so does anything else that wants the processor's own).
void installEditor() noexcept;
} // namespace voxtram
