#pragma once
// A quit asked for from a terminal: SIGINT (Ctrl+C where the program was started) and SIGTERM (what
// `kill` and a session's end send). The program quits on either as its window's close quits, with
// its settings, the plug-in's state and the last state file kept; the framework alone would quit
// on SIGINT without the plug-in's state, and be ended by SIGTERM with nothing kept.
//
// A signal handler may do almost nothing safely, so the one here only writes the signal's number
// into a pipe (write() is async-signal-safe, and the pipe never blocks it); the message thread's
// event loop watches the pipe's other end and runs the quit there, as a click on the window's close
// button runs it. A second signal, while that quit runs, ends the program as the signal does by
// default, so a program whose message thread is stuck still ends.
//
// Threads: made, used and destroyed on the message thread; the handler runs on any thread.
#include <functional>

namespace orrery::standalone {

class QuitSignals {
public:
    // Installs the handler for SIGINT and SIGTERM; `quit` runs on the message thread with the
    // signal's number for each signal taken. Only one is installed at a time.
    explicit QuitSignals(std::function<void(int signal)> quit);
    // Puts back the handlers there were before.
    ~QuitSignals();

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The exit status a shell gives a program that a signal ended: 128 + its number.
    static int exitStatus(int signal) noexcept { return 128 + signal; }

private:
    void take();

    std::function<void(int)> quit;
    int pipeEnds[2] = { -1, -1 };
};

} // namespace orrery::standalone
