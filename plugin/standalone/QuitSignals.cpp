#include "plugin/standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace orrery::standalone {

#if JUCE_LINUX || JUCE_BSD

namespace {

constexpr std::array<int, 2> kSignals = { SIGINT, SIGTERM };

// What the handler reads: set before it is installed, cleared after it is taken away.
std::atomic<int> signalPipe { -1 };
// Set by the first signal, for good: any signal after it ends the program.
volatile std::sig_atomic_t quitAsked = 0;
std::array<struct sigaction, kSignals.size()> previous {};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the pipe without a lock");

void onQuitSignal(int signal)
{
    const int savedErrno = errno;
    if (quitAsked != 0) {
        // Ended as by default once this handler returns (the signal is held until then).
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        (void) ::sigaction(signal, &byDefault, nullptr);
        (void) ::raise(signal);
    } else {
        quitAsked = 1;
        const auto number = static_cast<unsigned char>(signal);
        (void) !::write(signalPipe.load(std::memory_order_relaxed), &number, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(std::function<void(int)> onQuit) : quit(std::move(onQuit))
{
    jassert(signalPipe.load() == -1);
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    quitAsked = 0;
    signalPipe.store(pipeEnds[1]);
    juce::LinuxEventLoop::registerFdCallback(pipeEnds[0], [this](int) { take(); });

    struct sigaction handler {};
    handler.sa_handler = &onQuitSignal;
    sigemptyset(&handler.sa_mask);
    // A system call the signal breaks into goes on.
    handler.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        (void) ::sigaction(kSignals[i], &handler, &previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] == -1)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        (void) ::sigaction(kSignals[i], &previous[i], nullptr);
    juce::LinuxEventLoop::unregisterFdCallback(pipeEnds[0]);
    signalPipe.store(-1);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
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
QuitSignals::QuitSignals(std::function<void(int)> onQuit) : quit(std::move(onQuit)) {}
QuitSignals::~QuitSignals() = default;
void QuitSignals::take() {}

#endif

} // namespace orrery::standalone
