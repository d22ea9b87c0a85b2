#include "rack/FxRackLook.h"

#include <algorithm>
#include <cmath>

namespace orrery {

namespace {

// The framework draws its dial this far inside the area it is given, on every side.
constexpr int kFrameworkDialMargin = 10;
// What a dial keeps clear of its area's edges here: the thumb reaches half a line width beyond
// the dial's circle, and the line is at most 8 px wide.
constexpr int kDialMargin = 4;
// The room a value's text leaves above and below it inside its box's border.
constexpr int kValueTextRoom = 1;
// The framework draws a box's arrow from this far before its right edge (a 2 px line).
constexpr int kArrowInset = 28;
// The space between a box's text and its arrow, so a long name does not read as running into it.
constexpr int kTextToArrow = 8;
// A box's font shrinks for its longest name in half-pixel steps, to no less than this height.
constexpr float kMinBoxTextHeight = 10.0f;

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

void FxRackLook::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    const juce::BorderSize<int> border = label.getBorderSize();
    label.setBounds(1, 1, box.getWidth() - kArrowInset - kTextToArrow + border.getRight() - 1, box.getHeight() - 2);
    const float room = static_cast<float>(label.getWidth() - border.getLeftAndRight());

    // A font's widths grow in proportion to its height.
    juce::Font font = getComboBoxFont(box);
    float widest = 0.0f;
    for (int i = 0; i < box.getNumItems(); ++i)
        widest = std::max(widest, font.getStringWidthFloat(box.getItemText(i)));
    if (widest > room)
        font.setHeight(std::max(kMinBoxTextHeight, std::floor(2.0f * font.getHeight() * room / widest) / 2.0f));
    label.setFont(font);
    // A name wider than the box (none at this size) ends in an ellipsis rather than squeezed.
    label.setMinimumHorizontalScale(1.0f);
}

} // namespace orrery
