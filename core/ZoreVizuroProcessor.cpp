/*
 * Connects the host's plug-in callbacks to the channel strip, which does the processing, state
 * saving and profile work. Preparing sets up the strip and reports its latency; each block then
 * runs through the strip, and its MIDI goes on to the outlet if one is set. A timer applies the
 * strip's pending parameter writes outside processBlock.
 */
#include "core/ZoreVizuroProcessor.h"

ZoreVizuroProcessorParameters::ZoreVizuroProcessorParameters (juce::AudioProcessor& processor)
    : apvts (processor, nullptr, "PARAMS", voxtram::createParameterLayout())
{
}

// The bases are built in the order listed in the class: the parameter state needs the
// AudioProcessor, and the strip needs hostParameters.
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
    // Read after prepare(), so the latency reported is that of the strip as just set up.
    setLatencySamples (reportedLatency());
}

void ZoreVizuroProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

void ZoreVizuroProcessor::setCurrentProgram (int index)
{
    // An unknown index changes neither the current program nor the parameters.
    if (index < 0 || index >= numPrograms)
        return;

    currentProgram = index;

    if (index == 0)
        resetAllParametersToDefaults();
    else
        applyFactoryPreset();
}

const juce::String ZoreVizuroProcessor::getProgramName (int index)
{
    switch (index)
    {
        case 0:
            return "Defaults";
        case 1:
            return "Veduver Uzuvo";
        default:
            return {};
    }
}

void ZoreVizuroProcessor::releaseResources()
{
    ChannelStrip::release (getSampleRate());
}

void ZoreVizuroProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    ChannelStrip::process (buffer, midi, getTotalNumInputChannels());
    // Latency may change while playing, so it is reported after each block; JUCE tells the host
    // only when the value differs.
    setLatencySamples (reportedLatency());

    // The pointer is loaded once, so the outlet tested is the one used even if setMidiOutlet()
    // runs in between.
    if (auto* outlet = midiOutlet.load())
        outlet->push (midi);
}

void ZoreVizuroProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    ChannelStrip::processBypassed (buffer, midi, getTotalNumInputChannels());

    if (auto* outlet = midiOutlet.load())
        outlet->push (midi);
}

juce::AudioProcessorEditor* ZoreVizuroProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    // Without an installed factory there is no editor, in step with hasEditor().
    return factory != nullptr ? factory (*this) : nullptr;
}
