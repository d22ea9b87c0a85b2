#pragma once
// The rack window's look: the framework's own, with the knobs fitted to the rack's close rows
// and the type boxes to their longest names. Each knob is a name above a dial above a value, and
// two such rows share a slot panel. The framework's wide margin around a dial would leave a value
// nearer the next row's name than its own dial, and its 15 px text would overfill a value's box;
// here a dial takes its whole area but for the room its thumb needs, and a value's text is sized
// to its box. A type box's text keeps clear of its arrow, in the largest font, up to the
// framework's, at which every name the box lists fits whole, never squeezed. The editor sets it on
// itself and installs it as the default look-and-feel, so its alerts (and the standalone
// program's) are drawn as the instrument's are (ui::AlertLook); message thread only.
#include "ui/look/AlertLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery {

class FxRackLook : public ui::AlertLook {
public:
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPosition,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
};

} // namespace orrery
