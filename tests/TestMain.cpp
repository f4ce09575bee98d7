#include "editor/ZoreVizuroProcessorEditor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Parameters and their tree flush on the message thread's timers.
    juce::ScopedJuceInitialiser_GUI juce;
    voxtram::installEditor(); // the processor opens its editor, as in the plug-in
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
