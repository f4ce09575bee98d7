#include "SettingsKeeper.h"

namespace voxtram
{

SettingsKeeper::SettingsKeeper (juce::PropertiesFile& f) : SettingsKeeper (f, Timing {}) { }

SettingsKeeper::SettingsKeeper (juce::PropertiesFile& f, Timing t) : file (f), timing (t) { }

SettingsKeeper::~SettingsKeeper()
{
    stopTimer();
}

void SettingsKeeper::keep (const juce::String& key, Reader reader)
{
    keys.add (key);
    readers.push_back (std::move (reader));
    written.add (file.getValue (key));
    lastRead.clear();
}

juce::StringArray SettingsKeeper::readAll() const
{
    juce::StringArray values;

    for (const auto& read : readers)
        values.add (read());

    return values;
}

void SettingsKeeper::poll (double now)
{
    const auto values = readAll();

    if (values != lastRead)
    {
        lastRead = values;
        lastChangeAt = now;
    }

    if (values == written)
    {
        firstUnsavedAt = -1.0;
        return;
    }

    if (firstUnsavedAt < 0.0)
        firstUnsavedAt = now;

    if (now - lastChangeAt >= timing.settleMilliseconds || now - firstUnsavedAt >= timing.longestMilliseconds)
        if (write (values))
            firstUnsavedAt = -1.0;
}

bool SettingsKeeper::saveNow()
{
    return write (readAll());
}

bool SettingsKeeper::write (const juce::StringArray& values)
{
    for (int i = 0; i < keys.size(); ++i)
        if (file.getValue (keys[i]) != values[i])
            file.setValue (keys[i], values[i]);

    // The file goes to a temporary file, is flushed (fsync) and renamed over
    // the old one: see juce::XmlElement::writeTo. A failed save (a full disk,
    // a folder gone) leaves the old file and is tried again at the next poll.
    if (! file.save())
    {
        ++failedSaves;
        return false;
    }

    written = values;
    ++saves;
    return true;
}

void SettingsKeeper::timerCallback()
{
    poll (juce::Time::getMillisecondCounterHiRes());
}

juce::String checkSettingsAtLaunch (juce::PropertiesFile& file, const juce::String& stateKey,
                                    const std::function<bool (const juce::String&)>& stateIsReadable)
{
    const auto settings = file.getFile();

    // What an interrupted save left: NAME_temp<hex>.EXT beside the file (old
    // enough not to be another running instance's save in progress).
    const auto pattern = settings.getFileNameWithoutExtension() + "_temp*" + settings.getFileExtension();
    const auto aMinuteAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1.0);

    for (const auto& leftover : settings.getParentDirectory().findChildFiles (juce::File::findFiles, false, pattern))
        if (leftover.getLastModificationTime() < aMinuteAgo)
            leftover.deleteFile();

    const bool unreadable = ! file.isValidFile();
    const bool stateRefused = ! unreadable && file.containsKey (stateKey) && ! stateIsReadable (file.getValue (stateKey));

    if (! unreadable && ! stateRefused)
        return {};

    const auto aside = settings.getSiblingFile (settings.getFileName() + ".damaged");
    const bool kept = settings.copyFileTo (aside);

    if (stateRefused)
        file.removeValue (stateKey);

    return juce::String (unreadable ? "The saved settings could not be read" : "The saved settings were damaged")
           + ": started with defaults" + (kept ? " (the old file is kept as " + aside.getFileName() + ")" : juce::String());
}

} // namespace voxtram
