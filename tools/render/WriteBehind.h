#pragma once

// Writing: the rendered audio written and measured behind the render.

#include "OutputMeter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace voxtram::render
{

// Takes the rendered audio in order and writes it to `writer` (if any) and
// into `meter` as the file holds it, on a thread of its own: encoding and
// measuring one stretch overlap the rendering of the next. The audio goes
// over in stretches of a few hundred milliseconds; when the writing falls
// behind by every stretch, the render waits for one.
class WriteBehind
{
public:
    WriteBehind (juce::AudioFormatWriter* writer, OutputMeter& meter, int channels, int bits);
    // Stops the writing where it is (after a failure elsewhere) and waits for the thread.
    ~WriteBehind();

    // Queues `numSamples` frames of `audio`. Throws a Failure once a write
    // has failed.
    void add (const juce::AudioBuffer<float>& audio, int numSamples);

    // Writes what is queued and waits until it is written and measured.
    // Throws a Failure if any write failed.
    void finish();

private:
    static constexpr int numStretches = 3;
    static constexpr int stretchFrames = 16384;

    void handOver();
    void writeStretches();
    void throwIfFailed() const;

    juce::AudioFormatWriter* writer;
    OutputMeter& meter;
    const int bits;

    std::array<juce::AudioBuffer<float>, numStretches> stretches;
    std::array<int, numStretches> lengths {};
    int filling = -1; // the stretch being filled, or -1

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<int> full, free;
    bool writing = false, stopping = false, failed = false;
    std::thread thread;
};

} // namespace voxtram::render
