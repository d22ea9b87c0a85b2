#pragma once
// The standalone program's start, as StandaloneApp runs it (and the tests of the window run it):
// the temporaries a killed program left beside the settings (and beside the file a settings link
// leads to) are removed, the settings are read, the window opens from them, and what the reading
// found is told on stderr and in an alert that stays until the user closes it: a settings file
// that could not be read, settings left out, a settings folder the program cannot write. The
// program then runs without some of the user's settings (audio setup, window place, last state),
// or will lose what changes as it quits, which a message that goes away by itself would leave
// untold to a user who looked away.
//
// Threads: the message thread.
#include "engine/patch/WholeFileWriter.h"
#include "plugin/standalone/QuitSignals.h"
#include "plugin/standalone/StandaloneSettings.h"
#include "plugin/standalone/StandaloneWindow.h"
#include "engine/terminal/StderrLine.h"

#include <memory>

namespace orrery::standalone {

// Reads `settings` (what the reading found is told on stderr with whole paths), opens a Window
// (a StandaloneWindow) from them and shows it, then tells it in an alert. The settings outlive the
// window, which writes into them as it closes.
template <typename Window = StandaloneWindow>
std::unique_ptr<Window> startProgram(const juce::String& programName, StandaloneSettings& settings)
{
    // A temporary that a program killed while it saved there left beside the settings (no live
    // program's: WholeFileWriter) would stay for good; a settings file kept as a link is saved
    // beside the file it leads to, so that folder is cleared too.
    juce::Array<juce::File> folders { settings.file().getParentDirectory() };
    folders.addIfNotAlreadyThere(settings.writtenFile().getParentDirectory());
    for (const juce::File& folder : folders)
        if (const int cleared = clearStaleTemporaries(folder); cleared > 0)
            tellOnStderr(programName + ": removed " + juce::String(cleared) + " unfinished file" + (cleared == 1 ? "" : "s")
                         + " that a program ended in the middle of a save left in \"" + folder.getFullPathName() + "\"");
    const StandaloneSettings::LoadResult loaded = settings.load();
    // The terminal is told at start that the settings cannot be saved: a quit by signal says the
    // same, not that it saves them, from before the window shows.
    if (!StandaloneSettings::willSave(loaded))
        QuitSignals::setWhatAQuitKeeps("the session and the settings cannot be saved.");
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
