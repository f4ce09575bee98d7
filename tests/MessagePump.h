#pragma once

// Runs the message thread's queue from a test or a test program (the
// plug-in is built without modal loops, so JUCE's dispatch loop is not there
// to call).

#include <juce_events/juce_events.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace voxtram::test
{
// Everything already queued.
inline void runPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Messages as they come, timers included, for a while.
inline void runMessagesFor (double milliseconds)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace voxtram::test
