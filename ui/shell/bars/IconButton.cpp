/*
 * Draws a small framed button and runs its callback on mouse down, so the action starts before the
 * mouse is released. The constructor stores the icon and the callback; paint then reads the icon,
 * the owner's `on` flag and the mouse state afresh, lays down fill and outline, and has a function
 * from a glyph table draw on top. The table is indexed by the enum's value, so both must keep the
 * same order.
 */
#include "ui/shell/bars/IconButton.h"

#include "ui/look/Colours.h"

#include <algorithm>
#include <iterator>

namespace orrery::ui {

IconButton::IconButton(Icon iconToDraw, std::function<void()> click, const juce::String& tooltip)
    : icon(iconToDraw)
    , onClick(std::move(click))
{
    setTooltip(tooltip);
    // paint picks a lighter fill under the mouse; without this the fill would not follow the mouse
    // entering or leaving.
    setRepaintsOnMouseActivity(true);
}

void IconButton::mouseDown(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

namespace {

// One drawing per icon, in the order of IconButton::Icon, around the centre (cx, cy) of the
// button's rectangle r, in the colour already set.
using Glyph = void (*)(juce::Graphics&, float cx, float cy, juce::Rectangle<float> r);

void arrow(juce::Graphics& g, float cx, float y0, float y1)
{
    // The head sits at the line's second end, so Down and Up share this by swapping y0 and y1.
    g.drawArrow(juce::Line<float>(cx, y0, cx, y1), 2.5f, 9.0f, 6.0f);
}

const Glyph kGlyphs[] = {
    // Menu
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) {
        for (const float dy : { -6.0f, -1.0f, 4.0f })
            g.fillRect(cx - 9.0f, cy + dy, 18.0f, 2.0f);
    },
    // Zoom
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) {
        g.drawLine(cx - 7.0f, cy + 7.0f, cx + 7.0f, cy - 7.0f, 1.8f);
        juce::Path heads;
        heads.addTriangle(cx + 8.0f, cy - 8.0f, cx + 2.0f, cy - 8.0f, cx + 8.0f, cy - 2.0f);
        heads.addTriangle(cx - 8.0f, cy + 8.0f, cx - 2.0f, cy + 8.0f, cx - 8.0f, cy + 2.0f);
        g.fillPath(heads);
    },
    // Keyboard
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) {
        g.drawRect(cx - 9.0f, cy - 6.0f, 18.0f, 12.0f, 1.2f);
        for (const float dx : { -7.0f, -4.0f, 2.0f })
            g.fillRect(cx + dx, cy - 6.0f, 2.0f, 7.0f);
    },
    // Capture: red whatever the highlight
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) {
        g.setColour(juce::Colour(0xffd04848));
        g.fillEllipse(cx - 5.5f, cy - 5.5f, 11.0f, 11.0f);
    },
    // Down
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) { arrow(g, cx, cy - 7.0f, cy + 7.0f); },
    // Up
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) { arrow(g, cx, cy + 7.0f, cy - 7.0f); },
    // Revert
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) {
        juce::Path arc;
        // Angles run clockwise from the top in radians: 0.6 to 5.6 sweeps 5 and leaves a gap of
        // about 1.28 (6.28 - 5) around the top.
        arc.addCentredArc(cx, cy, 6.5f, 6.5f, 0.0f, 0.6f, 5.6f, true);
        g.strokePath(arc, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    },
    // Audition
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) {
        juce::Path play;
        play.addTriangle(cx - 5.0f, cy - 7.0f, cx - 5.0f, cy + 7.0f, cx + 7.0f, cy);
        g.fillPath(play);
    },
    // Random
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) {
        g.drawLine(cx - 9.0f, cy - 4.0f, cx + 6.0f, cy + 4.0f, 1.6f);
        g.drawLine(cx - 9.0f, cy + 4.0f, cx + 6.0f, cy - 4.0f, 1.6f);
    },
    // Lock
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) {
        g.fillRoundedRectangle(cx - 6.0f, cy - 1.5f, 12.0f, 9.0f, 1.5f);
        juce::Path shackle;
        // From a quarter turn left of the top to a quarter turn right: the upper half of the
        // ellipse, open towards the body.
        shackle.addCentredArc(cx, cy - 2.0f, 4.0f, 4.5f, 0.0f, -1.57f, 1.57f, true);
        g.strokePath(shackle, juce::PathStrokeType(1.8f));
    },
    // Browser
    [](juce::Graphics& g, float cx, float cy, juce::Rectangle<float>) {
        g.drawEllipse(cx - 7.0f, cy - 7.0f, 10.0f, 10.0f, 1.8f);
        g.drawLine(cx + 2.0f, cy + 2.0f, cx + 7.0f, cy + 7.0f, 2.2f);
    },
    // Info
    [](juce::Graphics& g, float, float, juce::Rectangle<float> r) {
        g.setFont(juce::Font("Times New Roman", 16.0f, juce::Font::italic));
        g.drawText("i", r, juce::Justification::centred, false);
    },
};
// Catches a missing glyph at build time as long as Info stays the last enumerator; two glyphs in
// swapped order would still pass.
static_assert(std::size(kGlyphs) == static_cast<std::size_t>(IconButton::Icon::Info) + 1);

} // namespace

void IconButton::paint(juce::Graphics& g)
{
    const auto full = getLocalBounds().toFloat();
    // Inset by half a unit so that the 1-unit outline, centred on its path, stays inside the
    // bounds: 40 x 30 becomes 39 x 29 at (0.5, 0.5). The max keeps an unsized button from a
    // negative size.
    const juce::Rectangle<float> r(full.getX() + 0.5f, full.getY() + 0.5f, std::max(full.getWidth() - 1.0f, 0.0f),
                                   std::max(full.getHeight() - 1.0f, 0.0f));

    // `on` wins over the mouse: a lit button shows no hover fill.
    g.setColour(on ? Colours::accentDark : isMouseOver() ? juce::Colour(0xff3a3e48) : juce::Colour(0xff2c2f36));
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(on ? Colours::accent : juce::Colour(0xff4a4e58));
    g.drawRoundedRectangle(r, 3.0f, 1.0f);

    const auto i = static_cast<std::size_t>(icon);
    // An icon value beyond the table leaves the bare frame instead of reading past its end.
    if (i < std::size(kGlyphs)) {
        g.setColour(on ? juce::Colours::white : Colours::text);
        kGlyphs[i](g, r.getCentreX(), r.getCentreY(), r);
    }
}

} // namespace orrery::ui
