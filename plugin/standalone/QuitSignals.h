#pragma once
// A quit asked for from a terminal: SIGINT (Ctrl+C where the program was started), SIGTERM (what
// `kill` and a session's end send) and SIGHUP (what closing the terminal sends, and what a session
// manager may send after SIGTERM). The program quits on any of them as its window's close quits,
// with its settings, the plug-in's state and the last state file kept; the framework alone would
// quit on SIGINT without the plug-in's state, and be ended by SIGTERM or SIGHUP with nothing kept.
//
// A signal handler may do almost nothing safely, so the one here only writes the signal's number
// into a pipe (write() is async-signal-safe, and the pipe never blocks it) and its lines on stderr,
// which never wait either (engine/terminal/StderrLine: a terminal that stops reading never holds a
// quit); the message thread's event loop watches the pipe's other end and runs the quit there, as
// a click on the window's close button runs it.
//
// What each signal does, as the terminal is told at each (in short lines, each on a line of its
// own after the "^C" a terminal shows for Ctrl+C; a SIGINT is named Ctrl+C only when the terminal
// sent it, not `kill -INT`):
// - the first quits, saving the session as the window's close does (or saying it cannot, when the
//   settings folder cannot be written); whether it could is told as the quit ends (StandaloneApp);
// - the second, while that quit runs, changes nothing: Ctrl+C pressed twice in haste, or SIGTERM
//   then SIGHUP from a session manager, keeps the session as one signal does;
// - the third ends the program at once, as the signal does by default, without keeping the
//   session, so that a quit that does not end can still be ended from the terminal. The temporary
//   of a file being written then is removed first (removeTemporariesNow), so none is left.
// A signal the program was started ignoring (SIGHUP under nohup, SIGINT in a script's background
// job) stays ignored: how each was set is read as the program is loaded, before the framework's
// start puts its own handler on SIGINT. SIGPIPE is ignored while the handlers are installed: a
// line written to a stderr whose reader is gone (the terminal's `| tee` closed with it) must not
// end the program in the middle of its quit. SIGTTOU is ignored from the program's load: a
// background job under `stty tostop` that tells the terminal a line, or any library that writes
// there, would otherwise stop there for good, deaf to the signals that should quit it.
//
// Threads: made, used and destroyed on the message thread; the handler runs on any thread.
#include <juce_core/juce_core.h>

#include <functional>

namespace orrery::standalone {

class QuitSignals {
public:
    // Installs the handler for SIGINT, SIGTERM and SIGHUP; `quit` runs on the message thread with
    // the first signal's number. `programName` starts the lines told on stderr. Only one is
    // installed at a time.
    QuitSignals(const juce::String& programName, std::function<void(int signal)> quit);
    // Puts back the handlers there were before.
    ~QuitSignals();

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // What the first signal's line says the quit does, after "quitting; " (by default "saving the
    // session and the settings."): set as the program learns it cannot save them.
    static void setWhatAQuitKeeps(const juce::String& words);

    // The exit status a shell gives a program that a signal ended: 128 + its number.
    static int exitStatus(int signal) noexcept { return 128 + signal; }

private:
    void take();

    std::function<void(int)> quit;
    int pipeEnds[2] = { -1, -1 };
};

} // namespace orrery::standalone
