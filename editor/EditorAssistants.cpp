// CALIBRATE, ANALYZE and LEARN as the editor shows them: button texts, the
// hit lights, the calibration panel and the ANALYZE box.

#include "EditorFonts.h"
#include "Palette.h"
#include "ZoreVizuroProcessorEditor.h"
#include "core/parameters/ParameterIds.h"

namespace voxtram
{
namespace
{
const char* const inputHint = "In the app, check that the input is not muted (Settings).";
// Also the mark by which followAudio knows its own status message, so that message has to end with
// exactly this text.
const char* const waitingText = "waiting for audio";

// Draws a single line within the area; the final true lets JUCE shorten text that does not fit
// with an ellipsis.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> area,
           juce::Justification j = juce::Justification::centredLeft)
{
    g.drawText (s, area, j, true);
}

juce::String percent (float proportion)
{
    // NaN and infinity have no sensible percentage and show as "0%"; 0.456 shows as "46%".
    if (! std::isfinite (proportion))
        proportion = 0.0f;

    return juce::String (juce::roundToInt (proportion * 100.0f)) + "%";
}
} // namespace
} // namespace voxtram

using namespace voxtram;

// An assistant asked for starts with the next audio block. While none has
// run for a second (the app has no device, the host's engine is stopped) the
// request waits, and its texts and the status box say so until blocks come.
void ZoreVizuroProcessorEditor::followAudio()
{
    // The block counter is only compared with the value seen last time: any difference, a restart
    // from 0 included, counts as audio running and renews the time stamp.
    const auto blocks = audioProcessor.blocksProcessed.load();
    const double now = juce::Time::getMillisecondCounterHiRes();

    if (blocks != lastBlockCount)
    {
        lastBlockCount = blocks;
        lastBlockSeenAt = now;
    }

    const bool idle = now - lastBlockSeenAt >= audioIdleMilliseconds;
    const auto* detector = audioProcessor.getHitDetector();
    // The request is read once, so the range test and the name lookup below see the same value
    // even if it changes meanwhile. Without a detector it counts as no request.
    const int learnAsked = detector != nullptr ? detector->learnRequest.load() : 0;
    const int wasWaiting = assistantsWaiting;

    // Rebuilt from nothing on every call: a bit goes as soon as blocks run again or its request is
    // gone. wasWaiting keeps the old set, to notice that the wait has ended.
    assistantsWaiting = 0;
    if (idle && audioProcessor.calibrateRequested.load())
        assistantsWaiting |= waitingCalibrate;
    if (idle && audioProcessor.analyzeRequested.load())
        assistantsWaiting |= waitingAnalyze;
    // Only 1 to 3 name a sound, which also keeps learnAsked - 1 inside learnNames further down.
    if (idle && learnAsked >= 1 && learnAsked <= 3)
        assistantsWaiting |= waitingLearn;

    if (assistantsWaiting != 0)
    {
        static const char* const learnNames[] = { "LEARN KICK", "LEARN SNARE", "LEARN HI-HAT" };
        juce::StringArray names;
        if ((assistantsWaiting & waitingCalibrate) != 0)
            names.add ("CALIBRATE");
        if ((assistantsWaiting & waitingAnalyze) != 0)
            names.add ("ANALYZE");
        if ((assistantsWaiting & waitingLearn) != 0)
            names.add (learnNames[learnAsked - 1]);

        // Set again on each call while the wait lasts. With CALIBRATE and a snare LEARN pending it
        // reads "CALIBRATE, LEARN SNARE: waiting for audio".
        setStatusMessage (names.joinIntoString (", ") + ": " + waitingText);
    }
    else if (wasWaiting != 0 && statusMessage.endsWith (waitingText))
    {
        // Zeroes the count only if the waiting text is still the one in the status box, so a newer
        // message keeps its own count.
        statusMessageTicks = 0;
    }
}

