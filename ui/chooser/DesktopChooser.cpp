#include "ui/chooser/DesktopChooser.h"

#include "engine/patch/OutsideFile.h"
#include "engine/patch/TextBytes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orrery::ui {

namespace {

// How often the program is looked at while it runs.
constexpr int kWatchMs = 50;
// The status both programs end with on Cancel, or when the dialog is closed.
constexpr int kCancelStatus = 1;

bool isSet(int flags, int flag)
{
    return (flags & flag) != 0;
}

bool environmentNames(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The executable file `name` in the first folder of PATH that holds one. Folders PATH names
// relatively (or by an empty entry, the working directory) are passed by: what they hold depends
// on where the process happens to be.
juce::File onPath(const char* name)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    for (const juce::String& folder : juce::StringArray::fromTokens(juce::String::fromUTF8(path), ":", {})) {
        if (!isFullPath(folder))
            continue;
        const juce::File file = keptFullPath(folder + "/" + name);
        const std::string at = file.getFullPathName().toStdString();
        struct stat st {};
        if (file != juce::File() && ::stat(at.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(at.c_str(), X_OK) == 0)
            return file;
    }
    return {};
}

// Where the program starts: the folder it shows, and the name it proposes (a save's name, the
// file an open starts on; may be empty). A folder that is not there starts at the home folder.
struct StartPlace {
    juce::File folder;
    juce::String name;
};
StartPlace startPlace(const juce::File& initial, bool save)
{
    if (initial.isDirectory())
        return { initial, {} };
    if (initial.getParentDirectory().isDirectory())
        return { initial.getParentDirectory(), save || initial.existsAsFile() ? initial.getFileName() : juce::String() };
    return { juce::File::getSpecialLocation(juce::File::userHomeDirectory), save ? initial.getFileName() : juce::String() };
}

// The window the dialog belongs to: the active one of the process, if any.
juce::String topWindowId()
{
    if (auto* top = juce::TopLevelWindow::getActiveTopLevelWindow())
        if (auto handle = reinterpret_cast<juce::pointer_sized_uint>(top->getWindowHandle()); handle != 0)
            return juce::String(static_cast<juce::uint64>(handle));
    return {};
}

juce::StringArray zenityArguments(const juce::String& title, const StartPlace& start, const juce::String& patterns,
                                  int flags)
{
    juce::StringArray args { "zenity", "--file-selection" };
    if (title.isNotEmpty())
        args.add("--title=" + title);
    if (isSet(flags, juce::FileBrowserComponent::saveMode))
        args.add("--save");
    if (isSet(flags, juce::FileBrowserComponent::warnAboutOverwriting))
        args.add("--confirm-overwrite");
    if (!isSet(flags, juce::FileBrowserComponent::canSelectFiles))
        args.add("--directory");
    else if (patterns != "*" && patterns != "*.*")
        args.add("--file-filter=" + juce::StringArray::fromTokens(patterns, ";,|", "\"").joinIntoString(" "));
    // A whole path: a folder ends with the separator, so that the dialog opens inside it.
    args.add("--filename=" + start.folder.getFullPathName().trimCharactersAtEnd("/") + "/" + start.name);
    return args;
}

juce::StringArray kdialogArguments(const juce::String& title, const StartPlace& start, const juce::String& patterns,
                                   int flags, const juce::String& windowId)
{
    juce::StringArray args { "kdialog" };
    if (title.isNotEmpty())
        args.add("--title=" + title);
    if (windowId.isNotEmpty())
        args.addArray({ "--attach", windowId });
    const bool folders = !isSet(flags, juce::FileBrowserComponent::canSelectFiles);
    args.add(isSet(flags, juce::FileBrowserComponent::saveMode) ? "--getsavefilename"
             : folders                                          ? "--getexistingdirectory"
                                                                : "--getopenfilename");
    args.add(start.name.isEmpty() ? start.folder.getFullPathName() : start.folder.getChildFile(start.name).getFullPathName());
    if (!folders)
        args.add("(" + patterns.replaceCharacter(';', ' ') + ")");
    return args;
}

// The process's environment, with WINDOWID naming the dialog's window (when there is one).
std::vector<std::string> environmentWith(const juce::String& windowId)
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "WINDOWID=", 9) != 0)
            entries.emplace_back(*entry);
    if (windowId.isNotEmpty())
        entries.push_back("WINDOWID=" + windowId.toStdString());
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

juce::String errorText(int error)
{
    return juce::String::fromUTF8(std::strerror(error));
}

} // namespace

