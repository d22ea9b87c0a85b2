#include "plugin/standalone/StderrLine.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrery::standalone {

namespace {

// How the lines reach stderr.
enum class Way { none, write, send, writeWhenReady };

std::atomic<int> linesFd { -1 };
std::atomic<Way> linesWay { Way::none };

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<Way>::is_always_lock_free,
              "a signal handler reads how to write");

} // namespace

void prepareStderrLines()
{
    // Prepared again when stderr is another file than it was (a test that captures it puts a
    // file of its own there); an earlier open stays open, since a handler may be writing to it.
    static std::mutex lock;
    static struct stat prepared {};
    const std::lock_guard<std::mutex> held(lock);
    struct stat info {};
    if (::fstat(STDERR_FILENO, &info) != 0) {
        linesWay.store(Way::none);
        return;
    }
    if (linesWay.load() != Way::none && info.st_dev == prepared.st_dev && info.st_ino == prepared.st_ino
        && info.st_rdev == prepared.st_rdev)
        return;
    prepared = info;
    int fd = STDERR_FILENO;
    Way way = Way::write;
    if (S_ISSOCK(info.st_mode)) {
        way = Way::send;
    } else if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
        // A pipe or a terminal opened again is an open file of its own (stderr's path in /proc
        // names the very pipe or terminal). Where that cannot be, a line is written only when the
        // system says stderr has room for it.
        fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            fd = STDERR_FILENO;
            way = Way::writeWhenReady;
        }
    }
    linesWay.store(Way::none);
    linesFd.store(fd);
    linesWay.store(way);
}

void writeOnStderrNow(const char* bytes, std::size_t size) noexcept
{
    const int fd = linesFd.load();
    const Way way = linesWay.load();
    if (fd < 0 || way == Way::none)
        return;
    const int savedErrno = errno;
    while (size > 0) {
        if (way == Way::writeWhenReady) {
            pollfd ready { fd, POLLOUT, 0 };
            if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0)
                break;
        }
        const ssize_t n = way == Way::send ? ::send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL) : ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    errno = savedErrno;
}

} // namespace orrery::standalone
