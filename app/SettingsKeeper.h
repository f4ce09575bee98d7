#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace voxtram
{

// Keeps a settings file up to date with values that change while the app
// runs, so that a crash, a kill or a flat battery loses at most the last
// second or two. Each kept value is read by a function on the message thread
// a few times a second; once the values have stood still for `settle` (or
// have kept changing for `longest`), the changed ones go into the file and
// the file is saved: written to a temporary file beside it, flushed to disk
// and renamed over the old one, so that the file on disk is always a whole
// earlier one. The file must not save itself on a timer of its own.
class SettingsKeeper : private juce::Timer
{
public:
    struct Timing
    {
        int pollMilliseconds = 200;
        double settleMilliseconds = 1000.0;
        double longestMilliseconds = 5000.0;
    };

    using Reader = std::function<juce::String()>;

    explicit SettingsKeeper (juce::PropertiesFile& file);
    SettingsKeeper (juce::PropertiesFile& file, Timing timing);
    ~SettingsKeeper() override;

    // A value kept under `key`: what the file holds now counts as saved.
    void keep (const juce::String& key, Reader reader);

    void start() { startTimer (timing.pollMilliseconds); }
    void stop() { stopTimer(); }

    // One look at the values at `now` (milliseconds on any steady clock);
    // saves when they are due. The timer calls it; tests call it directly.
    void poll (double now);

    // Writes the values as they are now, whatever the timing.
    bool saveNow();

    int getSaveCount() const noexcept { return saves; }
    int getFailedSaveCount() const noexcept { return failedSaves; }

private:
    void timerCallback() override;
    juce::StringArray readAll() const;
    bool write (const juce::StringArray& values);

    juce::PropertiesFile& file;
    Timing timing;
    juce::StringArray keys;
    std::vector<Reader> readers;
    juce::StringArray written, lastRead;
    double lastChangeAt = 0.0, firstUnsavedAt = -1.0;
    int saves = 0, failedSaves = 0;
};

// What the app does with its settings file before it starts: a file that
// cannot be read, or a saved plug-in state that `stateIsReadable` refuses, is
// copied aside (NAME.settings.damaged) and left out, so the app starts with
// defaults. Temporary files an interrupted save left beside it are removed.
// Returns a message for the performer, or nothing when all was well.
juce::String checkSettingsAtLaunch (juce::PropertiesFile& file, const juce::String& stateKey,
                                    const std::function<bool (const juce::String&)>& stateIsReadable);

} // namespace voxtram
