/*
 * Draws a box in two stages: the rounded body with its edge, then a filled strip holding the
 * centred title. Sizes are floored at zero, so bounds smaller than the insets give empty
 * rectangles instead of negative ones.
 */
#include "ui/look/DrawPanel.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>

namespace orrery::ui {

void drawPanel(juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, juce::Colour titleColour)
{
    const juce::Rectangle<float> r(static_cast<float>(bounds.getX() + 1), static_cast<float>(bounds.getY() + 1),
                                   static_cast<float>(std::max(bounds.getWidth() - 2, 0)),
                                   static_cast<float>(std::max(bounds.getHeight() - 2, 0)));
    g.setColour(Colours::panel);
    g.fillRoundedRectangle(r, 7.0f);
    g.setColour(juce::Colour(0x59000000));
    g.drawRoundedRectangle(r, 7.0f, 1.0f);

    if (title.isEmpty())
        return;

    // Bounds of 100 by 60 at the origin give a strip at 9, 6 that is 82 wide and 17 high.
    const juce::Rectangle<float> strip(r.getX() + 8.0f, r.getY() + 5.0f, std::max(r.getWidth() - 16.0f, 0.0f),
                                       std::min(std::max(r.getHeight() - 10.0f, 0.0f), 17.0f));
    g.setColour(Colours::sectionBar);
    g.fillRect(strip);

    g.setColour(titleColour == Colours::accent ? Colours::text : titleColour);
    g.setFont(font(11.5f, true));
    g.drawText(title.toUpperCase(), strip, juce::Justification::centred, true);
}

} // namespace orrery::ui
