#pragma once
// The editor context: the one record the editor hands, by reference, to every page, panel and
// parameter widget.
//
// In:   the processor (parameter values from its ParamStore, the edited part, MIDI learn, the
//       automation slots) and the editor shell's callbacks.
// Out:  parameter writes, always through EditorPort::uiSetParam; the grouped choice menus,
//       the effect-type change of a rack slot, the modulation destination of a parameter and the
//       parameter context menu that every widget shares.
// Threads: message thread only. Parameter values are read without a lock (ParamRead.h); the
//       edited part with an atomic load. Menus are built afresh at every click from the current
//       engine state and answered asynchronously; an answer that arrives after the context is
//       gone does nothing.
//
// Questions: every menu, prompt, chooser and confirmation of the editor is asked about a Named
// and answered through an Answer this context makes (Named.h): at the answer it acts only while
// what it named is still there, or says why not.
#include "engine/patch/PatchData.h"
#include "engine/patch/SoundLock.h"
#include "ui/context/Named.h"
#include "ui/context/QuestionWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orrery {
class EditorPort;
}

namespace orrery::ui {

class DoubleClick;
class Gesture;

struct UiContext {
    UiContext();
    ~UiContext();
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

    // The editor's way into the processor (borrowed; outlives the editor): views of what a restore
    // replaces, and the edit entry points that change it.
    EditorPort* port = nullptr;
    std::function<void()> refreshAll;      // every page, the bars and the side panel re-read the engine
    std::function<void(const juce::String&)> showPage;  // page key, such as "MOD"
    std::function<void(const juce::String&)> notify;    // a message for the status line
    // Replaces the status line's words `was` with `now` for the rest of their time, if it still
    // shows them: for words whose offer or count the outcome changed.
    std::function<void(const juce::String& was, const juce::String& now)> correct;
    // Words that follow `was` once what `was` offered has ended: shown for their own time where the
    // line still shows `was` or shows nothing (`was` has had its time), never over other words.
    std::function<void(const juce::String& was, const juce::String& now)> followOn;
    int pendingFxRack = -1;  // rack 0..10 the FX page selects at its next refresh, -1 none
    std::function<void(float)> setZoom;  // editor size = 1400 x 860 times the scale

    // How menus and the value prompt reach the screen. Left empty, menus are the framework's
    // asynchronous pop-up menus at their target and the prompt is an alert window. A stand-in
    // receives the finished menu with the options the pop-up would be shown with (its target
    // component, the screen area it opens at, its columns), or the prompt's texts, and the same
    // result handler the pop-up would call, and answers for the user; the editor tests use this,
    // since pop-up windows need a display.
    using MenuPresenter = QuestionWindows::MenuPresenter;
    using TextPrompt = QuestionWindows::TextPrompt;
    MenuPresenter presentMenu;
    TextPrompt promptText;

    // Sets the effect type of a rack slot: `typeParam` is the flat index of the slot's "FX Type"
    // parameter. Writes the type, then the new type's defaults into the slot's eight unit
    // parameters (0 past the type's parameter count; the bypass keeps its value), then brings the
    // engine's units in step. An index that is not an "FX Type" parameter changes nothing.
    void setFxType(int typeParam, int fxType) const;

    // The position of a parameter in the modulation destination list, 0 when it is no destination
    // (globals, multi racks, the matrix, arpeggiator, Vortex, part mix, a slot's type and bypass).
    int modTargetFor(int paramIndex) const;

    // Appends the choices of a choice parameter to `menu`, grouped by family where the list has
    // families; `current` is the value whose item is ticked. choiceValueForItem (ChoiceMenus.h)
    // turns an item id back into a value.
    void fillChoiceMenu(juce::PopupMenu& menu, int paramIndex, int current) const;

    // The parameter context menu (reset, typed value, MIDI learn, host automation, modulation)
    // at `target`; returns before the user chooses. Does nothing for an index outside the layout.
    void showParamMenu(int paramIndex, juce::Component* target);

