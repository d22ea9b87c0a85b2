#pragma once
// Shared by the editor-shell tests (and usable by page tests that want the whole window): a real
// processor in temporary user folders, the instrument's editor for it at zoom 1.0, and stand-ins
// for every window the shell opens (menus, file choosers, the save-patch form, message boxes,
// call-outs, revealing folders), which need a display.
//
//     EditorFixture: proc, editor, menus (the context's MenuPicker), files (answers choosers),
//     ticks(n) runs the editor's 30 Hz tick n times.
#include "tests/ui/UiTestKit.h"
#include "ui/shell/LayerMixer.h"
#include "ui/shell/OrreryEditor.h"
#include "ui/shell/bars/BrandBand.h"
#include "ui/shell/bars/TopBar.h"
#include "ui/shell/panel/PatchPanel.h"

#include <deque>

namespace orrery::test {

// Answers the editor's windows in place of the user.
struct DialogStandIns {
    void install(ui::Dialogs& dialogs);

    // File choosers: the next request is answered with the queued file, or kept open when none is
    // queued (answer it later with answerFile).
    std::deque<juce::File> queuedFiles;
    std::vector<ui::Dialogs::FileRequest> fileRequests;
    ui::Dialogs::FileAnswer pendingFile;
    void answerFile(const juce::File& file);

    // The save-patch form: kept open until answered.
    bool formOpen = false;
    ui::Dialogs::PatchForm form;
    ui::Dialogs::FormAnswer formAnswer;
    void answerForm(int result, const ui::Dialogs::PatchForm& filled);

    // OK/Cancel questions, "title: message [ok/cancel]": kept open until answered.
    juce::StringArray questions;
    std::function<void(int)> confirmAnswer;
    void answerConfirm(int result);

    juce::StringArray messages;  // "title: message"
    juce::StringArray callOutTexts;
    juce::Array<juce::File> revealed;
};

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture();
    ~EditorFixture() override;

    // A fresh editor for the same processor (closing the view and opening it again).
    void reopen();
    void ticks(int n);
    ParamStore& store() { return proc->multi.params; }
    float value(int index) { return loadParam(store(), index); }

    juce::ScopedJuceInitialiser_GUI gui;
    TempUserFolders folders;
    std::unique_ptr<OrreryProcessor> proc;
    std::unique_ptr<ui::OrreryEditor> editor;
    MenuPicker menus;
    TypedPrompt prompt;
    DialogStandIns dialogs;
};

} // namespace orrery::test
