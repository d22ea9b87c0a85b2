#pragma once
// The editor's tooltip window, there only while the mouse is over the editor.
//
// The framework's tooltip window looks for the component under the mouse 8 times a second, and the
// global mouse listener it installs has the desktop ask where the mouse is 10 to 50 times a
// second; each look is a round trip to the display server, whether the mouse is near the editor
// or not. No tip of the editor's can show while the mouse is elsewhere, so the window is made when
// the mouse enters the editor or any of its children and dropped on the first tick that finds the
// mouse over none of them (a tip on show goes with it, as it would when the mouse leaves). Tips
// appear after the same delay as from a window made with the editor.
//
// In:   mouse entries and moves anywhere in the editor; tick() from the editor's 30 Hz tick.
// Threads: message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orrery::ui {

class HoverTooltips : private juce::MouseListener {
public:
    HoverTooltips(juce::Component& editor, int delayMs);
    ~HoverTooltips() override;
    HoverTooltips(const HoverTooltips&) = delete;
    HoverTooltips& operator=(const HoverTooltips&) = delete;

    // Drops the window when the mouse is over no part of the editor.
    void tick();
    // The window while the mouse is over the editor, else null.
    juce::TooltipWindow* window() const noexcept { return tips.get(); }

private:
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void appear();

    juce::Component& owner;
    int delay;
    std::unique_ptr<juce::TooltipWindow> tips;
};

} // namespace orrery::ui
