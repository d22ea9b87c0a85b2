// The one writer of every line told on stderr: what it shows of outside bytes (control characters
// escaped, valid UTF-8 as it is), one line told as one line, the cut at what a pipe takes whole,
// and where a line cannot go at once: a full pipe never holds the teller, a line a socket took only
// part of is finished before any other, a background job under `stty tostop` writes instead of
// stopping, and a program started with descriptor 2 closed writes nothing into what takes it later.
#include "engine/terminal/StderrLine.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace orrery::test {
namespace {

// Descriptor 2 is `fd` while alive, then what it was; the writer reads it afresh each time.
class OnStderr {
public:
    explicit OnStderr(int fd) : saved(::dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        ::dup2(fd, STDERR_FILENO);
        prepareStderrLines();
    }
    ~OnStderr()
    {
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        prepareStderrLines();
    }
    OnStderr(const OnStderr&) = delete;
    OnStderr& operator=(const OnStderr&) = delete;

private:
    int saved;
};

// What `tell` writes with a regular file on descriptor 2, byte for byte.
std::string toldIntoAFile(const std::function<void()>& tell)
{
    const LogRecorder log;
    prepareStderrLines();
    tell();
    return log.bytes();
}

// Everything waiting in `fd` now, without waiting for more.
std::string drain(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    (void) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::string got;
    char piece[65536];
    for (ssize_t n; (n = ::read(fd, piece, sizeof(piece))) > 0;)
        got.append(piece, static_cast<std::size_t>(n));
    (void) ::fcntl(fd, F_SETFL, flags);
    return got;
}

// Fills the pipe or socket whose writing end is `fd` until it takes not one byte more: how many
// bytes.
std::size_t fill(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    (void) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string filler(1000, 'f');
    std::size_t filled = 0;
    for (const std::size_t piece : { filler.size(), std::size_t { 1 } })
        for (ssize_t n; (n = ::write(fd, filler.data(), piece)) > 0;)
            filled += static_cast<std::size_t>(n);
    (void) ::fcntl(fd, F_SETFL, flags);
    return filled;
}

// Runs `tell` on a thread of its own and watches it: false when the thread is seen asleep in a
// write (the kernel shows the call a sleeping thread is in), after `unblock` let it go; true when
// it returned.
bool returnsWithoutWaiting(const std::function<void()>& tell, const std::function<void()>& unblock)
{
    std::atomic<pid_t> teller { 0 };
    std::atomic<bool> returned { false };
    std::thread thread([&] {
        teller = static_cast<pid_t>(::syscall(SYS_gettid));
        tell();
        returned = true;
    });
    while (teller.load() == 0)
        std::this_thread::yield();
    const juce::File call("/proc/self/task/" + juce::String(teller.load()) + "/syscall");
    bool waited = false;
    while (!returned && !waited) {
        const int number = call.loadFileAsString().upToFirstOccurrenceOf(" ", false, false).getIntValue();
        waited = number == SYS_write || number == SYS_writev || number == SYS_sendto || number == SYS_sendmsg;
        std::this_thread::yield();
    }
    if (waited)
        unblock();
    thread.join();
    return !waited;
}

// The status of a child process that runs `child` (after fork: only calls safe there), which ends
// it or runs another program.
int statusOf(const std::function<void()>& child)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        child();
        ::_exit(126);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return status;
}

// Runs the program that tells lines through the writer in this process's place.
[[noreturn]] void runProbe(const char* const* args)
{
    ::execv(ORRERY_STDERR_LINE_PROBE, const_cast<char* const*>(args));
    ::_exit(127);
}

