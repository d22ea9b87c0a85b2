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

// The room kept between the point's halo and the border.
constexpr float kClearance = 1.5f;
// How far the point's centre stays from what it must not touch.
constexpr float kInset = XYPad::kHaloRadius + kClearance;
constexpr int kLabelHeight = 14;

// The pad's inner width and height: the box is (0.5, 0.5, c, d).
float innerWidth(const juce::Component& pad)
{
    return static_cast<float>(std::max(pad.getWidth() - 1, 0));
}
float innerHeight(const juce::Component& pad)
{
    return static_cast<float>(std::max(pad.getHeight() - 1, 0));
}

// The rows the corner names read in: just inside the spots the point takes in the corners (below
// the top ones, above the bottom ones), so a point parked in a corner leaves every name whole.
constexpr int kNameGap = 2;
int topNameY()
{
    return static_cast<int>(std::ceil(0.5f + 2.0f * kInset - kClearance)) + kNameGap;
}
int bottomNameY(float d)
{
    return static_cast<int>(std::floor(d + 0.5f - 2.0f * kInset + kClearance)) - kNameGap - kLabelHeight;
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

juce::Rectangle<float> XYPad::field() const
{
    const float c = innerWidth(*this);
    const float d = innerHeight(*this);
    const float left = 0.5f + kInset;
    const float right = c + 0.5f - kInset;
    const float top = 0.5f + kInset;
    const float bottom = d + 0.5f - kInset;
    if (right <= left || bottom <= top)
        return juce::Rectangle<float>(0.5f + 0.5f * c, 0.5f + 0.5f * d, 0.0f, 0.0f);
    return { left, top, right - left, bottom - top };
}

juce::Point<float> XYPad::dotCentre() const
{
    const juce::Rectangle<float> f = field();
    return { f.getX() + valueAt(xIndex) * f.getWidth(), f.getBottom() - valueAt(yIndex) * f.getHeight() };
}

void XYPad::paint(juce::Graphics& g)
{
    const float c = innerWidth(*this);
    const float d = innerHeight(*this);
    const juce::Rectangle<float> box(0.5f, 0.5f, c, d);
    const juce::Colour ground(0xff0b0c0e);
    g.setColour(ground);
    g.fillRoundedRectangle(box, 4.0f);

    // The quarters of the field, across the whole pad.
    const juce::Rectangle<float> f = field();
    g.setColour(juce::Colour(0xff1a1d22));
    for (int k = 1; k <= 3 && !f.isEmpty(); ++k) {
        const float q = static_cast<float>(k) / 4.0f;
        g.fillRect(std::floor(f.getX() + q * f.getWidth()), box.getY(), 1.0f, box.getHeight());
        g.fillRect(box.getX(), std::floor(f.getY() + q * f.getHeight()), box.getWidth(), 1.0f);
    }

    // Each name on a patch of the ground, so no grid line runs through its letters.
    const juce::StringArray corner = currentLabels();
    if (corner.size() >= 4) {
        const juce::Font labelFont = font(9.5f, true);
        g.setFont(labelFont);
        // Each half the pad wide; a name's patch is as wide as its text.
        const int span = static_cast<int>(std::max(c - 12.0f, 0.0f));
        const int u = span / 2;
        const auto cell = [&](int i, int y) {
            const int text = static_cast<int>(std::ceil(labelFont.getStringWidthFloat(corner[i]))) + 1;
            const juce::Rectangle<int> half = i % 2 == 0 ? juce::Rectangle<int>(6, y, u, kLabelHeight)
                                                         : juce::Rectangle<int>(u + 6, y, span - u, kLabelHeight);
            return i % 2 == 0 ? half.withWidth(std::min(half.getWidth(), text)) : half.withLeft(std::max(half.getX(), half.getRight() - text));
        };
        // Bottom left, bottom right, top left, top right.
        const juce::Rectangle<int> cells[] = { cell(0, bottomNameY(d)), cell(1, bottomNameY(d)), cell(2, topNameY()),
                                               cell(3, topNameY()) };
        for (int i = 0; i < 4; ++i) {
            if (corner[i].isEmpty() || cells[i].isEmpty())
                continue;
            g.setColour(ground);
            g.fillRect(cells[i].expanded(2, 0));
            g.setColour(Colours::textDim);
            g.drawFittedText(corner[i], cells[i], i % 2 == 0 ? juce::Justification::centredLeft : juce::Justification::centredRight,
                             1, 0.7f);
        }
    }

    const juce::Point<float> at = dotCentre();
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x40)));
    g.fillEllipse(juce::Rectangle<float>(2.0f * kHaloRadius, 2.0f * kHaloRadius).withCentre(at));
    g.setColour(colour);
    g.fillEllipse(juce::Rectangle<float>(2.0f * kDotRadius, 2.0f * kDotRadius).withCentre(at));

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
    // A pad without room for the point has no position to offer: dividing by the field's size
    // would write NaN, which the store turns into the defaults.
    const juce::Rectangle<float> f = field();
    if (f.getWidth() <= 0.0f || f.getHeight() <= 0.0f || ctx.processor == nullptr)
        return;
    if (const int x = indexOf(xIndex); x >= 0)
        ctx.processor->uiSetParam(x, std::clamp((p.x - f.getX()) / f.getWidth(), 0.0f, 1.0f));
    if (const int y = indexOf(yIndex); y >= 0)
        ctx.processor->uiSetParam(y, std::clamp((f.getBottom() - p.y) / f.getHeight(), 0.0f, 1.0f));
    repaint();
}

} // namespace orrery::ui
