#include "core/strip/ChannelStrip.h"
#include "core/parameters/ParameterIds.h"

namespace voxtram
{
namespace
{
const juce::String venueId { ids::venue };
const juce::String loudnessId { ids::loudness };

constexpr float stageLoudness = 0.09f;
constexpr float homeLoudness = 0.28f;
} // namespace

ChannelStrip::ChannelStrip (StripParameters& p)
    : params (p),
      parameterReader (p),
      writeBack (p),
      loudnessParameter (p.getParameter (loudnessId))
{
    clearProfileSlots();
    params.addParameterListener (venueId, this);
}

ChannelStrip::~ChannelStrip()
{
    params.removeParameterListener (venueId, this);
}

//==============================================================================
void ChannelStrip::prepare (double sampleRate, int samplesPerBlock, int numChannels)
{
    writeBack.apply();
    parameterReader.read (blockParameters);

    engine.prepare (sampleRate, samplesPerBlock, blockParameters, numChannels);

    // Known before the first block, for hosts that read it once.
    latency = engine.latencySamples (blockParameters);
    hitMidi.prepare (sampleRate);
    bypassDelay.prepare ({ sampleRate, (juce::uint32) std::max (1, samplesPerBlock), (juce::uint32) std::max (1, numChannels) });
    bypassDry.setSize (std::max (1, numChannels), std::max (1, samplesPerBlock));
    bypassShare = 0.0f;
    bypassWarmUp = 0;

    if (blockParameters.bypass)
        holdChainUnheard();
    startStream();

    if (auto* antiFeedback = params.getParameter (ids::antifeedback))
        antiFeedback->setValueNotifyingHost (1.0f);
}

void ChannelStrip::release (double sampleRate)
{
    engine.release();

    analyzing = false;
    analyzeProgress = 0.0f;
    detectedHitClass = 0;
    detectedHitStrength = 0.0f;
    targetLufs = -14.0f;
    hitMidi.prepare (sampleRate);
}

void ChannelStrip::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int inputChannels)
{
    juce::ScopedNoDenormals noDenormals;
    blocksProcessed.fetch_add (1, std::memory_order_relaxed);
    fillOutputsWithoutInput (buffer, inputChannels);

    parameterReader.read (blockParameters);
    writeBack.overlay (blockParameters);

    // The strip takes no MIDI in; what it sends out is a note per hit.
    midi.clear();

    // Bypassed: every stage and pending requests stay untouched; the audio is
    // the input delayed by the latency reported, so that switching bypass
    // moves nothing in time in a host that compensates. Only the meters
    // follow the signal, and notes still sounding end.
    const bool bypassed = blockParameters.bypass;

    if (bypassShare != (bypassed ? 1.0f : 0.0f))
    {
        processCrossfadingBypass (buffer, midi, bypassed);
        publishOutputPeaks (buffer);
        return;
    }

    bypassDelay.process (buffer, latency, bypassed);

    if (bypassed)
        hitMidi.endHeldNotes (midi);

    if (! bypassed)
        runEngine (buffer, midi, true);

    publishOutputPeaks (buffer);
}

void ChannelStrip::runEngine (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool notes)
{
    const auto outcome = engine.process (buffer, blockParameters, *this);

    if (const auto* detector = engine.hitDetector(); detector != nullptr && notes)
        hitMidi.process (*detector, buffer.getNumSamples(), midi);

    latency = outcome.latencySamples;

    if (outcome.calibrated)
        writeBack.post (*outcome.calibrated);

    if (outcome.analysed)
        writeBack.post (*outcome.analysed);
}

// Both paths run for the block: the delayed input into a copy, the chain in
// place, then the share of each moves sample by sample toward the side
// switched to.
void ChannelStrip::processCrossfadingBypass (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();

    if (channels > bypassDry.getNumChannels() || n > bypassDry.getNumSamples())
        bypassDry.setSize (std::max (channels, bypassDry.getNumChannels()), std::max (n, bypassDry.getNumSamples()), false, false,
                           true);

    for (int c = 0; c < channels; ++c)
        bypassDry.copyFrom (c, 0, buffer, c, 0, n);

    juce::AudioBuffer<float> dry (bypassDry.getArrayOfWritePointers(), channels, n);
    bypassDelay.process (dry, latency, true);

    // Switched to bypass, the notes end at once and none start while the
    // chain fades out; coming back, they play as the chain runs.
    if (bypassed)
        hitMidi.endHeldNotes (midi);

    runEngine (buffer, midi, ! bypassed);

    const double rate = engine.sampleRate();
    const float step = (float) (1.0 / (bypassFadeSeconds * rate));
    float share = bypassShare;

    for (int i = 0; i < n; ++i)
    {
        if (bypassWarmUp > 0 && ! bypassed)
            --bypassWarmUp;
        else
            share = bypassed ? std::min (1.0f, share + step) : std::max (0.0f, share - step);

        const float d = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * share);

        for (int c = 0; c < channels; ++c)
        {
            auto* out = buffer.getWritePointer (c);
            out[i] = (1.0f - d) * out[i] + d * dry.getSample (c, i); // exact at either end
        }
    }

    bypassShare = share;

    // Fully bypassed, the chain stops where it is; the next time it fades in,
    // it first runs unheard while its look-ahead fills with the present.
    if (bypassed && share == 1.0f)
        holdChainUnheard();
}

