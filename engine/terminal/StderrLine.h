#pragma once
// The lines the standalone program tells on stderr, written so that they never wait: a terminal
// whose reader stops reading (a pager left waiting, a log reader stopped, output held by Ctrl+S)
// would otherwise hold the program in the middle of a line, a quit with it. A line stderr cannot
// take at once is dropped; the next is tried afresh.
//
// Where a write to stderr can wait (a pipe, a FIFO, a terminal), the lines go through stderr
// opened once more without waiting (O_NONBLOCK on an open file of its own: stderr's own is shared
// with the shell and the other programs of the terminal, which must go on waiting as they do); to
// a socket, by a send that does not wait; to a file, as they are.
//
// Threads: any; writeOnStderrNow also from a signal handler.
#include <juce_core/juce_core.h>

#include <cstddef>

namespace orrery::standalone {

// Opens stderr for the lines, once; before a signal handler tells one (QuitSignals calls it).
void prepareStderrLines();

// Writes what stderr takes of the bytes at once. Async-signal-safe.
void writeOnStderrNow(const char* bytes, std::size_t size) noexcept;

inline void tellOnStderr(const juce::String& line)
{
    prepareStderrLines();
    const juce::String whole = line + "\n";
    writeOnStderrNow(whole.toRawUTF8(), whole.getNumBytesAsUTF8());
}

} // namespace orrery::standalone
