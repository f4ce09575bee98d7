#include "LinearPhaseEq.h"

#include "DspMath.h"

namespace voxtram
{

// Empty kernel buffers for the audio thread, kept ready by a helper thread:
// the convolution takes over each buffer it is handed, so a new one must be
// allocated for every design, and not on the audio thread.
class LinearPhaseEq::KernelBuffers : private juce::Thread
{
public:
    KernelBuffers() : juce::Thread ("VOXTRAM kernel buffers")
    {
        refill();
        startThread();
    }

    ~KernelBuffers() override { stopThread (1000); }

    // Audio thread: a ready buffer of 2 x 257 samples, or nullptr when the
    // helper has not caught up; handed() once its contents are given away.
    juce::AudioBuffer<float>* next() noexcept { return fifo.getNumReady() > 0 ? &slots[(size_t) readIndex()] : nullptr; }

    void handed() noexcept { fifo.finishedRead (1); } // the helper refills within 50 ms

private:
    static constexpr int capacity = 16;

    int readIndex() noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (1, start1, size1, start2, size2);
        return start1;
    }

    // Whether any buffer had been taken since the last refill.
    bool refill()
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (fifo.getFreeSpace(), start1, size1, start2, size2);

        for (int i = 0; i < size1; ++i)
            slots[(size_t) (start1 + i)] = juce::AudioBuffer<float> (2, LinearPhaseKernel::numTaps);

        for (int i = 0; i < size2; ++i)
            slots[(size_t) (start2 + i)] = juce::AudioBuffer<float> (2, LinearPhaseKernel::numTaps);

        fifo.finishedWrite (size1 + size2);
        return size1 + size2 > 0;
    }

    void run() override
    {
        // Every 5 ms while the EQ is being turned, every 50 ms at rest (each
        // wake-up costs a little whether or not there is work).
        while (! threadShouldExit())
            wait (refill() ? 5 : 50);
    }

    juce::AbstractFifo fifo { capacity };
    std::array<juce::AudioBuffer<float>, capacity> slots;
};

LinearPhaseEq::LinearPhaseEq() = default;
LinearPhaseEq::~LinearPhaseEq() = default;

void LinearPhaseEq::prepare (double sampleRate, int maxBlock, const LinearPhaseInputs& inputs)
{
    fs = std::max (1.0, sampleRate);
    chunkSize = std::max (1, maxBlock);
    kernel.prepare (fs);

    if (buffers == nullptr)
        buffers = std::make_unique<KernelBuffers>();

    // Installed before the first block: prepare takes the loaded kernel over at once.
    juce::AudioBuffer<float> first (2, LinearPhaseKernel::numTaps);
    kernel.design (inputs, first.getWritePointer (0));
    first.copyFrom (1, 0, first, 0, 0, LinearPhaseKernel::numTaps);
    convolution.loadImpulseResponse (std::move (first), fs, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no,
                                     juce::dsp::Convolution::Normalise::no);
    convolution.prepare ({ fs, (juce::uint32) chunkSize, 2 });
    convolution.reset();
    lastInputs = inputs;
    stale = false;

    ringLength = std::max (512, chunkSize + 256);
    ring.setSize (2, ringLength);
    ring.clear();
    dry.setSize (2, chunkSize);
    writePosition = 0;
    primed = false;
}

void LinearPhaseEq::reset() noexcept
{
    convolution.reset();
}

void LinearPhaseEq::release()
{
    convolution.reset();
    ring.setSize (0, 0);
    dry.setSize (0, 0);
    ringLength = 0;
    writePosition = 0;
    primed = false;
}

void LinearPhaseEq::designIfMoved (const LinearPhaseInputs& inputs) noexcept
{
    if (! stale && ! inputs.differsEnoughFrom (lastInputs))
        return;

    auto* target = buffers != nullptr ? buffers->next() : nullptr;

    if (target == nullptr)
    {
        stale = true; // no buffer ready: design in a later block
        return;
    }

    kernel.design (inputs, target->getWritePointer (0));
    target->copyFrom (1, 0, *target, 0, 0, LinearPhaseKernel::numTaps);
    convolution.loadImpulseResponse (std::move (*target), fs, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    buffers->handed();
    lastInputs = inputs;
    stale = false;
    ++designs;
}

void LinearPhaseEq::process (juce::AudioBuffer<float>& buffer, const LinearPhaseInputs& inputs, float eqAmount) noexcept
{
    const int channels = std::min (2, buffer.getNumChannels());

    if (ringLength <= 0 || channels == 0)
        return;

    if (! primed)
    {
        ring.clear();
        writePosition = 0;
        primed = true;
    }

    designIfMoved (inputs);

    for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
        processChunk (buffer, start, std::min (chunkSize, buffer.getNumSamples() - start), channels, clamp01 (eqAmount));
}

void LinearPhaseEq::processChunk (juce::AudioBuffer<float>& buffer, int start, int n, int channels, float w) noexcept
{
    // Keep the dry chunk, in the ring and for the blend's first samples.
    for (int c = 0; c < channels; ++c)
    {
        const float* x = buffer.getReadPointer (c, start);
        float* r = ring.getWritePointer (c);
        dry.copyFrom (c, 0, x, n);

        for (int k = 0; k < n; ++k)
            r[(writePosition + k) % ringLength] = x[k];
    }

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) channels, (size_t) start, (size_t) n);
    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));

    if (w < 0.999f)
    {
        for (int c = 0; c < channels; ++c)
        {
            float* y = buffer.getWritePointer (c, start);
            const float* r = ring.getReadPointer (c);
            const float* d = dry.getReadPointer (c);

            for (int k = 0; k < n; ++k)
            {
                const juce::int64 i = writePosition + k - latencySamples;
                const float delayed = i >= 0 ? r[i % ringLength] : d[k];
                y[k] = (1.0f - w) * delayed + w * y[k];
            }
        }
    }

    writePosition += n;
}

} // namespace voxtram
