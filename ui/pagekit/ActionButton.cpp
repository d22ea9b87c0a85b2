/*
 * Turns a mouse release into a call of onClick and paints the face from the hover, press and
 * enabled states. The label, tint and callback are plain public fields read at the time of use, so
 * whoever changes the look afterwards must also call repaint.
 */
#include "ui/pagekit/ActionButton.h"

#include "ui/look/Colours.h"
#include "ui/widgets/PopupClick.h"
#include "ui/look/Font.h"

#include <algorithm>

namespace orrery::ui::pagekit {

ActionButton::ActionButton(juce::String labelText, std::function<void()> action)
    : onClick(std::move(action))
    , label(std::move(labelText))
    , colour(Colours::accent)
{
    setRepaintsOnMouseActivity(true);
}

void ActionButton::mouseUp(const juce::MouseEvent& e)
{
    // The right and bottom edges are exclusive: in a button 60 wide, x 59 counts and 60 does not.
    const bool inside = e.x >= 0 && e.x < getWidth() && e.y >= 0 && e.y < getHeight();
    // An empty std::function throws when called, so onClick is tested first.
    if (isEnabled() && inside && !isPopupClick(e.mods) && onClick)
        onClick();
}

void ActionButton::paint(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    const bool hover = enabled && isMouseOver();
    const bool down = isMouseButtonDown();

    // The tint is dulled and darkened to keep the white label readable on it.
    juce::Colour base = hasColour ? colour.withMultipliedSaturation(0.7f).withMultipliedBrightness(0.45f)
                                  : Colours::panelLight;
    if (hover) {
        base = base.brighter(0.1f);
        // The pressed shade depends on hover, so a disabled button shows neither.
        if (down)
            base = base.darker(0.2f);
    }

    const float bw = static_cast<float>(std::max(getWidth() - 1, 0));
    const float bh = static_cast<float>(std::max(getHeight() - 1, 0));
    const juce::Rectangle<float> box(0.5f, 0.5f, bw, bh);
    g.setGradientFill(juce::ColourGradient(base.brighter(0.06f), 0.0f, 0.5f, base.darker(0.12f), 0.0f, bh + 0.5f,
                                           false));
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(hasColour ? colour.withAlpha(static_cast<juce::uint8>(0xe6)) : Colours::panelEdge);
    g.drawRoundedRectangle(box, 3.0f, 1.0f);

    g.setColour(!enabled ? juce::Colour(0x8098a0ae) : hasColour ? juce::Colours::white : Colours::text);
    g.setFont(font(11.0f, true));
    // The label stays on one line and may be squeezed to 75 % of its width.
    g.drawFittedText(label, 4, 0, std::max(getWidth() - 8, 0), std::max(getHeight(), 0),
                     juce::Justification::centred, 1, 0.75f);
}

} // namespace orrery::ui::pagekit
