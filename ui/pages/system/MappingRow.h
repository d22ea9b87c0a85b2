#pragma once
// One learned controller in the SYSTEM page's list: the parameter's name, the controller number
// (CcBox), a channel filter, the range the controller's travel is scaled onto (RangeBar) and a
// remove button. A row edits its element of the page's copy of the table in place and calls
// onChange after every edit, which writes the copy back to the table. A drag of the controller
// number or the range names the mapping at its press and edits it only while the table still
// holds it: once a restore has replaced it, the drag ends and its remaining moves do nothing. A
// double-click on the range is bound so too, to the mapping its first press named.
#include "engine/multi/LearnTable.h"
#include "ui/context/DoubleClick.h"
#include "ui/context/Gesture.h"
#include "ui/pagekit/ActionButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orrery::ui {

struct UiContext;

// The controller number: drag up or down (4 pixels a step) or scroll.
class CcBox : public juce::Component, public juce::SettableTooltipClient {
public:
    CcBox();
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    int value = 0;
    int dragStart = 0;
    bool dragging = false;
    std::function<void()> onChange;
    std::function<void(bool)> onGesture;
};

// The part of the parameter's range the controller covers: the nearer handle follows a press
// and drag; a double-click asks its owner for the full range (a bar with no owner takes it). lo
// above hi inverts the control.
class RangeBar : public juce::Component, public juce::SettableTooltipClient {
public:
    RangeBar();
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    float valueAt(float x) const;

    float lo = 0.0f;
    float hi = 1.0f;
    bool dragHi = false;
    std::function<void()> onChange;
    // A press (with the clicks the framework counted), its release, and a double-click.
    std::function<void(int clicks)> onPress;
    std::function<void()> onRelease;
    std::function<void()> onDoubleClick;
};

class MappingRow : public juce::Component {
public:
    MappingRow(UiContext& ctx, std::vector<LearnEntry>& mappings, int index, std::function<void()> onChange,
               std::function<void(int)> onRemove);
    void paint(juce::Graphics&) override;
    void resized() override;

    // The channel filter's menu: "Any channel", then channels 1 to 16.
    void showChannelMenu();
    static juce::String channelText(int channel);

    UiContext& ctx;
    std::vector<LearnEntry>& mappings;
    const int index;
    std::function<void()> onChange;
    std::function<void(int)> onRemove;
    juce::String name;
    juce::Rectangle<int> nameArea;
    CcBox ccBox;
    pagekit::ActionButton channelButton;
    pagekit::ActionButton removeButton;
    RangeBar rangeBar;

    // True while a drag of the row's controls still edits the mapping its press named.
    bool dragging() const noexcept { return drag.running(); }

private:
    LearnEntry& mapping() { return mappings[static_cast<std::size_t>(index)]; }
    void pressed(bool down);
    // A press of the range bar, and its double-click: the full range of the mapping the
    // double-click's first press named, while the table holds it (else the status line says why).
    void pressRange(int clicks);
    void fullRange();
    // An edit of the row's controls: `set` changes the row's mapping, then onChange writes it;
    // during a drag only while the drag still runs (else the controls show the mapping again).
    void change(const std::function<void()>& set);

    Gesture drag { ctx };
    DoubleClick doubleClick { ctx };
    bool held = false;  // a control of the row is pressed
    // Expires with the row: a channel choice answered after the rows were rebuilt does nothing.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

} // namespace orrery::ui
