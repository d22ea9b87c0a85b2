#include "ui/shell/FileBrowser.h"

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

} // namespace

bool showInFileBrowser(const juce::File& folder)
{
    std::string program = findOnPath(kOpener);
    std::string target = folder.getFullPathName().toStdString();
    if (program.empty())
        return false;
    char* const argv[] = { program.data(), target.data(), nullptr };

    // The opener's start is reported through a pipe closed on exec: end of file means it runs,
    // an error number that it did not.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t goBetween = ::fork();
    if (goBetween == 0) {
        // Only calls that are safe in the child of a threaded process from here on.
        ::close(report[0]);
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::setsid();
            ::execve(argv[0], argv, environ);
            const int error = errno;
            (void) !::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(opener < 0 ? 1 : 0);
    }
    ::close(report[1]);
    bool started = false;
    if (goBetween > 0) {
        int status = 0;
        while (::waitpid(goBetween, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t n = 0;
        while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        started = WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
    }
    ::close(report[0]);
    return started;
}

#else

bool showInFileBrowser(const juce::File& folder)
{
    folder.revealToUser();
    return true;
}

#endif

} // namespace orrery::ui
