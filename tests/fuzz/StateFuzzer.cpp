// libFuzzer target: any byte string handed to setStateInformation. Besides
// the sanitizers' checks it asserts that whatever state results saves to a
// block that restores to the same state in another processor.

#include "StateFingerprint.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>

namespace
{
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZoreVizuroProcessor target, mirror;
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness = new Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    harness->target.setStateInformation (data, (int) size);

    juce::MemoryBlock saved;
    harness->target.getStateInformation (saved);

    harness->mirror.setStateInformation (saved.getData(), (int) saved.getSize());

    if (stateFingerprint (harness->mirror) != stateFingerprint (harness->target))
        std::abort();

    return 0;
}
