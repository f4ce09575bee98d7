// The standalone app: JUCE's plug-in window, audio device handling and
// settings file, with the performer's settings kept on disk as they change
// (the processor's state, the audio set-up) rather than only at a normal
// quit. SIGTERM and SIGHUP (a logout, a service manager) quit as the window's
// close button does.

#include "../editor/ZoreVizuroProcessorEditor.h"
#include "JackMidiPort.h"
#include "SettingsKeeper.h"
#include "core/ZoreVizuroProcessor.h"
#include "core/strip/StateEnvelope.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <csignal>
#include <cstdio>

namespace
{
volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void onQuitSignal (int)
{
    quitSignalled = 1;
}

const char* const stateKey = "filterState";

bool stateIsReadable (const juce::String& base64)
{
    juce::MemoryBlock data;
    return data.fromBase64Encoding (base64) && data.getSize() > 0
           && voxtram::decodeStateBlock (data.getData(), (int) data.getSize()) != nullptr;
}

class VoxtramApp
    : public juce::JUCEApplication
    , private juce::Timer
{
public:
    VoxtramApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        options.millisecondsBeforeSaving = -1; // the keeper saves
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override { }

    void initialise (const juce::String&) override
    {
        auto& settings = *appProperties.getUserSettings();
        const auto problem = voxtram::checkSettingsAtLaunch (settings, stateKey, stateIsReadable);

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), &settings, false);
        mainWindow->setVisible (true);

        auto& holder = *mainWindow->pluginHolder;
        keeper = std::make_unique<voxtram::SettingsKeeper> (settings);
        keeper->keep (stateKey,
                      [&holder, &settings]
                      {
            // The window's "Reset to default state" swaps the processor.
            if (holder.processor == nullptr)
                return settings.getValue (stateKey);

            juce::MemoryBlock data;
            holder.processor->getStateInformation (data);
            return data.toBase64Encoding();
        });
        keeper->keep ("audioSetup",
                      [&holder]
                      {
            const auto xml = holder.deviceManager.createStateXml();
            return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String();
        });
        keeper->keep ("shouldMuteInput",
                      [&holder]
                      {
            return juce::String ((bool) holder.shouldMuteInput.getValue() ? 1 : 0);
        });
        keeper->start();

        if (problem.isNotEmpty())
        {
            std::fprintf (stderr, "VOXTRAM: %s\n", problem.toRawUTF8());

            if (auto* editor = dynamic_cast<ZoreVizuroProcessorEditor*> (holder.processor->getActiveEditor()))
                editor->setStatusMessage ("Settings file damaged: started with defaults", 60 * 15);
        }
        else if ((bool) holder.shouldMuteInput.getValue())
        {
            // JUCE's window mutes the input against feedback until the
            // performer unmutes it: say so, or nothing is heard and no hit comes.
            if (auto* editor = dynamic_cast<ZoreVizuroProcessorEditor*> (holder.processor->getActiveEditor()))
                editor->setStatusMessage ("Input muted: see Options > Audio/MIDI Settings", 60 * 15);
        }

        std::signal (SIGTERM, onQuitSignal);
        std::signal (SIGHUP, onQuitSignal);
        followMidiPort();
        startTimer (100);
    }

    void shutdown() override
    {
        stopTimer();

        if (keeper != nullptr)
            keeper->stop();

        mainWindow = nullptr; // saves the state and the audio set-up into the settings
        keeper = nullptr;
        jackMidi = nullptr; // after the processor that sent to it
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    void timerCallback() override
    {
        if (quitSignalled != 0)
        {
            quitSignalled = 0;
            systemRequestedQuit();
        }

        followMidiPort();
    }

    // Under JACK the notes go to a JACK MIDI port of the app's own ("VOXTRAM
    // MIDI:out"; JUCE's JACK device carries no MIDI): opened once a JACK
    // device runs, and handed to the processor in use (the window's "Reset
    // to default state" makes a new one).
    void followMidiPort()
    {
        if (mainWindow == nullptr)
            return;

        auto& holder = *mainWindow->pluginHolder;
        auto* device = holder.deviceManager.getCurrentAudioDevice();

        if (jackMidi == nullptr && device != nullptr && device->getTypeName() == "JACK")
        {
            auto port = std::make_unique<JackMidiPort>();

            if (port->open())
                jackMidi = std::move (port);
        }

        if (auto* processor = dynamic_cast<ZoreVizuroProcessor*> (holder.processor.get()))
            if (processor->getMidiOutlet() != jackMidi.get())
                processor->setMidiOutlet (jackMidi.get());
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<voxtram::SettingsKeeper> keeper;
    std::unique_ptr<JackMidiPort> jackMidi;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new VoxtramApp();
}
