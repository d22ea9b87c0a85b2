/*
 * Turns presses, drags and the wheel into a travel position from 0 to 1, writes the matching plain
 * value to one parameter, and draws the position as a fader cap or a pointer. Reads and writes
 * meet in normalised and setNormalisedAt, which map the travel through the parameter's definition
 * or, for a raw rack-slot value, through the range of the effect parameter behind it. A press
 * stores its position in dragStart, moves are measured from there, and the release ends the
 * gesture. Painting reads the parameter afresh.
 */
#include "ui/widgets/ParamSlider.h"

#include "ui/context/SlotParam.h"
#include "engine/processor/EditorPort.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

constexpr float kTrackInset = 8.0f;
constexpr float kJumpDistance = 0.06f;

} // namespace

ParamSlider::ParamSlider(UiContext& context, std::function<int()> index, juce::String labelText, bool isVertical,
                         Style drawingStyle, juce::Colour sliderColour)
    : ParamWidget(context, std::move(index))
    , label(std::move(labelText))
    , vertical(isVertical)
    , style(drawingStyle)
    , colour(sliderColour)
{
    // The caption turns into the value on hover, and no enter or exit handler here asks for that
    // repaint.
    setRepaintsOnMouseActivity(true);
}

float ParamSlider::normalised() const
{
    const int i = currentIndex();
    if (i < 0)
        return 0.0f;
    const ParamDef& d = definition(i);
    if (d.kind != ParamKind::FxValue)
        return d.toNormalised(storedValue(i));
    const fx::FxParamInfo* p = slotEffectParam(ctx.port->multi().params, i);
    if (p == nullptr)
        return 0.0f;
    // Linear over the effect's range: with min 20 and max 220 a stored 70 gives 0.25. The floor on
    // the divisor keeps an empty range from dividing by zero.
    const float n = (storedValue(i) - p->min) / std::max(p->max - p->min, 0.000001f);
    // std::clamp passes a NaN through, so it is caught first.
    return std::isnan(n) ? 0.0f : std::clamp(n, 0.0f, 1.0f);
}

void ParamSlider::setNormalised(float x)
{
    setNormalisedAt(currentIndex(), x);
}

void ParamSlider::setNormalisedAt(int i, float x)
{
    if (i < 0)
        return;
    x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    const ParamDef& d = definition(i);
    if (d.kind != ParamKind::FxValue) {
        write(i, d.fromNormalised(x));
        return;
    }
    // The inverse of the raw branch in normalised: 0.25 on 20 to 220 writes 70. With no effect
    // parameter behind the slot nothing is written.
    if (const fx::FxParamInfo* p = slotEffectParam(ctx.port->multi().params, i))
        write(i, p->min + (p->max - p->min) * x);
}

void ParamSlider::mouseDown(const juce::MouseEvent& e)
{
    const int i = currentIndex();
    if (pressIsNotAnEdit(e, i))
        return;
    dragging = true;
    dragStart = normalised();
    beginDrag(i);
    // 16 is the inset at both ends, so t matches the position paint draws. At width 116 a press at
    // x 58 gives 0.5, which jumps from 0.4 but not from 0.45.
    const float track = static_cast<float>(std::max(getWidth() - 16, 1));
    const float t = (e.position.x - kTrackInset) / track;
    if (std::abs(t - dragStart) > kJumpDistance && !e.mods.isShiftDown()) {
        dragging = dragMove([&](int index) { setNormalisedAt(index, t); });
        // Read back, because t lies outside 0 to 1 when the press lands in the inset.
        dragStart = normalised();
    }
    repaint();
}

void ParamSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const float track = static_cast<float>(std::max(getWidth() - 16, 1));
    const float f = e.mods.isShiftDown() ? 0.2f : 1.0f;
    // Measured from the press, not the last move: on a 100 pixel track 30 pixels right adds 0.3,
    // or 0.06 with shift.
    const float x = dragStart + static_cast<float>(e.getDistanceFromDragStartX()) / track * f;
    // False once the drag can no longer write, so later moves return early.
    dragging = dragMove([&](int i) { setNormalisedAt(i, x); });
    repaint();
}

