#include "ZoreVizuroProcessor.h"

namespace
{
const juce::String venueId { "venue" };
const juce::String loudnessId { "loudness" };

constexpr float stageLoudness = 0.09f;
constexpr float homeLoudness = 0.28f;
} // namespace

ZoreVizuroProcessor::ZoreVizuroProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", createParameterLayout()),
      parameterReader (apvts),
      writeBack (apvts),
      engine (std::make_unique<voxtram::VoxtramEngine>())
{
    clearProfileSlots();
    writeBackTimer.startTimer (25);

    apvts.addParameterListener (venueId, this);
}

ZoreVizuroProcessor::~ZoreVizuroProcessor()
{
    writeBackTimer.stopTimer();
    apvts.removeParameterListener (venueId, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout ZoreVizuroProcessor::createParameterLayout()
{
    return voxtram::createParameterLayout();
}

//==============================================================================
void ZoreVizuroProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    writeBack.apply();
    parameterReader.read (blockParameters);

    if (engine != nullptr)
        engine->prepare (sampleRate, samplesPerBlock, blockParameters,
                         std::max (getTotalNumInputChannels(), getTotalNumOutputChannels()));

    // Known before the first block, for hosts that read it once.
    setLatencySamples (engine != nullptr ? engine->latencySamples (blockParameters) : 0);
    hitMidi.prepare (sampleRate);
    bypassDelay.prepare (std::max (getTotalNumInputChannels(), getTotalNumOutputChannels()));

    // The standalone app sends its notes to a JACK MIDI port of its own when
    // a JACK server runs (JUCE's JACK audio device carries no MIDI).
    if (wrapperType == wrapperType_Standalone && jackMidi == nullptr)
    {
        jackMidi = std::make_unique<JackMidiPort>();

        if (! jackMidi->open())
            jackMidi.reset();
    }

    startStream();

    if (auto* antiFeedback = apvts.getParameter ("antifeedback"))
        antiFeedback->setValueNotifyingHost (1.0f);
}

void ZoreVizuroProcessor::releaseResources()
{
    if (engine != nullptr)
        engine->release();

    analyzing = false;
    analyzeProgress = 0.0f;
    detectedHitClass = 0;
    detectedHitStrength = 0.0f;
    targetLufs = -14.0f;
    hitMidi.prepare (getSampleRate());
}

void ZoreVizuroProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    blocksProcessed.fetch_add (1, std::memory_order_relaxed);
    fillOutputsWithoutInput (buffer);

    parameterReader.read (blockParameters);
    writeBack.overlay (blockParameters);

    // The plug-in takes no MIDI in; what it sends out is a note per hit.
    midi.clear();

    // Bypassed: every stage and pending requests stay untouched; the audio is
    // the input delayed by the latency reported, so that switching bypass
    // moves nothing in time in a host that compensates. Only the meters
    // follow the signal, and notes still sounding end.
    const bool bypassed = blockParameters.bypass || engine == nullptr;
    bypassDelay.process (buffer, getLatencySamples(), bypassed);

    if (bypassed)
        hitMidi.endHeldNotes (midi);

    if (! blockParameters.bypass && engine != nullptr)
    {
        const auto outcome = engine->process (buffer, blockParameters, *this);

        if (const auto* detector = engine->hitDetector())
            hitMidi.process (*detector, buffer.getNumSamples(), midi);

        setLatencySamples (outcome.latencySamples);

        if (outcome.calibrated)
            writeBack.post (*outcome.calibrated);

        if (outcome.analysed)
            writeBack.post (*outcome.analysed);
    }

    if (jackMidi != nullptr)
        jackMidi->push (midi);

    publishOutputPeaks (buffer);
}

void ZoreVizuroProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    blocksProcessed.fetch_add (1, std::memory_order_relaxed);
    fillOutputsWithoutInput (buffer);

    midi.clear();
    bypassDelay.process (buffer, getLatencySamples(), true);
    hitMidi.endHeldNotes (midi);

    if (jackMidi != nullptr)
        jackMidi->push (midi);

    publishOutputPeaks (buffer);
}

// A host hands over as many channels as the wider of the two buses; the ones
// past the inputs hold whatever was there before. A mono input feeds every
// side, as the engine treats a mono block.
void ZoreVizuroProcessor::fillOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const noexcept
{
    const int inputs = getTotalNumInputChannels();

    for (int c = inputs; c < buffer.getNumChannels(); ++c)
    {
        if (inputs > 0)
            buffer.copyFrom (c, 0, buffer, 0, 0, buffer.getNumSamples());
        else
            buffer.clear (c, 0, buffer.getNumSamples());
    }
}

void ZoreVizuroProcessor::publishOutputPeaks (const juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    const float left = channels > 0 ? buffer.getMagnitude (0, 0, n) : 0.0f;

    outputPeakLeft = left;
    outputPeakRight = channels > 1 ? buffer.getMagnitude (1, 0, n) : left;
}

juce::AudioProcessorEditor* ZoreVizuroProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory (*this) : nullptr;
}

//==============================================================================
void ZoreVizuroProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != venueId || venueCouplingHolds.load() > 0)
        return;

    const float loudness = juce::roundToInt (newValue) >= 1 ? homeLoudness : stageLoudness;

    if (auto* p = apvts.getParameter (loudnessId))
        p->setValueNotifyingHost (loudness);
}

int ZoreVizuroProcessor::getChoiceIndex (const juce::String& id, int maximum) const
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (id));

    if (choice == nullptr)
        return 0;

    const int index = juce::roundToInt (apvts.getRawParameterValue (id)->load());
    return std::min (std::max (0, index), maximum);
}

void ZoreVizuroProcessor::setParameterValue (const juce::String& id, float value)
{
    auto* p = apvts.getParameter (id);

    if (p == nullptr)
        return;

    const auto& range = p->getNormalisableRange();
    p->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
}

//==============================================================================
juce::String ZoreVizuroProcessor::getLastHitName() const
{
    return hitClassName (detectedHitClass.load());
}

void ZoreVizuroProcessor::startLearning (int hitClass)
{
    if (auto* detector = getHitDetector())
        detector->learnRequest = hitClass > 0 ? std::min (hitClass, voxtram::numLearnableClasses) : 1;
}

void ZoreVizuroProcessor::clearLearnedHits()
{
    if (auto* detector = getHitDetector())
        detector->clearLearnRequest = true;
}

int ZoreVizuroProcessor::getLearnMode() const
{
    return getHitDetector() != nullptr ? getHitDetector()->learningClass.load() : 0;
}

float ZoreVizuroProcessor::getLearnProgress() const
{
    return getHitDetector() != nullptr ? getHitDetector()->learnProgress.load() : 0.0f;
}

int ZoreVizuroProcessor::getLearnedMask() const
{
    return getHitDetector() != nullptr ? getHitDetector()->learnedMask.load() : 0;
}