void ChannelStrip::holdChainUnheard() noexcept
{
    bypassShare = 1.0f;
    bypassWarmUp = latency + (int) std::lround (bypassWarmUpSeconds * engine.sampleRate());
}

void ChannelStrip::processBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int inputChannels)
{
    juce::ScopedNoDenormals noDenormals;
    blocksProcessed.fetch_add (1, std::memory_order_relaxed);
    fillOutputsWithoutInput (buffer, inputChannels);

    midi.clear();

    // Bypassed by the host while the chain plays, the chain fades out as the
    // bypass parameter would fade it (it runs for that block or few, on the
    // parameters as they stand), so the host's bypass does not cut.
    if (bypassShare < 1.0f)
    {
        parameterReader.read (blockParameters);
        writeBack.overlay (blockParameters);
        processCrossfadingBypass (buffer, midi, true);
        publishOutputPeaks (buffer);
        return;
    }

    bypassDelay.process (buffer, latency, true);
    hitMidi.endHeldNotes (midi);
    publishOutputPeaks (buffer);

    // Played again, the chain fades in from the input, as from bypass.
    holdChainUnheard();
}

// A host hands over as many channels as the wider of the two buses; the ones
// past the inputs hold whatever was there before. A mono input feeds every
// side, as the engine treats a mono block.
void ChannelStrip::fillOutputsWithoutInput (juce::AudioBuffer<float>& buffer, int inputs) noexcept
{
    for (int c = inputs; c < buffer.getNumChannels(); ++c)
    {
        if (inputs > 0)
            buffer.copyFrom (c, 0, buffer, 0, 0, buffer.getNumSamples());
        else
            buffer.clear (c, 0, buffer.getNumSamples());
    }
}

void ChannelStrip::publishOutputPeaks (const juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    const float left = channels > 0 ? buffer.getMagnitude (0, 0, n) : 0.0f;

    outputPeakLeft = left;
    outputPeakRight = channels > 1 ? buffer.getMagnitude (1, 0, n) : left;
}

//==============================================================================
void ChannelStrip::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != venueId || venueCouplingHolds.load() > 0)
        return;

    const float loudness = juce::roundToInt (newValue) >= 1 ? homeLoudness : stageLoudness;

    if (loudnessParameter != nullptr)
        loudnessParameter->setValueNotifyingHost (loudness);
}

int ChannelStrip::getChoiceIndex (const juce::String& id, int maximum) const
{
    const auto* spec = findParameterSpec (id);
    auto* value = params.getRawParameterValue (id);

    if (spec == nullptr || spec->kind != ParameterSpec::Kind::Choice || value == nullptr)
        return 0;

    const int index = juce::roundToInt (value->load());
    return std::min (std::max (0, index), maximum);
}

void ChannelStrip::setParameterValue (const juce::String& id, float value)
{
    auto* p = params.getParameter (id);

    if (p == nullptr)
        return;

    const auto& range = p->getNormalisableRange();
    p->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
}

//==============================================================================
juce::String ChannelStrip::getLastHitName() const
{
    return hitClassName (detectedHitClass.load());
}

void ChannelStrip::startLearning (int hitClass)
{
    if (auto* detector = getHitDetector())
        detector->learnRequest = hitClass > 0 ? std::min (hitClass, numLearnableClasses) : 1;
}

void ChannelStrip::listenForHits (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    parameterReader.read (blockParameters);
    writeBack.overlay (blockParameters);

    engine.listenForHits (buffer, blockParameters);
}

const HitLog* ChannelStrip::getHitLog() const noexcept
{
    return getHitDetector() != nullptr ? &getHitDetector()->log() : nullptr;
}

void ChannelStrip::correctHit (uint32_t hitNumber, int hitClass)
{
    if (auto* detector = getHitDetector())
        detector->correctHit (hitNumber, hitClass);
}

void ChannelStrip::undoHitCorrection()
{
    if (auto* detector = getHitDetector())
        detector->undoCorrection();
}

int ChannelStrip::getHitCorrectionsToUndo() const
{
    return getHitDetector() != nullptr ? getHitDetector()->correctionsToUndo.load() : 0;
}

void ChannelStrip::clearLearnedHits()
{
    if (auto* detector = getHitDetector())
        detector->clearLearnRequest = true;
}

int ChannelStrip::getLearnMode() const
{
    return getHitDetector() != nullptr ? getHitDetector()->learningClass.load() : 0;
}

int ChannelStrip::getLearnHitsHeard() const
{
    return getHitDetector() != nullptr ? getHitDetector()->learnHitsHeard.load() : 0;
}

float ChannelStrip::getLearnProgress() const
{
    return getHitDetector() != nullptr ? getHitDetector()->learnProgress.load() : 0.0f;
}

int ChannelStrip::getLearnedMask() const
{
    return getHitDetector() != nullptr ? getHitDetector()->learnedMask.load() : 0;
}

} // namespace voxtram
