/*
 * Draws one rack's name, selection and slot squares, and reports presses through a callback. It
 * does not select itself: the press goes to the page, whose setRack() sets the selected flag on
 * the buttons and repaints those that changed. The squares are read from the stored parameters
 * during painting, so a changed slot shows at the next repaint.
 */
#include "ui/pages/fx/RackButton.h"

#include "fx/FxRegistry.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/pages/fx/FxRacks.h"

#include <algorithm>

namespace orrery::ui {

RackButton::RackButton(UiContext& context, int rack, std::function<void(int)> click)
    : ctx(context)
    , index(rack)
    , onClick(std::move(click))
{
}

void RackButton::mouseDown(const juce::MouseEvent&)
{
    if (onClick)
        onClick(index);
}

void RackButton::paint(juce::Graphics& g)
{
    // Listed in rack number order and indexed directly, so the button's index must lie in 0 to 10.
    static const char* const names[kNumEditorRacks] = { "Layer A", "Layer B", "Layer C", "Layer D", "Patch Aux", "Common",
                                                        "Aux 1",   "Aux 2",   "Aux 3",   "Aux 4",   "Master" };
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Colour col = rackColour(index);
    const juce::Rectangle<float> body(1.0f, 1.5f, std::max(w - 2.0f, 0.0f), std::max(h - 3.0f, 0.0f));
    // Selection wins over hover: a selected button looks the same with the mouse on it.
    if (selected) {
        g.setColour(col.withAlpha(static_cast<juce::uint8>(0x2e)));
        g.fillRoundedRectangle(body, 3.0f);
        g.setColour(col);
        g.fillRoundedRectangle(1.0f, 1.5f, 3.0f, std::max(h - 3.0f, 0.0f), 1.5f);
    } else if (isMouseOver()) {
        g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x0d)));
        g.fillRoundedRectangle(body, 3.0f);
    }

    g.setColour(selected ? juce::Colours::white : Colours::text.withAlpha(static_cast<juce::uint8>(0xd9)));
    g.setFont(font(12.0f, selected));
    g.drawText(names[index], juce::Rectangle<float>(11.0f, 1.5f, std::max(w - 12.0f, 0.0f), std::max(h - 3.0f, 0.0f)),
               juce::Justification::centredLeft);

    for (int s = 0; s < 4; ++s) {
        // Squares are 7 wide at a step of 10. At width 134 they start at 87, 97, 107 and 117, and
        // the last ends at 124, 10 short of the right edge.
        const juce::Rectangle<float> square(w - 47.0f + 10.0f * static_cast<float>(s), (h - 3.0f) / 2.0f - 1.5f, 7.0f, 7.0f);
        const int t = static_cast<int>(rackFieldValue(ctx, index, s, 0));
        if (t < 1) {
            g.setColour(Colours::panelEdge);
            g.drawRoundedRectangle(square.reduced(0.5f), 1.5f, 1.0f);
            continue;
        }
        const bool bypassed = rackFieldValue(ctx, index, s, 1) >= 0.5f;
        // A bypassed unit keeps its category colour at about 30% opacity against 95% for an active
        // one, so it still differs from the outline of an empty slot.
        g.setColour(categoryColour(fx::getFxTypeInfo(t).category).withAlpha(static_cast<juce::uint8>(bypassed ? 0x4c : 0xf2)));
        g.fillRoundedRectangle(square, 1.5f);
    }
}

} // namespace orrery::ui
