#include "plugin/standalone/StandaloneWindow.h"

#include "engine/patch/OutsideFile.h"
#include "plugin/standalone/StandaloneApp.h"

#include <iostream>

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

} // namespace

StandaloneWindow::StandaloneWindow(const juce::String& programName, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow(
          programName, juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
          settings, false)
{
}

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
    if (item == loadState)
        chooseStateFile([this](const juce::File& file) { loadStateFrom(file); });
    else
        handleMenuResult(item);
}

bool StandaloneWindow::loadStateFrom(const juce::File& file)
{
    juce::AudioProcessor* processor = getAudioProcessor();
    if (file == juce::File() || processor == nullptr)
        return false;
    if (auto* settings = pluginHolder->settings.get())
        settings->setValue("lastStateFile", file.getFullPathName());

    juce::MemoryBlock data;
    if (const OutsideRead read = readOutsideFile(file, kMaxStateFileBytes, data); read != OutsideRead::ok) {
        tellRefusal(refusalText(read, file) + " - the state was not loaded", file);
        return false;
    }
    processor->setStateInformation(data.getData(), static_cast<int>(data.getSize()));
    return true;
}

void StandaloneWindow::showOptionsMenu(juce::PopupMenu menu, std::function<void(int)> chosen)
{
    menu.showMenuAsync(juce::PopupMenu::Options(), std::move(chosen));
}

void StandaloneWindow::chooseStateFile(std::function<void(const juce::File&)> answer)
{
    // As the framework's holder asks: its chooser, its title, starting at the last state file.
    auto& holder = *pluginHolder;
    holder.stateFileChooser = std::make_unique<juce::FileChooser>(TRANS("Load a saved state"), holder.getLastFile());
    holder.stateFileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                         [answer = std::move(answer)](const juce::FileChooser& chooser) {
                                             answer(chooser.getResult());
                                         });
}

void StandaloneWindow::buttonClicked(juce::Button*)
{
    showOptionsMenu(optionsMenu(), [window = SafePointer<StandaloneWindow>(this)](int item) {
        if (window != nullptr && item != 0)
            window->menuItemChosen(item);
    });
}

void StandaloneWindow::tellRefusal(const juce::String& text, const juce::File& file)
{
    std::cerr << getName() << ": " << text << " (" << file.getFullPathName() << ")" << std::endl;
    juce::AudioProcessor* processor = getAudioProcessor();
    juce::AudioProcessorEditor* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
    if (editor == nullptr || !showNotice(*editor, text))
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, TRANS("Error whilst loading"), text);
}

} // namespace orrery::standalone