    // ---- what a question names, and its answer ------------------------------------------------
    // Read as the question is asked, in one edit of the session (what a host thread parked taken
    // over first): part `part` and the load it plays; the parameter `index` of the load that holds
    // it (its part's patch, else the multi: a part's mix, the globals, the multi racks); a mapping
    // of the MIDI-learn table; the multi that plays (whatever load it holds, until another multi, a
    // restored state or an Init replaces it); nothing a restore replaces. What is named is what
    // stands at the question's place in the arrival order: behind a change that arrived earlier and
    // still reads its files, what that change puts there once it applies (a part or the multi), or
    // keeps there (a mapping), as an edit made then is kept at its place behind it.
    Named namePart(int part);
    Named nameParam(int index);
    Named nameMulti();
    Named nameMapping(const LearnEntry& mapping);
    static Named nameNothing();
    // Inside an edit of the session: true while `named` is still what it named: no change that
    // arrived after it was asked has replaced it (the part's or the multi's load was given at or
    // before the question's place; the table holds the mapping), and none that arrived since still
    // runs (one that may yet replace it before the answer's place). Else the status line says the
    // action (`action`: "pasted", "changed", ...) was not made, and why, `during` naming the
    // question ("while the menu was open"), and false.
    bool stillNamed(const Named& named, const juce::String& action, const juce::String& during);
    // Inside an edit of the session: what replaced what `named` named, when something did: the
    // change's words ("a restore"; empty when no load tells, as for a mapping another edit of the
    // table changed) and whether it arrived after the question (else it arrived before, and the
    // question named what it would not keep: a mapping a restore held at the question replaced).
    struct Replacement {
        juce::String cause;
        bool afterAsked = true;
    };
    std::optional<Replacement> replacement(const Named& named);
    // Inside an edit of the session: why a drag of `named` (Gesture) ends now, in the status line's
    // words: what its press named was replaced ("Not changed: a restore replaced Part 3 during the
    // drag"), or, when `moving`, a change that arrived during the drag still runs and may replace
    // it. Empty while the drag goes on.
    juce::String dragEndWords(const Named& named, bool moving);
    // The editor's tick, once it took over what a host thread restored or loaded: every running drag
    // whose press named what a restore, a program change or a load replaced since ends now (not at
    // its next move or its release): the host's gestures it began end, with nothing held, and the
    // status line says why.
    void endReplacedDrags();
    // `act` in one edit of the session while stillNamed; true when it ran.
    bool actOn(const Named& named, const juce::String& action, const juce::String& during,
               const std::function<void()>& act);
    // A patch loaded into the part `named` names, while stillNamed: the check and the load's place
    // among the session's changes taken in one step (EditorPort::loadPatchIfStill), under `lock`
    // (none: the patch lock where it stands). True when it applied.
    bool loadOn(const Named& named, const juce::String& action, const juce::String& during, const PatchData& patch,
                std::optional<SoundLock> lock = std::nullopt);
    // An answer that edits what it named: `edit` gets the answer inside one edit of the session
    // while stillNamed (else the status line says why). No answer (isNoAnswer) reaches it at once,
    // nothing held, and must change nothing. Nothing runs once the context is gone.
    template <class T>
    Answer<T> editAnswer(const Named& named, const juce::String& action, std::function<void(const T&)> edit);
    // An answer whose work reads or writes files or loads a patch, which no edit of the session may
    // hold: `work` gets the answer, `named` and the question's words with nothing held, and acts on
    // what it named only through actOn (or captureNamed), or through a load on the condition that
    // the part still plays `named.load` (EditorPort::loadPatchIfUnchanged), which the arrival order
    // checks at the load's place. Nothing runs once the context is gone.
    template <class T>
    Answer<T> workAnswer(const Named& named,
                         std::function<void(const T&, const Named&, const juce::String& during)> work);

    // Shows `menu` at `target` (at most `maxColumns` columns, 0 for the framework's choice) and
    // gives `answer` the chosen item id, 0 when dismissed.
    void showMenu(const juce::PopupMenu& menu, juce::Component* target, int maxColumns, Answer<int> answer);
    // The same, opening at `area` of the target (in the target's coordinates): a control made of
    // cells opens a cell's menu at that cell.
    void showMenuAt(const juce::PopupMenu& menu, juce::Component* target, juce::Rectangle<int> area,
                    Answer<int> answer);

    // Asks for a line of text (field "v", OK on Return, Cancel on Escape) and gives `answer` the
    // text when the user confirms.
    void askForText(const juce::String& title, const juce::String& message, const juce::String& text,
                    Answer<juce::String> answer);

private:
    // What the context menu's chosen item does; `destination` is the modulation destination the
    // menu was built with.
    void runParamMenuItem(int paramIndex, int destination, int itemId);
    void enterValue(int paramIndex);
    void presentAt(const juce::PopupMenu& menu, juce::Component* target, juce::Rectangle<int> area, bool atArea,
                   int maxColumns, Answer<int> answer);
    Named named(Named::Kind kind, int part, const juce::String& subject);

    // Expires with the context: late menu and prompt answers check it before touching anything.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    // The drags that run now (each Gesture from its press to its end), for the tick.
    friend class Gesture;
    std::vector<Gesture*> drags;
    // The latest first press of a double-click, on whichever widget took it (DoubleClick): its
    // number (0: none yet), what it named, its double-click's edit in the status line's words and
    // when it was made (Time::getMillisecondCounter).
    friend class DoubleClick;
    std::uint64_t firstPresses = 0;
    Named firstPressNamed;
    juce::String firstPressAction;
    juce::uint32 firstPressMs = 0;
};

template <class T>
Answer<T> UiContext::editAnswer(const Named& named, const juce::String& action, std::function<void(const T&)> edit)
{
    return Answer<T>([this, token = std::weak_ptr<int>(alive), named, action, edit = std::move(edit)](
                         const T& value, const juce::String& during) {
        if (token.expired() || !edit)
            return;
        if (isNoAnswer(value))
            edit(value);
        else
            actOn(named, action, during, [&] { edit(value); });
    });
}

template <class T>
Answer<T> UiContext::workAnswer(const Named& named,
                                std::function<void(const T&, const Named&, const juce::String& during)> work)
{
    return Answer<T>([token = std::weak_ptr<int>(alive), named, work = std::move(work)](const T& value,
                                                                                       const juce::String& during) {
        if (!token.expired() && work)
            work(value, named, during);
    });
}

} // namespace orrery::ui
