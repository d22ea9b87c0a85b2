#include "ui/shell/Dialogs.h"

namespace orrery::ui {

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
    const juce::File file = chosen.withFileExtension(extension);
    if (file == chosen || !file.exists()) {
        write(file);
        return;
    }
    auto answer = [file, write = std::move(write), say = std::move(say)](int result) {
        if (result == 1)
            write(file);
        else if (say)
            say("Not saved: " + file.getFullPathName() + " already exists");
    };
    askToConfirm(title, "\"" + file.getFileName() + "\" already exists. Replace it?", "Replace", "Cancel",
                 std::move(answer));
}

} // namespace orrery::ui
