#pragma once
// The standalone program's start, as StandaloneApp runs it (and the tests of the window run it):
// the settings are read, the window opens from them, and a settings file that could not be read
// is named on stderr and in an alert that stays until the user closes it. The program then runs
// without the user's audio setup, window place and last state, which a message that goes away by
// itself would leave untold to a user who looked away.
//
// Threads: the message thread.
#include "plugin/standalone/StandaloneSettings.h"
#include "plugin/standalone/StandaloneWindow.h"
#include "plugin/standalone/StderrLine.h"

#include <memory>

namespace orrery::standalone {

// Reads `settings` (a file that cannot be read is set aside and named on stderr with its whole
// path), opens a Window (a StandaloneWindow) from them and shows it, then tells what was set aside
// in an alert. The settings outlive the window, which writes into them as it closes.
template <typename Window = StandaloneWindow>
std::unique_ptr<Window> startProgram(const juce::String& programName, StandaloneSettings& settings)
{
    const StandaloneSettings::LoadResult loaded = settings.load();
    if (loaded.setAside)
        tellOnStderr(programName + ": " + StandaloneSettings::describe(loaded, true));

    auto window = std::make_unique<Window>(programName, &settings);
    window->setVisible(true);

    if (loaded.setAside)
        window->tellUntilDismissed(TRANS("Settings set aside"), StandaloneSettings::describe(loaded, false));
    return window;
}

} // namespace orrery::standalone
