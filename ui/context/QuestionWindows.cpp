/*
 * Puts the editor's questions on screen: menus, text prompts, the patch form, confirmations,
 * call-outs and file choosers. Nothing here waits for the user; each question hands its callback
 * on and returns, so whatever a callback captures must still be valid when the answer comes. Menus
 * and text prompts go to a supplied presenter or prompt if there is one, and otherwise to the
 * framework's own windows.
 */
#include "ui/context/QuestionWindows.h"

#include "ui/chooser/FileChooserWindow.h"
#include "ui/chooser/SaveChosenFile.h"

namespace orrery::ui {

void QuestionWindows::showMenu(const MenuPresenter& presenter, const juce::PopupMenu& menu, juce::Component* target,
                               juce::Rectangle<int> area, bool atArea, int maxColumns,
                               std::function<void(int)> onResult)
{
    auto options = juce::PopupMenu::Options().withTargetComponent(target);
    // The screen area follows the editor's zoom, as the target's own bounds do.
    if (atArea && target != nullptr)
        options = options.withTargetScreenArea(target->localAreaToGlobal(area));
    // Zero or less leaves the number of columns to the framework.
    if (maxColumns > 0)
        options = options.withMaximumNumColumns(maxColumns);
    // The presenter gets the finished options and takes over the callback, so no framework menu
    // opens as well.
    if (presenter) {
        presenter(menu, options, std::move(onResult));
        return;
    }
    // showMenuAsync is not const, so it needs a copy of the caller's menu. A dismissed menu
    // reaches onResult as 0.
    juce::PopupMenu shown(menu);
    shown.showMenuAsync(options, std::move(onResult));
}

void QuestionWindows::askForText(const TextPrompt& prompt, const juce::String& title, const juce::String& message,
                                 const juce::String& text, std::function<void(const juce::String&)> onOk)
{
    if (prompt) {
        prompt(title, message, text, std::move(onOk));
        return;
    }

    // No owner is kept here: the last argument of enterModalState, true, makes the window delete
    // itself once dismissed.
    auto* window = new juce::AlertWindow(title, message, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor("v", text);
    window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    juce::Component::SafePointer<juce::AlertWindow> safe(window);
    // The callback runs before the window deletes itself, so the field can still be read.
    window->enterModalState(true, juce::ModalCallbackFunction::create([safe, onOk = std::move(onOk)](int result) {
                                // Only OK (1) answers. Cancel (0) ends the prompt without calling
                                // onOk, so a caller is not told of it.
                                if (result == 1 && safe != nullptr)
                                    onOk(safe->getTextEditorContents("v"));
                            }),
                            true);
}

// Unlike askForText, this passes every result on, Cancel's 0 included, so the answer must test the
// result before it uses the form.
void QuestionWindows::fillPatchForm(const PatchForm& form, FormAnswer answer)
{
    auto* window = new juce::AlertWindow(form.title, form.message, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor("name", form.name, "Name");
    window->addComboBox("cat", form.categories, "Category");
    // Replaces the first entry, which the alert window selects by itself, and shows the category
    // even if it is not in the list.
    window->getComboBoxComponent("cat")->setText(form.category, juce::dontSendNotification);
    window->addTextEditor("tags", form.tags, "Tags (comma separated)");
    window->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    juce::Component::SafePointer<juce::AlertWindow> safe(window);
    // The answer runs before the window deletes itself, so the fields can still be read.
    window->enterModalState(true, juce::ModalCallbackFunction::create([safe, form, answer = std::move(answer)](int result) {
                                // Starts from the form as it was asked, so if the window is
                                // already gone the answer still gets the original texts, and the
                                // form's other fields come back unchanged.
                                PatchForm filled = form;
                                if (safe != nullptr) {
                                    filled.name = safe->getTextEditorContents("name");
                                    filled.category = safe->getComboBoxComponent("cat")->getText();
                                    filled.tags = safe->getTextEditorContents("tags");
                                }
                                answer(result, filled);
                            }),
                            true);
}

void QuestionWindows::askToConfirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                                   const juce::String& cancelText, std::function<void(int)> answer)
{
    askWithAlert(title, message, okText, cancelText, std::move(answer));
}

void QuestionWindows::showMessage(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, title, message);
}

void QuestionWindows::showCallOut(std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                  juce::Component& parent)
{
    // The box takes ownership of the content, and `area` is read in the parent's coordinates
    // because a parent is given.
    juce::CallOutBox::launchAsynchronously(std::move(content), area, &parent);
}

namespace {

int chooserFlags(bool save, bool folders)
{
    // One mode is joined with one kind of target: save false and folders true gives openMode with
    // canSelectDirectories, so files cannot be chosen then.
    return (save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
           | (folders ? juce::FileBrowserComponent::canSelectDirectories : juce::FileBrowserComponent::canSelectFiles);
}

} // namespace

// Here the caller's holder owns the chooser, so it must outlive the question; the other overload
// needs no holder.
void QuestionWindows::openChooser(std::unique_ptr<FileChooserWindow>& holder, const juce::String& title,
                                  const juce::File& initial, const juce::String& pattern, bool save, bool folders,
                                  std::function<void(const juce::File&)> answer)
{
    // Assigning destroys a chooser the holder still had, so one holder has at most one chooser at
    // a time.
    holder = std::make_unique<FileChooserWindow>(title, initial, pattern);
    holder->launch(chooserFlags(save, folders), std::move(answer));
}

void QuestionWindows::openChooser(const juce::String& title, const juce::File& initial, const juce::String& pattern,
                                  bool save, bool folders, std::function<void(const juce::File&)> answer)
{
    // The chooser is shared with its own answer, so it lives until the answer has run.
    auto chooser = std::make_shared<FileChooserWindow>(title, initial, pattern);
    chooser->launch(chooserFlags(save, folders),
                    [chooser, answer = std::move(answer)](const juce::File& f) { answer(f); });
}

} // namespace orrery::ui
