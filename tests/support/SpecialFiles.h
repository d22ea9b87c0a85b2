#pragma once
// Paths that name something other than a regular file, for the tests of files read from outside:
// a FIFO with a writer waiting behind it, a link to a character device, and the home folder moved
// to a place of the test's own.
//
// A FIFO opened for reading waits until a writer opens it. FeedingFifo's writer waits in the
// background to hand a valid file's text to the first reader that opens the FIFO, then closes it,
// so code that opens the FIFO reads that text and goes on (the test then sees what it did with
// it) instead of hanging. Every open of the FIFO, also one that does not wait, is seen at once
// through the file system's notifications (wasOpened()); code that checks first never opens it.
// The destructor lets a waiting writer go: nothing here waits on a clock.
#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orrery::test {

class FeedingFifo {
public:
    FeedingFifo(const juce::File& where, std::string text)
        : file(where), content(std::move(text))
    {
        // A reader that stops early must not end the test process through the writer's write.
        std::signal(SIGPIPE, SIG_IGN);
        (void) file.getParentDirectory().createDirectory();
        made = ::mkfifo(file.getFullPathName().toRawUTF8(), 0600) == 0;
        // The notification of an open is queued before that open returns, so it is there to be
        // read as soon as the code under test is done.
        notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        made = made && notices >= 0 && ::inotify_add_watch(notices, file.getFullPathName().toRawUTF8(), IN_OPEN) >= 0;
        if (made)
            writer = std::thread([this] {
                const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY);
                if (fd < 0)
                    return;
                opened = true;
                std::size_t done = 0;
                while (done < content.size()) {
                    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
                    if (n <= 0)
                        break;
                    done += static_cast<std::size_t>(n);
                }
                ::close(fd);
            });
    }
    ~FeedingFifo()
    {
        if (notices >= 0)
            ::close(notices);
        if (!made)
            return;
        // Opening for reading without waiting lets a writer still in its open go on; its text
        // fits the pipe, and the read end stays open until the writer is done with it.
        const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        writer.join();
        if (fd >= 0)
            ::close(fd);
        (void) file.deleteFile();
    }
    FeedingFifo(const FeedingFifo&) = delete;
    FeedingFifo& operator=(const FeedingFifo&) = delete;

    bool exists() const { return made; }
    // True once anything has opened the FIFO.
    bool wasOpened()
    {
        alignas(inotify_event) char events[4096];
        while (::read(notices, events, sizeof(events)) > 0)
            seenOpen = true;
        return seenOpen || opened;
    }

    const juce::File file;

private:
    const std::string content;
    bool made = false;
    int notices = -1;
    bool seenOpen = false;
    std::atomic<bool> opened { false };
    std::thread writer;
};

// A symbolic link at `where` to `target` (a device such as /dev/zero); false when none was made.
inline bool linkTo(const juce::File& where, const char* target)
{
    (void) where.getParentDirectory().createDirectory();
    return ::symlink(target, where.getFullPathName().toRawUTF8()) == 0;
}

// HOME points at `folder` for the life of the object: "~" then names that folder wherever the
// framework expands it.
class ScopedHome {
public:
    explicit ScopedHome(const juce::File& folder)
    {
        if (const char* was = std::getenv("HOME"))
            previous = was;
        (void) folder.createDirectory();
        ::setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        if (previous.empty())
            ::unsetenv("HOME");
        else
            ::setenv("HOME", previous.c_str(), 1);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    std::string previous;
};

} // namespace orrery::test
