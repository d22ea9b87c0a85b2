#pragma once
// A line the standalone program tells on stderr.
//
// A write to stderr that fails once (stderr a file on a full disk, or past the process's file size
// limit) leaves the stream failed, and every later line would be dropped unwritten, the
// framework's log among them, long after room was made. The failure is cleared before each line,
// so a line is lost only while it cannot be written.
//
// Threads: any one at a time (the program tells from the message thread).
#include <juce_core/juce_core.h>

#include <iostream>

namespace orrery::standalone {

inline void tellOnStderr(const juce::String& line)
{
    std::cerr.clear();
    std::cerr << line << std::endl;
}

} // namespace orrery::standalone
