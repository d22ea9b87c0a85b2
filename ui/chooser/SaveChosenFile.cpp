#include "ui/chooser/SaveChosenFile.h"

#include "engine/library/UserFolders.h"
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

// The longest name a file system gives a file or a folder (NAME_MAX), in bytes of UTF-8.
constexpr std::size_t kMaxNameBytes = 255;
// How much of a name too long for a file a message shows.
constexpr int kShownNameLength = 40;

// The file a save writes for the name chosen, or an empty File when the name has nothing left
// once trimmed. An extension typed in any letter case is written as `extension`, and the name in
// front of it is trimmed as a name typed without one: "Live Set .ORRMULTI" writes
// "Live Set.orrmulti".
juce::File fileToSave(const juce::File& chosen, const juce::String& extension)
{
    const juce::String dotted = "." + extension;
    juce::String name = PatchIO::trimFileName(chosen.getFileName());
    if (name.endsWithIgnoreCase(dotted))
        name = PatchIO::trimFileName(name.dropLastCharacters(dotted.length()));
    if (name.isEmpty())
        return {};
    return childAt(chosen.getParentDirectory(), name + dotted);
}

// The first name on the file's path longer than a file system allows, or an empty string.
juce::String nameTooLong(const juce::File& file)
{
    for (const juce::String& name : juce::StringArray::fromTokens(file.getFullPathName(), juce::File::getSeparatorString(), {}))
        if (name.getNumBytesAsUTF8() > kMaxNameBytes)
            return name;
    return {};
}

} // namespace

void askWithAlert(const juce::String& title, const juce::String& message, const juce::String& okText,
                  const juce::String& cancelText, std::function<void(int)> answer)
{
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, title, message, okText, cancelText, nullptr,
                                       juce::ModalCallbackFunction::create(std::move(answer)));
}

void saveChosenFile(const juce::String& title, const juce::File& chosen, const juce::String& extension,
                    const AskToConfirm& ask, std::function<void(const juce::File&)> write,
                    std::function<void(const juce::String&)> say, std::function<void(const juce::String&)> declined)
{
    if (chosen.getFullPathName().isEmpty())
        return;
    const juce::File file = fileToSave(chosen, extension);
    if (file == juce::File()) {
        if (say)
            say("Not saved: \"" + chosen.getFileName() + "\" cannot be made a file name");
        return;
    }
    if (const juce::String name = nameTooLong(file); name.isNotEmpty()) {
        if (say) {
            const juce::String shown = name.length() > kShownNameLength ? name.substring(0, kShownNameLength) + "..." : name;
            say("Not saved: \"" + shown + "\" is too long for a file name (" + juce::String(name.getNumBytesAsUTF8())
                + " bytes, at most " + juce::String(static_cast<int>(kMaxNameBytes)) + ")");
        }
        return;
    }
    // A file whose extension differs only in letter case is this file to the user: it is the one
    // asked about and written over, and no second file appears beside it. Where two spellings are
    // there already, the one picked (or else the one of the name written) is that file, and the
    // other stays as it is.
    const juce::File target = PatchIO::fileSavedOver(file, chosen);
    // A folder is never replaced by a file: asking would offer what the save cannot do.
    if (target.isDirectory()) {
        if (say)
            say("Not saved: " + PatchIO::shownFile(target) + " is a folder, which a save cannot replace");
        return;
    }
    if (target == juce::File() || (kChooserAsksBeforeReplacing && target == chosen)) {
        write(target == juce::File() ? file : target);
        return;
    }
    auto answer = [target, write = std::move(write), declined = std::move(declined)](int result) {
        if (result == 1)
            write(target);
        else if (declined)
            declined("Not saved: " + PatchIO::shownFileInFolder(target) + " already exists");
    };
    ask(title, PatchIO::shownFileInFolder(target) + " already exists. Replace it?", "Replace", "Cancel", std::move(answer));
}

} // namespace orrery::ui
