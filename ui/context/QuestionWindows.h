#pragma once
// The framework's windows that ask the editor's questions: its pop-up menus, the value prompt, the
// save-patch form, the OK/Cancel question, the file choosers, and the About box and the call-out
// beside them. This is the one place in the editor that opens them; everything else asks through
// the editor context (UiContext::showMenu, askForText) or the shell's Dialogs, which bind each
// answer to what its question named (Named.h) before it gets here. What these functions hand back
// is the bare result, at once into the caller's bound answer.
//
// Threads: message thread only. Each returns before the user answers; an answer comes later.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orrery::ui {

class FileChooserWindow;

struct QuestionWindows {
    // A stand-in for the pop-up menu: gets the finished menu, the options the pop-up would be shown
    // with (its target component, the screen area it opens at, its columns) and the pop-up's result
    // handler, and answers for the user. The editor tests use one, since pop-ups need a display.
    using MenuPresenter = std::function<void(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                             std::function<void(int)> onResult)>;
    // A stand-in for the value prompt: gets its texts and what OK does with the text entered.
    using TextPrompt = std::function<void(const juce::String& title, const juce::String& message,
                                          const juce::String& text, std::function<void(const juce::String&)> onOk)>;

    // The save-patch form: what it shows, and what the user left in it.
    struct PatchForm {
        juce::String title, message;
        juce::String name;
        juce::StringArray categories;  // the combo box's items, ids 1.. in order
        juce::String category;         // the combo box's text (may be none of the items)
        juce::String tags;             // comma separated
    };
    // result 1 for Save (or Return), 0 for Cancel (or Escape, or closing the window).
    using FormAnswer = std::function<void(int result, const PatchForm& filled)>;

    // `menu` at `target` (at `area` of it, in the target's coordinates, when `atArea`; at most
    // `maxColumns` columns, 0 for the framework's choice), through `presenter` when it is set;
    // `onResult` gets the chosen item id, 0 when dismissed.
    static void showMenu(const MenuPresenter& presenter, const juce::PopupMenu& menu, juce::Component* target,
                         juce::Rectangle<int> area, bool atArea, int maxColumns, std::function<void(int)> onResult);
    // A line of text (field "v", OK on Return, Cancel on Escape), through `prompt` when it is set;
    // `onOk` gets the text when the user confirms.
    static void askForText(const TextPrompt& prompt, const juce::String& title, const juce::String& message,
                           const juce::String& text, std::function<void(const juce::String&)> onOk);
    // The save-patch form as an alert window with its fields; `answer` runs with what the fields
    // hold before the window deletes itself.
    static void fillPatchForm(const PatchForm& form, FormAnswer answer);
    // An OK/Cancel alert: `answer` gets 1 for the first button, 0 for the second (or closing).
    static void askToConfirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                             const juce::String& cancelText, std::function<void(int)> answer);
    // A message box that asks nothing (the About box).
    static void showMessage(const juce::String& title, const juce::String& message);
    // A call-out owning `content`, pointing at `area` of `parent` (in its coordinates), drawn
    // inside `parent`.
    static void showCallOut(std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                            juce::Component& parent);
    // A file chooser for `title`, `initial` and `pattern`: a save chooser when `save`, else an open
    // one picking a folder when `folders`, a file otherwise. Kept in `holder` (replacing, and so
    // closing, the one there), or, without one, only by its own answer until that has run.
    static void openChooser(std::unique_ptr<FileChooserWindow>& holder, const juce::String& title,
                            const juce::File& initial, const juce::String& pattern, bool save, bool folders,
                            std::function<void(const juce::File&)> answer);
    static void openChooser(const juce::String& title, const juce::File& initial, const juce::String& pattern,
                            bool save, bool folders, std::function<void(const juce::File&)> answer);
};

} // namespace orrery::ui
