// The performer's five profile slots, the reset to defaults and the factory preset.

#include "FactoryPreset.h"
#include "HitLearnRecords.h"
#include "ZoreVizuroProcessor.h"

// Slots count from 0 but names from 1, so slot 0 is "Profile 1".
juce::String ZoreVizuroProcessor::defaultProfileName (int slot)
{
    return "Profile " + juce::String (limitSlot (slot) + 1);
}

void ZoreVizuroProcessor::clearProfileSlots()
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

juce::String ZoreVizuroProcessor::getProfileName (int slot) const
{
    const juce::ScopedLock lock (stateLock);
    slot = limitSlot (slot);
    // Trimmed again on reading, because cutting a name to its maximum length can leave a space at
    // the end.
    const auto name = profileName[(size_t) slot].trim();
    return name.isEmpty() ? defaultProfileName (slot) : name;
}

void ZoreVizuroProcessor::setProfileName (int slot, const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    slot = limitSlot (slot);
    const auto trimmed = name.trim().substring (0, maxProfileNameLength);
    profileName[(size_t) slot] = trimmed.isEmpty() ? defaultProfileName (slot) : trimmed;
}

bool ZoreVizuroProcessor::hasProfile (int slot) const
{
    const juce::ScopedLock lock (stateLock);
    const auto i = (size_t) limitSlot (slot);
    return profileHasState[i] && profileState[i].isValid();
}

void ZoreVizuroProcessor::saveProfile (int slot)
{
    const juce::ScopedLock lock (stateLock);
    // Pending writes go in before the copy, so the snapshot does not miss values still waiting for
    // the timer.
    applyPendingParameterWrites();
    const auto snapshot = apvts.copyState();
    const auto i = (size_t) limitSlot (slot);

    profileState[i] = snapshot.createCopy();
    profileHasState[i] = profileState[i].isValid();
    // Learned hits from an earlier save are dropped first, so without a detector the slot does not
    // pair new parameters with old hits.
    profileLearn[i] = {};
    profileHasLearn[i] = false;

    if (const auto* detector = getHitDetector())
    {
        profileLearn[i] = voxtram::makeHitLearnTree (detector->snapshotProfiles());
        profileHasLearn[i] = true;
    }
}

bool ZoreVizuroProcessor::loadProfile (int slot)
{
    const juce::ScopedLock lock (stateLock);
    const auto i = (size_t) limitSlot (slot);

    // hasProfile() takes stateLock again, which works because a juce::CriticalSection can be
    // re-entered by the thread that holds it. An empty slot returns here with parameters and
    // learned hits untouched.
    if (! hasProfile (slot))
        return false;

    // A ValueTree shares its data when assigned, so the live state gets a copy of its own;
    // otherwise later parameter changes would alter the saved slot.
    replaceParameterState (profileState[i].createCopy());

    if (auto* detector = getHitDetector())
    {
        // A slot saved without learned hits asks the detector to clear its own, so hits from the
        // previous profile do not carry over.
        if (profileHasLearn[i] && profileLearn[i].isValid())
            detector->loadProfiles (voxtram::readHitLearnTree (profileLearn[i]));
        else
            detector->clearLearnRequest = true;
    }

    return true;
}

void ZoreVizuroProcessor::resetAllParametersToDefaults()
{
    const juce::ScopedLock lock (stateLock);
    // Writes still pending are applied first, so they cannot land later on top of the defaults.
    applyPendingParameterWrites();
    const auto& table = voxtram::parameterTable();

    // Both calls use the normalised 0..1 range, so no conversion is needed. An id the state does
    // not know is skipped.
    for (const int index : voxtram::resetOrder())
        if (auto* p = apvts.getParameter (table[(size_t) index].id))
            p->setValueNotifyingHost (p->getDefaultValue());
}

void ZoreVizuroProcessor::applyFactoryPreset()
{
    const juce::ScopedLock lock (stateLock);
    // The reset comes first, so parameters the preset does not list end at their defaults rather
    // than at their previous values.
    resetAllParametersToDefaults();

    for (const auto& [id, value] : voxtram::factoryPresetValues)
        setParameterValue (id, value);
}
