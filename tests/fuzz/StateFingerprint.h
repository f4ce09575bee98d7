#pragma once

#include "core/ZoreVizuroProcessor.h"

// What a restored state means, independent of how its text happens to be
// spelled: every parameter's value, the slots and the learned hits. (A
// parameter tree is saved as it was loaded; an out-of-range value keeps its
// original text until the parameter moves, though it loads as the snapped value.)
inline juce::String stateFingerprint (ZoreVizuroProcessor& p)
{
    juce::String print;

    for (const auto& spec : voxtram::parameterTable())
        print << spec.id << '=' << juce::String (p.apvts.getRawParameterValue (spec.id)->load(), 9) << ';';

    juce::MemoryBlock block;
    p.getStateInformation (block);

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        for (const auto* tag : { "USER_PROFILES", "ADAPTIVE_HIT_LEARN" })
            if (const auto* child = xml->getChildByName (tag))
                print << child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    print << ";mask=" << p.getLearnedMask();
    return print;
}
