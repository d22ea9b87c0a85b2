/*
 * A small rotary control that edits one parameter by dragging and resets it by double-click.
 * Dragging works on the normalised 0 to 1 scale, and the parameter's definition converts to and
 * from the stored value. angleOf() serves the track, the value arc and the pointer, which keeps
 * the three lined up.
 */
#include "ui/pagekit/MiniKnob.h"

#include "ui/look/Colours.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui::pagekit {

namespace {

constexpr float kPi = juce::MathConstants<float>::pi;

float angleOf(float n)
{
    // Angles run clockwise from straight up: 0 gives -135 degrees, 0.5 gives 0 and 1 gives 135,
    // leaving the gap at the bottom.
    return -0.75f * kPi + n * 1.5f * kPi;
}

} // namespace

MiniKnob::MiniKnob(UiContext& context, std::function<int()> index, juce::Colour knobColour)
    : ParamWidget(context, std::move(index))
    , colour(knobColour)
{
    setRepaintsOnMouseActivity(true);
}

void MiniKnob::updateTip()
{
    const int i = currentIndex();
    // Without a parameter the previous tooltip stays as it was.
    if (i < 0)
        return;
    const ParamDef& d = definition(i);
    setTooltip(juce::String::fromUTF8(d.name.c_str()) + ": " + juce::String::fromUTF8(d.format(storedValue(i)).c_str()));
}

void MiniKnob::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    updateTip();
    repaint();
}

void MiniKnob::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void MiniKnob::mouseDown(const juce::MouseEvent& e)
{
    const int i = currentIndex();
    if (pressIsNotAnEdit(e, i))
        return;
    // The start is kept as a normalised position, so equal travel turns the knob equally whatever
    // the parameter's scale.
    dragStart = definition(i).toNormalised(storedValue(i));
    dragging = true;
    beginDrag(i);
}

void MiniKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // Pixels for the full turn: 30 pixels move the knob by 0.2, or by 0.0375 with shift.
    const float q = e.mods.isShiftDown() ? 800.0f : 150.0f;
    const float travel = static_cast<float>(e.getDistanceFromDragStartX() - e.getDistanceFromDragStartY());
    dragging = dragMove(
        [&](int i) { write(i, definition(i).fromNormalised(std::clamp(dragStart + travel / q, 0.0f, 1.0f))); });
    // This comes after the write, so the tooltip reads the newly stored value.
    updateTip();
    repaint();
}

void MiniKnob::mouseUp(const juce::MouseEvent&)
{
    endDrag();
    dragging = false;
    repaint();
}

void MiniKnob::mouseDoubleClick(const juce::MouseEvent&)
{
    resetByDoubleClick([](int i) -> std::optional<float> { return definition(i).defaultValue; });
}

void MiniKnob::paint(juce::Graphics& g)
{
    const int i = currentIndex();
    if (i < 0)
        return;
    const float n = definition(i).toNormalised(storedValue(i));
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float side = std::min(w, h) - 2.0f;
    const float left = w / 2.0f - side / 2.0f;
    const float top = h / 2.0f - side / 2.0f;
    const float radius = side / 2.0f - 1.5f;
    const juce::PathStrokeType stroke(2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc(w / 2.0f, h / 2.0f, radius, radius, 0.0f, angleOf(0.0f), angleOf(1.0f), true);
    g.setColour(Colours::knobTrack);
    g.strokePath(track, stroke);
    if (n > 0.001f) {
        juce::Path value;
        value.addCentredArc(w / 2.0f, h / 2.0f, radius, radius, 0.0f, angleOf(0.0f), angleOf(n), true);
        g.setColour(isEnabled() ? colour : Colours::textDim);
        g.strokePath(value, stroke);
    }

    // In a 32 by 32 knob side is 30, so the body is inset by 7.2 and 15.6 across, well inside the
    // arc's radius of 13.5.
    const float k = 0.24f * side;
    const float d = std::max(side - 2.0f * k, 0.0f);
    const juce::Rectangle<float> body(left + k, top + k, d, d);
    g.setColour(hover || dragging ? Colours::knobBody.brighter(0.15f) : Colours::knobBody);
    g.fillEllipse(body);

    const float a = angleOf(n);
    const juce::Point<float> c = body.getCentre();
    g.setColour(juce::Colour(0xd9ffffff));
    // Sine for x and minus cosine for y match angles measured from the top with y growing
    // downwards; at 0.5 the pointer stands upright.
    g.drawLine(c.x, c.y, c.x + 0.45f * d * std::sin(a), c.y - 0.45f * d * std::cos(a), 1.5f);
}

} // namespace orrery::ui::pagekit
