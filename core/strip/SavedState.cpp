// Saving and restoring the strip's state block: parameters, the five
// profile slots and the learned hits, as XML in the framework's binary envelope.

#include "core/strip/ChannelStrip.h"
#include "core/strip/HitLearnRecords.h"
#include "core/strip/StateEnvelope.h"

#include <cmath>

namespace voxtram
{
namespace
{
constexpr const char* rootTag = "VOXTRAM_STATE";
constexpr const char* presetTag = "VOXTRAM_PRESET";
constexpr const char* profilesTag = "USER_PROFILES";
constexpr const char* profileTag = "PROFILE";
constexpr const char* hitLearnTag = "ADAPTIVE_HIT_LEARN";

const juce::XmlElement* firstChildElement (const juce::XmlElement& parent)
{
    for (const auto* child : parent.getChildIterator())
        if (! child->isTextElement())
            return child;

    return nullptr;
}
} // namespace

void ChannelStrip::saveState (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    applyPendingParameterWrites(); // what CALIBRATE or ANALYZE just chose belongs in the state
    juce::XmlElement root (rootTag);

    if (const auto tree = params.copyState(); tree.isValid())
        if (auto xml = tree.createXml())
            root.addChildElement (xml.release());

    auto* profiles = root.createNewChildElement (profilesTag);

    for (int slot = 0; slot < numProfileSlots; ++slot)
    {
        const auto i = (size_t) slot;
        const bool hasState = hasProfile (slot);
        const auto name = getProfileName (slot);

        if (! hasState && name == defaultProfileName (slot))
            continue;

        auto* profile = profiles->createNewChildElement (profileTag);
        profile->setAttribute ("slot", slot);
        profile->setAttribute ("name", name);

        if (! hasState)
            continue;

        if (auto xml = profileState[i].createXml())
            profile->addChildElement (xml.release());

        if (profileHasLearn[i] && profileLearn[i].isValid())
            if (auto xml = profileLearn[i].createXml())
                profile->addChildElement (xml.release());
    }

    if (const auto* detector = getHitDetector())
        if (auto xml = makeHitLearnTree (detector->snapshotProfiles()).createXml())
            root.addChildElement (xml.release());

    encodeStateBlock (root, destData);
}

void ChannelStrip::savePresetState (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    applyPendingParameterWrites();
    juce::XmlElement root (presetTag);

    if (const auto tree = params.copyState(); tree.isValid())
        if (auto xml = tree.createXml())
            root.addChildElement (xml.release());

    encodeStateBlock (root, destData);
}

ChannelStrip::StateRestore ChannelStrip::restoreState (const void* data, int sizeInBytes)
{
    StateRestore restore;
    const auto root = decodeStateBlock (data, sizeInBytes);

    if (root == nullptr)
        return restore;

    const auto kind = kindOfState (*root);
    restore.decoded = true;
    restore.ours = kind != StateKind::foreign;
    const juce::ScopedLock lock (stateLock);

    if (kind == StateKind::preset)
    {
        if (const auto* first = firstChildElement (*root))
            replaceParameterState (juce::ValueTree::fromXml (*first), &restore.unread);

        return restore;
    }

    if (auto* detector = getHitDetector())
        detector->clearLearnRequest = true;

    clearProfileSlots();

    // A bare parameter tree sets the parameters; another program's tree
    // takes them to their defaults (none of its entries are VOXTRAM's), and
    // is not kept.
    if (kind != StateKind::saved)
    {
        replaceParameterState (juce::ValueTree::fromXml (*root), &restore.unread);
        return restore;
    }

    for (const auto* child : root->getChildIterator())
    {
        if (child->isTextElement())
            continue;

        if (child->hasTagName (profilesTag))
        {
            for (const auto* profile : child->getChildWithTagNameIterator (profileTag))
            {
                const int slot = limitSlot (parseLeadingInt (profile->getStringAttribute ("slot")));
                const auto i = (size_t) slot;

                setProfileName (slot, profile->hasAttribute ("name") ? profile->getStringAttribute ("name")
                                                                     : defaultProfileName (slot));

                const auto* first = firstChildElement (*profile);

                if (first == nullptr)
                    continue;

                if (auto tree = juce::ValueTree::fromXml (*first); tree.isValid())
                {
                    profileState[i] = tree;
                    profileHasState[i] = true;
                }

                for (const auto* further = first->getNextElement(); further != nullptr; further = further->getNextElement())
                {
                    if (! further->hasTagName (hitLearnTag))
                        continue;

                    if (auto tree = juce::ValueTree::fromXml (*further); tree.isValid())
                    {
                        profileLearn[i] = tree;
                        profileHasLearn[i] = true;
                    }
                }
            }
        }
        else if (child->hasTagName (hitLearnTag))
        {
            if (auto* detector = getHitDetector())
                detector->loadProfiles (readHitLearnXml (*child));
        }
        else if (auto tree = juce::ValueTree::fromXml (*child); tree.isValid())
        {
            restore.unread.clear(); // the last parameter tree wins
            replaceParameterState (tree, &restore.unread);
        }
    }

    return restore;
}

void ChannelStrip::replaceParameterState (const juce::ValueTree& newState, std::vector<UnreadValue>* unread)
{
    if (! newState.isValid())
        return;

    applyPendingParameterWrites(); // an assistant's choice came first; the new state replaces it

    // The parameters' own tree, whatever the given one is called, holding
    // the entries of VOXTRAM's parameters and nothing else: a foreign tree's
    // other elements are not carried into the next save.
    const auto own = params.copyState().getType();
    auto completed = newState.getType() == own ? newState.createCopy() : juce::ValueTree (own);

    if (newState.getType() != own)
        for (const auto& child : newState)
            if (child.hasType ("PARAM"))
                completed.appendChild (child.createCopy(), nullptr);

    for (int i = completed.getNumChildren(); --i >= 0;)
        if (const auto child = completed.getChild (i);
            ! child.hasType ("PARAM") || params.getParameter (child.getProperty ("id").toString()) == nullptr)
            completed.removeChild (i, nullptr);

    // A parameter the tree leaves out (a state saved before it existed)
    // comes back at its default rather than keeping what it had; its entry
    // goes where a state saved now would have it, among the IDs in order.
    for (const auto& spec : parameterTable())
    {
        // An entry whose value reads as no finite number (a damaged or
        // hand-edited state: "nan", "inf", "loud") is taken as left out,
        // and named.
        if (auto given = completed.getChildWithProperty ("id", juce::String (spec.id)); given.isValid())
        {
            double value = 0.0;

            if (readsAsNumber (given.getProperty ("value").toString(), value))
                continue;

            if (unread != nullptr)
                unread->push_back ({ spec.id, given.getProperty ("value").toString(), spec.defaultValue });

            completed.removeChild (given, nullptr);
        }

        if (auto* p = params.getParameter (spec.id))
        {
            juce::ValueTree entry ("PARAM");
            entry.setProperty ("id", juce::String (spec.id), nullptr);
            entry.setProperty ("value", (double) p->convertFrom0to1 (p->getDefaultValue()), nullptr);
            int at = 0;

            while (at < completed.getNumChildren() && completed.getChild (at).getProperty ("id").toString() < spec.id)
                ++at;

            completed.addChild (entry, at, nullptr);
        }
    }

    // Every value comes back as saved: the venue listener must not rewrite
    // loudness part-way through, whatever order the tree lists them in.
    const ScopedVenueCouplingHold hold (*this);
    params.replaceState (completed);
}

} // namespace voxtram