void ParamSlider::mouseUp(const juce::MouseEvent&)
{
    endDrag();
    dragging = false;
    repaint();
}

void ParamSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    resetByDoubleClick([](int i) -> std::optional<float> {
        // A raw effect value has no default of its own in the slot.
        if (definition(i).kind == ParamKind::FxValue)
            return std::nullopt;
        return definition(i).defaultValue;
    });
}

void ParamSlider::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (currentIndex() < 0 || wheel.deltaY == 0.0f)
        return;  // a sideways trackpad scroll moves nothing
    setNormalised(normalised() + 0.05f * wheel.deltaY);
    repaint();
}

void ParamSlider::paint(juce::Graphics& g)
{
    const int i = currentIndex();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float lh = label.isNotEmpty() ? std::min(h, 15.0f) : 0.0f;
    const float length = std::max(w - 16.0f, 0.0f);
    const float height = std::max(h - lh - 4.0f, 0.0f);
    const float vx = kTrackInset + normalised() * length;

    if (style == Style::Pointer) {
        const float ly = 2.0f + height / 2.0f + 4.0f;
        g.setColour(juce::Colour(0xff2c3444));
        g.fillRect(kTrackInset, ly, length, 2.0f);
        // A bipolar bar grows from the middle: at width 216 the track is 200 long, so 0.25 puts vx
        // at 58 and the bar runs from there to 108.
        const float origin = i >= 0 && definition(i).bipolar ? kTrackInset + length / 2.0f : kTrackInset;
        g.setColour(colour);
        g.fillRect(std::min(vx, origin), ly, std::abs(vx - origin), 2.0f);

        juce::Path pointer;
        pointer.addTriangle(vx, ly - 11.0f, vx - 8.0f, ly + 2.0f, vx + 8.0f, ly + 2.0f);
        g.setColour(juce::Colour(0xff191c24));
        g.fillPath(pointer);
        g.setColour(colour);
        g.strokePath(pointer, juce::PathStrokeType(1.6f, juce::PathStrokeType::mitered));
    } else {
        g.setColour(juce::Colour(0xff0d0f13));
        g.fillRoundedRectangle(7.0f, height / 2.0f - 1.0f, length + 2.0f, 6.0f, 2.0f);
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0xcc)));
        g.fillRect(kTrackInset, height / 2.0f, std::max(vx - kTrackInset, 0.0f), 4.0f);

        const juce::Rectangle<float> cap(vx - 6.0f, 3.0f, 12.0f, height - 2.0f);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe9edf2), 0.0f, cap.getY(), juce::Colour(0xff8d939c),
                                               0.0f, cap.getBottom(), false));
        g.fillRoundedRectangle(cap, 2.5f);
        g.setColour(juce::Colour(0x99000000));
        g.drawRoundedRectangle(cap, 2.5f, 1.0f);
        g.setColour(juce::Colour(0xff3a3f48));
        g.fillRect(vx - 0.75f, 5.0f, 1.5f, height - 6.0f);
    }

    if (label.isEmpty())
        return;
    const bool active = dragging || isMouseOver();
    juce::String caption = label;
    if (active && i >= 0)
        caption = definition(i).kind == ParamKind::FxValue
                      ? juce::String(fmtDisplay("%.2f", static_cast<double>(storedValue(i))))
                      : juce::String::fromUTF8(definition(i).format(storedValue(i)).c_str());
    g.setColour(active ? colour : juce::Colour(0xd9dde2ea));
    g.setFont(font(11.5f, true));
    g.drawFittedText(caption, 0, juce::roundToInt(h - lh), getWidth(), juce::roundToInt(lh),
                     juce::Justification::centred, 1, 0.7f);
}

} // namespace orrery::ui
