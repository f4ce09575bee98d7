#pragma once

// Drives a fresh processor from a byte string as a hostile host might: a
// sample rate, a layout and an announced block size, then any sequence of
// parameter values (normalised, in range or not, NaN and infinities among
// them), blocks of any size up to twice the one announced holding anything
// from silence to numbers that are not audio, and the assistants' requests.
//
// Every output sample must be a finite number no larger than maxOutput; with
// the limiter on at 100 % none exceeds full scale; bypassed, the audio comes
// back untouched, as late as the latency reported. driveProcessor answers
// what went wrong, or nothing.

#include "core/ZoreVizuroProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace voxtram::fuzz
{
// The loudest a sample may come out with the limiter off: the loudest input
// that is taken for audio (1e4) with every gain stage turned up.
constexpr float maxOutput = 1.0e7f;

class ByteReader
{
public:
    ByteReader (const std::uint8_t* d, std::size_t n) : data (d), size (n) { }

    bool done() const { return position >= size; }
    std::uint8_t byte() { return position < size ? data[position++] : 0; }
    int word() { return byte() | (byte() << 8); }

    float rawFloat()
    {
        std::uint32_t bits = 0;

        for (int i = 0; i < 4; ++i)
            bits |= (std::uint32_t) byte() << (8 * i);

        float f;
        std::memcpy (&f, &bits, sizeof f);
        return f;
    }

private:
    const std::uint8_t* data;
    std::size_t size, position = 0;
};

// A normalised value as a host might send it.
inline float hostValue (ByteReader& in)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    switch (in.byte() % 8)
    {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        case 2:
            return -0.5f;
        case 3:
            return 1.5f;
        case 4:
            return nan;
        case 5:
            return in.byte() % 2 == 0 ? inf : -inf;
        case 6:
            return in.rawFloat();
        default:
            return (float) in.byte() / 255.0f;
    }
}

// A parameter's value as the engine reads it (a NaN reads as the default).
inline float effectiveValue (ZoreVizuroProcessor& p, const char* id)
{
    const float v = p.apvts.getRawParameterValue (id)->load();
    auto* parameter = p.apvts.getParameter (id);
    return std::isfinite (v) ? v : parameter->convertFrom0to1 (parameter->getDefaultValue());
}

inline void fillBlock (ByteReader& in, juce::AudioBuffer<float>& buffer, int inputs, int n, int& clock)
{
    const int kind = in.byte() % 6;
    const float level = (float) (in.byte() + 1) / 64.0f; // up to +12 dBFS
    const float dc = in.rawFloat();

    for (int ch = 0; ch < inputs; ++ch)
    {
        for (int i = 0; i < n; ++i)
        {
            const unsigned t = (unsigned) (clock + i);
            const float noise = (float) (((t * 2654435761u + (unsigned) ch * 40503u) >> 8) & 0xffffu) / 32768.0f - 1.0f;
            float x = 0.0f;

            switch (kind)
            {
                case 0:
                    x = 0.0f;
                    break;
                case 1:
                    x = level * noise;
                    break;
                case 2:
                    x = (t / 24u) % 2u == 0u ? level : -level;
                    break;
                case 3:
                    x = 10.0f * noise;
                    break;
                case 4:
                    x = dc;
                    break;
                default:
                    x = level * (float) std::sin (0.05 * t);
                    break;
            }

            buffer.setSample (ch, i, x);
        }
    }

    // A few raw numbers anywhere in the block.
    for (int k = in.byte() % 4; k > 0; --k)
    {
        const int ch = in.byte() % inputs;
        const int i = in.word() % n;
        buffer.setSample (ch, i, in.rawFloat());
    }

    // Channels past the inputs hold garbage, as a host may leave them.
    for (int ch = inputs; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < n; ++i)
            buffer.setSample (ch, i, std::numeric_limits<float>::quiet_NaN());

    clock += n;
}

// Every input sample a processor has had since its preparation, per output
// channel (a missing input channel carries the first), as its bypass path
// keeps them.
struct InputHistory
{
    std::vector<std::vector<float>> channels;

    void clear (int numChannels) { channels.assign ((size_t) numChannels, {}); }

    void add (const ZoreVizuroProcessor& p, const juce::AudioBuffer<float>& in)
    {
        for (int ch = 0; ch < (int) channels.size(); ++ch)
        {
            const float* x = in.getReadPointer (ch < p.getTotalNumInputChannels() ? ch : 0);
            channels[(size_t) ch].insert (channels[(size_t) ch].end(), x, x + in.getNumSamples());
        }
    }

    // The sample `delay` before the i-th of the last `n` added, or silence.
    float before (int ch, int n, int i, int delay) const
    {
        const auto& c = channels[(size_t) ch];
        const auto at = (long long) c.size() - n + i - delay;
        return at < 0 ? 0.0f : c[(size_t) at];
    }
};

