#pragma once
// The desktop's own file chooser program (zenity; kdialog in a KDE session or where zenity is
// missing), run by FileChooserWindow as a process of its own, which tells how it ended.
//
// The framework's Linux chooser runs the same programs, but it changes the working directory of
// the whole process to the folder it proposes (in a plug-in, the host's process), sets WINDOWID in
// the process's environment, and hands back only what the program printed: a program that failed
// reads as the user's cancel, and the dialog silently does nothing. Here the program is given the
// whole path it starts at, and runs in the process's working directory with the process's
// environment (WINDOWID set in its own alone); its end is told apart as a file chosen, the user's
// cancel (status 1 with no answer, how both programs end on Cancel or on closing the dialog), or
// a failure with its reason, for the caller to show its own chooser in its place.
//
// Threads: the message thread; the program is watched by a timer there.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <sys/types.h>

namespace orrery::ui {

class DesktopChooser final : private juce::Timer {
public:
    enum class Ending { chosen, cancelled, failed };
    // `file`: the file chosen (a full path the program printed; no more is known of it). `why`:
    // for a failure, what went wrong ("it ended with status 255").
    using Done = std::function<void(Ending ending, const juce::File& file, const juce::String& why)>;

    // The program a chooser runs now: zenity or kdialog, an executable file in a folder that PATH
    // names by its full path. None (an empty File) when neither is there, or when the environment
    // names no display for it to show on (DISPLAY, WAYLAND_DISPLAY): the framework's windows go to
    // display ":0.0" then, but these programs open none and end with status 1, as on a cancel.
    static juce::File program();

    DesktopChooser() = default;
    // Ends the program if it still runs; `done` then never runs.
    ~DesktopChooser() override;
    DesktopChooser(const DesktopChooser&) = delete;
    DesktopChooser& operator=(const DesktopChooser&) = delete;

    // Starts `program` (program()) titled `title`, at `initial` (a folder, or a file: the name a
    // save proposes, the file an open starts on), listing `patterns` ("*.orrstate;*.xml"), in the
    // mode of the framework's FileBrowserComponent `flags`. False, with the reason in `why`, when
    // the program could not be started. Otherwise `done` runs once, later: it may destroy this.
    bool start(const juce::File& program, const juce::String& title, const juce::File& initial,
               const juce::String& patterns, int flags, Done done, juce::String& why);

private:
    void timerCallback() override;
    // Takes what the program printed since the last look, keeping at most a path's worth.
    void readOutput();
    void end(Ending ending, const juce::File& file, const juce::String& why);

    pid_t pid = -1;
    int output = -1;  // the read end of the program's standard output
    std::string printed;
    bool printedTooMuch = false;
    Done done;
};

} // namespace orrery::ui
