#include "ui/pagekit/ListChoiceBox.h"

namespace orrery::ui::pagekit {

void ListChoiceBox::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The component default hands the wheel to the nearest enabled ancestor.
    juce::Component::mouseWheelMove(e, wheel);
}

} // namespace orrery::ui::pagekit
