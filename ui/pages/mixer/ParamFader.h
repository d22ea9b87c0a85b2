#pragma once
// The vertical volume fader of the mixer's strips and master section: a dB scale on the left, the
// track with its value fill and thumb, the value text at the bottom. A press more than 8 units
// from the thumb jumps there (not with shift); a drag over the whole travel covers the range
// (six times as far with shift); a double-click resets to the default (0 dB).
#include "ui/widgets/ParamWidget.h"

namespace orrery::ui {

class ParamFader : public ParamWidget {
public:
    ParamFader(UiContext& ctx, std::function<int()> index, juce::Colour colour);

    // The travel of the track and the y of a normalised position on it.
    float travel() const;
    float yOf(float normalised) const;

    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    juce::Colour colour;
    float dragStart = 0.0f;
    bool dragging = false;

private:
    float normalisedValue(int index) const;
    void setNormalised(int index, float n);
};

} // namespace orrery::ui
