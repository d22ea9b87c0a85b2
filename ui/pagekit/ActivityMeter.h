#pragma once
// A small centre-zero level bar. It reads nothing itself: its owner writes the value (-1..1),
// a held peak and the colour, then repaints it.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui::pagekit {

class ActivityMeter : public juce::Component {
public:
    ActivityMeter();

    void paint(juce::Graphics&) override;

    float value = 0.0f;
    float peak = 0.0f;
    juce::Colour colour;
};

} // namespace orrery::ui::pagekit
