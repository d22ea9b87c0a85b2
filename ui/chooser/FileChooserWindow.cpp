#include "ui/chooser/FileChooserWindow.h"

#include "ui/chooser/DesktopChooser.h"

#include "engine/terminal/StderrLine.h"

#include <atomic>
#include <optional>
#include <utility>

namespace orrery::ui {

namespace {

std::atomic<bool> desktopChooserAllowed { true };

bool choosesFiles(int flags)
{
    return (flags & juce::FileBrowserComponent::canSelectFiles) != 0;
}

bool choosesFolders(int flags)
{
    return (flags & juce::FileBrowserComponent::canSelectDirectories) != 0;
}

// What a chooser answers for the file the user named: for an open chooser a file or a folder that
// is there, of the kind it chooses; for a save chooser the file, unless it is a folder where files
// are chosen. Otherwise an empty File.
juce::File ofItsKind(const juce::File& file, int flags)
{
    if ((flags & juce::FileBrowserComponent::saveMode) != 0)
        return file.isDirectory() && !choosesFolders(flags) ? juce::File() : file;
    const bool ofItsKind = file.isDirectory() ? choosesFolders(flags) : choosesFiles(flags) && file.existsAsFile();
    return ofItsKind ? file : juce::File();
}

// Why the desktop's chooser program was not used, on the terminal, where its own words went.
void tellDesktopFailed(const juce::File& program, const juce::String& why)
{
    juce::String line;
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        line << app->getApplicationName() << ": ";
    line << "the desktop's file chooser \"" << program.getFileName() << "\" failed (" << why
         << "); the built-in chooser opens instead";
    tellOnStderr(line);
}

} // namespace

// The framework's browser with its "file:" box left as the user left it: the box does not take
// the highlighted row's name back when it loses focus, nor a row's the list highlights by itself
// (the file the chooser opened on, once the list has read a slow folder). A row the user picks
// puts its name there: one clicked (also a row highlighted already), one moved to with the keys,
// one double-clicked.
//
// The framework's browser is held, not derived from: its constructor starts the thread that reads
// the folder and asks the browser of each file, so a class derived from it would still be setting
// itself up, and later taking itself down, while that thread calls it. It is listened to instead,
// on two sides: the list tells this class of a change before it tells the browser, which then
// writes the box, and the browser tells this class before the dialog reads the box.
class FileChooserWindow::Browser final {
public:
    Browser(int flags, const juce::File& initial, const juce::FileFilter* filter)
        : component(flags, initial, filter, nullptr)
        , modeFlags(flags)
    {
        for (juce::Component* child : component.getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*>(child))
                nameBox = editor;
        jassert(nameBox != nullptr);
        if (nameBox != nullptr)
            nameBox->onFocusLost = nullptr;
        if (auto* list = component.getDisplayComponent())
            list->addListener(&rows);
    }
    ~Browser()
    {
        if (auto* list = component.getDisplayComponent())
            list->removeListener(&rows);
        component.removeListener(&boxSide);
    }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Called once the dialog listens to the browser, so that the box is as the user left it
    // before the dialog reads it.
    void keepTheBox() { component.addListener(&boxSide); }

    // What the box names (relative to the folder shown), when it is what the chooser chooses:
    // for an open chooser a file or a folder that is there, of the kind it chooses; for a save
    // chooser a name that is no folder. Otherwise an empty File.
    juce::File named() const
    {
        return component.currentFileIsValid() ? ofItsKind(component.getSelectedFile(0), modeFlags) : juce::File();
    }

    juce::FileBrowserComponent component;

private:
    struct Side : juce::FileBrowserListener {
        explicit Side(Browser& b) : browser(b) {}
        void selectionChanged() override {}
        void fileClicked(const juce::File&, const juce::MouseEvent&) override {}
        void fileDoubleClicked(const juce::File&) override {}
        void browserRootChanged(const juce::File&) override {}
        Browser& browser;
    };

    // The list's side, told before the browser. A row highlighted while the list has the keyboard
    // is the user's pick, which the browser puts in the box; any other highlight is the list's own,
    // and the box is put back as it is now. A click names its row wherever the keyboard is.
    struct Rows final : Side {
        using Side::Side;
        void selectionChanged() override
        {
            auto* list = dynamic_cast<juce::Component*>(browser.component.getDisplayComponent());
            if ((list == nullptr || !list->hasKeyboardFocus(true)) && browser.nameBox != nullptr)
                browser.putBack = browser.nameBox->getText();
        }
        void fileClicked(const juce::File& file, const juce::MouseEvent&) override
        {
            if (browser.component.getHighlightedFile() == file)
                browser.name(file);
        }
        void fileDoubleClicked(const juce::File& file) override
        {
            // A folder double-clicked is opened, not chosen.
            if (!file.isDirectory())
                browser.name(file);
        }
    };

