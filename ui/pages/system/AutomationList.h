#pragma once
// The 64 host automation slots ("Auto 1".."Auto 64") with the parameter each one drives; a
// click on a bound slot's cross unbinds it. The list keeps no state: every paint, click and
// tooltip reads the slots.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery {
class EditorPort;
}

namespace orrery::ui {

struct UiContext;

class AutomationList : public juce::Component, public juce::ListBoxModel {
public:
    static constexpr int kNumSlots = 64;
    static constexpr int kRowHeight = 20;
    static constexpr int kCrossWidth = 24;

    explicit AutomationList(UiContext& ctx);
    ~AutomationList() override;

    void resized() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    juce::String getTooltipForRow(int row) override;

    // The flat index slot `slot` is bound to; -1 when unbound or when there is no such slot.
    int boundIndex(int slot) const;
    // Unbinds that slot and asks the host to re-read the parameter names; false when it was not bound.
    bool unbind(int slot);
    // Unbinds every bound slot (the host is told once per slot).
    void clearAll();
    int usedSlots() const;
    // A change detector over the bound indices of all slots.
    std::uint64_t slotHash() const;

    UiContext& ctx;
    juce::ListBox list;
};

} // namespace orrery::ui
