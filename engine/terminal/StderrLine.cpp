#include "engine/terminal/StderrLine.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrery {

static_assert(kMaxStderrLineBytes <= PIPE_BUF, "a line goes into a pipe whole");

namespace {

// How the lines reach stderr: a pipe takes a line whole or not at all; a terminal or a socket may
// take part of it, whose rest is kept.
enum class Way { none, file, pipe, socket, terminal, terminalWhenReady };

std::atomic<int> linesFd { -1 };
std::atomic<Way> linesWay { Way::none };

// The rest of a line a terminal or a socket took only part of, held by whoever writes to it.
std::atomic<bool> restHeld { false };
char rest[kMaxStderrLineBytes];
std::size_t restSize = 0;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<Way>::is_always_lock_free
                  && std::atomic<bool>::is_always_lock_free,
              "a signal handler reads how to write");

// Read as the code is loaded, before the static objects of any file are made: the framework's
// start opens descriptors of its own, which would take a closed descriptor 2.
__attribute__((constructor(101))) void readStderrAsLoaded()
{
    (void) stderrClosedAtStart();
}

// One call of the system's that does not wait: the bytes it took, or -1.
ssize_t putNow(int fd, Way way, const char* bytes, std::size_t size) noexcept
{
    for (;;) {
        if (way == Way::terminalWhenReady) {
            pollfd ready { fd, POLLOUT, 0 };
            if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0)
                return -1;
        }
        const ssize_t n = way == Way::socket ? ::send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL) : ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

// Writes the rest a terminal or a socket still owes, then the line if nothing is owed any more;
// keeps what it does not take of the line. Left to the one who holds the rest.
void putAfterTheRest(int fd, Way way, const char* bytes, std::size_t size) noexcept
{
    if (restSize > 0) {
        const ssize_t n = putNow(fd, way, rest, restSize);
        if (n <= 0)
            return;
        restSize -= static_cast<std::size_t>(n);
        std::memmove(rest, rest + n, restSize);
        if (restSize > 0)
            return;
    }
    if (size == 0)
        return;
    const ssize_t n = putNow(fd, way, bytes, size);
    if (n > 0 && static_cast<std::size_t>(n) < size) {
        restSize = size - static_cast<std::size_t>(n);
        std::memcpy(rest, bytes + n, restSize);
    }
}

// Writes without waiting, the write never stopping (SIGTTOU) nor ending (SIGPIPE) the process.
void put(const char* bytes, std::size_t size) noexcept
{
    const int fd = linesFd.load();
    const Way way = linesWay.load();
    if (fd < 0 || way == Way::none)
        return;
    const int savedErrno = errno;
    // A background process writing to a terminal set to stop it (`stty tostop`) is let through
    // while SIGTTOU is held; a write to a pipe whose reader is gone raises SIGPIPE, taken back
    // below unless one was waiting already.
    sigset_t held, before, waiting;
    sigemptyset(&held);
    sigaddset(&held, SIGTTOU);
    sigaddset(&held, SIGPIPE);
    (void) ::pthread_sigmask(SIG_BLOCK, &held, &before);
    const bool pipeSignalWaiting = ::sigpending(&waiting) == 0 && sigismember(&waiting, SIGPIPE) == 1;

    bool readerGone = false;
    if (way == Way::pipe) {
        readerGone = putNow(fd, way, bytes, size) < 0 && errno == EPIPE;
    } else if (way == Way::file) {
        while (size > 0) {
            const ssize_t n = putNow(fd, way, bytes, size);
            if (n <= 0)
                break;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
    } else if (!restHeld.exchange(true, std::memory_order_acquire)) {
        // Another thread, or the code a signal handler broke into, in the middle of a line: this
        // one is left out rather than waited for.
        errno = 0;
        putAfterTheRest(fd, way, bytes, size);
        readerGone = errno == EPIPE;
        restHeld.store(false, std::memory_order_release);
    }

    if (readerGone && !pipeSignalWaiting) {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        const timespec now {};
        (void) ::sigtimedwait(&pipeSignal, nullptr, &now);
    }
    (void) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = savedErrno;
}

// One character of a line as the terminal is shown it: valid UTF-8 as it is; a control character
// (C0, DEL, C1) or a byte of no valid UTF-8 character (a lone continuation byte, a sequence cut
// short, overlong or past U+10FFFF, a surrogate) escaped, so that no byte of it starts a terminal's
// command. An escape is written whole or not at all.
struct Shown {
    char bytes[6];
    std::size_t size;
};

// The length of the valid UTF-8 character at `s` (at most `size` bytes), 0 when there is none.
std::size_t utf8Length(const unsigned char* s, std::size_t size) noexcept
{
    const unsigned char c = s[0];
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (c < 0x80)
        return 1;
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        if (c == 0xe0)
            low = 0xa0;   // overlong below
        else if (c == 0xed)
            high = 0x9f;  // surrogates above
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0)
            low = 0x90;
        else if (c == 0xf4)
            high = 0x8f;  // past U+10FFFF above
    } else {
        return 0;
    }
    if (size < length || s[1] < low || s[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((s[i] & 0xc0) != 0x80)
            return 0;
    return length;
}

// The unit at `s` into `unit`; how many bytes of `s` it stands for.
std::size_t showUnit(const unsigned char* s, std::size_t size, Shown& unit) noexcept
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::size_t length = utf8Length(s, size);
    const unsigned c = s[0];
    if (length == 1 && (c < 0x20 || c == 0x7f)) {
        const char named = c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\t' ? 't' : '\0';
        if (named != '\0') {
            unit = { { '\\', named }, 2 };
        } else {
            unit = { { '\\', 'x', kHex[c >> 4], kHex[c & 15] }, 4 };
        }
        return 1;
    }
    if (length == 2 && c == 0xc2 && s[1] < 0xa0) {
        // U+0080..U+009F: C1 controls, which a terminal may read as ESC and its next byte.
        unit = { { '\\', 'u', '0', '0', kHex[s[1] >> 4], kHex[s[1] & 15] }, 6 };
        return 2;
    }
    if (length == 0) {
        unit = { { '\\', 'x', kHex[c >> 4], kHex[c & 15] }, 4 };
        return 1;
    }
    std::memcpy(unit.bytes, s, length);
    unit.size = length;
    return length;
}

