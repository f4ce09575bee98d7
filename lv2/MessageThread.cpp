#include "lv2/MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The Linux message queue's one step (juce_events): waits a little for a
// message or a file descriptor's event and dispatches it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace voxtram::lv2
{

MessageThread::MessageThread() : juce::Thread ("VOXTRAM messages")
{
    juce::initialiseJuce_GUI();
    startThread();
    started.wait (10000);
}

MessageThread::~MessageThread()
{
    signalThreadShouldExit();
    stopThread (2000);
    juce::shutdownJuce_GUI();
}

void MessageThread::call (const std::function<void()>& fn)
{
    auto* messages = juce::MessageManager::getInstance();

    if (messages->isThisTheMessageThread())
    {
        fn();
        return;
    }

    messages->callFunctionOnMessageThread (
        [] (void* f) -> void*
        {
        (*static_cast<const std::function<void()>*> (f))();
        return nullptr;
        },
        const_cast<std::function<void()>*> (&fn));
}

void MessageThread::run()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    started.signal();

    while (! threadShouldExit())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

} // namespace voxtram::lv2
