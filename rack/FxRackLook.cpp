#include "rack/FxRackLook.h"

#include <algorithm>

namespace orrery {

namespace {

// The framework draws its dial this far inside the area it is given, on every side.
constexpr int kFrameworkDialMargin = 10;
// What a dial keeps clear of its area's edges here: the thumb reaches half a line width beyond
// the dial's circle, and the line is at most 8 px wide.
constexpr int kDialMargin = 4;
// The room a value's text leaves above and below it inside its box's border.
constexpr int kValueTextRoom = 1;

} // namespace

void FxRackLook::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosition,
                                  float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    constexpr int kGrow = kFrameworkDialMargin - kDialMargin;
    juce::LookAndFeel_V4::drawRotarySlider(g, x - kGrow, y - kGrow, width + 2 * kGrow, height + 2 * kGrow,
                                           sliderPosition, rotaryStartAngle, rotaryEndAngle, slider);
}

juce::Label* FxRackLook::createSliderTextBox(juce::Slider& slider)
{
    juce::Label* box = juce::LookAndFeel_V4::createSliderTextBox(slider);
    const int textHeight = slider.getTextBoxHeight() - box->getBorderSize().getTopAndBottom() - 2 * kValueTextRoom;
    box->setFont(juce::Font(static_cast<float>(std::max(textHeight, 1))));
    return box;
}

} // namespace orrery
