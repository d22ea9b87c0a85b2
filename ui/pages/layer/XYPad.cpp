#include "ui/pages/layer/XYPad.h"

#include "engine/processor/OrreryProcessor.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/widgets/PopupClick.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

int indexOf(const std::function<int()>& fn)
{
    if (!fn)
        return -1;
    const int i = fn();
    return i >= 0 && i < kNumParams ? i : -1;
}

} // namespace

XYPad::XYPad(UiContext& context, std::function<int()> x, std::function<int()> y, juce::Colour dotColour,
             juce::StringArray fixedLabels)
    : ctx(context)
    , xIndex(std::move(x))
    , yIndex(std::move(y))
    , colour(dotColour)
    , labels(std::move(fixedLabels))
{
}

float XYPad::valueAt(const std::function<int()>& index) const
{
    const int i = indexOf(index);
    if (i < 0 || ctx.processor == nullptr)
        return 0.0f;
    return loadParam(ctx.processor->multi.params, i);
}

juce::StringArray XYPad::currentLabels() const
{
    return labelProvider ? labelProvider() : labels;
}

juce::Point<float> XYPad::dotCentre() const
{
    const float c = static_cast<float>(std::max(getWidth() - 1, 0));
    const float d = static_cast<float>(std::max(getHeight() - 1, 0));
    return { valueAt(xIndex) * c + 0.5f, (d + 0.5f) - valueAt(yIndex) * d };
}

void XYPad::paint(juce::Graphics& g)
{
    const float c = static_cast<float>(std::max(getWidth() - 1, 0));
    const float d = static_cast<float>(std::max(getHeight() - 1, 0));
    const juce::Rectangle<float> box(0.5f, 0.5f, c, d);
    g.setColour(juce::Colour(0xff0b0c0e));
    g.fillRoundedRectangle(box, 4.0f);

    g.setColour(juce::Colour(0xff1a1d22));
    for (int k = 1; k <= 3; ++k) {
        g.fillRect(static_cast<float>(static_cast<int>(static_cast<float>(k) * c / 4.0f + 0.5f)), 0.5f, 1.0f, d);
        g.fillRect(0.5f, static_cast<float>(static_cast<int>(static_cast<float>(k) * d / 4.0f + 0.5f)), c, 1.0f);
    }

    const juce::Point<float> at = dotCentre();
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x40)));
    g.fillEllipse(at.x - 13.0f, at.y - 13.0f, 26.0f, 26.0f);
    g.setColour(colour);
    g.fillEllipse(at.x - 5.5f, at.y - 5.5f, 11.0f, 11.0f);

    // The corner labels go over the dot, so a dot parked in a corner never hides its label.
    const juce::StringArray corner = currentLabels();
    if (corner.size() >= 4) {
        const int span = static_cast<int>(std::max(c - 12.0f, 0.0f));
        const int u = span / 2;
        const int y0 = static_cast<int>(std::max(d - 8.0f, 0.0f)) - 10;
        g.setColour(Colours::textDim);
        g.setFont(font(9.5f, true));
        g.drawFittedText(corner[0], 6, y0, u, 14, juce::Justification::centredLeft, 1, 0.7f);
        g.drawFittedText(corner[1], u + 6, y0, span - u, 14, juce::Justification::centredRight, 1, 0.7f);
        g.drawFittedText(corner[2], 6, 4, u, 14, juce::Justification::centredLeft, 1, 0.7f);
        g.drawFittedText(corner[3], u + 6, 4, span - u, 14, juce::Justification::centredRight, 1, 0.7f);
    }

    g.setColour(Colours::panelEdge);
    g.drawRoundedRectangle(box, 4.0f, 1.0f);
}

void XYPad::mouseDown(const juce::MouseEvent& e)
{
    popupPress = isPopupClick(e.mods);
    if (popupPress) {
        if (const int x = indexOf(xIndex); x >= 0)
            ctx.showParamMenu(x, this);
        return;
    }
    if (ctx.processor == nullptr)
        return;
    if (const int x = indexOf(xIndex); x >= 0)
        ctx.processor->uiGesture(x, true);
    if (const int y = indexOf(yIndex); y >= 0)
        ctx.processor->uiGesture(y, true);
    setFrom(e.position);
}

void XYPad::mouseDrag(const juce::MouseEvent& e)
{
    if (!popupPress)
        setFrom(e.position);
}

void XYPad::mouseUp(const juce::MouseEvent&)
{
    if (popupPress || ctx.processor == nullptr) {
        popupPress = false;
        return;
    }
    if (const int x = indexOf(xIndex); x >= 0)
        ctx.processor->uiGesture(x, false);
    if (const int y = indexOf(yIndex); y >= 0)
        ctx.processor->uiGesture(y, false);
}

void XYPad::setFrom(juce::Point<float> p)
{
    // A pad without area has no position to offer: dividing by its size would write NaN, which
    // the store turns into the defaults.
    if (getWidth() <= 0 || getHeight() <= 0 || ctx.processor == nullptr)
        return;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    if (const int x = indexOf(xIndex); x >= 0)
        ctx.processor->uiSetParam(x, std::clamp(p.x / width, 0.0f, 1.0f));
    if (const int y = indexOf(yIndex); y >= 0)
        ctx.processor->uiSetParam(y, std::clamp((height - p.y) / height, 0.0f, 1.0f));
    repaint();
}

} // namespace orrery::ui
