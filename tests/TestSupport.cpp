/*
 * Carries processor state between its live form, the saved block and plain text, and supplies the
 * values, hits and recordings that tests fill it with. Blocks built from text and text taken from
 * blocks rely on the same frame: two four-byte integers, the UTF-8 text, then one zero byte. The
 * seeded values are applied through the processor's own setters, and filling a processor
 * completely combines them with example hits and profile slots.
 */
#include "TestSupport.h"

#include "tools/common/MonoAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace voxtram::test
{

ParameterValues parameterValues (ZoreVizuroProcessor& p)
{
    ParameterValues values;

    for (const auto& spec : parameterTable())
        values[spec.id] = valueOf (p, spec.id);

    return values;
}

float valueOf (ZoreVizuroProcessor& p, const char* id)
{
    auto* raw = p.apvts.getRawParameterValue (id);
    // NaN equals nothing, itself included, so an unknown ID fails an equality check instead of
    // passing by chance.
    return raw != nullptr ? raw->load() : std::numeric_limits<float>::quiet_NaN();
}

juce::MemoryBlock saveState (ZoreVizuroProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void loadState (ZoreVizuroProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock blockFromText (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    const auto utf8 = xmlText.toUTF8();
    // sizeInBytes counts the terminating zero, which is left out of the stored length and written
    // separately below.
    const auto bytes = utf8.sizeInBytes() - 1;
    out.writeInt ((int) bytes);
    out.write (utf8.getAddress(), bytes);
    out.writeByte (0);
    out.flush();
    return block;
}

juce::String textOfBlock (const juce::MemoryBlock& block)
{
    // Nine bytes are the frame alone: eight in front and the closing zero. A 13-byte block
    // therefore holds 13 - 9 = 4 bytes of text.
    if (block.getSize() < 9)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

void runOneBlock (ZoreVizuroProcessor& p, int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

HitProfileSet exampleHits()
{
    HitProfileSet set;
    set.transient = { 0.0021f, 0.0017f, 0.0009f };
    set.lowRatio = { 0.81f, 0.47f, 0.12f };
    set.highRatio = { 0.15f, 0.44f, 0.71f };
    set.zcr = { 0.012f, 0.061f, 0.23f };
    set.count = { 3, 1, 9 };
    return set;
}

juce::File fixtureFile (const char* name)
{
    return juce::File (VOXTRAM_FIXTURE_DIR).getChildFile (name);
}

Recording readBeatboxFixture (const char* name)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (fixtureFile ("beatbox").getChildFile (name)));
    Recording r;

    if (reader == nullptr)
        return r;

    r.samples = monoSamples (*reader);
    r.rate = reader->sampleRate;
    return r;
}

} // namespace voxtram::test

namespace voxtram::test
{
ParameterValues nonDefaultValues (int seed)
{
    ParameterValues values;
    juce::Random random (seed);

    for (const auto& spec : parameterTable())
    {
        if (juce::String (spec.id) == "bypass")
        {
            values[spec.id] = 0.0f; // stays off, so that blocks are processed and requests consumed
            continue;
        }

        juce::NormalisableRange<float> range (spec.start, spec.end, spec.interval, spec.skew);
        float v = spec.defaultValue;

        // v starts at the default, so at least one value is drawn. The loop ends only if the
        // parameter has a legal value at least 0.001 away from its default.
        while (std::abs (v - spec.defaultValue) < 1.0e-3f)
            v = range.snapToLegalValue (range.convertFrom0to1 (random.nextFloat()));

        values[spec.id] = v;
    }

    return values;
}

void applyValues (ZoreVizuroProcessor& p, const ParameterValues& values)
{
    for (const auto& [id, v] : values)
        p.setParameterValue (id, v);
}

// The order matters: values and hits are set before each saveProfile. Slot 1 is saved and named,
// slot 3 saved without a name, slot 4 only named. The last values and hits stay live and differ
// from those set before either save.
void fillEverything (ZoreVizuroProcessor& p)
{
    applyValues (p, nonDefaultValues (11));
    p.getHitDetector()->loadProfiles (exampleHits());
    p.saveProfile (1);
    p.setProfileName (1, "Battle set");

    applyValues (p, nonDefaultValues (12));
    p.getHitDetector()->loadProfiles ({});
    p.saveProfile (3);
    p.setProfileName (4, "Name only");

    applyValues (p, nonDefaultValues (13));
    auto hits = exampleHits();
    hits.count = { 2, 0, 5 };
    p.getHitDetector()->loadProfiles (hits);
}
} // namespace voxtram::test
