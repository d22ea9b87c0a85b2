#pragma once
// The layer mixer strip under the MAIN and LAYER pages: for each layer A..D of the edited part
// its on switch, its mixer link and its level fader. Dragging the level of a linked layer moves
// every linked layer by the same distance on the fader scale.
//
// Reads the edited part and the values at every paint and click; writes through
// EditorPort::uiSetParam; a level drag is one host gesture on every level it moves: the dragged
// layer's and the linked layers'.
// Its tick, 10 times a second on the editor's tick, repaints when a value the strip shows has
// changed, so changes made elsewhere appear. Message thread only.
#include "ui/context/Gesture.h"
#include "ui/context/UiContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace orrery::ui {

class LayerMixer : public juce::Component {
public:
    static constexpr int kOnOffset = 0;
    static constexpr int kLinkOffset = 70;
    static constexpr int kLevelOffset = 99;

    explicit LayerMixer(UiContext& context);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Repaints when a value the strip shows has changed; 10 times a second.
    void tick();

    // Column geometry of layer c (0..3) in local units.
    struct Column {
        int x0;
        int trackWidth;
        int fullWidth;  // max(column width, 120)
        juce::Rectangle<float> track, thumb;
        juce::Rectangle<int> faderHit, onButton, linkHit;
    };
    Column column(int c) const;
    // The flat index of a layer parameter of the edited part.
    int index(int layer, int offset) const;

    UiContext& context;
    int dragLayer = -1;
    int dragPart = 0;  // the part whose levels the drag edits
    Gesture drag { context };
    std::array<float, 4> dragStart {};

private:
    // The edited part, then the on switch, link and level of layers A..D.
    using Shown = std::array<float, 13>;

    Shown readShown() const;
    // The layers a move of the drag writes: the dragged one and, while it is linked, every linked
    // one of the part the press named; and the flat index of a layer's level there.
    std::vector<int> movedLayers() const;
    int levelOf(int layer) const;
    float level01(int layer) const;
    bool isOn(int layer, int offset) const;

    Shown shown {};
};

} // namespace orrery::ui
