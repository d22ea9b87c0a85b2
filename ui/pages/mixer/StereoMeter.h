#pragma once
// The two-bar level meter of the mixer's strips and master section: -60 to +6 dB, falling at most
// 1.6 dB per tick, with a peak marker held for 30 ticks that then falls 1 dB per tick.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui {

class StereoMeter : public juce::Component {
public:
    // Linear peak levels of the last tick; repaints only when something visible changed.
    void setLevels(float left, float right);
    void paint(juce::Graphics&) override;

    float levelL = -60.0f, levelR = -60.0f;
    float peakL = -60.0f, peakR = -60.0f;
    int holdL = 0, holdR = 0;
};

} // namespace orrery::ui
