#pragma once
// One of the 16 slot rows of the VORTEX page: the axis that drives the slot (X, Y, Radius or
// Angle), its modulation destination, its signed depth and a meter of what it sends now. The
// widgets follow the edited part; the page's tick sets the row's opacity and its meter.
#include "ui/pagekit/ActivityMeter.h"
#include "ui/pagekit/BipolarSlider.h"
#include "ui/widgets/ChoiceBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

class VortexSlotRow : public juce::Component {
public:
    VortexSlotRow(UiContext& context, int slotNumber);

    // Field k (0 axis, 1 destination, 2 depth) of this slot in the edited part, at every call.
    std::function<int()> field(int k) const;
    // Destination at least 1 and |depth| above 0.0001.
    bool isActive() const;

    void paint(juce::Graphics&) override;
    void resized() override;

    UiContext& ctx;
    const int slot;
    ChoiceBox axisBox;
    ChoiceBox destinationBox;
    pagekit::BipolarSlider depthSlider;
    pagekit::ActivityMeter meter;
    juce::Rectangle<int> numberArea;
};

} // namespace orrery::ui
