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
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orrery {
class EditorPort;
}

namespace orrery::ui {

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
    int pendingFxRack = -1;  // rack 0..10 the FX page selects at its next refresh, -1 none
    std::function<void(float)> setZoom;  // editor size = 1400 x 860 times the scale

    // How menus and the value prompt reach the screen. Left empty, menus are the framework's
    // asynchronous pop-up menus at their target and the prompt is an alert window. A stand-in
    // receives the finished menu with the options the pop-up would be shown with (its target
    // component, the screen area it opens at, its columns), or the prompt's texts, and the same
    // result handler the pop-up would call, and answers for the user; the editor tests use this,
    // since pop-up windows need a display.
    using MenuPresenter = std::function<void(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                             std::function<void(int)> onResult)>;
    using TextPrompt = std::function<void(const juce::String& title, const juce::String& message,
                                          const juce::String& text, std::function<void(const juce::String&)> onOk)>;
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

    // Shows `menu` at `target` (at most `maxColumns` columns, 0 for the framework's choice) and
    // calls onResult with the chosen item id, 0 when dismissed, unless the context is gone by then.
    void showMenu(const juce::PopupMenu& menu, juce::Component* target, int maxColumns,
                  std::function<void(int)> onResult);
    // The same, opening at `area` of the target (in the target's coordinates): a control made of
    // cells opens a cell's menu at that cell.
    void showMenuAt(const juce::PopupMenu& menu, juce::Component* target, juce::Rectangle<int> area,
                    std::function<void(int)> onResult);

    // Asks for a line of text (field "v", OK on Return, Cancel on Escape) and calls onOk with it
    // when the user confirms, unless the context is gone by then.
    void askForText(const juce::String& title, const juce::String& message, const juce::String& text,
                    std::function<void(const juce::String&)> onOk);

private:
    // What the context menu's chosen item does; `destination` is the modulation destination the
    // menu was built with.
    void runParamMenuItem(int paramIndex, int destination, int itemId);
    void enterValue(int paramIndex);
    void presentAt(const juce::PopupMenu& menu, juce::Component* target, juce::Rectangle<int> area, bool atArea,
                   int maxColumns, std::function<void(int)> onResult);

    // Expires with the context: late menu and prompt answers check it before touching anything.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

} // namespace orrery::ui
