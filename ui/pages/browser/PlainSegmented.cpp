/*
 * Draws equal-width labelled segments and keeps the index of the selected one. A press converts x
 * to an index, stores it, and then runs onChange, so the callback already reads the new value;
 * pressing the current segment does nothing.
 */
#include "ui/pages/browser/PlainSegmented.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>

namespace orrery::ui {

namespace {

constexpr float kTextInset = 4.0f;

} // namespace

PlainSegmented::PlainSegmented(juce::StringArray labels)
    : items(std::move(labels))
{
}

void PlainSegmented::mouseDown(const juce::MouseEvent& e)
{
    const int n = items.size();
    // With 4 labels over 200 pixels, x = 120 gives 480 / 200 = 2, the third segment. The clamp
    // catches positions outside the component, and the inner max calls keep the divisor and the
    // upper bound valid when there is no width or no label.
    const int i = std::clamp(e.x * n / std::max(getWidth(), 1), 0, std::max(n - 1, 0));
    if (i == selected)
        return;
    selected = i;
    repaint();
    if (onChange)
        onChange();
}

void PlainSegmented::paint(juce::Graphics& g)
{
    // One pixel less than the component, so the outline at the 0.5 offset stays inside its bounds.
    const float W = static_cast<float>(std::max(getWidth() - 1, 0));
    const float H = static_cast<float>(std::max(getHeight() - 1, 0));
    g.setColour(juce::Colour(0xff111316));
    g.fillRoundedRectangle(0.5f, 0.5f, W, H, 3.0f);
    const float s = W / static_cast<float>(std::max(items.size(), 1));
    g.setFont(font(10.5f, true));
    for (int i = 0; i < items.size(); ++i) {
        const float x = 0.5f + static_cast<float>(i) * s;
        if (i == selected) {
            g.setColour(juce::Colour(0xff1d6f99));
            g.fillRoundedRectangle(x + 1.0f, 1.5f, s - 2.0f, H - 2.0f, 3.0f);
        }
        g.setColour(i == selected ? juce::Colours::white : Colours::textDim);
        // A few pixels of air on each side, so a long label never meets its neighbour's highlight.
        g.drawFittedText(items[i], juce::Rectangle<float>(x, 0.5f, s, H).reduced(kTextInset, 0.0f).toNearestInt(),
                         juce::Justification::centred, 1, 0.7f);
    }
    g.setColour(Colours::panelEdge);
    g.drawRoundedRectangle(0.5f, 0.5f, W, H, 3.0f, 1.0f);
}

} // namespace orrery::ui
