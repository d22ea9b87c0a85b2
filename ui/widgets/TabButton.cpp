/*
 * Draws a text tab in its selected, hovered or idle look and runs the owner's action on the press.
 * The press leaves the selected state alone, so the owner must change it and ask for the repaint;
 * only hover is kept up here.
 */
#include "ui/widgets/TabButton.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>

namespace orrery::ui {

TabButton::TabButton()
    : colour(Colours::accent)
{
}

void TabButton::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void TabButton::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void TabButton::mouseDown(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void TabButton::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> r(1.0f, 2.0f, static_cast<float>(std::max(getWidth() - 2, 0)),
                                   static_cast<float>(std::max(getHeight() - 4, 0)));
    if (on) {
        // The cast selects the 0 to 255 overload of withAlpha; a float would be taken as 0 to 1.
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x2e)));
        g.fillRoundedRectangle(r, 3.0f);
        const float bar = std::min(r.getHeight(), 2.0f);
        g.setColour(colour);
        // r starts at y 2, so this sets the bar on its bottom edge: at height 24, r is 20 high and
        // the bar spans 20 to 22.
        g.fillRect(1.0f, r.getHeight() + 2.0f - bar, r.getWidth(), bar);
    } else if (hover) {
        g.setColour(juce::Colour(0x0dffffff));
        g.fillRoundedRectangle(r, 3.0f);
    }
    g.setColour(on ? juce::Colours::white : Colours::textDim);
    g.setFont(font(12.0f, true));
    g.drawFittedText(caption, getLocalBounds(), juce::Justification::centred, 1, 0.7f);
}

} // namespace orrery::ui
