#pragma once
// A square pad that shows and edits two parameters at once, one per axis: the left edge is 0 and
// the right edge 1 for the horizontal one, the bottom edge 0 and the top edge 1 for the vertical
// one (both parameters range 0..1). Four corner labels (bottom left, bottom right, top left, top
// right) come from a label provider evaluated at every paint, or from a fixed list.
//
// A press moves the point to the mouse, and a drag follows it, clamped to the pad; the two
// parameters are edited inside one host gesture each from press to release. A right-click (or
// ctrl-click) opens the horizontal parameter's context menu.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

struct UiContext;

class XYPad : public juce::Component {
public:
    XYPad(UiContext& ctx, std::function<int()> xIndex, std::function<int()> yIndex, juce::Colour colour,
          juce::StringArray labels);

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // Writes the two values a mouse position stands for. Nothing while the pad has no area.
    void setFrom(juce::Point<float> p);

    // The corner labels paint uses now (the provider's, else the fixed ones).
    juce::StringArray currentLabels() const;
    // The centre of the position dot.
    juce::Point<float> dotCentre() const;

    std::function<juce::StringArray()> labelProvider;
    UiContext& ctx;
    std::function<int()> xIndex;
    std::function<int()> yIndex;
    juce::Colour colour;
    juce::StringArray labels;

private:
    float valueAt(const std::function<int()>& index) const;
    bool popupPress = false;  // the press opened the menu: its drag and release do nothing
};

} // namespace orrery::ui
