#include "plugin/standalone/QuitSignals.h"

#include "engine/patch/WholeFileWriter.h"
#include "engine/terminal/StderrLine.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace orrery::standalone {

#if JUCE_LINUX || JUCE_BSD

namespace {

// The signals taken, and how the terminal names each: as sent, and as typed in the terminal (the
// kernel sends SIGINT for Ctrl+C; `kill -INT` is no Ctrl+C).
struct Taken {
    int signal;
    const char* name;
    const char* typedName;
};
constexpr std::array<Taken, 3> kSignals = { { { SIGINT, "SIGINT", "Ctrl+C (SIGINT)" },
                                              { SIGTERM, "SIGTERM", "SIGTERM" },
                                              { SIGHUP, "SIGHUP", "SIGHUP" } } };
// The signal that ends the program at once, counting from the first.
constexpr int kEndingSignal = 3;

// Whether each signal was ignored as the process started (SIGHUP under nohup, SIGINT in a script's
// background job): read as the program is loaded, before main(), since the framework's start puts
// a handler of its own on SIGINT.
const std::array<bool, kSignals.size()> ignoredAtStart = [] {
    std::array<bool, kSignals.size()> ignored {};
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction now {};
        ignored[i] = ::sigaction(kSignals[i].signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
    }
    return ignored;
}();

// Also as the program is loaded, once the core has read how descriptor 2 was left
// (stderrClosedAtStart): a descriptor of 0, 1 and 2 that was closed is opened on /dev/null, so that
// what any library writes to stdout or stderr never goes into a descriptor the framework opens
// later (its message socket); and the program never stops for what a thread writes to the
// terminal as a background job under `stty tostop` (SIGTTOU ignored: the write goes through).
__attribute__((constructor(102))) void settleTheTerminalAsLoaded()
{
    (void) stderrClosedAtStart();
    for (int fd = ::open("/dev/null", O_RDWR | O_NOCTTY); fd >= 0; fd = ::open("/dev/null", O_RDWR | O_NOCTTY)) {
        if (fd > STDERR_FILENO) {
            ::close(fd);
            break;
        }
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    (void) ::sigaction(SIGTTOU, &ignore, nullptr);
}

// What the handler reads: set before it is installed, cleared after it is taken away.
std::atomic<int> signalPipe { -1 };
// The signals taken since the handler was installed.
std::atomic<int> signalsTaken { 0 };
// The program's name, for the lines the handler tells.
char programName[128] = {};
// Whether stderr is the terminal, where Ctrl+C shows as "^C" with no line's end after it.
bool stderrIsTerminal = false;
// What the first signal's line says the quit does (setWhatAQuitKeeps): two places, the one the
// handler reads published whole once written.
constexpr const char* kSavingEverything = "saving the session and the settings.";
char whatAQuitKeeps[2][128] = {};
std::atomic<const char*> whatAQuitKeepsNow { kSavingEverything };
std::array<struct sigaction, kSignals.size()> previous {};
std::array<bool, kSignals.size()> installed {};
struct sigaction previousPipe {};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the pipe and the count without a lock");

// A line for stderr, made without allocating (the handler may not): pieces appended to a buffer,
// cut where it is full, told without waiting (StderrLine), on a line of its own when the terminal
// left a mark where the cursor was.
class Line {
public:
    explicit Line(bool ownLine = false) noexcept : onALineOfItsOwn(ownLine) {}
    Line& operator<<(const char* text) noexcept
    {
        while (*text != '\0' && length < sizeof(bytes))
            bytes[length++] = *text++;
        return *this;
    }
    void tell() noexcept { tellOnStderrNow(bytes, length, onALineOfItsOwn); }

private:
    char bytes[512];
    std::size_t length = 0;
    bool onALineOfItsOwn;
};

const char* nameOf(int signal, bool typed) noexcept
{
    for (const Taken& t : kSignals)
        if (t.signal == signal)
            return typed ? t.typedName : t.name;
    return "a signal";
}

// Ends the program as the signal does by default, the temporaries of the files being written
// removed first.
[[noreturn]] void endAtOnce(int signal, bool typed, bool ownLine) noexcept
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    (void) ::sigaction(signal, &byDefault, nullptr);
    removeTemporariesNow();
    (Line(ownLine) << programName << ": " << nameOf(signal, typed) << ": ended at once, without saving.").tell();
    // The handler's own signal is held while it runs: let it through, now that it ends the program.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    (void) ::pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    (void) ::raise(signal);
    ::_exit(QuitSignals::exitStatus(signal));
}

void onQuitSignal(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    // Ctrl+C pressed in the terminal (the kernel sent it, where `kill` would have sent it as a
    // user) left "^C" where the cursor was: the line starts on a line of its own.
    const bool typed = info != nullptr && info->si_code == SI_KERNEL;
    const bool ownLine = stderrIsTerminal && typed;
    const int count = signalsTaken.fetch_add(1) + 1;
    if (count >= kEndingSignal)
        endAtOnce(signal, typed, ownLine);
    if (count == 1) {
        const auto number = static_cast<unsigned char>(signal);
        (void) !::write(signalPipe.load(std::memory_order_relaxed), &number, 1);
        (Line(ownLine) << programName << ": " << nameOf(signal, typed) << ": quitting; " << whatAQuitKeepsNow.load())
            .tell();
        (Line() << programName << ": a third signal ends it at once, without saving.").tell();
    } else {
        (Line(ownLine) << programName << ": " << nameOf(signal, typed) << ": still quitting; a third signal ends it at once.")
            .tell();
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(const juce::String& name, std::function<void(int)> onQuit) : quit(std::move(onQuit))
{
    jassert(signalPipe.load() == -1);
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    (void) name.copyToUTF8(programName, sizeof(programName));
    prepareStderrLines();
    stderrIsTerminal = ::isatty(STDERR_FILENO) == 1;
    signalsTaken.store(0);
    signalPipe.store(pipeEnds[1]);
    juce::LinuxEventLoop::registerFdCallback(pipeEnds[0], [this](int) { take(); });

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    (void) ::sigaction(SIGPIPE, &ignore, &previousPipe);

    struct sigaction handler {};
    handler.sa_sigaction = &onQuitSignal;
    sigemptyset(&handler.sa_mask);
    // While one signal is handled the others wait, so the count and the lines keep their order.
    for (const Taken& t : kSignals)
        sigaddset(&handler.sa_mask, t.signal);
    // A system call the signal breaks into goes on.
    handler.sa_flags = SA_RESTART | SA_SIGINFO;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        // One ignored at start stays so, whatever handler the framework put there since.
        if (ignoredAtStart[i])
            (void) ::sigaction(kSignals[i].signal, &ignore, nullptr);
        else
            installed[i] = ::sigaction(kSignals[i].signal, &handler, &previous[i]) == 0;
    }
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] == -1)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (installed[i])
            (void) ::sigaction(kSignals[i].signal, &previous[i], nullptr);
    (void) ::sigaction(SIGPIPE, &previousPipe, nullptr);
    juce::LinuxEventLoop::unregisterFdCallback(pipeEnds[0]);
    signalPipe.store(-1);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

void QuitSignals::setWhatAQuitKeeps(const juce::String& words)
{
    const char* now = whatAQuitKeepsNow.load();
    char* other = now == whatAQuitKeeps[0] ? whatAQuitKeeps[1] : whatAQuitKeeps[0];
    (void) words.copyToUTF8(other, sizeof(whatAQuitKeeps[0]));
    whatAQuitKeepsNow.store(other);
}

void QuitSignals::take()
{
    unsigned char numbers[16];
    const ssize_t count = ::read(pipeEnds[0], numbers, sizeof(numbers));
    if (count > 0)
        quit(numbers[0]);
}

#else

// Elsewhere the framework's own event loop has no place for the pipe: the signals act as they do.
QuitSignals::QuitSignals(const juce::String&, std::function<void(int)> onQuit) : quit(std::move(onQuit)) {}
QuitSignals::~QuitSignals() = default;
void QuitSignals::setWhatAQuitKeeps(const juce::String&) {}
void QuitSignals::take() {}

#endif

} // namespace orrery::standalone
