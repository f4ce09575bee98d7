#pragma once

#include "engine/maths/FourLanes.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace voxtram
{

// A feedback-delay-network reverb: the mono input (optionally pre-delayed)
// is diffused by four series all-passes and fed into eight delay lines (31
// to 73 ms times the size scale) mixed by an 8 x 8 Hadamard matrix, each
// line damped by a one-pole low-pass. Two decorrelated taps give the stereo
// return, which is low-cut, softened, set to its width and added in place.
class FdnReverb
{
public:
    // One Schroeder all-pass of the input diffusion, on a ring of `length`
    // samples: w = u + g d, y = d - g w, with d the ring's oldest sample.
    struct AllPass
    {
        float* data = nullptr;
        int length = 1;
        int index = 0;
        float gain = 0.0f;

        float process (float u) noexcept
        {
            const float d = data[index];
            const float w = u + gain * d;
            data[index] = w;

            if (++index >= length)
                index = 0;

            return d - gain * w;
        }

        // process over n samples in place, four at a time where the ring does
        // not wrap (there no sample reads what another of the four writes).
        void processRun (float* u, int n) noexcept
        {
            const auto g = FourLanes::all (gain);

            for (int done = 0; done < n;)
            {
                const int span = std::min (n - done, length - index);
                float* const ring = data + index;
                float* const x = u + done;
                int t = 0;

                for (; t + 4 <= span; t += 4)
                {
                    const auto d = FourLanes::load (ring + t);
                    const auto w = FourLanes::load (x + t) + g * d;
                    w.store (ring + t);
                    (d - g * w).store (x + t);
                }

                for (; t < span; ++t)
                {
                    const float d = ring[t];
                    const float w = x[t] + gain * d;
                    ring[t] = w;
                    x[t] = d - gain * w;
                }

                if ((index += span) >= length)
                    index = 0;

                done += span;
            }
        }
    };

    static constexpr int numLines = 8;
    static constexpr int numAllPasses = 4;
    static constexpr float minFeedback = 0.05f, maxFeedback = 0.93f;
    static constexpr float loopLoss = 0.987f; // fixed loss inside the loop

    struct Settings
    {
        float decaySeconds = 2.0f; // 0.3 .. 8 s
        float preDelayMs = 0.0f;
        float dampingHz = 6000.0f;       // 1.2 .. 18 kHz
        float lowCutHz = 85.0f;          // 20 .. 600 Hz
        float send = 0.0f, width = 1.0f; // 0..1
        // Leaves the network's decay, pre-delay, damping and low-cut goals
        // where they were: a reverb ringing out with no send keeps its tone.
        bool keepTone = false;
    };

    // The size scale (0.6 .. 1.8) stretches every delay line; it is fixed
    // for the instance.
    explicit FdnReverb (float sizeScale = 1.0f) noexcept;

    // Allocates every ring for the sample rate, the block size and the size
    // scale, then resets.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    void setSettings (const Settings& s) noexcept;

    // Adds the reverb of the block to the block (mono in, stereo out; a mono
    // block gets the left return). Once the send and the wet level have both
    // fallen to nothing, the call does nothing and the network is cleared,
    // so a later return starts from silence rather than from a stale tail.
    void process (juce::AudioBuffer<float>& block) noexcept;

    // The loop feedback for a decay time: every pass through a delay line of
    // the mean loop length loses 60 dB over `decaySeconds`, limited to
    // minFeedback .. maxFeedback.
    float feedbackForDecay (float decaySeconds) const noexcept;
    double meanLoopDelaySeconds() const noexcept;

    float wetLevel() const noexcept { return wet; }
    float feedbackTarget() const noexcept { return feedbackGoal; }

private:
    struct Ring
    {
        float* data = nullptr;
        int length = 1;
        int index = 0;
    };

    void layOutRings (double sampleRate, int samplesPerBlock);
    void clearNetwork() noexcept;
    void setTone (float decaySeconds, float preDelayMs, float dampingHz, float lowCutHz) noexcept;
    template <bool gliding>
    void run (float* left, float* right, int numSamples, float send, float width) noexcept;

    double fs = 44100.0;
    float scale = 1.0f;
    float sendSetting = 0.0f, widthSetting = 1.0f;
    std::vector<float> storage;
    Ring preDelay;
    std::array<AllPass, numAllPasses> allPasses;
    std::array<Ring, numLines> lines;
    std::array<float, numLines> damped {};

    float preDelayGoal = 0.0f, preDelaySamples = 0.0f;
    float feedbackGoal = 0.6f, feedback = 0.6f;
    float dampingGoal = 0.0f, damping = 0.0f;
    float lowCutGoal = 0.0f, lowCut = 0.0f;
    float inputSmoother = 0.0f;
    float lowCutLeft = 0.0f, lowCutRight = 0.0f, toneLeft = 0.0f, toneRight = 0.0f;
    float wet = 0.0f, widthSmoothed = 1.0f;
    bool networkClear = true;
};

} // namespace voxtram
