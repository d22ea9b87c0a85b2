#pragma once
// What a question of the editor names, bound as it is asked, and the answer bound to it.
//
// Every answer the editor waits for (a menu's item, a chooser's file, a prompt's text, a
// confirmation, an undo offer) comes later than its question, when a restore, a program change or
// a load may have replaced what the question was about. So each question is asked about a Named
// (UiContext::namePart, nameParam, nameMulti, nameMapping, nameNothing), and its answer is an Answer made by
// UiContext::editAnswer or workAnswer for that Named: the only kind of answer the editor's menus,
// choosers, prompts and confirmations take. At the answer it acts only while what it named is still
// there, checked and done in one edit of the session, or it does nothing and the status line says
// why ("Not changed: Part 3 changed while the menu was open").
#include "engine/multi/LearnTable.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <utility>

namespace orrery::ui {

struct UiContext;
struct Dialogs;

struct Named {
    enum class Kind {
        nothing,  // nothing a restore replaces (the library, the view, files, the editor's own state)
        part,     // a part and the load it plays (a parameter of its patch, its sources, its matrix)
        multi,    // what the multi's load holds (the globals, a part's mix, the multi racks)
        mapping   // a MIDI-learn mapping, while the table still holds it
    };
    Kind kind = Kind::nothing;
    int part = 0;
    std::uint64_t load = 0;    // the part's load (part), the multi's (multi) as asked
    std::uint64_t mark = 0;    // the arrival order's mark as asked (EditorPort::arrivalMark)
    LearnEntry mapping;        // the mapping (mapping)
    int restores = 0;          // the restored states the session had taken as asked (mapping)
    juce::String subject;      // the user's words for it: "Part 3", "the multi", "the mapping of CC 20"
};

// An answer bound to a Named: given the user's answer and the words for when it was asked ("while
// the menu was open"), it acts as the UiContext function that made it says.
template <class T>
class Answer {
public:
    Answer() = default;
    void give(const T& value, const juce::String& during) const
    {
        if (run)
            run(value, during);
    }
    explicit operator bool() const noexcept { return static_cast<bool>(run); }

private:
    friend struct UiContext;
    friend struct Dialogs;
    using Run = std::function<void(const T&, const juce::String&)>;
    explicit Answer(Run r)
        : run(std::move(r))
    {
    }
    Run run;
};

// No answer: a menu dismissed (0), a chooser cancelled (no file), a confirmation's Cancel (0).
inline bool isNoAnswer(int value)
{
    return value == 0;
}
inline bool isNoAnswer(const juce::File& file)
{
    return file.getFullPathName().isEmpty();
}
inline bool isNoAnswer(const juce::String&)
{
    return false;
}

} // namespace orrery::ui
