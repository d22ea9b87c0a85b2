/*
 * Builds the texts that report a save and opens the windows that ask or tell the user something.
 * Confirmations, patch forms, messages and call-outs go to a replaceable function when one is set
 * and otherwise to QuestionWindows; file choosers go straight there. Answers travel as callbacks,
 * so callers continue in the answer rather than after the call.
 */
#include "ui/shell/Dialogs.h"

#include "engine/library/UserFolders.h"
#include "ui/chooser/SaveChosenFile.h"

namespace orrery::ui {

juce::String Dialogs::notSaved(const juce::String& what, const juce::File& file, const juce::String& why)
{
    return "Could not save " + what + " to " + PatchIO::shownFile(file) + ": " + why;
}

juce::String Dialogs::savedBeforeReplaced(const juce::String& what, const juce::File& file, const juce::String& cause,
                                          bool namesIt)
{
    return "Saved " + PatchIO::shownFile(file) + " as " + what + " was before " + cause + " replaced it"
           + (namesIt ? "; what plays now keeps its own name" : "");
}

juce::String Dialogs::multiSaved(const juce::File& file, bool named)
{
    return named ? "Saved the multi to " + PatchIO::shownFile(file)
                 : "Saved " + PatchIO::shownFile(file)
                       + " as the multi was before another multi replaced it; the multi playing now keeps its own name";
}

namespace {

// Handed over with each chosen file, so the receiver of the answer can word what happened in the
// meantime.
constexpr const char* kWhileChosen = "while the file was chosen";

} // namespace

void Dialogs::openChooser(std::unique_ptr<FileChooserWindow>& holder, const FileRequest& request,
                          Answer<juce::File> answer)
{
    QuestionWindows::openChooser(holder, request.title, request.initial, request.pattern, request.save, request.folders,
                                 [answer = std::move(answer)](const juce::File& f) { answer.give(f, kWhileChosen); });
}

void Dialogs::openChooser(const FileRequest& request, Answer<juce::File> answer)
{
    QuestionWindows::openChooser(request.title, request.initial, request.pattern, request.save, request.folders,
                                 [answer = std::move(answer)](const juce::File& f) { answer.give(f, kWhileChosen); });
}

void Dialogs::askToConfirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                           const juce::String& cancelText, Answer<int> answer) const
{
    auto given = [answer = std::move(answer)](int result) { answer.give(result, "while the question was open"); };
    if (confirm) {
        confirm(title, message, okText, cancelText, std::move(given));
        // `given` has been moved into the replacement, so falling through would pass on an emptied
        // callback.
        return;
    }
    QuestionWindows::askToConfirm(title, message, okText, cancelText, std::move(given));
}

void Dialogs::openPatchForm(const PatchForm& form, FormAnswer answer) const
{
    if (patchForm)
        patchForm(form, std::move(answer));
    else
        QuestionWindows::fillPatchForm(form, std::move(answer));
}

void Dialogs::openMessage(const juce::String& title, const juce::String& message) const
{
    if (showMessage)
        showMessage(title, message);
    else
        QuestionWindows::showMessage(title, message);
}

void Dialogs::openCallOut(std::unique_ptr<juce::Component> content, juce::Component& target,
                          juce::Component& parent) const
{
    // The replacement gets the target component itself. The real call-out is placed inside
    // `parent` and needs the target's bounds in that component's coordinates: a target at (10, 20)
    // in a panel at (100, 50) of the parent becomes (110, 70).
    if (showCallOut)
        showCallOut(std::move(content), target);
    else
        QuestionWindows::showCallOut(std::move(content), parent.getLocalArea(&target, target.getLocalBounds()), parent);
}

// Routes the question that saveChosenFile may ask through askToConfirm, so a replaced `confirm`
// answers for saves as well. The adapter drops the second argument of the answer, because the file
// was fixed before the question and no later change of what plays alters which file is meant.
void Dialogs::saveAs(const juce::String& title, const juce::File& chosen, const juce::String& extension,
                     std::function<void(const juce::File&)> write, std::function<void(const juce::String&)> say) const
{
    // The question is asked before saveChosenFile returns, while this is still there to ask it. A
    // Cancel there is the user's own choice: nothing is said of it.
    saveChosenFile(
        title, chosen, extension,
        [this](const juce::String& t, const juce::String& message, const juce::String& okText, const juce::String& cancelText,
               std::function<void(int)> answer) {
            // A follow-up of the save's own question: it names the file chosen, which `write` acts on.
            askToConfirm(t, message, okText, cancelText,
                         Answer<int>([answer = std::move(answer)](int result, const juce::String&) { answer(result); }));
        },
        std::move(write), std::move(say));
}

} // namespace orrery::ui
