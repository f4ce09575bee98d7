#pragma once

#include "core/strip/ChannelStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace voxtram
{

// What the strip heard in the last few seconds: each hit a mark on a lane,
// its class's letter in its colour, larger the louder, the newest at the
// right. A click on a mark offers what the hit should have been (Kick,
// Snare, Hi-hat, Inward K, Not a hit): the choice teaches the hit engine and
// the mark changes; UNDO takes the last correction back. It repaints only
// while marks move across it.
class HitLane : public juce::Component
{
public:
    static constexpr double secondsShown = 3.0;

    explicit HitLane (ChannelStrip& strip);

    // From the editor's tick: reads what was heard and repaints when
    // something moved or changed. True when it repainted.
    bool update();

    // The marks as drawn, newest last (for tests).
    struct Mark
    {
        uint32_t number = 0;
        int hitClass = 0;
        bool corrected = false;
        juce::Point<float> centre;
        float radius = 0.0f;
    };
    const std::vector<Mark>& marks() const noexcept { return shown; }

    // The choices a click on a mark offers, as the menu's item IDs: the
    // class + 1 (Not a hit is 1).
    static constexpr int menuIdFor (int hitClass) noexcept { return hitClass + 1; }
    void correct (uint32_t number, int hitClass);

    juce::TextButton& undoButton() noexcept { return undo; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void layOutMarks();
    const Mark* markAt (juce::Point<float> position) const;

    ChannelStrip& strip;
    std::array<HitLog::Entry, HitLog::capacity> entries {};
    int entryCount = 0;
    std::vector<Mark> shown;
    juce::TextButton undo { "UNDO" };
    int ticks = 0;
    size_t lastSignature = 0;
};

} // namespace voxtram
