// The standalone program: the framework's standalone application, with the project's settings.
// The window is the framework's (StandaloneWindow: the project's options menu around
// juce::StandaloneFilterWindow); it stores its audio setup, position, plug-in state and input
// muting in whatever juce::PropertySet it is given, and here that is a StandaloneSettings, which
// reads and writes the file itself.
#include "plugin/standalone/StandaloneApp.h"
#include "plugin/standalone/ProgramStart.h"
#include "plugin/standalone/QuitSignals.h"
#include "plugin/standalone/StandaloneSettings.h"
#include "plugin/standalone/StandaloneWindow.h"
#include "plugin/standalone/WindowSystemEvents.h"
#include "engine/terminal/StderrLine.h"

#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>

#include <memory>

#if !JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP
#error "the standalone program's application is this file's: build with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1"
#endif

namespace orrery::standalone {
namespace {

class StandaloneApp final : public juce::JUCEApplication {
public:
    const juce::String getApplicationName() override { return juce::CharPointer_UTF8(JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        // What the framework logs goes to stderr as the project's lines do, never waiting.
        sendFrameworkLogToStderrLines();
        // Ctrl+C in the terminal, SIGTERM and SIGHUP quit as the window's close does, then end
        // with the status a shell gives a program the signal ended.
        quitSignals = std::make_unique<QuitSignals>(getApplicationName(), [this](int signal) {
            quitBySignal = true;
            setApplicationReturnValue(QuitSignals::exitStatus(signal));
            // What the window system had already sent when the signal came (the window moved,
            // resized) is taken in first, as it is before a close by the window's button.
            takeInWindowSystemEvents();
            juce::MessageManager::callAsync([] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        });
        settings = std::make_unique<StandaloneSettings>(StandaloneSettings::defaultFile(getApplicationName()));
        window = startProgram(getApplicationName(), *settings);
    }

    void shutdown() override
    {
        window = nullptr;
        if (settings != nullptr && !settings->save())
            tellOnStderr(getApplicationName() + ": the session and the settings could not be saved to \""
                         + settings->file().getFullPathName() + "\"");
        else if (settings != nullptr && quitBySignal)
            // The terminal was told the quit began: it hears that it ended.
            tellOnStderr(getApplicationName() + ": quit; the session and the settings are kept in \""
                         + settings->file().getFullPathName() + "\"");
        quitSignals = nullptr;
        // The rest of a line a terminal took only part of, given to it once more.
        finishStderrLines();
    }

    // The window manager's quit, and a quit by signal: the window's close.
    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents()) {
            juce::Timer::callAfterDelay(100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        } else {
            quit();
        }
    }

private:
    std::unique_ptr<QuitSignals> quitSignals;
    bool quitBySignal = false;
    std::unique_ptr<StandaloneSettings> settings;
    std::unique_ptr<StandaloneWindow> window;
};

} // namespace
} // namespace orrery::standalone

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new orrery::standalone::StandaloneApp();
}
