/*
 * Moves rendered audio from the rendering thread to a writing thread through a fixed set of
 * buffers. A buffer's index travels from `free` to `filling` to `full` and back, so one side at a
 * time owns its samples and length, and those need no lock while in use. The lock guards the
 * queues and flags, and `changed` wakes both sides. A failed write is remembered and thrown on the
 * rendering thread.
 */
#include "WriteBehind.h"

#include "RenderFiles.h"
#include "RenderOptions.h"

namespace voxtram::render
{

WriteBehind::WriteBehind (juce::AudioFormatWriter* w, OutputMeter& m, int channels, int writtenBits)
    : writer (w),
      meter (m),
      bits (writtenBits)
{
    for (int s = 0; s < numStretches; ++s)
    {
        stretches[(size_t) s].setSize (channels, stretchFrames);
        free.push_back (s);
    }

    // Started last, because the thread uses the buffers and queues at once.
    thread = std::thread (&WriteBehind::writeStretches, this);
}

WriteBehind::~WriteBehind()
{
    {
        const std::lock_guard<std::mutex> held (lock);
        // Set under the lock, so the writer cannot miss it between testing its condition and going
        // to sleep.
        stopping = true;
    }

    changed.notify_all();

    if (thread.joinable())
        thread.join();
}

void WriteBehind::add (const juce::AudioBuffer<float>& audio, int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        if (filling < 0)
        {
            std::unique_lock<std::mutex> held (lock);
            changed.wait (held,
                          [this]
                          {
                // A failure also ends the wait, since a stopped writer frees no more buffers.
                return ! free.empty() || failed;
            });

            if (failed)
                break;

            filling = free.front();
            free.pop_front();
            lengths[(size_t) filling] = 0;
        }

        auto& stretch = stretches[(size_t) filling];
        auto& length = lengths[(size_t) filling];
        // Takes what fits: 40000 frames into an empty buffer fill two stretches of 16384 and leave
        // 7232 in a third.
        const int n = std::min (numSamples - done, stretchFrames - length);

        for (int c = 0; c < stretch.getNumChannels(); ++c)
            stretch.copyFrom (c, length, audio, c, done, n);

        length += n;
        done += n;

        if (length == stretchFrames)
            handOver();
    }

    throwIfFailed();
}

void WriteBehind::finish()
{
    // The last stretch is usually short and would otherwise never be queued.
    if (filling >= 0 && lengths[(size_t) filling] > 0)
        handOver();

    std::unique_lock<std::mutex> held (lock);
    changed.wait (held,
                  [this]
                  {
        // An empty queue is not enough: the last stretch leaves `full` before it is written, and
        // `writing` covers that gap.
        return (full.empty() && ! writing) || failed;
    });
    held.unlock();
    throwIfFailed();
}

void WriteBehind::handOver()
{
    {
        const std::lock_guard<std::mutex> held (lock);
        full.push_back (filling);
    }

    filling = -1;
    changed.notify_all();
}

void WriteBehind::writeStretches()
{
    std::unique_lock<std::mutex> held (lock);

    for (;;)
    {
        changed.wait (held,
                      [this]
                      {
            return ! full.empty() || stopping;
        });

        // Stopping wins over queued stretches, which are dropped; call finish() first to keep
        // them.
        if (stopping || failed)
            return;

        const int s = full.front();
        full.pop_front();
        writing = true;
        // Encoding and measuring run unlocked, so the render can fill another buffer meanwhile.
        held.unlock();

        const auto& stretch = stretches[(size_t) s];
        const int n = lengths[(size_t) s];
        const bool ok = writer == nullptr || writer->writeFromAudioSampleBuffer (stretch, 0, n);

        if (ok)
            meter.addAsWritten (stretch, n, bits);

        held.lock();
        writing = false;
        failed = failed || ! ok;
        free.push_back (s);
        changed.notify_all();
    }
}

void WriteBehind::throwIfFailed() const
{
    const std::lock_guard<std::mutex> held (lock);

    if (failed)
        throw Failure { renderFailed, "writing the output failed (disk full?)" };
}

} // namespace voxtram::render
