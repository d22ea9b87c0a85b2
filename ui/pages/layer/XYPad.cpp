#include "ui/pages/layer/XYPad.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/widgets/PopupClick.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// The room kept clear between the two names of a row, and from the pad's sides.
constexpr int kNameSpacing = 8;
constexpr int kNameMargin = 6;

// The width a name takes in the font: its text and a pixel to spare.
int nameWidth(const juce::Font& f, const juce::String& text)
{
    return static_cast<int>(std::ceil(f.getStringWidthFloat(text))) + 1;
}

// The name as it fits `width`: whole, or cut after a character and ended with "…". Never squeezed.
juce::String shortened(const juce::Font& f, const juce::String& text, int width)
{
    if (nameWidth(f, text) <= width)
        return text;
    const juce::String dots = juce::String::charToString(0x2026);
    for (int n = text.length(); --n > 0;) {
        const juce::String cut = text.substring(0, n).trimEnd() + dots;
        if (nameWidth(f, cut) <= width)
            return cut;
    }
    return {};
}

// How the width of a row is shared by its two names: each its own when both fit; else a name
// shorter than half keeps its width and the other takes the rest; else half each.
std::pair<int, int> shares(int left, int right, int room)
{
    if (left + right <= room)
        return { left, right };
    const int half = room / 2;
    if (left <= half)
        return { left, room - left };
    if (right <= half)
        return { room - right, right };
    return { half, room - half };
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
    if (i < 0 || ctx.port == nullptr)
        return 0.0f;
    return loadParam(ctx.port->multi().params, i);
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

    // Each name on a patch of the ground, so no grid line runs through its letters. The two names
    // of a row share its width with room between them; one too long for its share is shortened
    // with "…", at the font's own width.
    const juce::StringArray corner = currentLabels();
    if (corner.size() >= 4) {
        const juce::Font labelFont = font(9.5f, true);
        g.setFont(labelFont);
        const int span = static_cast<int>(std::max(c - 2.0f * kNameMargin, 0.0f));
        // Bottom left and right, then top left and right.
        for (int row = 0; row < 2; ++row) {
            const int y = row == 0 ? bottomNameY(d) : topNameY();
            const juce::String& leftName = corner[2 * row];
            const juce::String& rightName = corner[2 * row + 1];
            const auto [leftRoom, rightRoom] = shares(leftName.isEmpty() ? 0 : nameWidth(labelFont, leftName),
                                                      rightName.isEmpty() ? 0 : nameWidth(labelFont, rightName),
                                                      std::max(span - kNameSpacing, 0));
            for (const bool left : { true, false }) {
                const juce::String text = shortened(labelFont, left ? leftName : rightName, left ? leftRoom : rightRoom);
                if (text.isEmpty())
                    continue;
                const int w = nameWidth(labelFont, text);
                const juce::Rectangle<int> cell(left ? kNameMargin : kNameMargin + span - w, y, w, kLabelHeight);
                g.setColour(ground);
                g.fillRect(cell.expanded(2, 0));
                g.setColour(Colours::textDim);
                g.drawText(text, cell, left ? juce::Justification::centredLeft : juce::Justification::centredRight, false);
            }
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
    if (ctx.port == nullptr)
        return;
    // The pair the pad shows at the press, while what holds them plays what it played then.
    dragX = indexOf(xIndex);
    dragY = indexOf(yIndex);
    drag.begin(ctx.nameParam(dragX >= 0 ? dragX : dragY), { dragX, dragY });
    setFrom(e.position);
}

void XYPad::mouseDrag(const juce::MouseEvent& e)
{
    if (!popupPress)
        setFrom(e.position);
}

void XYPad::mouseUp(const juce::MouseEvent&)
{
    popupPress = false;
    drag.end();
}

void XYPad::setFrom(juce::Point<float> p)
{
    // A pad without room for the point has no position to offer: dividing by the field's size
    // would write NaN, which the store turns into the defaults.
    const juce::Rectangle<float> f = field();
    if (f.getWidth() <= 0.0f || f.getHeight() <= 0.0f || ctx.port == nullptr)
        return;
    drag.move([&] {
        if (dragX >= 0)
            ctx.port->uiSetParam(dragX, std::clamp((p.x - f.getX()) / f.getWidth(), 0.0f, 1.0f));
        if (dragY >= 0)
            ctx.port->uiSetParam(dragY, std::clamp((f.getBottom() - p.y) / f.getHeight(), 0.0f, 1.0f));
    });
    repaint();
}

} // namespace orrery::ui