void ZoreVizuroProcessorEditor::assistantTick()
{
    // Comes first because the button texts below read assistantsWaiting, as do
    // updateAssistantButtons and both drawing methods.
    followAudio();

    // learning is the sound being learned, 1 to 3 in the order of the buttons below; learned holds
    // one bit per sound, bit 0 for the kick and bit 2 for the hi-hat.
    const int learning = audioProcessor.getLearnMode();
    const int learnHeard = audioProcessor.getLearnHitsHeard();
    const int learned = audioProcessor.getLearnedMask();

    // For each sound: its button, the prefix of the count shown during a pass, and the text at
    // rest. The names must match rows of the control table.
    const std::tuple<juce::Button*, const char*, const char*> learnButtons[] = {
        { &control<juce::Button> ("learnKickButton"), "KICK ", "LEARN KICK" },
        { &control<juce::Button> ("learnSnareButton"), "SNARE ", "LEARN SNARE" },
        { &control<juce::Button> ("learnHiHatButton"), "HI-HAT ", "LEARN HI-HAT" },
    };

    for (int c = 1; c <= 3; ++c)
    {
        const auto& [button, word, idle] = learnButtons[c - 1];
        // waitingLearn is set only when followAudio found a detector, so the && keeps
        // getHitDetector() from being dereferenced while it is null.
        const bool waiting = (assistantsWaiting & waitingLearn) != 0 && audioProcessor.getHitDetector()->learnRequest.load() == c;
        // Waiting comes before the running count, and the count before the resting text. With
        // learning at 2 and three hits heard, the second button reads "SNARE 3/" and the number
        // wanted; with learned at 2 (bit 1) it rests as "LEARN SNARE *".
        const auto wanted = waiting         ? juce::String (waitingText).toUpperCase()
                            : learning == c ? word + juce::String (learnHeard) + "/" + juce::String (HitDetector::passHitsWanted)
                                            : juce::String (idle) + ((learned & (1 << (c - 1))) != 0 ? " *" : "");
        if (button->getButtonText() != wanted)
            button->setButtonText (wanted);
    }

    if (auto& clear = control<juce::Button> ("clearLearnButton"); clear.getButtonText() != "CLEAR")
        clear.setButtonText ("CLEAR");

    // The lights fade before a new hit is applied, so a fresh hit is drawn at its full 1.0. Each
    // tick keeps 86%: after five ticks about 0.47 is left.
    for (auto& flash : hitFlash)
        flash = juce::jmax (0.0f, flash * 0.86f);

    // A sound being learned overrides the detected one: during a kick LEARN a strong enough hit
    // lights K, whatever class was detected. A detected class outside 1 to 3 becomes 0, no sound.
    int h = learning;
    if (h <= 0)
    {
        const int detected = audioProcessor.detectedHitClass.load();
        h = detected >= 1 && detected <= 3 ? detected : 0;
    }

    // h counts from 1 and the lights from 0. The range is tested here too because a value from
    // getLearnMode() has not been limited above.
    if (audioProcessor.detectedHitStrength.load() > 0.24f && h >= 1 && h <= 3)
        hitFlash[(size_t) h - 1] = 1.0f;

    if (audioProcessor.calibrating.load())
    {
        static const char* const analysing[] = { "Listening for Kick / Snare / Hi-Hat...", "Analyzing Kick transients...",
                                                 "Analyzing Snare transients...", "Analyzing Hi-Hat transients..." };
        // An h of 0 picks the general line, 1 to 3 the sound's own. drawCalibrationPanel shows
        // this text and falls back to its own wording while it is still empty.
        listeningStatusText = analysing[h >= 1 && h <= 3 ? h : 0];
    }
    else
    {
        listeningStatusText.clear();
    }
}

void ZoreVizuroProcessorEditor::updateAssistantButtons()
{
    // Each flag is read once, so the toggle state, the texts and the end-of-run tests below agree
    // within this call.
    const bool calibrating = audioProcessor.calibrating.load();
    const bool analyzing = audioProcessor.analyzing.load();
    auto& calibrateButton = control<juce::Button> ("calibrateButton");
    auto& analyzeButton = control<juce::Button> ("analyzeButton");

    // No notification: the button only shows the processor's state here, and a notification could
    // run its click handler.
    calibrateButton.setToggleState (calibrating, juce::dontSendNotification);
    if (calibrateButton.getButtonText() != "CALIBRATE")
        calibrateButton.setButtonText ("CALIBRATE");

    analyzeButton.setToggleState (analyzing, juce::dontSendNotification);
    // A running pass wins over a waiting one: at a progress of 0.4 the button reads "ANALYZE 40%".
    const auto analyzeText = analyzing ? "ANALYZE " + percent (audioProcessor.analyzeProgress.load())
                             : (assistantsWaiting & waitingAnalyze) != 0 ? "ANALYZE: " + juce::String (waitingText).toUpperCase()
                                                                         : juce::String ("ANALYZE");
    if (analyzeButton.getButtonText() != analyzeText)
        analyzeButton.setButtonText (analyzeText);

    // A request made while bypassed would wait and then rewrite parameters
    // whenever bypass goes off: the assistants wait for the signal instead.
    const bool bypassed = audioProcessor.apvts.getRawParameterValue (ids::bypass)->load() > 0.5f;
    calibrateButton.setEnabled (! bypassed);
    analyzeButton.setEnabled (! bypassed);

    // A run that heard nothing says so where the performer looks.
    if (wasCalibrating && ! calibrating && audioProcessor.calibrateNoInput.load())
        setStatusMessage ("CALIBRATE heard no input: nothing was changed");
    // Like the test above, this holds only on the call that first sees the run ended, so the
    // message is set once and not on every call.
    if (wasAnalyzing && ! analyzing && audioProcessor.analyzeNoInput.load())
        setStatusMessage ("ANALYZE heard no input: nothing was changed");

    // Stored last: updating these before the tests would hide the change from running to ended.
    wasCalibrating = calibrating;
    wasAnalyzing = analyzing;
}

