#pragma once
// What a test sets of the desktop's file chooser program, on any machine, whatever it has
// installed:
// - DesktopChooserStandIn: a stand-in program, first on PATH, that does what the test says when a
//   chooser runs it (answers a file, cancels, fails).
// - FrameworkChooserOnly: the framework's chooser window, for the life of the object; the
//   desktop's program is allowed again as it was, however the test ends (an assertion that
//   returns from the test included).
#include "tests/support/TempFolder.h"
#include "ui/chooser/FileChooserWindow.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace orrery::test {

// A script named zenity (and kdialog, which a KDE session prefers) in a folder of its own, put
// first on PATH; the PATH before is put back as it ends. Each run adds the working directory it
// was started in to a list, and keeps its arguments, one a line; then it replies as told: the
// file on a line with status 0 (what both programs print for a file chosen), status 1 (their
// Cancel), a line on stderr with status 255 (their error), its end by SIGKILL, status 0 with
// nothing printed, or a wait for whoever started it to end it.
class DesktopChooserStandIn {
public:
    enum class Reply { answer, cancel, fail, killed, nothing, waits };

    DesktopChooserStandIn()
    {
        const char* path = std::getenv("PATH");
        hadPath = path != nullptr;
        pathBefore = hadPath ? path : "";
        const juce::String script = "#!/bin/sh\n"
                                    "here=\"$(dirname \"$0\")\"\n"
                                    "pwd -P >> \"$here/runs\"\n"
                                    ": > \"$here/arguments\"\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$here/arguments\"; done\n"
                                    "case \"$(cat \"$here/reply\")\" in\n"
                                    "answer) cat \"$here/answer\"; exit 0 ;;\n"
                                    "cancel) exit 1 ;;\n"
                                    "fail) echo \"stand-in chooser: it cannot open a dialog\" >&2; exit 255 ;;\n"
                                    "killed) kill -KILL $$ ;;\n"
                                    "nothing) exit 0 ;;\n"
                                    "waits) exec sleep 600 ;;\n"
                                    "esac\n"
                                    "exit 3\n";
        ready = folder.createDirectory().wasOk();
        for (const char* name : { "zenity", "kdialog" }) {
            const juce::File program = folder.getChildFile(name);
            ready = ready && program.replaceWithText(script, false, false, "\n") && program.setExecutePermission(true);
        }
        reply(Reply::cancel);
        const std::string standInFirst = folder.getFullPathName().toStdString() + (hadPath ? ":" + pathBefore : std::string());
        ::setenv("PATH", standInFirst.c_str(), 1);
    }
    ~DesktopChooserStandIn()
    {
        if (hadPath)
            ::setenv("PATH", pathBefore.c_str(), 1);
        else
            ::unsetenv("PATH");
        (void) folder.deleteRecursively();
    }
    DesktopChooserStandIn(const DesktopChooserStandIn&) = delete;
    DesktopChooserStandIn& operator=(const DesktopChooserStandIn&) = delete;

    // Whether the programs were made.
    bool made() const { return ready; }

    // What the next runs do; `file` is the one `answer` prints (its path as given, whole or not).
    void reply(Reply what, const juce::String& file = {})
    {
        static constexpr const char* kWords[] = { "answer", "cancel", "fail", "killed", "nothing", "waits" };
        (void) folder.getChildFile("reply").replaceWithText(kWords[static_cast<int>(what)], false, false, "\n");
        (void) folder.getChildFile("answer").replaceWithText(file + "\n", false, false, "\n");
    }

    // How many times the program ran, and the working directory the last run started in.
    int runs() const { return lines("runs").size(); }
    juce::String lastWorkingDirectory() const { return lines("runs").strings.getLast(); }
    // The last run's arguments (the program's name not among them).
    juce::StringArray lastArguments() const { return lines("arguments"); }

private:
    juce::StringArray lines(const char* name) const
    {
        juce::StringArray read;
        read.addLines(folder.getChildFile(name).loadFileAsString());
        read.removeEmptyStrings(false);
        return read;
    }

    juce::File folder = uniqueTempFolder("tessella-chooser-stand-in");
    bool hadPath = false;
    std::string pathBefore;
    bool ready = false;
};

struct FrameworkChooserOnly {
    FrameworkChooserOnly() : before(ui::FileChooserWindow::allowDesktopChooser(false)) {}
    ~FrameworkChooserOnly() { ui::FileChooserWindow::allowDesktopChooser(before); }
    FrameworkChooserOnly(const FrameworkChooserOnly&) = delete;
    FrameworkChooserOnly& operator=(const FrameworkChooserOnly&) = delete;

    const bool before;
};

} // namespace orrery::test
