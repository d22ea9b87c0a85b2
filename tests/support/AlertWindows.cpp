/*
 * Looks through the desktop's windows for an alert, and measures an alert from its own pixels. The
 * measuring draws the alert into an image at scale 1, so image coordinates are the alert's own,
 * then sorts each pixel above the buttons by colour into icon, text or neither. Nothing is kept
 * between calls.
 */
#include "tests/support/AlertWindows.h"

#include <algorithm>

namespace orrery::test {

juce::AlertWindow* openAlertWindow()
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    // Counts down from the highest index, so the first match is the alert latest in the desktop's
    // order; with no components the loop ends at once.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
            return alert;
    return nullptr;
}

AlertPicture pictureOf(juce::AlertWindow& alert)
{
    // Starts at the full height, so an alert without buttons among its direct children is scanned
    // to its bottom edge.
    int buttonsTop = alert.getHeight();
    for (juce::Component* child : alert.getChildren())
        if (dynamic_cast<juce::Button*>(child) != nullptr)
            buttonsTop = std::min(buttonsTop, child->getY());
    const juce::Image image = alert.createComponentSnapshot(alert.getLocalBounds(), true, 1.0f);

    AlertPicture p;
    int textLeft = image.getWidth();
    for (int y = 0; y < buttonsTop; ++y) {
        juce::Rectangle<int> row;
        for (int x = 0; x < image.getWidth(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
            // Tested before brightness, so a bright but tinted pixel such as (255, 200, 180), with
            // a spread of 75, goes to the icon, while (230, 230, 225), with a spread of 5, counts
            // as text.
            if (std::max({ r, g, b }) - std::min({ r, g, b }) > 60) {
                p.icon = p.icon.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : p.icon.getUnion({ x, y, 1, 1 });
            } else if (r > 170 && g > 170 && b > 170) {
                textLeft = std::min(textLeft, x);
                row = row.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : row.getUnion({ x, y, 1, 1 });
            }
        }
        // A gap of a row or two lies inside a line (between an "i" and its dot), not between lines.
        if (!row.isEmpty() && !p.textLines.empty() && y - p.textLines.back().getBottom() <= 2)
            p.textLines.back() = p.textLines.back().getUnion(row);
        else if (!row.isEmpty())
            p.textLines.push_back(row);
    }
    // The image's width is the start value, so finding it unchanged means no text pixel was met.
    p.textLeft = textLeft < image.getWidth() ? textLeft : -1;
    p.paintsItsCorners = true;
    for (const juce::Point<int> corner : { juce::Point<int>(0, 0), juce::Point<int>(image.getWidth() - 1, 0),
                                           juce::Point<int>(0, image.getHeight() - 1),
                                           juce::Point<int>(image.getWidth() - 1, image.getHeight() - 1) })
        p.paintsItsCorners = p.paintsItsCorners && image.getPixelAt(corner.x, corner.y).getAlpha() == 255;
    return p;
}

} // namespace orrery::test
