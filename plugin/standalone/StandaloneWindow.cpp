#include "plugin/standalone/StandaloneWindow.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/OutsideFile.h"
#include "engine/patch/WholeFileWriter.h"
#include "plugin/standalone/StandaloneApp.h"
#include "engine/terminal/StderrLine.h"
#include "ui/chooser/FileChooserWindow.h"
#include "ui/chooser/SaveChosenFile.h"

#include <algorithm>

namespace orrery::standalone {

namespace {

struct Item {
    StandaloneWindow::MenuItem id;  // 0: a separator
    const char* text;
};
// The framework's menu, item for item.
constexpr Item kOptionsMenu[] = {
    { StandaloneWindow::audioSettings, "Audio/MIDI Settings..." },
    { {}, nullptr },
    { StandaloneWindow::saveState, "Save current state..." },
    { StandaloneWindow::loadState, "Load a saved state..." },
    { {}, nullptr },
    { StandaloneWindow::resetState, "Reset to default state" },
};

constexpr const char* kLastStateFile = "lastStateFile";

// The first of these that is a folder, else the home folder.
juce::File firstFolder(std::initializer_list<juce::File> folders)
{
    for (const juce::File& folder : folders)
        if (folder.isDirectory())
            return folder;
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

} // namespace

StandaloneWindow::StandaloneWindow(const juce::String& programName, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow(
          programName, juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
          settings, false)
{
    // The framework sized the window to the editor at its saved zoom and placed it.
    keepOnDisplay();
}

StandaloneWindow::~StandaloneWindow() = default;

juce::PopupMenu StandaloneWindow::optionsMenu()
{
    juce::PopupMenu menu;
    for (const Item& item : kOptionsMenu) {
        if (item.text == nullptr)
            menu.addSeparator();
        else
            menu.addItem(item.id, TRANS(item.text));
    }
    return menu;
}

void StandaloneWindow::menuItemChosen(int item)
{
    if (item == loadState) {
        chooseStateFile(Choosing::stateToLoad, proposedStateFile(Choosing::stateToLoad),
                        [this](const juce::File& file) { loadStateFrom(file); });
    } else if (item == saveState) {
        chooseStateFile(Choosing::placeToSave, proposedStateFile(Choosing::placeToSave),
                        [this](const juce::File& chosen) { saveChosenState(chosen); });
    } else {
        handleMenuResult(item);
        // The new plug-in's editor opens telling what its start set aside in the user's folders,
        // which the program's start told already.
        if (item == resetState)
            if (auto* editor = activeEditor())
                showNotice(*editor, {});
    }
}

void StandaloneWindow::keepAsLastStateFile(const juce::File& file)
{
    if (auto* settings = pluginHolder->settings.get())
        settings->setValue(kLastStateFile, file.getFullPathName());
}

bool StandaloneWindow::loadStateFrom(const juce::File& file)
{
    juce::AudioProcessor* processor = getAudioProcessor();
    if (file == juce::File() || processor == nullptr)
        return false;

    juce::MemoryBlock data;
    if (const OutsideRead read = readOutsideFile(file, kMaxStateFileBytes, data); read != OutsideRead::ok) {
        tellAboutFile(TRANS("Error whilst loading"),
                      refusalText(read, file, "a " + getName() + " state") + " - the state was not loaded", file);
        return false;
    }
    if (juce::String error; !restoreState(*processor, data, error)) {
        tellAboutFile(TRANS("Error whilst loading"), "\"" + file.getFileName() + "\" " + error + " - the state was not loaded", file);
        return false;
    }
    keepAsLastStateFile(file);
    return true;
}

void StandaloneWindow::saveChosenState(const juce::File& chosen)
{
    const juce::String extension = juce::String(kStateFileExtension).fromFirstOccurrenceOf(".", false, false);
    // The question and the write may come after the window is gone. Cancel, the user's own
    // answer to the question, saves nothing and tells nothing.
    ui::saveChosenFile(
        TRANS("Save current state"), chosen, extension, &ui::askWithAlert,
        [window = SafePointer<StandaloneWindow>(this)](const juce::File& file) {
            if (window != nullptr)
                window->saveStateTo(file);
        },
        [window = SafePointer<StandaloneWindow>(this), chosen](const juce::String& text) {
            if (window != nullptr)
                window->tellAboutFile(TRANS("Error whilst saving"), text, chosen);
        });
}

bool StandaloneWindow::saveStateTo(const juce::File& file)
{
    juce::AudioProcessor* processor = getAudioProcessor();
    if (file == juce::File() || processor == nullptr)
        return false;

    juce::MemoryBlock data;
    processor->getStateInformation(data);
    if (juce::String why; !writeWholeFile(file, data.getData(), data.getSize(), &why)) {
        tellAboutFile(TRANS("Error whilst saving"), PatchIO::shownFile(file) + " could not be written: " + why + " - the state was not saved",
                      file);
        return false;
    }
    keepAsLastStateFile(file);
    return true;
}

void StandaloneWindow::tellUntilDismissed(const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, text);
}

void StandaloneWindow::showOptionsMenu(juce::PopupMenu menu, std::function<void(int)> chosen)
{
    menu.showMenuAsync(juce::PopupMenu::Options(), std::move(chosen));
}

void StandaloneWindow::chooseStateFile(Choosing purpose, const juce::File& proposed,
                                       std::function<void(const juce::File&)> answer)
{
    // The framework's titles; a chooser that loads opens the file its "file:" box names, or none.
    const bool saving = purpose == Choosing::placeToSave;
    stateChooser = std::make_unique<ui::FileChooserWindow>(saving ? TRANS("Save current state") : TRANS("Load a saved state"),
                                                           proposed, "*");
    // A save asks before it replaces a file once the name chosen is made a file's (saveChosenState),
    // so the chooser does not.
    const int mode = (saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                     | juce::FileBrowserComponent::canSelectFiles;
    stateChooser->launch(mode, std::move(answer));
}

void StandaloneWindow::buttonClicked(juce::Button*)
{
    showOptionsMenu(optionsMenu(), [window = SafePointer<StandaloneWindow>(this)](int item) {
        if (window != nullptr && item != 0)
            window->menuItemChosen(item);
    });
}

void StandaloneWindow::childBoundsChanged(juce::Component* child)
{
    juce::StandaloneFilterWindow::childBoundsChanged(child);
    if (child != nullptr && child == getContentComponent())
        keepOnDisplay();
}

juce::AudioProcessorEditor* StandaloneWindow::activeEditor() const
{
    juce::AudioProcessor* processor = getAudioProcessor();
    return processor != nullptr ? processor->getActiveEditor() : nullptr;
}

juce::File StandaloneWindow::proposedStateFile(Choosing purpose) const
{
    // The setting is outside text: only a full path names a file, and only one short enough for a
    // file system to hold (a longer one would cost the framework's path clean-up the square of
    // its parts).
    const juce::PropertySet* settings = pluginHolder->settings.get();
    const juce::File last = keptFullPath(settings != nullptr ? settings->getValue(kLastStateFile) : juce::String());
    if (purpose == Choosing::stateToLoad && last.existsAsFile())
        return last;
    const juce::File folder = firstFolder({ last.getParentDirectory(),
                                            juce::File::getSpecialLocation(juce::File::userDocumentsDirectory) });
    if (purpose == Choosing::stateToLoad)
        return folder;
    juce::File file = folder.getChildFile(getName() + kStateFileExtension);
    for (int n = 2; file.exists(); ++n)
        file = folder.getChildFile(getName() + " (" + juce::String(n) + ")" + kStateFileExtension);
    return file;
}

void StandaloneWindow::tellAboutFile(const juce::String& title, const juce::String& text, const juce::File& file)
{
    tellOnStderr(getName() + ": " + text + " (" + file.getFullPathName() + ")");
    tellUntilDismissed(title, text);
}

void StandaloneWindow::keepOnDisplay()
{
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds());
    if (display == nullptr)
        return;
    const juce::Rectangle<int> area = display->userArea;
    // The window as the display holds it: with any frame a window manager put around it.
    juce::BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;
    const juce::Rectangle<int> outer = frame.addedTo(getScreenBounds());

    juce::AudioProcessorEditor* editor = activeEditor();
    const int tooWide = outer.getWidth() - area.getWidth();
    const int tooHigh = outer.getHeight() - area.getHeight();
    if ((tooWide > 0 || tooHigh > 0) && editor != nullptr && editor->isResizable() && editor->getConstrainer() != nullptr) {
        // The editor's own limits and aspect ratio, with the room the display leaves as its
        // largest size (never below its smallest).
        const juce::ComponentBoundsConstrainer& limits = *editor->getConstrainer();
        juce::ComponentBoundsConstrainer fit;
        fit.setSizeLimits(
            limits.getMinimumWidth(), limits.getMinimumHeight(),
            std::clamp(editor->getWidth() - std::max(tooWide, 0), limits.getMinimumWidth(), limits.getMaximumWidth()),
            std::clamp(editor->getHeight() - std::max(tooHigh, 0), limits.getMinimumHeight(), limits.getMaximumHeight()));
        fit.setFixedAspectRatio(limits.getFixedAspectRatio());
        juce::Rectangle<int> fitted = editor->getBounds();
        fit.checkBounds(fitted, editor->getBounds(), {}, false, false, true, true);
        if (fitted.getWidth() < editor->getWidth() || fitted.getHeight() < editor->getHeight()) {
            // The content and the window follow the editor, and the window comes back here to be
            // placed.
            editor->setSize(fitted.getWidth(), fitted.getHeight());
            return;
        }
    }
    // On the display, as far as it holds the window.
    const int x = juce::jlimit(area.getX(), std::max(area.getX(), area.getRight() - outer.getWidth()), outer.getX());
    const int y = juce::jlimit(area.getY(), std::max(area.getY(), area.getBottom() - outer.getHeight()), outer.getY());
    if (x != outer.getX() || y != outer.getY())
        setTopLeftPosition(getX() + x - outer.getX(), getY() + y - outer.getY());
}

} // namespace orrery::standalone