juce::String ZoreVizuroProcessorEditor::audioHint() const
{
    return audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone
               ? "Choose an audio device in the app's Settings."
               : "Start the host's audio engine.";
}

// Draws one of five states, the order giving the priority: running, waiting, no input, done, then
// the instructions. Testing the current request first keeps a flag left from the last run from
// covering it.
void ZoreVizuroProcessorEditor::drawCalibrationPanel (juce::Graphics& g)
{
    // In the advanced view the big knobs take the lower left, so the panel
    // sits under the title there.
    const auto p = calibrationPanelArea (advancedShown);
    const auto accent = advancedShown ? palette::orange : palette::cyan;

    g.setColour (palette::panel);
    g.fillRoundedRectangle (p, 6.0f);

    if (audioProcessor.calibrating.load())
    {
        // Read once, so the percentage and the bar show the same progress.
        const float progress = audioProcessor.calibrateProgress.load();
        g.setColour (palette::orange);
        g.setFont (voxtram::condensedFont (14.0f));
        text (g, "LISTENING " + percent (progress), { p.getX() + 12, p.getY() + 8, p.getWidth() - 24, 20 });
        g.setColour (palette::hintText);
        g.setFont (voxtram::uiFont (12.0f, false));
        text (g, "Keep beatboxing in your normal volume.", { p.getX() + 12, p.getY() + 30, p.getWidth() - 24, 18 });
        g.setColour (palette::secondaryText);
        g.setFont (voxtram::uiFont (11.5f, false));
        text (g, listeningStatusText.isEmpty() ? juce::String ("Listening for kick/snare/hi-hat...") : listeningStatusText,
              { p.getX() + 12, p.getY() + 48, p.getWidth() - 24, 16 });

        const char* const labels[] = { "K", "S", "H" };
        for (int i = 0; i < 3; ++i)
        {
            // Chips are 62 wide at a step of 68, which leaves gaps of 6: they start 12, 80 and 148
            // from the panel's left edge.
            const float x = p.getX() + 12.0f + 68.0f * (float) i, y = p.getY() + 64.0f;
            g.setColour (palette::chip);
            g.fillRoundedRectangle (x, y, 62.0f, 16.0f, 6.0f);
            // A light at rest keeps an alpha of 0.12 and stays faintly visible; a fresh hit gives
            // 0.88 + 0.12 = 1, and a flash of 0.5 gives 0.56.
            g.setColour (accent.withAlpha (juce::jlimit (0.08f, 1.0f, hitFlash[(size_t) i] * 0.88f + 0.12f)));
            g.fillEllipse (x + 4.0f, y + 3.0f, 9.0f, 9.0f);
            g.setColour (palette::chipText);
            g.setFont (voxtram::uiFont (10.5f, true));
            text (g, labels[i], { x + 16.0f, y, 44.0f, 16.0f });
        }

        const juce::Rectangle<float> track { p.getX() + 12, p.getBottom() - 18, p.getWidth() - 24, 6 };
        g.setColour (palette::chip);
        g.fillRoundedRectangle (track, 3.0f);
        g.setColour (palette::orange);
        // Cut down to whole pixels: a track 200 wide at 0.333 is filled for 66.
        g.fillRoundedRectangle (track.withWidth ((float) juce::jmax (0, (int) (track.getWidth() * progress))), 3.0f);
        return;
    }

    // The waiting and result texts sit in this inset area, in rows 0, 24, 44 and 62 below its top;
    // the instructions are placed from the panel itself.
    const auto q = p.reduced (12.0f, 6.0f);

    if ((assistantsWaiting & waitingCalibrate) != 0)
    {
        g.setColour (accent);
        g.setFont (voxtram::condensedFont (13.0f));
        text (g, juce::String (waitingText).toUpperCase(), { q.getX(), q.getY(), q.getWidth(), 18 });
        g.setColour (palette::lightText);
        g.setFont (voxtram::uiFont (12.0f, false));
        text (g, "CALIBRATE starts when audio arrives.", { q.getX(), q.getY() + 24, q.getWidth(), 18 });
        g.setColour (palette::mutedText);
        g.setFont (voxtram::uiFont (11.0f, false));
        text (g, audioHint(), { q.getX(), q.getY() + 44, q.getWidth(), 18 });
        return;
    }

    // Tested before calibrateDone, so a run without input shows no figures even if both flags are
    // set.
    if (audioProcessor.calibrateNoInput.load())
    {
        g.setColour (accent);
        g.setFont (voxtram::condensedFont (13.0f));
        text (g, "NO INPUT", { q.getX(), q.getY(), q.getWidth(), 18 });
        g.setColour (palette::lightText);
        g.setFont (voxtram::uiFont (12.0f, false));
        text (g, "CALIBRATE heard nothing; no setting was changed.", { q.getX(), q.getY() + 24, q.getWidth(), 18 });
        g.setColour (palette::mutedText);
        g.setFont (voxtram::uiFont (11.0f, false));
        text (g, inputHint, { q.getX(), q.getY() + 44, q.getWidth(), 18 });
        g.setColour (palette::faintText);
        g.setFont (voxtram::uiFont (10.5f, false));
        text (g, "Press CALIBRATE to re-run", { q.getX(), q.getY() + 62, q.getWidth(), 18 });
        return;
    }

    if (audioProcessor.calibrateDone.load())
    {
        // A reference, not a copy: each figure is loaded on its own while painting. The one
        // labelled AUTO is smart.
        const auto& r = audioProcessor.calibrateResult;
        g.setColour (accent);
        g.setFont (voxtram::condensedFont (13.0f));
        text (g, "CALIBRATED", { q.getX(), q.getY(), q.getWidth(), 18 });
        g.setColour (palette::lightText);
        g.setFont (voxtram::uiFont (12.0f, false));
        text (g,
              "GATE " + percent (r.gate.load()) + "   LOUD " + percent (r.loudness.load()) + "   AUTO "
                  + percent (r.smart.load()),
              { q.getX(), q.getY() + 24, q.getWidth(), 18 });
        g.setColour (palette::mutedText);
        g.setFont (voxtram::uiFont (11.0f, false));
        text (g, "Noise floor " + juce::String (r.floorDb.load(), 1) + " dB   Peak " + juce::String (r.peakDb.load(), 1) + " dB",
              { q.getX(), q.getY() + 44, q.getWidth(), 18 });
        g.setColour (palette::faintText);
        g.setFont (voxtram::uiFont (10.5f, false));
        text (g, "Press CALIBRATE to re-run", { q.getX(), q.getY() + 62, q.getWidth(), 18 });
        return;
    }

    g.setColour (palette::hintText);
    g.setFont (voxtram::uiFont (12.5f, false));
    // The y given here is the baseline of the first line, not the top of a box as in the other
    // states.
    g.drawMultiLineText (
        "Press CALIBRATE and beatbox 4 sec.\nAuto-sets Gate, Loud and Smart.\nTip: keep your normal performance volume.",
        (int) p.getX() + 12, (int) p.getY() + 18, (int) p.getWidth() - 24, juce::Justification::left);
}

