/*
 * Draws a vertical fader and turns mouse input into parameter writes by way of a normalised
 * position from 0 at the bottom to 1 at the top. travel and yOf define the geometry that both
 * painting and hit testing use, so they must stay in agreement. A press records dragStart, each
 * drag step computes the value afresh from it, and the release ends the edit. The parameter index
 * is looked up through currentIndex at each use, and a negative index means there is nothing to
 * control.
 */
#include "ui/pages/mixer/ParamFader.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

ParamFader::ParamFader(UiContext& context, std::function<int()> index, juce::Colour c)
    : ParamWidget(context, std::move(index))
    , colour(c)
{
}

// Leaves 15 for the value text and 8 at each end of the track, giving 69 for a height of 100. A
// very low fader yields 0, which callers must handle before dividing.
float ParamFader::travel() const
{
    const int h = getHeight();
    return static_cast<float>(std::max(h - std::min(h, 15) - 16, 0));
}

float ParamFader::yOf(float n) const
{
    const float t = travel();
    return 8.0f + t - n * t;
}

float ParamFader::normalisedValue(int index) const
{
    return definition(index).toNormalised(storedValue(index));
}

void ParamFader::setNormalised(int index, float n)
{
    // The clamp lets drag and wheel pass positions beyond the ends; they simply stop there.
    write(index, definition(index).fromNormalised(std::clamp(n, 0.0f, 1.0f)));
}

void ParamFader::mouseDown(const juce::MouseEvent& e)
{
    const int i = currentIndex();
    if (pressIsNotAnEdit(e, i))
        return;
    dragStart = normalisedValue(i);
    dragging = true;
    beginDrag(i);
    const float y = static_cast<float>(e.getPosition().y);
    const float t = travel();
    // The thumb reaches 6 to either side of its centre, so a press on it never jumps. The jump
    // inverts yOf: with a travel of 69, y = 25.25 gives (77 - 25.25) / 69 = 0.75. It also replaces
    // dragStart, so a following drag continues from the pressed spot.
    if (std::abs(y - yOf(dragStart)) > 8.0f && !e.mods.isShiftDown() && t > 0.0f) {
        dragStart = std::clamp((8.0f + t - y) / t, 0.0f, 1.0f);
        dragging = dragMove([&](int index) { setNormalised(index, dragStart); });
    }
    repaint();
}

void ParamFader::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const float dy = static_cast<float>(std::lround(e.getDistanceFromDragStartY()));
    const float s = e.mods.isShiftDown() ? 6.0f : 1.0f;
    // The distance is measured from the press, not from the last event, so overshooting an end and
    // coming back doesn't shift the thumb against the pointer. Moving up 23 on a travel of 69 adds
    // a third of the range, or about 0.056 with shift. The lower limit of 1 avoids dividing by
    // zero. Once dragMove returns false, later moves are ignored.
    dragging = dragMove([&](int i) { setNormalised(i, dragStart - dy / std::max(travel() * s, 1.0f)); });
    repaint();
}

void ParamFader::mouseUp(const juce::MouseEvent&)
{
    endDrag();
    dragging = false;
    repaint();
}

void ParamFader::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!isPopupClick(e.mods))
        resetByDoubleClick([](int i) -> std::optional<float> { return definition(i).defaultValue; });
}

void ParamFader::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const int i = currentIndex();
    if (i < 0 || wheel.deltaY == 0.0f)
        return;
    // A wheel delta of 0.5 moves the fader by 0.02 of its range.
    setNormalised(i, normalisedValue(i) + wheel.deltaY * 0.04f);
    repaint();
}

void ParamFader::paint(juce::Graphics& g)
{
    const int i = currentIndex();
    const float w = static_cast<float>(getWidth());
    const int h = getHeight();
    const float x0 = 0.42f * w;
    const float cw = std::max(w - x0, 0.0f);
    const float cx = x0 + cw / 2.0f;
    const float t = travel();
    const float tw = std::min(cw + 10.0f, 26.0f);  // the thumb's width
    // The scale's labels end short of the thumb, so the one the thumb stands at stays whole.
    const float labelRight = std::max(cx - tw / 2.0f - 2.0f, 0.0f);

    if (i >= 0) {
        const ParamDef& d = definition(i);
        static const int levels[] = { 12, 6, 0, -6, -12, -24, -40, -60 };
        g.setFont(font(8.5f, false));
        for (int level : levels) {
            const float v = static_cast<float>(level);
            // Marks outside the parameter's own range are left out, as they would fall off the
            // track.
            if (v < d.min || v > d.max)
                continue;
            const float y = yOf(d.toNormalised(v));
            g.setColour(juce::Colour(level == 0 ? 0xb2dde2ea : 0x8c98a0ae));
            g.fillRect(cx - 9.0f, y, 4.0f, 1.0f);
            g.fillRect(cx + 5.0f, y, 4.0f, 1.0f);
            const juce::String text = level == -60 ? juce::String("-inf") : (level > 0 ? "+" : "") + juce::String(level);
            g.drawText(text, juce::Rectangle<float>(0.0f, y - 6.0f, labelRight, 12.0f), juce::Justification::centredRight);
        }
    }

    g.setColour(juce::Colour(0xff111316));
    g.fillRoundedRectangle(cx - 2.0f, 8.0f, 4.0f, t, 2.0f);

    // Without a parameter the thumb rests at the bottom and the fill has no height.
    const float yv = yOf(i >= 0 ? normalisedValue(i) : 0.0f);
    // The cast selects the overload that takes alpha from 0 to 255 instead of the one from 0 to 1.
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(isEnabled() ? 0xd9 : 0x4c)));
    g.fillRoundedRectangle(cx - 2.0f, yv, 4.0f, std::max(t + 8.0f - yv, 0.0f), 2.0f);

    const bool lit = dragging || isMouseOver();
    const juce::Rectangle<float> thumb(cx - tw / 2.0f, yv - 6.0f, tw, 12.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5a606c), 0.0f, thumb.getY(), juce::Colour(0xff2a2e35), 0.0f,
                                           thumb.getBottom(), false));
    g.fillRoundedRectangle(thumb, 2.5f);
    g.setColour(juce::Colour(0x99000000));
    g.drawRoundedRectangle(thumb, 2.5f, 1.0f);
    g.setColour(lit ? Colours::accent : juce::Colour(0xccffffff));
    g.fillRect(cx - tw / 2.0f + 3.0f, yv - 0.75f, tw - 6.0f, 1.5f);

    const int th = std::min(h, 14);
    g.setColour(lit ? Colours::accent : Colours::text);
    g.setFont(font(10.0f, true));
    const juce::String text = i < 0 ? juce::String("-") : juce::String(definition(i).format(storedValue(i)));
    g.drawText(text, 0, h - th, getWidth(), th, juce::Justification::centred);
}

} // namespace orrery::ui
