// The performer's five profile slots, the reset to defaults and the factory preset.

#include "core/parameters/FactoryPreset.h"
#include "core/strip/ChannelStrip.h"
#include "core/strip/HitLearnRecords.h"

namespace voxtram
{

juce::String ChannelStrip::defaultProfileName (int slot)
{
    return "Profile " + juce::String (limitSlot (slot) + 1);
}

// restoreState calls this before it reads anything but a preset, so a slot the saved state leaves
// out comes back empty under its default name.
void ChannelStrip::clearProfileSlots()
{
    const juce::ScopedLock lock (stateLock);
    for (int slot = 0; slot < numProfileSlots; ++slot)
    {
        const auto i = (size_t) slot;
        profileState[i] = {};
        profileHasState[i] = false;
        profileLearn[i] = {};
        profileHasLearn[i] = false;
        profileName[i] = defaultProfileName (slot);
    }
}

juce::String ChannelStrip::getProfileName (int slot) const
{
    const juce::ScopedLock lock (stateLock);
    slot = limitSlot (slot);
    const auto name = profileName[(size_t) slot].trim();
    return name.isEmpty() ? defaultProfileName (slot) : name;
}

void ChannelStrip::setProfileName (int slot, const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    slot = limitSlot (slot);
    // Trimming comes before the cut, so a cut just after a space leaves that space at the end;
    // getProfileName trims again when it reads.
    const auto trimmed = name.trim().substring (0, maxProfileNameLength);
    profileName[(size_t) slot] = trimmed.isEmpty() ? defaultProfileName (slot) : trimmed;
}

bool ChannelStrip::hasProfile (int slot) const
{
    const juce::ScopedLock lock (stateLock);
    const auto i = (size_t) limitSlot (slot);
    return profileHasState[i] && profileState[i].isValid();
}

void ChannelStrip::saveProfile (int slot)
{
    const juce::ScopedLock lock (stateLock);
    // A CALIBRATE or ANALYZE value still waiting to be written goes in first, or the snapshot
    // would miss it.
    applyPendingParameterWrites();
    const auto snapshot = params.copyState();
    const auto i = (size_t) limitSlot (slot);

    profileState[i] = snapshot.createCopy();
    profileHasState[i] = profileState[i].isValid();
    // Emptied before the detector is asked, so that without one the slot does not pair new
    // parameters with hits from an earlier save.
    profileLearn[i] = {};
    profileHasLearn[i] = false;

    if (const auto* detector = getHitDetector())
    {
        profileLearn[i] = makeHitLearnTree (detector->snapshotProfiles());
        profileHasLearn[i] = true;
    }
}

bool ChannelStrip::loadProfile (int slot)
{
    const juce::ScopedLock lock (stateLock);
    const auto i = (size_t) limitSlot (slot);

    if (! hasProfile (slot))
        return false;

    // A ValueTree is a handle to shared data; the copy keeps later changes to the live state out
    // of the slot.
    replaceParameterState (profileState[i].createCopy());

    if (auto* detector = getHitDetector())
    {
        if (profileHasLearn[i] && profileLearn[i].isValid())
            detector->loadProfiles (readHitLearnTree (profileLearn[i]));
        else
            detector->clearLearnRequest = true;
    }

    return true;
}

void ChannelStrip::resetAllParametersToDefaults()
{
    const juce::ScopedLock lock (stateLock);
    // Written now, since a value still pending would otherwise land on top of its default
    // afterwards.
    applyPendingParameterWrites();
    const auto& table = parameterTable();

    for (const int index : resetOrder())
        if (auto* p = params.getParameter (table[(size_t) index].id))
            p->setValueNotifyingHost (p->getDefaultValue());
}

void ChannelStrip::applyFactoryPreset()
{
    const juce::ScopedLock lock (stateLock);
    // The reset comes first so that a parameter the preset does not list loses its earlier value.
    // The lock is re-entrant, and holding it over both steps keeps saveState from catching the
    // bare defaults.
    resetAllParametersToDefaults();

    for (const auto& [id, value] : factoryPresetValues)
        setParameterValue (id, value);
}

} // namespace voxtram