// The states have the same priority as in drawCalibrationPanel, and each returns once drawn, so
// exactly one set of texts is painted in the box.
void ZoreVizuroProcessorEditor::drawAnalyzeBox (juce::Graphics& g)
{
    const auto box = analyzeBoxArea; // at the foot of the ENGINE page
    g.setColour (palette::field);
    g.fillRoundedRectangle (box, 6.0f);
    const auto in = box.reduced (12.0f, 8.0f);

    if (audioProcessor.analyzing.load())
    {
        const float progress = audioProcessor.analyzeProgress.load();
        g.setColour (palette::orange);
        g.setFont (voxtram::condensedFont (12.6f));
        text (g, "ANALYZE: measuring input (5 seconds)", { in.getX(), in.getY(), in.getWidth(), 18 });
        g.setColour (palette::secondaryText);
        g.setFont (voxtram::uiFont (11.5f, false));
        text (g, "Perform normally; RMS and peak are tracked at the plugin input.",
              { in.getX(), in.getY() + 20, in.getWidth(), 34 });
        const juce::Rectangle<float> track { in.getX(), in.getY() + 48, in.getWidth(), 6 };
        g.setColour (palette::chip);
        g.fillRoundedRectangle (track, 3.0f);
        g.setColour (palette::orange);
        // At least 4 pixels are filled, so the bar can be seen from the start, before there is
        // progress to show.
        g.fillRoundedRectangle (track.withWidth ((float) juce::jmax (4, (int) (in.getWidth() * progress))), 3.0f);
        g.setColour (palette::caption);
        g.setFont (voxtram::uiFont (11.0f, false));
        // Drawn after the bar because its area, 46 to 60 below the top, covers the bar's 48 to 54;
        // drawn earlier, the figure would be painted over where they meet.
        text (g, percent (progress), { in.getX(), in.getY() + 46, in.getWidth(), 14 }, juce::Justification::centredRight);
        return;
    }

    if ((assistantsWaiting & waitingAnalyze) != 0)
    {
        g.setColour (palette::orange);
        g.setFont (voxtram::condensedFont (12.6f));
        text (g, "ANALYZE: " + juce::String (waitingText).toUpperCase(), { in.getX(), in.getY(), in.getWidth(), 18 });
        g.setColour (palette::lightText);
        g.setFont (voxtram::uiFont (11.4f, false));
        text (g, "No audio block has run: ANALYZE starts when audio arrives.", { in.getX(), in.getY() + 20, in.getWidth(), 18 });
        g.setColour (palette::caption);
        // Only the colour changes between these two texts; Graphics keeps the font set above until
        // the next setFont.
        text (g, audioHint(), { in.getX(), in.getY() + 36, in.getWidth(), 14 });
        return;
    }

    if (audioProcessor.analyzeNoInput.load())
    {
        g.setColour (palette::orange);
        g.setFont (voxtram::condensedFont (12.6f));
        text (g, "ANALYZE: NO INPUT", { in.getX(), in.getY(), in.getWidth(), 18 });
        g.setColour (palette::lightText);
        g.setFont (voxtram::uiFont (11.4f, false));
        text (g, "Nothing reached the input in 5 seconds; no setting was changed.",
              { in.getX(), in.getY() + 20, in.getWidth(), 18 });
        g.setColour (palette::caption);
        text (g, inputHint, { in.getX(), in.getY() + 36, in.getWidth(), 14 });
        return;
    }

    if (audioProcessor.analyzeDone.load())
    {
        const auto& r = audioProcessor.analyzeResult;
        g.setColour (palette::orange);
        g.setFont (voxtram::condensedFont (12.6f));
        text (g, "ANALYZE: last pass", { in.getX(), in.getY(), in.getWidth(), 18 });
        g.setFont (voxtram::uiFont (11.4f, false));
        g.setColour (palette::lightText);
        text (g,
              "Est. program ~ " + juce::String (r.lufsEstimate.load(), 1) + " LUFS   RMS " + juce::String (r.rmsDb.load(), 1)
                  + " dB   Peak " + juce::String (r.peakDb.load(), 1) + " dB",
              { in.getX(), in.getY() + 20, in.getWidth(), 18 });
        g.setColour (palette::caption);
        // Fixed wording, not read from the result: change it together with what an ANALYZE pass
        // applies.
        text (g, "Applied: YouTube -14 target, limiter on, transient shaper on.",
              { in.getX(), in.getY() + 36, in.getWidth(), 14 });
        // The ceiling is a figure in dB with two decimals; attack and sustain are proportions, so
        // 0.35 shows as "35%".
        text (g,
              "Limiter ceiling " + juce::String (r.ceiling.load(), 2) + " dB   Attack " + percent (r.attack.load())
                  + "   Sustain " + percent (r.sustain.load()),
              { in.getX(), in.getY() + 50, in.getWidth(), 16 });
        return;
    }

    // Reached when no pass is running or waiting and none has left a result to show.
    g.setColour (palette::mutedText);
    g.setFont (voxtram::condensedFont (12.4f));
    text (g, "ANALYZE", { in.getX(), in.getY(), in.getWidth(), 16 });
    g.setColour (palette::secondaryText);
    g.setFont (voxtram::uiFont (11.2f, false));
    text (g,
          "Captures 5 seconds of input level (RMS + peak), then sets limiter ceiling and transient Attack/Sustain toward a "
          "stable -14 LUFS-style balance.",
          { in.getX(), in.getY() + 18, in.getWidth(), 46 });
}
