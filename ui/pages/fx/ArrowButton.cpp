/*
 * Draws a small button with a triangle pointing up or down and runs onClick when the mouse is
 * released over it. The header's enter and exit handlers repaint it, which is how the lighter
 * hover fill comes and goes.
 */
#include "ui/pages/fx/ArrowButton.h"

#include "ui/look/Colours.h"

#include <algorithm>

namespace orrery::ui {

ArrowButton::ArrowButton(bool pointsUp)
    : up(pointsUp)
{
}

void ArrowButton::mouseUp(const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, even if the mouse has left it, so
    // dragging off the button before letting go cancels the click.
    if (isEnabled() && getLocalBounds().contains(e.getPosition()) && onClick)
        onClick();
}

void ArrowButton::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const bool enabled = isEnabled();
    const juce::Rectangle<float> box(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f));
    g.setColour(enabled && isMouseOver() ? Colours::panelLight.brighter(0.15f) : Colours::panelLight);
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(Colours::panelEdge);
    g.drawRoundedRectangle(box, 3.0f, 1.0f);

    const float cx = (w - 1.0f) / 2.0f + 0.5f;
    const float cy = (h - 1.0f) / 2.0f + 0.5f;
    juce::Path arrow;
    if (up)
        arrow.addTriangle(cx - 4.5f, cy + 2.5f, cx + 4.5f, cy + 2.5f, cx, cy - 3.0f);
    else
        arrow.addTriangle(cx - 4.5f, cy - 2.5f, cx + 4.5f, cy - 2.5f, cx, cy + 3.0f);
    // Disabled buttons keep their box and fade the arrow.
    g.setColour(enabled ? Colours::text : Colours::textDim.withAlpha(static_cast<juce::uint8>(0x59)));
    g.fillPath(arrow);
}

} // namespace orrery::ui
