#pragma once
// The step after a save chooser answers, shared by every save through one: the editor's (patch
// exports, multis, ARP patterns) and the standalone programs' state files. It turns the name the
// user chose into the file written, refuses a name no file can have, and asks once before it
// replaces a file.
//
// Threads: the message thread.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

// An OK/Cancel question: title, message, the two buttons' texts, and the answer, which gets 1 for
// the first button and 0 for the second (or closing).
using AskToConfirm = std::function<void(const juce::String& title, const juce::String& message, const juce::String& okText,
                                        const juce::String& cancelText, std::function<void(int)> answer)>;

// The framework's OK/Cancel alert window, with a question icon; returns at once.
void askWithAlert(const juce::String& title, const juce::String& message, const juce::String& okText,
                  const juce::String& cancelText, std::function<void(int)> answer);

// The name chosen is the name kept (a dot in it is part of it): trimmed as typed file names are,
// with "." + `extension` ("orrmulti", lower case) added unless it already ends with that; an
// extension typed in any letter case is written as `extension`, and the name in front of it is
// trimmed the same way ("Live Set .ORRMULTI" writes "Live Set.orrmulti"). A file there whose
// extension differs only in letter case ("Live Set.ORRMULTI") is that file to the user.
// When a file of the name is there, `ask` asks the user first, naming exactly the one file that is
// written over ("Replace" / "Cancel", under `title`): the spelling chosen when it is there, else
// the one of the name written, else the other (PatchIO::fileSavedOver). Another spelling on disk
// beside it is another file, and stays as it is. The question names the file as
// PatchIO::shownFileInFolder does.
// A folder of the name is no file to replace: nothing is asked or written, and `say` reports it.
// `write` gets the file to write; after Cancel the existing file stays as it was and `declined`
// (when given) reports it, named as the question named it: the user's own choice, which `say`,
// there for what refuses a save, never hears of. An empty `chosen` (a cancelled chooser) does nothing; a name
// with nothing left after trimming, or one longer than a file system allows (255 bytes of UTF-8
// for each name on the path), writes nothing and says so. Returns at once; `write`, `say` and
// `declined` may run later, so they must check that their owner still exists.
void saveChosenFile(const juce::String& title, const juce::File& chosen, const juce::String& extension,
                    const AskToConfirm& ask, std::function<void(const juce::File&)> write,
                    std::function<void(const juce::String&)> say, std::function<void(const juce::String&)> declined = {});


} // namespace orrery::ui
