// Reads the standalone app's settings file as the app does at launch, for the
// app's tests: prints every parameter the saved state gives a fresh processor
// ("gate 0.68"), each profile slot ("slot 1 filled Evening set") and whether
// the audio set-up is there.
// Usage: voxtram_settings_probe FILE
// Exit 0: a whole state; 1: the file is not a settings file; 2: no saved
// state in it; 3: the state block is damaged; 4: the state lacks parameters.

#include "core/ZoreVizuroProcessor.h"
#include "core/strip/StateEnvelope.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: voxtram_settings_probe FILE\n");
        return 64;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), options);

    if (! settings.getFile().existsAsFile() || ! settings.isValidFile())
    {
        std::printf ("unreadable settings file\n");
        return 1;
    }

    std::printf ("audioSetup %s\n", settings.getXmlValue ("audioSetup") != nullptr ? "present" : "absent");

    if (! settings.containsKey ("filterState"))
    {
        std::printf ("no state\n");
        return 2;
    }

    juce::MemoryBlock data;
    const auto root = data.fromBase64Encoding (settings.getValue ("filterState"))
                          ? voxtram::decodeStateBlock (data.getData(), (int) data.getSize())
                          : nullptr;

    if (root == nullptr)
    {
        std::printf ("damaged state\n");
        return 3;
    }

    ZoreVizuroProcessor processor;
    const auto& parameters = processor.getParameters();

    // Every parameter must be in the saved tree: a whole state, not a part.
    int saved = 0;
    if (const auto* tree = root->getChildByName (processor.apvts.state.getType().toString()))
        for (const auto* param : tree->getChildWithTagNameIterator ("PARAM"))
            saved += processor.apvts.getParameter (param->getStringAttribute ("id")) != nullptr ? 1 : 0;

    std::printf ("parameters %d/%d\n", saved, parameters.size());

    processor.setStateInformation (data.getData(), (int) data.getSize());

    for (auto* p : parameters)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            std::printf ("%s %g\n", ranged->getParameterID().toRawUTF8(), ranged->convertFrom0to1 (ranged->getValue()));

    for (int slot = 0; slot < ZoreVizuroProcessor::numProfileSlots; ++slot)
        std::printf ("slot %d %s %s\n", slot + 1, processor.hasProfile (slot) ? "filled" : "empty",
                     processor.getProfileName (slot).toRawUTF8());

    return saved == parameters.size() ? 0 : 4;
}
