#pragma once
// How the editor shell's windows reach the screen: file choosers, the save-patch form, message
// boxes, the patch information call-out and revealing a folder in the file browser.
//
// Each member left empty uses the framework's real window (or the desktop's file browser). A
// stand-in receives what the window would show and an answer function that does what the
// window's completion would do; the editor tests install stand-ins, since these windows need a
// display. Answers that arrive after the editor is gone do nothing.
#include "ui/chooser/FileChooserWindow.h"
#include "ui/context/Named.h"
#include "ui/context/QuestionWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orrery::ui {

struct Dialogs {
    struct FileRequest {
        juce::String title;
        juce::File initial;     // folder to open in, or the file proposed for saving
        juce::String pattern;   // "*.orrpatch": the files the chooser lists
        bool save = false;      // save (saveAs asks before a file is replaced); otherwise open
        bool folders = false;   // an open chooser that picks a folder
    };
    // The chosen file; an empty File when the chooser was cancelled.
    using FileAnswer = std::function<void(const juce::File&)>;

    // The save-patch form: what the dialog shows, and what the user left in it; the answer gets 1
    // for Save (or Return), 0 for Cancel (or Escape, or closing the window).
    using PatchForm = QuestionWindows::PatchForm;
    using FormAnswer = QuestionWindows::FormAnswer;

    std::function<void(const FileRequest&, FileAnswer)> chooseFile;
    std::function<void(const PatchForm&, FormAnswer)> patchForm;
    std::function<void(const juce::String& title, const juce::String& message)> showMessage;
    // The call-out owns `content` and points at `target` (the real one is drawn inside the editor).
    std::function<void(std::unique_ptr<juce::Component> content, juce::Component& target)> showCallOut;
    std::function<void(const juce::File&)> reveal;
    // An OK/Cancel question: the answer gets 1 for the first button, 0 for the second (or closing).
    std::function<void(const juce::String& title, const juce::String& message, const juce::String& okText,
                       const juce::String& cancelText, std::function<void(int)> answer)>
        confirm;

    // The chooser for a request (FileChooserWindow: an open chooser answers the file its "file:"
    // box names, or nothing), kept in `holder` (replacing, and so closing, the one there). Open and
    // save choosers alike list the folders and the files of the request's pattern, so a save shows
    // which names are taken and a click on one picks it. The chooser itself never asks before a
    // file is replaced: saveAs does, once.
    static void openChooser(std::unique_ptr<FileChooserWindow>& holder, const FileRequest& request,
                            Answer<juce::File> answer);
    // The same, for a chooser kept only by its own answer.
    static void openChooser(const FileRequest& request, Answer<juce::File> answer);

    // The save-patch form through `patchForm`, or the framework's alert window when it is empty;
    // returns at once, `answer` runs later.
    void openPatchForm(const PatchForm& form, FormAnswer answer) const;
    // A message that asks nothing (the About box) through `showMessage`, or the framework's
    // message box when it is empty.
    void openMessage(const juce::String& title, const juce::String& message) const;
    // The call-out owning `content` pointing at `target` through `showCallOut`, or, when it is
    // empty, the framework's call-out drawn inside `parent` (a child of it, not a window of its own).
    void openCallOut(std::unique_ptr<juce::Component> content, juce::Component& target, juce::Component& parent) const;

    // Asks an OK/Cancel question through `confirm`, or the framework's alert window when it is
    // empty; returns at once, the answer comes later.
    void askToConfirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                      const juce::String& cancelText, Answer<int> answer) const;

    // The step after a save chooser answers, shared by every save through one (saveChosenFile),
    // asking through askToConfirm: the name chosen, trimmed and with "." + `extension`
    // ("orrmulti", lower case) added, is the file `write` gets, after one question when a file of
    // that name is there; a name no file can have, a folder in the way and a Cancel write nothing.
    // `say` reports the first two; a Cancel is the user's own choice and says nothing, the file
    // staying as it was. Returns at once; `write` and `say` may run later, so they must check that
    // their owner still exists.
    void saveAs(const juce::String& title, const juce::File& chosen, const juce::String& extension,
                std::function<void(const juce::File&)> write, std::function<void(const juce::String&)> say) const;

    // The status texts of a save to `file`, naming it as PatchIO::shownFile does
    // ("Live/Set.orrmulti"). A write that failed: "Could not save " + what + " to " + the file +
    // ": " + why ("there is no room left on the disk", ...). A part's patch written with what the
    // dialog was opened for, since a change into the part replaced it while the dialog was open (or
    // what played at the answer, replaced while it was being written): "Saved " + the file + " as "
    // + what + " was before " + `cause` (EditorPort::whatLoaded: "a restore", "a program change",
    // "a patch load") + " replaced it", and for a save that names what it saved after the file,
    // "; what plays now keeps its own name" (`namesIt`).
    static juce::String notSaved(const juce::String& what, const juce::File& file, const juce::String& why);
    static juce::String savedBeforeReplaced(const juce::String& what, const juce::File& file, const juce::String& cause,
                                            bool namesIt);
    // What a multi save written to `file` says, from the menu and from MIXER alike: "Saved the
    // multi to " + the file once the multi took its name (`named`); otherwise, since another multi
    // (a restored project, a multi loaded, a new multi) replaced the one saved, "Saved " + the file
    // + " as the multi was before another multi replaced it; the multi playing now keeps its own
    // name".
    static juce::String multiSaved(const juce::File& file, bool named);
};

} // namespace orrery::ui
