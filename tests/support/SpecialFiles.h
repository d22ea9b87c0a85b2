#pragma once
// Paths that name something other than a regular file, for the tests of files read from outside:
// a FIFO with a writer waiting behind it, a FIFO with none, a link to a character device, and the
// home folder moved to a place of the test's own.
//
// A FIFO opened for reading waits until a writer opens it. FeedingFifo's writer waits in the
// background to hand a valid file's text to the first reader that opens the FIFO, so code that
// opens it reads that text and goes on (the test then sees what it did with it) instead of
// hanging; every later open finds the FIFO's end at once, so code that opens it again fails the
// test at once too. Every open of the FIFO, also one that does not wait, is seen at once through
// the file system's notifications (wasOpened()); code that checks first never opens it. The
// destructor lets a waiting writer go: nothing here waits on a clock.
//
// WriterlessFifo has no writer: a reader that opens it without waiting finds its end at once. One
// that would wait in its open is let go by a watcher that sees the thread waiting there and
// opens the writing end, and it is remembered (readerWaited()): the test fails instead of hanging.
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
                // The first open gets the text; every later one finds the FIFO's end at once.
                for (bool first = true; !stopping; first = false) {
                    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY);
                    if (fd < 0)
                        return;
                    if (!stopping)
                        opened = true;
                    std::size_t done = 0;
                    while (first && done < content.size()) {
                        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
                        if (n <= 0)
                            break;
                        done += static_cast<std::size_t>(n);
                    }
                    ::close(fd);
                    if (!first)  // a reader still holding the FIFO lets the next open through at once
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ~FeedingFifo()
    {
        if (notices >= 0)
            ::close(notices);
        if (!made)
            return;
        // Opening for reading without waiting lets a writer still in its open go on (or one about
        // to open it); its text fits the pipe, and the read end stays open until the writer has
        // seen that it is to stop.
        stopping = true;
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
    std::atomic<bool> stopping { false };
    std::thread writer;
};

class WriterlessFifo {
public:
    // Made by the thread that is to read it.
    explicit WriterlessFifo(const juce::File& where)
        : file(where), reader(static_cast<pid_t>(::syscall(SYS_gettid)))
    {
        (void) file.getParentDirectory().createDirectory();
        made = ::mkfifo(file.getFullPathName().toRawUTF8(), 0600) == 0;
        if (made)
            watcher = std::thread([this] {
                while (!stopping) {
                    if (readerInOpen()) {
                        // The reader's open is under way, so a writer's open that does not wait
                        // finds it and lets it go.
                        const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                        if (fd >= 0) {
                            waited = true;
                            ::close(fd);
                        }
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ~WriterlessFifo()
    {
        stopping = true;
        if (watcher.joinable())
            watcher.join();
        if (made)
            (void) file.deleteFile();
    }
    WriterlessFifo(const WriterlessFifo&) = delete;
    WriterlessFifo& operator=(const WriterlessFifo&) = delete;

    bool exists() const { return made; }
    bool readerWaited() const { return waited; }

    const juce::File file;

private:
    // Whether the reading thread sleeps in an open (the kernel shows the call a waiting thread is
    // in; a running one reads "running").
    bool readerInOpen() const
    {
        const juce::String call = juce::File("/proc/self/task/" + juce::String(reader) + "/syscall").loadFileAsString();
        const int number = call.upToFirstOccurrenceOf(" ", false, false).getIntValue();
#ifdef SYS_open
        if (number == SYS_open)
            return true;
#endif
        return number == SYS_openat;
    }

    const pid_t reader;
    bool made = false;
    std::atomic<bool> stopping { false };
    std::atomic<bool> waited { false };
    std::thread watcher;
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