juce::File DesktopChooser::program()
{
    if (!environmentNames("DISPLAY") && !environmentNames("WAYLAND_DISPLAY"))
        return {};
    const juce::File zenity = onPath("zenity");
    const juce::File kdialog = onPath("kdialog");
    const char* kde = std::getenv("KDE_FULL_SESSION");
    const bool kdeSession = kde != nullptr && juce::String(kde).equalsIgnoreCase("true");
    return kdialog != juce::File() && (kdeSession || zenity == juce::File()) ? kdialog : zenity;
}

DesktopChooser::~DesktopChooser()
{
    stopTimer();
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (output >= 0)
        ::close(output);
}

bool DesktopChooser::start(const juce::File& program, const juce::String& title, const juce::File& initial,
                           const juce::String& patterns, int flags, Done whenDone, juce::String& why)
{
    jassert(pid < 0);
    const StartPlace place = startPlace(initial, isSet(flags, juce::FileBrowserComponent::saveMode));
    const juce::String windowId = topWindowId();
    const juce::StringArray args = program.getFileName() == "kdialog" ? kdialogArguments(title, place, patterns, flags, windowId)
                                                                     : zenityArguments(title, place, patterns, flags);
    std::vector<std::string> argStrings;
    for (const juce::String& arg : args)
        argStrings.push_back(arg.toStdString());
    std::vector<std::string> envStrings = environmentWith(windowId);
    std::vector<char*> argv = pointersTo(argStrings);
    std::vector<char*> envp = pointersTo(envStrings);

    int pipeEnds[2] {};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        why = "it could not be started: " + errorText(errno);
        return false;
    }
    // The program reads nothing, prints its answer into the pipe, and tells the user of its own
    // troubles on the process's standard error. It starts with the signals as a new program has
    // them, whatever this process blocks or ignores.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing else the process holds open (in a plug-in, the host's files and devices).
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string path = program.getFullPathName().toStdString();
    const int failed = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        pid = -1;
        ::close(pipeEnds[0]);
        why = "it could not be started: " + errorText(failed);
        return false;
    }
    output = pipeEnds[0];
    ::fcntl(output, F_SETFL, ::fcntl(output, F_GETFL) | O_NONBLOCK);
    done = std::move(whenDone);
    startTimer(kWatchMs);
    return true;
}

void DesktopChooser::readOutput()
{
    char chunk[1024];
    for (;;) {
        const ssize_t got = ::read(output, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        // A path and its line end at most: anything longer is no path, and is read past.
        const std::size_t room = kMaxPathBytes + 1 - std::min(printed.size(), kMaxPathBytes + 1);
        printed.append(chunk, std::min(room, static_cast<std::size_t>(got)));
        printedTooMuch = printedTooMuch || static_cast<std::size_t>(got) > room;
    }
}

void DesktopChooser::timerCallback()
{
    readOutput();
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == 0)
        return;
    pid = -1;
    // A process that ignores SIGCHLD (some hosts do) has its children reaped for it, and how the
    // program ended is not known: what it printed decides.
    const bool statusSeen = ended > 0;
    readOutput();
    if (statusSeen && WIFSIGNALED(status)) {
        end(Ending::failed, {}, "it was ended by signal " + juce::String(WTERMSIG(status)));
        return;
    }
    std::string answer = printed;
    if (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    const int code = statusSeen ? WEXITSTATUS(status) : answer.empty() ? kCancelStatus : 0;
    if (code == kCancelStatus && answer.empty() && !printedTooMuch) {
        end(Ending::cancelled, {}, {});
        return;
    }
    if (code != 0) {
        end(Ending::failed, {}, "it ended with status " + juce::String(code));
        return;
    }
    // One whole path of UTF-8 text, as short as a path the system takes.
    const bool onePath = !printedTooMuch && answer.find('\n') == std::string::npos && answer.find('\0') == std::string::npos
                         && isValidUtf8(answer.data(), answer.size());
    const juce::File file
        = onePath ? keptFullPath(juce::String::fromUTF8(answer.data(), static_cast<int>(answer.size()))) : juce::File();
    if (file == juce::File()) {
        end(Ending::failed, {}, "it answered no file");
        return;
    }
    end(Ending::chosen, file, {});
}

void DesktopChooser::end(Ending ending, const juce::File& file, const juce::String& why)
{
    stopTimer();
    ::close(output);
    output = -1;
    // `done` may destroy this: nothing of it is used after.
    if (auto callback = std::exchange(done, nullptr))
        callback(ending, file, why);
}

} // namespace orrery::ui
