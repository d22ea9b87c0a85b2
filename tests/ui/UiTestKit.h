#pragma once
// Shared by the editor tests: a real processor with an editor context, and stand-ins for what a
// user and a host do around a widget.
//
//  - Mouse sends real juce::MouseEvents to a component's handlers, as the framework's peer would.
//  - MenuPicker takes the place of the pop-up window: it receives the finished menu, the options
//    the pop-up would be shown with and the result handler it would call, and chooses an item by
//    its text.
//  - TypedPrompt takes the place of the value alert window: a real juce::TextEditor pre-filled
//    with the prompt's text, typed into key by key, confirmed with Return.
//  - HostRecorder listens to the processor as a host does: parameter values, gestures and
//    requests to re-read the parameter list.
// Pop-up windows need a display; everything else here runs headless.
#include "engine/processor/EditorPort.h"
#include "engine/processor/OrreryProcessor.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "tests/engine/library/LibraryTestKit.h"
#include "ui/context/UiContext.h"
#include "ui/look/OrreryLookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrery::test {

inline const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys kRight { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys kShiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys kCtrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

class Mouse {
public:
    explicit Mouse(juce::Component& target);

    void enter();
    void exit();
    void press(float x, float y, juce::ModifierKeys mods = kLeft, int clicks = 1);
    void drag(float x, float y);
    void release(float x, float y);
    // Press at (x, y), drag in steps to (x + dx, y + dy), release there.
    void dragBy(float x, float y, float dx, float dy, juce::ModifierKeys mods = kLeft);
    void click(float x, float y, juce::ModifierKeys mods = kLeft);
    // Two clicks, then the double-click the framework sends after the second release; with
    // `between` run after the first click (what happens while the user clicks twice).
    void doubleClick(float x, float y, const std::function<void()>& between = {});
    // The second click of a double-click whose first click the framework counted at this place,
    // on whatever was under the pointer then: a press of two clicks, its release, the double-click.
    void secondClick(float x, float y);
    void wheel(float deltaY, juce::ModifierKeys mods = {}, float deltaX = 0.0f);

private:
    juce::MouseEvent event(juce::Point<float> at, juce::ModifierKeys mods, int clicks, bool dragged) const;

    juce::Component& component;
    juce::Point<float> downAt;
    juce::ModifierKeys held;
    int clickCount = 1;
    juce::Time downTime;
};

struct MenuEntry {
    juce::String path;  // sub-menu names above the item, joined by " / "
    juce::String text;
    int id = 0;
    bool ticked = false;
    bool header = false;
};

class MenuPicker {
public:
    void install(ui::UiContext& ctx);

    bool isOpen() const { return open; }
    juce::Component* target() const { return menuOptions.getTargetComponent(); }
    // Where the menu opens on the screen, as the pop-up would be told.
    juce::Rectangle<int> screenArea() const { return menuOptions.getTargetScreenArea(); }
    // The same area in the target's coordinates.
    juce::Rectangle<int> targetArea() const
    {
        return target() != nullptr ? target()->getLocalArea(nullptr, screenArea()) : screenArea();
    }
    // Every item of the open menu, depth first, separators left out.
    std::vector<MenuEntry> entries() const;
    // The top-level item texts (sub-menus by their names, "---" for separators).
    juce::StringArray topLevel() const;
    // The id of the first item whose text matches (and whose path matches, when given); 0 when none.
    int idOf(const juce::String& text, const juce::String& path = {}) const;
    void choose(int id);
    void chooseText(const juce::String& text, const juce::String& path = {});
    void dismiss() { choose(0); }
    // Answers later (after the widget may be gone): the handler as the pop-up would call it.
    std::function<void(int)> takeHandler();

    juce::PopupMenu menu;

private:
    bool open = false;
    juce::PopupMenu::Options menuOptions;
    std::function<void(int)> onResult;
};

class TypedPrompt {
public:
    void install(ui::UiContext& ctx);

    bool isOpen() const { return open; }
    // Replaces the field's text by typing `keys` (the field starts selected, as a fresh dialog's is).
    void type(const juce::String& keys);
    void pressReturn();
    void pressEscape();

    juce::String title, message, initialText;

private:
    bool open = false;
    std::unique_ptr<juce::TextEditor> field;
    std::function<void(const juce::String&)> onOk;
};

struct HostEvent {
    enum Kind { value, begin, end } kind;
    int hostParam;
    float normalised;
};

class HostRecorder : public juce::AudioProcessorListener {
public:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int parameterIndex) override;

    int count(HostEvent::Kind kind) const;
    void clear()
    {
        events.clear();
        parameterInfoRequests = 0;
    }

    std::vector<HostEvent> events;
    int parameterInfoRequests = 0;
};

// A processor (engine only, no factory library), its editor context with every callback
// recorded, the look-and-feel installed as the editor installs it, and the stand-ins above.
class UiFixture : public ::testing::Test {
protected:
    UiFixture();
    ~UiFixture() override;

    ParamStore& store() { return proc->multi.params; }
    float value(int index) { return loadParam(store(), index); }
    void set(int index, float v) { store().set(index, v); }
    int changes() { return store().changeCount.load(); }
    // Binds automation slot `slot` to a flat index, as Assign Host Automation does; returns the
    // host's index of that parameter.
    int bindAutomation(int slot, int index);

    juce::ScopedJuceInitialiser_GUI gui;
    TempUserFolders folders;
    std::unique_ptr<OrreryProcessor> proc;
    std::optional<EditorPort> port;  // the widgets' way into proc
    ui::OrreryLookAndFeel lookAndFeel;
    ui::UiContext ctx;
    MenuPicker menus;
    TypedPrompt prompt;
    HostRecorder host;
    juce::StringArray notices;
    juce::StringArray pagesShown;
};

// Indices used across the editor tests.
int firstTypeWhere(const std::function<bool(const fx::FxTypeInfo&)>& pred);

} // namespace orrery::test
