#include "tests/ui/shell/EditorTestKit.h"

namespace orrery::test {

void DialogStandIns::install(ui::Dialogs& d)
{
    d.chooseFile = [this](const ui::Dialogs::FileRequest& request, ui::Dialogs::FileAnswer answer) {
        fileRequests.push_back(request);
        if (queuedFiles.empty()) {
            pendingFile = std::move(answer);
            return;
        }
        const juce::File f = queuedFiles.front();
        // Popped before answering, so a chooser opened from inside the callback takes the next
        // file.
        queuedFiles.pop_front();
        answer(f);
    };
    d.patchForm = [this](const ui::Dialogs::PatchForm& f, ui::Dialogs::FormAnswer answer) {
        form = f;
        formAnswer = std::move(answer);
        formOpen = true;
    };
    d.showMessage = [this](const juce::String& title, const juce::String& message) {
        messages.add(title + ": " + message);
    };
    d.showCallOut = [this](std::unique_ptr<juce::Component> content, juce::Component&) {
        if (auto* label = dynamic_cast<juce::Label*>(content.get()))
            callOutTexts.add(label->getText());
    };
    d.reveal = [this](const juce::File& f) { revealed.add(f); };
    d.confirm = [this](const juce::String& title, const juce::String& message, const juce::String& ok,
                       const juce::String& cancel, std::function<void(int)> answer) {
        questions.add(title + ": " + message + " [" + ok + "/" + cancel + "]");
        confirmAnswer = std::move(answer);
    };
}

void DialogStandIns::answerConfirm(int result)
{
    // Emptying the slot first lets the callback open another question, and makes a second answer
    // fail.
    auto answer = std::exchange(confirmAnswer, nullptr);
    ASSERT_TRUE(answer != nullptr) << "no question is open";
    answer(result);
}

void DialogStandIns::answerFile(const juce::File& file)
{
    auto answer = std::exchange(pendingFile, nullptr);
    ASSERT_TRUE(answer != nullptr) << "no file chooser is open";
    answer(file);
}

void DialogStandIns::answerForm(int result, const ui::Dialogs::PatchForm& filled)
{
    ASSERT_TRUE(formOpen) << "the save-patch form is not open";
    formOpen = false;
    auto answer = std::exchange(formAnswer, nullptr);
    answer(result, filled);
}

EditorFixture::EditorFixture()
    : proc(std::make_unique<OrreryProcessor>())
{
    reopen();
}

EditorFixture::~EditorFixture()
{
    editor.reset();
}

void EditorFixture::reopen()
{
    // Without this, the new editor would be built while the old one still exists.
    editor.reset();
    editor = std::make_unique<ui::OrreryEditor>(*proc);
    menus.install(editor->context);
    prompt.install(editor->context);
    dialogs.install(editor->dialogs);
}

void EditorFixture::ticks(int n)
{
    // Runs without waiting: 45 ticks stand for 1.5 seconds at 30 Hz.
    for (int i = 0; i < n; ++i)
        editor->tick();
}

} // namespace orrery::test
