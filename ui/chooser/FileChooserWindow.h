#pragma once
// The file chooser of the editor and of both standalone programs: the desktop's own chooser
// program where one is installed (zenity, kdialog; see DesktopChooser), else the framework's
// chooser window with a file box that keeps what the user put in it. Where the desktop's program
// fails (it cannot be started, ends with an error or by a signal, or answers no file) rather than
// being cancelled by the user, the framework's window opens in its place, and why is told on
// standard error. Neither changes the process's working directory or environment.
//
// The framework's own chooser (JUCE 7.0.5) puts the highlighted row's name back into its "file:"
// box, in open mode, whenever the box loses focus: a name typed there is replaced as the user
// clicks Open, and a file the user did not name is opened. Here what the chooser answers is what
// the box names when the dialog is closed with Open (or Save): a name typed there (relative to the
// folder shown, or a whole path), or the row the user last clicked, double-clicked or moved to.
// Whichever chooser shows, an open chooser answers only a file of the kind it chooses that is
// there (a file, or a folder for a folder chooser), and nothing (an empty File) for a name that
// names none, as for Cancel. A save chooser answers the file named, whether or not it is there.
//
// Threads: the message thread.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orrery::ui {

class DesktopChooser;

class FileChooserWindow {
public:
    // `patterns`: the files listed ("*.orrstate;*.xml"; empty lists every file).
    FileChooserWindow(const juce::String& title, const juce::File& initial, const juce::String& patterns);
    // Closes the chooser if it is open; its answer then never runs.
    ~FileChooserWindow();
    FileChooserWindow(const FileChooserWindow&) = delete;
    FileChooserWindow& operator=(const FileChooserWindow&) = delete;

    // Shows the chooser and returns at once; `answer` runs once, later, with the chosen file or an
    // empty File. `flags`: the framework's FileBrowserComponent flags (openMode or saveMode,
    // canSelectFiles and/or canSelectDirectories, warnAboutOverwriting).
    void launch(int flags, std::function<void(const juce::File&)> answer);

    // Whether choosers use the desktop's chooser program where one is installed (the default);
    // returns what was allowed before. Tests turn this off to drive the framework's chooser on
    // any machine.
    static bool allowDesktopChooser(bool allowed) noexcept;
    // Whether a chooser launched now would run the desktop's program.
    static bool usesDesktopChooser();

private:
    class Browser;
    class Window;

    void showWindow(int flags);
    void finish(const juce::File& chosen);

    const juce::String title;
    const juce::File initial;
    const juce::String patterns;
    std::function<void(const juce::File&)> pending;
    std::unique_ptr<DesktopChooser> desktop;
    std::unique_ptr<Window> window;
};

} // namespace orrery::ui
