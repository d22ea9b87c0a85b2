#pragma once
// A laid-out group of layer-parameter widgets built from a short table of rows. The LAYER page
// builds its synthesis sections and its pitch group from such tables.
//
// Each row names a kind ('t' Toggle, 'c' ChoiceBox, 'v' ValueBox, 'k' Knob; any other character
// makes nothing), the layer offset of the parameter and the label. Toggles and choice boxes share
// a top row; under it a grid of at most seven columns holds the value boxes first and then the
// knobs, each in row order. The view draws nothing itself: the page's panel shows through.
#include "ui/widgets/ParamWidget.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace orrery::ui {

class ParamGroupView : public juce::Component {
public:
    struct Spec {
        char kind;
        int offset;  // layer offset 0..332
        const char* label;
    };

    ParamGroupView(UiContext& ctx, int layer, std::initializer_list<Spec> rows, juce::Colour accent);

    void resized() override;

    enum class Place { top, value, knob };
    struct TopEntry {
        ParamWidget* widget;
        char kind;
    };

    // Every widget in row order, and the three lists the layout places.
    std::vector<std::unique_ptr<ParamWidget>> widgets;
    std::vector<TopEntry> topRow;  // toggles and choice boxes
    std::vector<ParamWidget*> valueBoxes;
    std::vector<ParamWidget*> knobs;
};

} // namespace orrery::ui
