/*
 * Draws a cross that is repainted on mouse enter and exit to follow the hover state, and calls
 * onClick, if set, when a click ends on it.
 */
#include "ui/pages/mod/ClearButton.h"

#include "ui/look/Colours.h"
#include "ui/widgets/PopupClick.h"

namespace orrery::ui {

ClearButton::ClearButton() = default;

void ClearButton::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void ClearButton::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void ClearButton::mouseUp(const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, wherever the mouse is by then, so
    // dragging off before letting go cancels the clear.
    if (isPopupClick(e.mods) || !getLocalBounds().contains(e.getPosition()))
        return;
    if (onClick)
        onClick();
}

void ClearButton::paint(juce::Graphics& g)
{
    const bool over = isMouseOver();
    const auto centre = getLocalBounds().toFloat().getCentre();
    if (over) {
        g.setColour(juce::Colour(0x40ff6b6b));
        g.fillEllipse(juce::Rectangle<float>(18.0f, 18.0f).withCentre(centre));
    }
    const auto cross = juce::Rectangle<float>(14.0f, 14.0f).withCentre(centre);
    g.setColour(over ? Colours::warn : Colours::textDim);
    const float x0 = cross.getX() + 3.5f, x1 = cross.getX() + 10.5f;
    const float y0 = cross.getY() + 3.5f, y1 = cross.getY() + 10.5f;
    g.drawLine(x0, y0, x1, y1, 1.6f);
    g.drawLine(x0, y1, x1, y0, 1.6f);
}

} // namespace orrery::ui
