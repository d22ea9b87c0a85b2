#pragma once
// The rotary control most pages use: a 270-degree value arc, a body with a pointer, a caption
// that shows the value while hovered or dragged, and, when the parameter is a modulation
// destination of its part, a ring for the summed modulation depth with a dot at the live
// modulated value.
//
// Vertical drag covers the whole range in 200 pixels (1200 with shift), horizontal drag counts
// 0.3 of that; the wheel moves 0.05 of the travel or one step; a double-click resets. Raw
// rack-slot values take the range, default, skew and text of the effect parameter behind them.
#include "ui/widgets/ParamWidget.h"

namespace orrery::ui {

class Knob : public ParamWidget {
public:
    Knob(UiContext& ctx, std::function<int()> index, juce::String label, juce::Colour colour);

    // The range the knob maps its travel onto.
    struct Range {
        float min = 0.0f;
        float max = 1.0f;
        float def = 0.0f;
        float skew = 1.0f;
        bool bipolar = false;  // the value arc starts from the middle
        bool stepped = false;  // whole steps (choices, integers)
        juce::String unit;     // raw effect parameters only
        int numChoices = 0;    // raw effect parameters only
        const char* const* choices = nullptr;
    };

    Range range() const;
    Range rangeOf(int index) const;
    float normalised() const;
    void setNormalised(float x);
    void setNormalisedAt(int index, float x);
    juce::String valueText() const;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    juce::String label;                     // idle caption
    std::function<juce::String()> labelFn;  // when set, the idle caption instead of `label`
    juce::Colour colour;                    // value arc, body outline and pointer
    float dragStart = 0.0f;                 // travel position at the press
    bool dragging = false;
    bool hover = false;

private:
    void paintModulation(juce::Graphics& g, int index, float n, float cx, float cy, float radius) const;
};

} // namespace orrery::ui
