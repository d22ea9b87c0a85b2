#include "ui/shell/FileBrowser.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace orrery::ui {

#if JUCE_LINUX || JUCE_BSD

namespace {

constexpr const char* kOpener = "xdg-open";
constexpr int kPollMs = 100;

// The first executable of that name in the folders of PATH; empty when there is none.
std::string findOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    juce::StringArray folders;
    folders.addTokens(path != nullptr ? juce::String(path) : juce::String(), ":", "");
    for (const juce::String& folder : folders) {
        if (folder.isEmpty())
            continue;
        const std::string candidate = (folder + "/" + name).toStdString();
        if (::access(candidate.c_str(), X_OK) == 0 && !juce::File(candidate).isDirectory())
            return candidate;
    }
    return {};
}

// The watcher's side, in the child of a threaded process: only calls that are safe there. It
// keeps no descriptor of this program but the pipe, starts the opener in a session of its own,
// waits for it and writes its exit status (128 + the signal that ended it); nothing when the
// system reaped it first.
[[noreturn]] void watchOpener(char* const argv[], int report)
{
    if (report > 3)
        (void) ::close_range(3, static_cast<unsigned>(report - 1), 0);
    (void) ::close_range(static_cast<unsigned>(report + 1), ~0U, 0);
    const pid_t opener = ::fork();
    if (opener == 0) {
        ::setsid();
        ::execve(argv[0], argv, environ);
        ::_exit(127);
    }
    int status = 0;
    int result = 1;  // the opener could not even be started
    if (opener > 0) {
        pid_t ended = 0;
        while ((ended = ::waitpid(opener, &status, 0)) < 0 && errno == EINTR) {
        }
        if (ended != opener)
            ::_exit(0);
        result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    (void) !::write(report, &result, sizeof result);
    ::_exit(0);
}

// Looks at the watcher's pipe without waiting, again every kPollMs until the opener's end is
// written or the watch is over. A non-zero status is a failure; an opener that is still running,
// or whose end could not be known, is taken to work.
void lookAtOpener(int report, juce::uint32 started, const std::function<void()>& failed)
{
    int result = 0;
    ssize_t n = 0;
    while ((n = ::read(report, &result, sizeof result)) < 0 && errno == EINTR) {
    }
    if (n < 0 && errno == EAGAIN && juce::Time::getMillisecondCounter() - started < kOpenerWatchMs) {
        juce::Timer::callAfterDelay(kPollMs, [report, started, failed] { lookAtOpener(report, started, failed); });
        return;
    }
    ::close(report);
    if (n == static_cast<ssize_t>(sizeof result) && result != 0 && failed)
        failed();
}

} // namespace

void showInFileBrowser(const juce::File& folder, std::function<void()> failed)
{
    std::string program = findOnPath(kOpener);
    std::string target = folder.getFullPathName().toStdString();
    int report[2];
    if (program.empty() || ::pipe2(report, O_CLOEXEC) != 0) {
        if (failed)
            failed();
        return;
    }
    char* const argv[] = { program.data(), target.data(), nullptr };

    const pid_t goBetween = ::fork();
    if (goBetween == 0) {
        // Only calls that are safe in the child of a threaded process from here on.
        const pid_t watcher = ::fork();
        if (watcher == 0)
            watchOpener(argv, report[1]);
        ::_exit(watcher < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    if (goBetween > 0)
        while (::waitpid(goBetween, &status, 0) < 0 && errno == EINTR) {
        }
    if (goBetween < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0
        || ::fcntl(report[0], F_SETFL, ::fcntl(report[0], F_GETFL) | O_NONBLOCK) != 0) {
        ::close(report[0]);
        if (failed)
            failed();
        return;
    }
    const juce::uint32 started = juce::Time::getMillisecondCounter();
    juce::Timer::callAfterDelay(kPollMs, [report = report[0], started, failed = std::move(failed)] {
        lookAtOpener(report, started, failed);
    });
}

#else

void showInFileBrowser(const juce::File& folder, std::function<void()>)
{
    folder.revealToUser();
}

#endif

} // namespace orrery::ui
