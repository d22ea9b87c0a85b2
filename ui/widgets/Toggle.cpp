#include "ui/widgets/Toggle.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

Toggle::Toggle(UiContext& context, std::function<int()> index, juce::String labelText)
    : ParamWidget(context, std::move(index))
    , label(std::move(labelText))
{
}

void Toggle::mouseDown(const juce::MouseEvent& e)
{
    const int i = currentIndex();
    if (pressIsNotAnEdit(e, i))
        return;
    gesture(i, true);
    write(i, storedValue(i) >= 0.5f ? 0.0f : 1.0f);
    gesture(i, false);
    if (onChange)
        onChange();
    repaint();
}

void Toggle::paint(juce::Graphics& g)
{
    const int i = currentIndex();
    const bool on = i >= 0 && storedValue(i) >= 0.5f;
    const float bw = static_cast<float>(std::max(getWidth() - 1, 0));
    const float bh = static_cast<float>(std::max(getHeight() - 1, 0));
    const juce::Rectangle<float> box(0.5f, 0.5f, bw, bh);

    g.setColour(on ? Colours::accentDark : juce::Colour(0xff181a1e));
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(on ? Colours::accent : Colours::panelEdge);
    g.drawRoundedRectangle(box, 3.0f, 1.0f);

    // The caption is centred in its area less a margin at each side (the centre stays put), so
    // a caption squeezed to fit still keeps clear of the outline and the LED. The wide area stops
    // 2 units short of the outline; the narrow one is the whole box, so its margin is 2 more.
    g.setFont(font(11.0f, true));
    const juce::Colour captionColour = on ? juce::Colours::white : Colours::textDim;
    if (bw < 40.0f) {
        g.setColour(captionColour);
        const juce::Rectangle<int> area = juce::Rectangle<float>(0.0f, 0.0f, bw, bh).toNearestInt();
        g.drawFittedText(label, area.reduced(kCaptionMargin + 2, 0), juce::Justification::centred, 1, 0.7f);
        return;
    }

    // The LED sits centred in a square column at the left, as tall as the box up to a standard
    // toggle's height: a taller box (LIVE's rows) would otherwise give the LED most of its width
    // and squeeze the caption against the right edge.
    const float s = std::min({ bw, bh, kLedColumn });
    const float ledSize = 0.36f * s;
    const juce::Rectangle<float> led =
        juce::Rectangle<float>(ledSize, ledSize).withCentre({ 0.5f * s + 0.5f, 0.5f * bh + 0.5f });
    g.setColour(on ? Colours::accent : juce::Colour(0xff3a3f49));
    g.fillEllipse(led);
    if (on) {
        g.setColour(juce::Colour(0x4c4cc3f5));
        g.fillEllipse(led.expanded(2.0f));
    }
    g.setColour(captionColour);
    const int textX = juce::roundToInt(s + 0.5f);
    const int textW = static_cast<int>(std::max(bw - std::round(s), 3.0f)) - 3;
    g.drawFittedText(label, juce::Rectangle<int>(textX, 0, textW, juce::roundToInt(bh)).reduced(kCaptionMargin, 0),
                     juce::Justification::centred, 1, 0.7f);
}

} // namespace orrery::ui
