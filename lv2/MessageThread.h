#pragma once

#include <juce_events/juce_events.h>

namespace voxtram::lv2
{

// JUCE's message loop on a thread of its own, for as long as one instance
// (plug-in or editor) holds it: an LV2 host gives a plug-in no loop of its
// own, and the processor's timers and the editor's window live on one.
// Shared by every instance of the bundle in the process.
class MessageThread : private juce::Thread
{
public:
    MessageThread();
    ~MessageThread() override;

    // Runs fn on the message thread and returns once it has run.
    void call (const std::function<void()>& fn);

private:
    void run() override;

    juce::WaitableEvent started;
};

} // namespace voxtram::lv2
