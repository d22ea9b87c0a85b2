#include "ui/shell/Dialogs.h"

#include "engine/patch/OutsideFile.h"
#include "engine/patch/PatchFile.h"

namespace orrery::ui {

namespace {

// The system's save panel on macOS asks before it returns a file that exists, and cannot be told
// not to; there the question for exactly that file has been asked. The framework's own chooser
// (and the desktop's elsewhere) is launched without its question.
#if JUCE_MAC
constexpr bool kChooserAsksBeforeReplacing = true;
#else
constexpr bool kChooserAsksBeforeReplacing = false;
#endif

// The file a save writes for the name chosen, or an empty File when the name has nothing left
// once trimmed.
juce::File fileToSave(const juce::File& chosen, const juce::String& extension)
{
    const juce::String dotted = "." + extension;
    const juce::String name = PatchIO::trimFileName(chosen.getFileName());
    const bool hasExtension = name.endsWithIgnoreCase(dotted);
    if (name.isEmpty() || (hasExtension && name.length() == dotted.length()))
        return {};
    return childAt(chosen.getParentDirectory(), hasExtension ? name : name + dotted);
}

} // namespace

void Dialogs::openChooser(std::unique_ptr<juce::FileChooser>& holder, const FileRequest& request, FileAnswer answer)
{
    holder = std::make_unique<juce::FileChooser>(request.title, request.initial, request.pattern);
    const int flags = (request.save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                      | juce::FileBrowserComponent::canSelectFiles;
    holder->launchAsync(flags, [answer = std::move(answer)](const juce::FileChooser& chooser) { answer(chooser.getResult()); });
}

void Dialogs::askToConfirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                           const juce::String& cancelText, std::function<void(int)> answer) const
{
    if (confirm) {
        confirm(title, message, okText, cancelText, std::move(answer));
        return;
    }
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, title, message, okText, cancelText, nullptr,
                                       juce::ModalCallbackFunction::create(std::move(answer)));
}

void Dialogs::saveAs(const juce::String& title, const juce::File& chosen, const juce::String& extension,
                     std::function<void(const juce::File&)> write, std::function<void(const juce::String&)> say) const
{
    if (chosen.getFullPathName().isEmpty())
        return;
    const juce::File file = fileToSave(chosen, extension);
    if (file == juce::File()) {
        if (say)
            say("Not saved: \"" + chosen.getFileName() + "\" cannot be made a file name");
        return;
    }
    if (!file.exists() || (kChooserAsksBeforeReplacing && file == chosen)) {
        write(file);
        return;
    }
    auto answer = [file, write = std::move(write), say = std::move(say)](int result) {
        if (result == 1)
            write(file);
        else if (say)
            say("Not saved: \"" + file.getFileName() + "\" already exists");
    };
    askToConfirm(title, "\"" + file.getFileName() + "\" already exists. Replace it?", "Replace", "Cancel",
                 std::move(answer));
}

} // namespace orrery::ui