class StderrLogger final : public juce::Logger {
    void logMessage(const juce::String& message) override { tellOnStderr(message); }
};

} // namespace

bool stderrClosedAtStart() noexcept
{
    static const bool closed = [] {
        const int savedErrno = errno;
        const bool isClosed = ::fcntl(STDERR_FILENO, F_GETFD) < 0 && errno == EBADF;
        errno = savedErrno;
        return isClosed;
    }();
    return closed;
}

void prepareStderrLines()
{
    if (stderrClosedAtStart())
        return;
    // Prepared again when stderr is another file than it was; an earlier open stays open, since a
    // handler may be writing to it, and is used again when stderr is that file once more (a test
    // that puts a file in its place puts it back after). One thread prepares at a time; another
    // meanwhile writes the way there was.
    struct Prepared {
        dev_t device;
        ino_t inode;
        dev_t special;
        int fd;
        Way way;
    };
    static std::atomic<bool> preparing { false };
    static Prepared opened[8] {};
    static std::size_t numOpened = 0;
    static Prepared now {};
    if (preparing.exchange(true, std::memory_order_acquire))
        return;
    struct stat info {};
    if (::fstat(STDERR_FILENO, &info) != 0) {
        linesWay.store(Way::none);
    } else if (linesWay.load() == Way::none || info.st_dev != now.device || info.st_ino != now.inode
               || info.st_rdev != now.special) {
        now = { info.st_dev, info.st_ino, info.st_rdev, STDERR_FILENO, Way::file };
        if (S_ISSOCK(info.st_mode)) {
            now.way = Way::socket;
        } else if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
            // A pipe or a terminal opened again is an open file of its own (stderr's path in /proc
            // names the very pipe or terminal). Where that cannot be, a line is written only when
            // the system says stderr has room for it.
            now.way = S_ISFIFO(info.st_mode) ? Way::pipe : Way::terminal;
            now.fd = -1;
            for (std::size_t i = 0; i < numOpened; ++i)
                if (opened[i].device == now.device && opened[i].inode == now.inode && opened[i].special == now.special)
                    now.fd = opened[i].fd;
            if (now.fd < 0) {
                now.fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
                if (now.fd >= 0)
                    opened[numOpened++ % std::size(opened)] = now;
            }
            if (now.fd < 0) {
                now.fd = STDERR_FILENO;
                now.way = Way::terminalWhenReady;
            }
        }
        linesWay.store(Way::none);
        linesFd.store(now.fd);
        linesWay.store(now.way);
    }
    preparing.store(false, std::memory_order_release);
}

std::size_t shownOnStderr(const char* line, std::size_t size, bool onALineOfItsOwn, char (&shown)[kMaxStderrLineBytes]) noexcept
{
    static constexpr char kCut[] = "\xe2\x80\xa6";  // "…"
    constexpr std::size_t kCutBytes = sizeof(kCut) - 1;
    const auto* text = reinterpret_cast<const unsigned char*>(line != nullptr ? line : "");
    if (line == nullptr)
        size = 0;
    std::size_t at = 0;
    if (onALineOfItsOwn)
        shown[at++] = '\n';
    // Room for the text, its '\n' kept aside; a text that does not fit gives up room for the mark.
    const std::size_t room = kMaxStderrLineBytes - 1;
    std::size_t fits = room;
    {
        std::size_t needed = at;
        for (std::size_t i = 0; i < size && needed <= room;) {
            Shown unit {};
            i += showUnit(text + i, size - i, unit);
            needed += unit.size;
        }
        if (needed > room)
            fits = room - kCutBytes;
    }
    bool cut = false;
    for (std::size_t i = 0; i < size;) {
        Shown unit {};
        const std::size_t taken = showUnit(text + i, size - i, unit);
        if (at + unit.size > fits) {
            cut = true;
            break;
        }
        std::memcpy(shown + at, unit.bytes, unit.size);
        at += unit.size;
        i += taken;
    }
    if (cut) {
        std::memcpy(shown + at, kCut, kCutBytes);
        at += kCutBytes;
    }
    shown[at++] = '\n';
    return at;
}

void tellOnStderrNow(const char* line, std::size_t size, bool onALineOfItsOwn) noexcept
{
    char shown[kMaxStderrLineBytes];
    put(shown, shownOnStderr(line, size, onALineOfItsOwn, shown));
}

void tellOnStderr(const juce::String& line)
{
    prepareStderrLines();
    const char* text = line.toRawUTF8();
    tellOnStderrNow(text, std::strlen(text));
}

void finishStderrLines() noexcept
{
    const Way way = linesWay.load();
    if (way == Way::terminal || way == Way::terminalWhenReady || way == Way::socket)
        put(nullptr, 0);
}

void sendFrameworkLogToStderrLines()
{
    static StderrLogger logger;
    if (juce::Logger::getCurrentLogger() == nullptr)
        juce::Logger::setCurrentLogger(&logger);
}

} // namespace orrery
