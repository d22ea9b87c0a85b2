#pragma once
// What is told on stderr while the recorder lives: a file of the test's own stands in descriptor
// 2's place, and the descriptor is put back after.
#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace orrery {

class LogRecorder {
public:
    LogRecorder() : file(juce::File::createTempFile(".stderr")), saved(::dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~LogRecorder()
    {
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        (void) file.deleteFile();
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    // Every byte told so far.
    std::string bytes() const
    {
        juce::MemoryBlock told;
        (void) file.loadFileAsData(told);
        return told.isEmpty() ? std::string() : std::string(static_cast<const char*>(told.getData()), told.getSize());
    }
    juce::StringArray lines() const { return juce::StringArray::fromLines(file.loadFileAsString()); }
    bool has(const juce::String& start, const juce::String& part = {}) const
    {
        for (const juce::String& l : lines())
            if (l.startsWith(start) && l.contains(part))
                return true;
        return false;
    }

private:
    juce::File file;
    int saved;
};

} // namespace orrery
