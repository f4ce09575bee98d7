// libFuzzer target: a fresh processor driven by any byte string (see
// ProcessorDrive.h); a fault found aborts with its description.

#include "ProcessorDrive.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// Never destroyed: JUCE's shutdown would run after its own statics are gone.
static juce::ScopedJuceInitialiser_GUI* juceInitialiser = nullptr;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (const auto fault = voxtram::fuzz::driveProcessor (data, size); ! fault.empty())
    {
        std::fprintf (stderr, "processor fault: %s\n", fault.c_str());
        std::abort();
    }

    return 0;
}
