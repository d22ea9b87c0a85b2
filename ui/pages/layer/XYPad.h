#pragma once
// A square pad that shows and edits two parameters at once, one per axis (both range 0..1). Four
// corner labels (bottom left, bottom right, top left, top right) come from a label provider
// evaluated at every paint, or from a fixed list; the top two read in a row just below the spots
// the point takes in the top corners, the bottom two in a row just above those of the bottom
// corners, each on a patch of the pad's own colour so no grid line crosses it. The two names of a
// row share the pad's width with room between them: a name too long for its share is shortened
// with "…", never squeezed.
//
// The point (a dot in a halo) moves within the pad's field: the whole pad inset by the halo's
// radius and a little more, so the point is drawn whole at every position, never meets the
// border, and a drag has the pad's full height; 0 and 1 lie on the field's edges (left and bottom
// 0, right and top 1); the quarter grid divides the field. In a corner or anywhere along the top
// and bottom edges the point leaves every label whole; between, it is drawn over them.
//
// A press moves the point to the mouse, and a drag follows it, clamped to the field; the two
// parameters are edited inside one host gesture each from press to release. A right-click (or
// ctrl-click) opens the horizontal parameter's context menu.
#include "ui/context/Gesture.h"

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

    static constexpr float kHaloRadius = 13.0f;
    static constexpr float kDotRadius = 5.5f;

    // The corner labels paint uses now (the provider's, else the fixed ones).
    juce::StringArray currentLabels() const;
    // Where the point's centre can be: (0, 0) is its bottom-left corner, (1, 1) its top right.
    // Empty when the pad is too small to hold the point.
    juce::Rectangle<float> field() const;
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
    int dragX = -1, dragY = -1;  // the pair the drag edits
    Gesture drag { ctx };
};

} // namespace orrery::ui
