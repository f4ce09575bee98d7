// voxtram-render: VOXTRAM over audio files, from the command line.

#include "RenderFiles.h"
#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    // The processor's parameters and timers expect JUCE's message system.
    juce::ScopedJuceInitialiser_GUI juce;
    // An interrupted render leaves none of its unfinished files behind.
    voxtram::render::removeTemporariesOnSignals();
    const std::vector<std::string> arguments (argv + 1, argv + argc);
    return voxtram::render::runRenderer (arguments, std::cout, std::cerr);
}
