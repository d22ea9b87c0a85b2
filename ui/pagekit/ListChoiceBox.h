#pragma once
// A choice box for scrolling lists: the wheel scrolls the list around it instead of changing the
// choice.
#include "ui/widgets/ChoiceBox.h"

namespace orrery::ui::pagekit {

class ListChoiceBox : public ChoiceBox {
public:
    using ChoiceBox::ChoiceBox;

    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
};

} // namespace orrery::ui::pagekit
