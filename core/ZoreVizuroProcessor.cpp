#include "ZoreVizuroProcessor.h"

ZoreVizuroProcessorParameters::ZoreVizuroProcessorParameters (juce::AudioProcessor& processor)
    : apvts (processor, nullptr, "PARAMS", voxtram::createParameterLayout())
{
}

ZoreVizuroProcessor::ZoreVizuroProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      ZoreVizuroProcessorParameters (static_cast<juce::AudioProcessor&> (*this)),
      voxtram::ChannelStrip (hostParameters)
{
    writeBackTimer.startTimer (25);
}

ZoreVizuroProcessor::~ZoreVizuroProcessor()
{
    writeBackTimer.stopTimer();
}

juce::AudioProcessorValueTreeState::ParameterLayout ZoreVizuroProcessor::createParameterLayout()
{
    return voxtram::createParameterLayout();
}

//==============================================================================
void ZoreVizuroProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ChannelStrip::prepare (sampleRate, samplesPerBlock, numChannels());
    setLatencySamples (reportedLatency());

    // The standalone app sends its notes to a JACK MIDI port of its own when
    // a JACK server runs (JUCE's JACK audio device carries no MIDI).
    if (wrapperType == wrapperType_Standalone && jackMidi == nullptr)
    {
        jackMidi = std::make_unique<JackMidiPort>();

        if (! jackMidi->open())
            jackMidi.reset();
    }
}

void ZoreVizuroProcessor::releaseResources()
{
    ChannelStrip::release (getSampleRate());
}

void ZoreVizuroProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    ChannelStrip::process (buffer, midi, getTotalNumInputChannels());
    setLatencySamples (reportedLatency());

    if (jackMidi != nullptr)
        jackMidi->push (midi);
}

void ZoreVizuroProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    ChannelStrip::processBypassed (buffer, midi, getTotalNumInputChannels());

    if (jackMidi != nullptr)
        jackMidi->push (midi);
}

juce::AudioProcessorEditor* ZoreVizuroProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory (*this) : nullptr;
}
