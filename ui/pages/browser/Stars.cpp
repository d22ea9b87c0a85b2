/*
 * Draws five stars and lets the user set a rating with them. StarRating stores no rating of its
 * own: it reads and writes through its two callbacks and keeps just the hovered star, which
 * drawStars shows in place of the rating.
 */
#include "ui/pages/browser/Stars.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

void drawStars(juce::Graphics& g, juce::Rectangle<float> area, int rating, int hover)
{
    const float cell = area.getWidth() / 5.0f;
    const float cy = area.getY() + area.getHeight() / 2.0f;
    // The smaller of height and cell width sets the size, so stars neither overlap nor leave the
    // area: 72 by 14 gives cells of 14.4 and a radius of 5.88.
    const float outer = 0.42f * std::min(area.getHeight(), cell);
    const float inner = 0.45f * outer;
    const int filled = hover >= 0 ? hover : rating;
    const juce::Colour fill(hover >= 0 ? 0xb2ffb347 : 0xffffb347);
    for (int k = 0; k < 5; ++k) {
        juce::Path star;
        star.addStar({ area.getX() + cell * (static_cast<float>(k) + 0.5f), cy }, 5, inner, outer);
        if (k < filled) {
            g.setColour(fill);
            g.fillPath(star);
        } else {
            g.setColour(juce::Colour(0x5998a0ae));
            g.strokePath(star, juce::PathStrokeType(1.0f));
        }
    }
}

int StarRating::starAt(int x) const
{
    // At width 100, x = 19 gives star 1 and x = 20 star 2; x = 100 would give 6 and is clamped to
    // 5.
    return std::clamp(5 * x / std::max(getWidth(), 1) + 1, 1, 5);
}

void StarRating::mouseMove(const juce::MouseEvent& e)
{
    if (getRating && getRating() >= 0) {
        hover = starAt(e.x);
        repaint();
    }
}

void StarRating::mouseExit(const juce::MouseEvent&)
{
    hover = -1;
    repaint();
}

void StarRating::mouseDown(const juce::MouseEvent& e)
{
    if (!getRating || !setRating)
        return;
    const int current = getRating();
    if (current < 0)
        return;
    const int k = starAt(e.x);
    setRating(k == current ? 0 : k);
    hover = -1;
    repaint();
}

void StarRating::paint(juce::Graphics& g)
{
    const int rating = getRating ? getRating() : 0;
    // A rating of -1 is drawn as five empty stars, with any leftover hover ignored.
    drawStars(g, getLocalBounds().toFloat(), std::max(rating, 0), rating < 0 ? -1 : hover);
}

} // namespace orrery::ui
