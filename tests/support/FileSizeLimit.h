#pragma once
// A disk with little room left, without privileges: while in scope, no file of this process can
// grow past `bytes`. A write that would pass the limit stops short there and the next one fails
// (EFBIG), as writes do on a full disk (ENOSPC); SIGXFSZ, which would end the process, is ignored
// meanwhile. Only the soft limit is lowered, and both are put back. The limit is the process's:
// each CTest test runs in a process of its own, so tests running beside it are not touched.
//
// folderEntries() lists a folder's names, to see that a failed save left nothing beside the file.
#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/resource.h>

namespace orrery::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        handlerBefore = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = before;
        lowered.rlim_cur = before.rlim_max == RLIM_INFINITY || bytes < before.rlim_max ? bytes : before.rlim_max;
        applied = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handlerBefore);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool applied = false;

private:
    rlimit before {};
    void (*handlerBefore)(int) = SIG_DFL;
};

// Every name in the folder, hidden ones too, sorted.
inline juce::StringArray folderEntries(const juce::File& folder)
{
    juce::StringArray names;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.add(f.getFileName());
    names.sort(false);
    return names;
}

} // namespace orrery::test
