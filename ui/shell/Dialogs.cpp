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

} // namespace orrery::ui
