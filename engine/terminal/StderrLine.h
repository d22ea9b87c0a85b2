#pragma once
// Every line the programs and the plug-ins tell on stderr, the framework's log among them
// (sendFrameworkLogToStderrLines), goes through this one writer, which never waits: a terminal
// whose reader stops reading (a pager left waiting, a log reader stopped, output held by Ctrl+S)
// or a pipe nobody reads would otherwise hold the thread that tells, in a plug-in the host's own,
// in the standalone program the message thread and with it any quit.
//
// What a line tells of outside bytes (a file's name, a reader's words about a damaged file) never
// reaches the terminal as a control: every control character (C0, DEL, C1, whether a byte or
// UTF-8's U+0080..U+009F) and every byte that is not part of valid UTF-8 is shown escaped ("\x1B",
// "\n", "\u009B", "\xFF"), which no terminal takes for a command to change its title, colours or
// cursor; valid UTF-8 is shown as it is. Every line goes through this, so no caller can forget.
//
// A line is written whole or not at all, and what it writes is bounded whatever it is told:
// - each line is cut to kMaxStderrLineBytes (its end marked "…"), the most a pipe takes whole in
//   one write; to a pipe or a FIFO a line goes in one write that does not wait, which the system
//   makes whole or nothing;
// - a terminal or a socket may take part of a line: the rest is kept and given to it, never
//   waiting, before any other line, as each later line is told and as the standalone program ends
//   (finishStderrLines), which gives it what it takes then: the rest it does not take is lost with
//   the program; a line told while a rest waits is left out whole;
// - to a regular file, the whole line.
// A line that cannot go at once is dropped; the next is tried afresh.
//
// Where a write to stderr can wait (a pipe, a FIFO, a terminal), the lines go through stderr
// opened once more without waiting (O_NONBLOCK on an open file of its own: stderr's own is shared
// with the shell and the other programs of the terminal, which must go on waiting as they do); to
// a socket, by a send that does not wait.
//
// A write never stops or ends the process: SIGTTOU (a background job writing to a terminal set
// to `stty tostop`) and SIGPIPE (a reader gone) are held while the thread writes, which lets the
// line through to the terminal, or fail, instead of stopping the program for good or ending it.
//
// Descriptor 2 is read as the code is loaded, before anything opens a descriptor: when it was
// closed then (a program started with `2>&-`), the lines go nowhere, whatever takes descriptor 2
// later (the framework's own socket would: each line sent into its message queue).
//
// Threads: any; tellOnStderrNow also from a signal handler. No call allocates but tellOnStderr's
// first, which reads how stderr is reached; none is made on the audio thread.
#include <juce_core/juce_core.h>

#include <cstddef>

namespace orrery {

// The longest line written, its '\n' included: PIPE_BUF on Linux, the most a pipe takes whole.
inline constexpr std::size_t kMaxStderrLineBytes = 4096;

// Reads how stderr is reached, once more when descriptor 2 has become another file since (a
// test that captures stderr puts a file of its own there); before a signal handler tells a line.
void prepareStderrLines();

// Tells the line (without its '\n'), its control characters escaped (a line break in it too, so
// that one line told is one line written), cut to kMaxStderrLineBytes.
void tellOnStderr(const juce::String& line);

// tellOnStderr without allocating, for a signal handler: the line's `size` bytes. `onALineOfItsOwn`
// puts a line break before it, for a terminal that left a mark where the cursor was (Ctrl+C's
// "^C"). Async-signal-safe.
void tellOnStderrNow(const char* line, std::size_t size, bool onALineOfItsOwn = false) noexcept;

// The bytes a line of `size` bytes is written as, its '\n' included (and a line break before it
// when `onALineOfItsOwn`): its control characters and its bytes that are not valid UTF-8 escaped,
// cut where a whole character or escape ends and marked "…" when it would not fit. How many bytes
// of `shown` it filled. Async-signal-safe.
std::size_t shownOnStderr(const char* line, std::size_t size, bool onALineOfItsOwn, char (&shown)[kMaxStderrLineBytes]) noexcept;

// Gives the terminal, without waiting, what it has not taken yet of the last line.
void finishStderrLines() noexcept;

// Whether descriptor 2 was closed as the process started (read before anything opened one).
bool stderrClosedAtStart() noexcept;

// Makes this writer the framework's log (juce::Logger), unless another logger is set.
void sendFrameworkLogToStderrLines();

} // namespace orrery
