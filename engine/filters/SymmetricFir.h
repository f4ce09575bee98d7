#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstddef>
#include <vector>

namespace voxtram
{

// A two-channel FIR of 257 taps symmetric about the centre one, run directly
// rather than by FFT: the two taps d away from the centre share one multiply,
// so each output costs 129, four outputs a time. A kernel this short comes
// out far cheaper this way than through a partitioned FFT convolution at
// any host block, with no latency of its own and nothing to hand to another
// thread.
//
// A new kernel fades in over 50 ms (linearly, both kernels running
// meanwhile), so a moving EQ does not click; one offered during a fade
// waits for its end. Each channel keeps its last 256 inputs, so the input
// delayed by the centre is at hand for a dry blend.
class SymmetricFir
{
public:
    static constexpr int centre = 128;
    static constexpr int numTaps = 2 * centre + 1;
    static constexpr int maxChannels = 2;
    static constexpr double fadeSeconds = 0.05;

    // Sizes the history for blocks of up to maximumBlockSize samples
    // (allocates) and resets; always two channels' worth.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Silence in the history; any fade ends on the current kernel.
    void reset() noexcept;

    // Frees the history; prepare again before processing.
    void release();

    // Installs a kernel of numTaps taps (symmetric; the left half and the
    // centre are read) at once, or fading in from the current one.
    void setKernel (const float* taps) noexcept;
    void fadeToKernel (const float* taps) noexcept;
    bool isFading() const noexcept { return fadeLeft > 0; }

    // Filters up to maximumBlockSize samples of one or two channels in place.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Takes a block into the history as process would, filtering nothing:
    // a path about to start hears what comes before it.
    void listen (const float* const* channels, int numChannels, int numSamples) noexcept;

    // After process: the block's input delayed by the centre's 128 samples.
    const float* delayedInput (int channel) const noexcept { return history[(std::size_t) channel].data() + centre; }

    // After process: the block's own input, as it came in.
    const float* blockInput (int channel) const noexcept { return history[(std::size_t) channel].data() + 2 * centre; }

private:
    using Kernel = std::array<float, centre + 1>; // taps 0..centre

    static void fold (const float* taps, Kernel& into) noexcept;
    float* takeIntoHistory (int channel, const float* input, int numSamples) noexcept;
    void convolve (const float* x, const Kernel& h, float* y, int numSamples) const noexcept;

    int maxSamples = 0;
    int fadeLength = 1;
    int fadeLeft = 0;
    std::array<int, maxChannels> lastBlock {}; // where each channel's last block ended
    Kernel current {}, previous {};
    std::array<std::vector<float>, maxChannels> history; // 256 past inputs, then the block
    std::vector<float> faded;                            // the previous kernel's output while fading
};

} // namespace voxtram