// `settledFrom` is the first sample the checks hold for: before it, bypass
// is still crossfading (or the chain warming up unheard to fade back in),
// and the output is a blend of the chain and the raw input that nothing
// bounds.
inline std::string checkBlock (ZoreVizuroProcessor& p, const InputHistory& history, const juce::AudioBuffer<float>& out,
                               bool bypassed, int settledFrom = 0)
{
    const bool limited = effectiveValue (p, "limiteron") > 0.5f && effectiveValue (p, "limpct") >= 0.999f;
    const int n = out.getNumSamples();

    for (int ch = 0; ch < p.getTotalNumOutputChannels(); ++ch)
    {
        for (int i = 0; i < n; ++i)
        {
            const float y = out.getSample (ch, i);

            if (i < settledFrom)
                continue;

            if (bypassed)
            {
                // A bypassed processor hands back the input, as late as the
                // latency it reports.
                const float x = history.before (ch, n, i, p.getLatencySamples());

                if (std::memcmp (&x, &y, sizeof x) != 0)
                    return "bypassed, channel " + std::to_string (ch) + " sample " + std::to_string (i) + " changed";

                continue;
            }

            if (! std::isfinite (y))
                return "a non-finite output at channel " + std::to_string (ch) + " sample " + std::to_string (i);

            if (std::abs (y) > maxOutput)
                return "an output of " + std::to_string (y);

            if (limited && std::abs (y) > 1.0f + 1.0e-6f)
                return "an output of " + std::to_string (y) + " past full scale with the limiter at 100 %";
        }
    }

    return {};
}

inline std::string driveProcessor (const std::uint8_t* data, std::size_t size)
{
    static constexpr double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    static constexpr int announcedSizes[] = { 1, 7, 32, 64, 256, 511, 1024, 4096 };
    static constexpr int layouts[][2] = { { 1, 1 }, { 2, 2 }, { 1, 2 } };
    constexpr int maxFrames = 12000; // keeps each input quick

    ByteReader in (data, size);
    const double rate = rates[in.byte() % 6];
    const int announced = announcedSizes[in.byte() % 8];
    const auto* layout = layouts[in.byte() % 3];

    ZoreVizuroProcessor p;
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout[0] == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    buses.outputBuses.add (layout[1] == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());

    if (! p.setBusesLayout (buses))
        return "the layout was refused";

    p.prepareToPlay (rate, announced);

    const int channels = std::max (layout[0], layout[1]);
    juce::AudioBuffer<float> input (channels, 2 * announced), block (channels, 2 * announced);
    juce::MidiBuffer midi;
    const auto& parameters = p.getParameters();
    int clock = 0, frames = 0;
    // Switched on, bypass crossfades before it hands back the input exactly;
    // switched off, the chain first warms up unheard, then fades in (a frame
    // more each for the rounding of the fade's steps).
    const int fadeFrames = (int) std::ceil (ChannelStrip::bypassFadeSeconds * rate) + 1;
    const int warmUpFrames = (int) std::ceil (ChannelStrip::bypassWarmUpSeconds * rate) + 1;
    bool wasBypassed = effectiveValue (p, "bypass") > 0.5f;
    int sinceSwitch = 1 << 30; // prepared in place: nothing to settle
    InputHistory history;
    history.clear (p.getTotalNumOutputChannels());

    while (! in.done() && frames < maxFrames)
    {
        switch (in.byte() % 6)
        {
            case 0:
            case 1:
            {
                auto* parameter = parameters[in.byte() % parameters.size()];
                const float v = hostValue (in);
                parameter->setValue (v); // as JUCE's plug-in wrappers deliver a host's value
                parameter->sendValueChangedMessageToListeners (v);
                break;
            }

            case 2:
            case 3:
            case 4:
            {
                const int n = 1 + in.word() % (2 * announced);
                input.setSize (channels, n, false, false, true);
                block.setSize (channels, n, false, false, true);
                fillBlock (in, input, layout[0], n, clock);
                block.makeCopyOf (input, true);

                const bool bypassed = effectiveValue (p, "bypass") > 0.5f;
                p.processBlock (block, midi);
                history.add (p, input);

                if (bypassed != wasBypassed)
                    sinceSwitch = 0;

                wasBypassed = bypassed;
                const int settle = bypassed ? fadeFrames : p.getLatencySamples() + warmUpFrames + fadeFrames;

                if (auto fault = checkBlock (p, history, block, bypassed, settle - sinceSwitch); ! fault.empty())
                    return fault + " (block of " + std::to_string (n) + " at " + std::to_string ((int) rate) + " Hz)";

                sinceSwitch = std::min (sinceSwitch + n, 1 << 30);

                frames += n;
                break;
            }

            default:
            {
                switch (in.byte() % 6)
                {
                    case 0:
                        p.startCalibration();
                        break;
                    case 1:
                        p.startAnalysis();
                        break;
                    case 2:
                        p.startLearning (in.byte() % 8);
                        break;
                    case 3:
                        p.clearLearnedHits();
                        break;
                    case 4:
                        p.applyPendingParameterWrites();
                        break;
                    default:
                        p.prepareToPlay (rate, announced); // bypass starts settled, on or off
                        history.clear (p.getTotalNumOutputChannels());
                        wasBypassed = effectiveValue (p, "bypass") > 0.5f;
                        sinceSwitch = 1 << 30;
                        break;
                }
                break;
            }
        }
    }

    return {};
}
} // namespace voxtram::fuzz
