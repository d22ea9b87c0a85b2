#pragma once
// The editor's look-and-feel: the palette applied to the framework's own controls (scroll bars,
// text buttons, pop-up menus, combo boxes, labels, linear sliders, text fields, list boxes,
// tooltips, call-out boxes, alert windows (AlertLook's) and the on-screen keyboard).
//
// The editor owns one as a member, sets it on itself and installs it as the default
// look-and-feel, so pop-up menus, alert windows and the tooltip window, which are not children
// of the editor, take it as well. Message thread only.
#include "ui/look/AlertLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui {

class OrreryLookAndFeel : public AlertLook {
public:
    OrreryLookAndFeel();
    ~OrreryLookAndFeel() override;

    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                       int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::Font getLabelFont(juce::Label&) override;
    // Call-out boxes (the patch information): opaque, so nothing under them shows through their text.
    void drawCallOutBoxBackground(juce::CallOutBox&, juce::Graphics&, const juce::Path& outline,
                                  juce::Image& cachedShadow) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};

} // namespace orrery::ui
