#pragma once
// The standalone program's start, as StandaloneApp runs it (and the tests of the window run it):
// the settings are read, the window opens from them, and what the reading found is told on stderr
// and in an alert that stays until the user closes it: a settings file that could not be read,
// settings left out, a settings folder the program cannot write. The program then runs without
// some of the user's settings (audio setup, window place, last state), or will lose what changes
// as it quits, which a message that goes away by itself would leave untold to a user who looked
// away.
//
// Threads: the message thread.
#include "plugin/standalone/StandaloneSettings.h"
#include "plugin/standalone/StandaloneWindow.h"
#include "plugin/standalone/StderrLine.h"

#include <memory>

namespace orrery::standalone {

// Reads `settings` (what the reading found is told on stderr with whole paths), opens a Window
// (a StandaloneWindow) from them and shows it, then tells it in an alert. The settings outlive the
// window, which writes into them as it closes.
template <typename Window = StandaloneWindow>
std::unique_ptr<Window> startProgram(const juce::String& programName, StandaloneSettings& settings)
{
    const StandaloneSettings::LoadResult loaded = settings.load();
    const juce::String notice = StandaloneSettings::describe(loaded, false);
    if (notice.isNotEmpty())
        tellOnStderr(programName + ": " + StandaloneSettings::describe(loaded, true));

    auto window = std::make_unique<Window>(programName, &settings);
    window->setVisible(true);

    if (notice.isNotEmpty())
        window->tellUntilDismissed(TRANS(StandaloneSettings::title(loaded)), notice);
    return window;
}

} // namespace orrery::standalone
