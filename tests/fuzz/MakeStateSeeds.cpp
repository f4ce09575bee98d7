// Writes the fuzzer's seed states: a fresh processor, one with every slot
// filled and hits learned, and a bare parameter tree.

#include "core/ZoreVizuroProcessor.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// A file that can't be written is reported on stderr and nothing more: the remaining seeds are
// still attempted and main's exit code stays 0.
void write (const juce::File& file, const juce::MemoryBlock& block)
{
    if (! file.replaceWithData (block.getData(), block.getSize()))
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
}

juce::MemoryBlock stateOf (ZoreVizuroProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: voxtram_make_state_seeds <directory>\n";
        return 2;
    }

    // Outlives each processor below, since they are all built and destroyed in inner scopes.
    juce::ScopedJuceInitialiser_GUI juce;
    // getChildFile takes an absolute argument as it is, so both relative and absolute directories
    // work.
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();

    {
        ZoreVizuroProcessor p;
        write (dir.getChildFile ("fresh_state.bin"), stateOf (p));
    }

    {
        ZoreVizuroProcessor p;
        voxtram::HitProfileSet hits;
        hits.transient = { 0.0021f, 0.0017f, 0.0009f };
        hits.lowRatio = { 0.81f, 0.47f, 0.12f };
        hits.highRatio = { 0.15f, 0.44f, 0.71f };
        hits.zcr = { 0.012f, 0.061f, 0.23f };
        hits.count = { 3, 1, 9 };

        // Gives each slot different contents: slot 0 gets gate 0.1 and venue 0, slot 1 gets gate
        // 0.2 and venue 1. Values and hits go in before saveProfile is called for that slot.
        for (int slot = 0; slot < ZoreVizuroProcessor::numProfileSlots; ++slot)
        {
            p.setParameterValue ("gate", 0.1f * (float) (slot + 1));
            p.setParameterValue ("venue", (float) (slot % 2));
            // Replaces the 3 set above, so slot 0 is saved with a first count of zero.
            hits.count[0] = slot;
            p.getHitDetector()->loadProfiles (hits);
            p.saveProfile (slot);
            p.setProfileName (slot, "Set " + juce::String (slot + 1));
        }

        write (dir.getChildFile ("filled_slots.bin"), stateOf (p));
    }

    {
        ZoreVizuroProcessor p;
        p.setParameterValue ("gate", 0.25f);
        p.setParameterValue ("mic", 3.0f);
        // Wraps the tree's XML directly instead of calling getStateInformation, so the block holds
        // the parameter tree and nothing around it.
        const auto xml = p.apvts.copyState().createXml();
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        write (dir.getChildFile ("bare_params.bin"), block);
    }

    return 0;
}