// Outside bytes as the terminal is shown them: each control character escaped, whichever way it is
// written, and every byte that belongs to no valid UTF-8 character; valid UTF-8 as it is, a
// backslash too. Through both entry points: a line of the framework's text, and one a signal
// handler tells.
TEST(StderrLine, OutsideBytesReachTheTerminalWithTheirControlCharactersEscaped)
{
    struct Case {
        const char* what;
        std::string line;
        std::string shown;
    };
    const Case cases[] = {
        { "a file name that sets the terminal's title", "\x1b]0;pwned\x07.orrpatch", "\\x1B]0;pwned\\x07.orrpatch" },
        { "one that sets its colours", "\x1b[31mred\x1b[0m.orrpatch", "\\x1B[31mred\\x1B[0m.orrpatch" },
        { "a line break, a return and a tab", "Broken\nPatch\rat\tonce", "Broken\\nPatch\\rat\\tonce" },
        { "the other C0 controls and DEL", "\x01\x08\x0b\x0c\x1f\x7f", "\\x01\\x08\\x0B\\x0C\\x1F\\x7F" },
        { "C1 controls written as UTF-8", "\xc2\x9b" "31m \xc2\x9d" "0;t\xc2\x9c \xc2\x80 \xc2\x9f",
          "\\u009B31m \\u009D0;t\\u009C \\u0080 \\u009F" },
        { "a C1 control as a byte alone", "\x9b" "31m", "\\x9B31m" },
        { "bytes of no valid UTF-8 character", "\xff \xc0\xaf \xe2\x80 \xed\xa0\x80 \xf4\x90\x80\x80 \x80 \xf0\x9f",
          "\\xFF \\xC0\\xAF \\xE2\\x80 \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80 \\x80 \\xF0\\x9F" },
        { "valid UTF-8 and a backslash", "Caf\xc3\xa9 \xe2\x80\x93 \xe9\x9f\xb3 \xf0\x9f\x8e\xb9 \xc2\xa0 \xf4\x8f\xbf\xbf \\x1B",
          "Caf\xc3\xa9 \xe2\x80\x93 \xe9\x9f\xb3 \xf0\x9f\x8e\xb9 \xc2\xa0 \xf4\x8f\xbf\xbf \\x1B" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toldIntoAFile([&] { tellOnStderr(juce::String::fromUTF8(c.line.data(), static_cast<int>(c.line.size()))); }),
                  c.shown + "\n");
        EXPECT_EQ(toldIntoAFile([&] { tellOnStderrNow(c.line.data(), c.line.size()); }), c.shown + "\n");
    }
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(toldIntoAFile([&] { tellOnStderrNow(withNul.data(), withNul.size()); }), "a\\x00b\n");
    // A signal handler's line after the terminal's "^C": one line break of the writer's own first.
    EXPECT_EQ(toldIntoAFile([] { tellOnStderrNow("Tessella: Ctrl+C\x1b[2J", 20, true); }), "\nTessella: Ctrl+C\\x1B[2J\n");
}

// A line longer than a pipe takes whole is cut to kMaxStderrLineBytes, its end marked "…", never
// inside a character or an escape; one that fits is written as it is.
TEST(StderrLine, ALongLineIsCutWhereACharacterOrAnEscapeEnds)
{
    static_assert(kMaxStderrLineBytes == 4096);
    const std::string cut = "\xe2\x80\xa6\n";
    struct Case {
        const char* what;
        std::string line;
        std::string told;
        bool ownLine = false;
    };
    const Case cases[] = {
        { "a line that fits", std::string(4095, 'a'), std::string(4095, 'a') + "\n" },
        { "one byte more", std::string(4096, 'a'), std::string(4092, 'a') + cut },
        { "a character across the cut", std::string(4091, 'a') + "\xc3\xa9" + std::string(10, 'b'), std::string(4091, 'a') + cut },
        { "an escape across the cut", std::string(4090, 'a') + "\x1b" + std::string(10, 'b'), std::string(4090, 'a') + cut },
        { "escapes that outgrow the line", std::string(1500, '\x1b'), [] {
              std::string s;
              for (int i = 0; i < 1023; ++i)
                  s += "\\x1B";
              return s;
          }() + cut },
        { "a line of its own that fits", std::string(4094, 'a'), std::string(1, '\n').append(4094, 'a').append(1, '\n'), true },
        { "a line of its own one byte longer", std::string(4095, 'a'), std::string(1, '\n').append(4091, 'a').append(cut), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string told = toldIntoAFile([&] { tellOnStderrNow(c.line.data(), c.line.size(), c.ownLine); });
        EXPECT_EQ(told, c.told);
        EXPECT_LE(told.size(), kMaxStderrLineBytes);
        if (!c.ownLine) {
            EXPECT_EQ(toldIntoAFile([&] { tellOnStderr(juce::String::fromUTF8(c.line.data(), static_cast<int>(c.line.size()))); }),
                      c.told);
        }
    }
}

// A pipe nobody reads, filled: the line that finds no room is left out whole and the teller goes on
// at once (descriptor 2 itself stays a waiting one, as the shell shares it); once there is room a
// line goes whole, in one write, a cut one too.
TEST(StderrLine, AFullPipeNeverHoldsTheTellerAndTakesWholeLinesOrNone)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const std::size_t filled = fill(ends[1]);
    ASSERT_GT(filled, 0u);
    {
        const OnStderr on(ends[1]);
        EXPECT_TRUE(returnsWithoutWaiting([] { tellOnStderr("Tessella: a line for a full pipe"); }, [&] { (void) drain(ends[0]); }))
            << "the teller waited on a full pipe";
        const std::string held = drain(ends[0]);
        EXPECT_TRUE(held == std::string(filled, 'f')) << "nothing of a line that found no room: " << held.size() << " bytes for "
                                                      << filled;
        tellOnStderr(juce::String::repeatedString("y", 6000));
        tellOnStderr("Tessella: and the next");
        EXPECT_EQ(drain(ends[0]), std::string(4092, 'y') + "\xe2\x80\xa6\n" + "Tessella: and the next\n");
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

// A socket that takes part of a line: its rest goes before any other line, a line told while the
// rest cannot go is left out whole, and what is still owed goes as the program ends
// (finishStderrLines). A reader sees whole lines only.
TEST(StderrLine, APartlyTakenLineIsFinishedBeforeAnyOther)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const int smallest = 1;
    ASSERT_EQ(::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof(smallest)), 0);
    const std::string first = "Tessella: first " + std::string(4000, '1') + "\n";
    const std::string second = "Tessella: second\n";
    const std::string third = "Tessella: third\n";
    const std::string fourth = "Tessella: fourth " + std::string(4000, '4') + "\n";
    // Room for part of a line: the socket filled, then some of it read.
    const auto roomForAPart = [&] {
        const std::size_t filled = fill(pair[0]);
        char some[1000];
        EXPECT_EQ(::recv(pair[1], some, sizeof(some), MSG_DONTWAIT), static_cast<ssize_t>(sizeof(some)));
        return filled - sizeof(some);
    };
    {
        const OnStderr on(pair[0]);
        std::size_t left = roomForAPart();
        tellOnStderr(juce::String(first.substr(0, first.size() - 1)));
        tellOnStderr(juce::String(second.substr(0, second.size() - 1)));
        std::string read = drain(pair[1]);
        ASSERT_GT(read.size(), left) << "the socket took part of the first line";
        ASSERT_LT(read.size(), left + first.size()) << "the socket took part of the first line";
        std::string seen = read.substr(left);
        tellOnStderr(juce::String(third.substr(0, third.size() - 1)));
        seen += drain(pair[1]);
        EXPECT_EQ(seen, first + third) << "the rest first, the line told meanwhile left out";

        // Owed as the program ends: finished without another line.
        left = roomForAPart();
        tellOnStderr(juce::String(fourth.substr(0, fourth.size() - 1)));
        read = drain(pair[1]);
        ASSERT_GT(read.size(), left);
        ASSERT_LT(read.size(), left + fourth.size());
        seen = read.substr(left);
        finishStderrLines();
        seen += drain(pair[1]);
        EXPECT_EQ(seen, fourth);
    }
    ::close(pair[0]);
    ::close(pair[1]);
}

