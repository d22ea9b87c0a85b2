#include "ui/chooser/FileChooserWindow.h"

#include <atomic>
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

} // namespace

// The framework's browser with its "file:" box left as the user left it: the box does not take
// the highlighted row's name back when it loses focus, nor a row's the list highlights by itself
// (the file the chooser opened on, once the list has read a slow folder). A row the user picks
// puts its name there: one clicked (also a row highlighted already), one moved to with the keys,
// one double-clicked.
class FileChooserWindow::Browser final : public juce::FileBrowserComponent {
public:
    Browser(int flags, const juce::File& initial, const juce::FileFilter* filter)
        : juce::FileBrowserComponent(flags, initial, filter, nullptr)
        , modeFlags(flags)
    {
        for (juce::Component* child : getChildren())
            if (auto* box = dynamic_cast<juce::TextEditor*>(child))
                nameBox = box;
        jassert(nameBox != nullptr);
        if (nameBox != nullptr)
            nameBox->onFocusLost = nullptr;
    }

    // What the box names (relative to the folder shown), when it is what the chooser chooses:
    // for an open chooser a file or a folder that is there, of the kind it chooses; for a save
    // chooser a name that is no folder. Otherwise an empty File.
    juce::File named() const
    {
        if (!currentFileIsValid())
            return {};
        const juce::File file = getSelectedFile(0);
        if (isSaveMode())
            return file;
        const bool ofItsKind = file.isDirectory() ? choosesFolders(modeFlags) : choosesFiles(modeFlags) && file.existsAsFile();
        return ofItsKind ? file : juce::File();
    }

    // A row highlighted while the list has the keyboard is the user's pick; a click names its row
    // in fileClicked, wherever the keyboard is.
    void selectionChanged() override
    {
        if (auto* list = dynamic_cast<juce::Component*>(getDisplayComponent()); list != nullptr && list->hasKeyboardFocus(true))
            juce::FileBrowserComponent::selectionChanged();
    }

    void fileClicked(const juce::File& file, const juce::MouseEvent& e) override
    {
        if (getHighlightedFile() == file)
            name(file);
        juce::FileBrowserComponent::fileClicked(file, e);
    }

    void fileDoubleClicked(const juce::File& file) override
    {
        // A folder double-clicked is opened, not chosen.
        if (!file.isDirectory())
            name(file);
        juce::FileBrowserComponent::fileDoubleClicked(file);
    }

private:
    void name(const juce::File& file)
    {
        if (nameBox != nullptr && (file.isDirectory() ? choosesFolders(modeFlags) : choosesFiles(modeFlags)))
            nameBox->setText(file.getRelativePathFrom(getRoot()), juce::sendNotification);
    }

    const int modeFlags;
    juce::TextEditor* nameBox = nullptr;
};

// The framework's dialog around the browser, as its own chooser builds it.
class FileChooserWindow::Window {
public:
    Window(const juce::String& title, const juce::File& initial, const juce::String& patterns, int flags)
        : filter(choosesFiles(flags) ? patterns : juce::String(), choosesFolders(flags) ? "*" : juce::String(), {})
        , browser(flags, initial, &filter)
        , box(title, {}, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
              browser.findColour(juce::AlertWindow::backgroundColourId), nullptr)
    {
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
    if (usesDesktopChooser()) {
        desktop = std::make_unique<juce::FileChooser>(title, initial, patterns);
        desktop->launchAsync(flags, [this](const juce::FileChooser& chooser) { finish(chooser.getResult()); });
        return;
    }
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

void FileChooserWindow::allowDesktopChooser(bool allowed) noexcept
{
    desktopChooserAllowed.store(allowed);
}

bool FileChooserWindow::usesDesktopChooser()
{
    return desktopChooserAllowed.load() && juce::FileChooser::isPlatformDialogAvailable();
}

} // namespace orrery::ui