    // The browser's side, told before the dialog.
    struct Box final : Side {
        using Side::Side;
        void selectionChanged() override
        {
            if (auto text = std::exchange(browser.putBack, std::nullopt); text && browser.nameBox != nullptr)
                browser.nameBox->setText(*text, false);
        }
    };

    void name(const juce::File& file)
    {
        if (nameBox != nullptr && (file.isDirectory() ? choosesFolders(modeFlags) : choosesFiles(modeFlags)))
            nameBox->setText(file.getRelativePathFrom(component.getRoot()), juce::sendNotification);
    }

    const int modeFlags;
    juce::TextEditor* nameBox = nullptr;
    std::optional<juce::String> putBack;  // the box as the user left it, while the browser writes it
    Rows rows { *this };
    Box boxSide { *this };
};

// The framework's dialog around the browser, as its own chooser builds it.
class FileChooserWindow::Window {
public:
    Window(const juce::String& title, const juce::File& initial, const juce::String& patterns, int flags)
        : filter(choosesFiles(flags) ? patterns : juce::String(), choosesFolders(flags) ? "*" : juce::String(), {})
        , browser(flags, initial, &filter)
        , box(title, {}, browser.component, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
              browser.component.findColour(juce::AlertWindow::backgroundColourId), nullptr)
    {
        browser.keepTheBox();
    }

    ~Window() { box.exitModalState(0); }

    juce::WildcardFileFilter filter;
    Browser browser;
    juce::FileChooserDialogBox box;
};

FileChooserWindow::FileChooserWindow(const juce::String& chooserTitle, const juce::File& initialFile,
                                     const juce::String& filePatterns)
    : title(chooserTitle)
    , initial(initialFile)
    , patterns(filePatterns.containsNonWhitespaceChars() ? filePatterns : juce::String("*"))
{
}

FileChooserWindow::~FileChooserWindow() = default;

void FileChooserWindow::launch(int flags, std::function<void(const juce::File&)> answer)
{
    window.reset();
    desktop.reset();
    pending = std::move(answer);
    // The desktop's program where one may run; where it fails, rather than being cancelled by the
    // user, the framework's window in its place.
    if (const juce::File program = desktopChooserAllowed.load() ? DesktopChooser::program() : juce::File(); program != juce::File()) {
        desktop = std::make_unique<DesktopChooser>();
        const auto ended = [this, flags, program](DesktopChooser::Ending ending, const juce::File& file, const juce::String& why) {
            if (ending == DesktopChooser::Ending::failed) {
                tellDesktopFailed(program, why);
                showWindow(flags);
                return;
            }
            finish(ending == DesktopChooser::Ending::chosen ? ofItsKind(file, flags) : juce::File());
        };
        juce::String why;
        if (desktop->start(program, title, initial, patterns, flags, ended, why))
            return;
        desktop.reset();
        tellDesktopFailed(program, why);
    }
    showWindow(flags);
}

void FileChooserWindow::showWindow(int flags)
{
    window = std::make_unique<Window>(title, initial, patterns, flags);
    juce::FileChooserDialogBox& box = window->box;
    box.centreWithDefaultSize(nullptr);
    // A window closed by its owner (destroyed, or replaced by the next launch) answers nothing.
    box.enterModalState(true, juce::ModalCallbackFunction::create([this, shown = juce::Component::SafePointer<juce::Component>(&box)](int result) {
                            if (shown != nullptr)
                                finish(result != 0 ? window->browser.named() : juce::File());
                        }),
                        false);
}

void FileChooserWindow::finish(const juce::File& chosen)
{
    // The answer may let go of this chooser: nothing of it is used after the answer runs.
    auto answer = std::exchange(pending, nullptr);
    window.reset();
    if (answer)
        answer(chosen);
}

bool FileChooserWindow::allowDesktopChooser(bool allowed) noexcept
{
    return desktopChooserAllowed.exchange(allowed);
}

bool FileChooserWindow::usesDesktopChooser()
{
    return desktopChooserAllowed.load() && DesktopChooser::program() != juce::File();
}

} // namespace orrery::ui