// A background job on a terminal set to `stty tostop`, with SIGTTOU as the system leaves it (the
// standalone programs ignore it, which would hide the writer's own hold): the line reaches the
// terminal and the job is never stopped. Its session leader sees the job stop or end, whichever it
// does first.
TEST(StderrLine, ABackgroundJobUnderTostopWritesInsteadOfStopping)
{
    int master = -1, terminal = -1;
    ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    termios modes {};
    ASSERT_EQ(::tcgetattr(terminal, &modes), 0);
    modes.c_lflag |= TOSTOP;
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &modes), 0);
    constexpr int kStopped = 20;
    const char* const args[] = { "stderr_line_probe", "tell", "told from the background", nullptr };
    const int status = statusOf([&] {
            // The terminal's session leader, its foreground (a shell's stand-in); the job runs in a
            // process group of its own.
            ::close(master);
            if (::setsid() < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0)
                ::_exit(10);
            const pid_t job = ::fork();
            if (job == 0) {
                (void) ::setpgid(0, 0);
                (void) ::dup2(terminal, STDERR_FILENO);
                struct sigaction byDefault {};
                byDefault.sa_handler = SIG_DFL;
                sigemptyset(&byDefault.sa_mask);
                (void) ::sigaction(SIGTTOU, &byDefault, nullptr);
                sigset_t none;
                sigemptyset(&none);
                (void) ::sigprocmask(SIG_SETMASK, &none, nullptr);
                runProbe(args);
            }
            (void) ::setpgid(job, job);
            int jobStatus = 0;
            if (::waitpid(job, &jobStatus, WUNTRACED) != job)
                ::_exit(11);
            if (WIFSTOPPED(jobStatus)) {
                (void) ::kill(job, SIGKILL);
                (void) ::waitpid(job, &jobStatus, 0);
                ::_exit(kStopped);
            }
            ::_exit(WIFEXITED(jobStatus) ? WEXITSTATUS(jobStatus) : 12);
        });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), kStopped) << "the job stopped at its line";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(drain(master).find("told from the background"), std::string::npos);
    ::close(master);
    ::close(terminal);
}

// A program started with descriptor 2 closed: a file it opens later takes descriptor 2, and
// nothing told reaches that file.
TEST(StderrLine, AStderrClosedAtStartStaysSilent)
{
    const juce::File file = uniqueTempFolder("tessella-stderr-closed").withFileExtension("txt");
    const std::string path = file.getFullPathName().toStdString();
    const char* const args[] = { "stderr_line_probe", "opens-then-tells", path.c_str(), "Tessella: into nothing", nullptr };
    const int status = statusOf([&] {
        ::close(STDERR_FILENO);
        runProbe(args);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the file took descriptor 2, which was closed at start";
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.getSize(), 0);
    (void) file.deleteFile();
}

} // namespace
} // namespace orrery::test
