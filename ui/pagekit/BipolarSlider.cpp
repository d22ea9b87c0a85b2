/*
 * Edits one parameter by drag, wheel or double-click and paints it as a bar growing from the
 * centre. Every handler asks currentIndex() anew, and a negative index means there is no parameter
 * to look up. A press records the stored value, moves are worked out from that value, and the
 * release closes the drag that beginDrag opened. geometry() turns the stored value into pixels for
 * both paint() and textArea(), so the bar and the text placement agree.
 */
#include "ui/pagekit/BipolarSlider.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui::pagekit {

namespace {

// Shared by textArea() and paint(), so the text is measured at the size it is drawn.
constexpr float kFontHeight = 11.0f;
constexpr float kMinTextScale = 0.8f;  // how far the text may be squeezed to stay in its half

} // namespace

BipolarSlider::BipolarSlider(UiContext& context, std::function<int()> index, juce::Colour barColour)
    : ParamWidget(context, std::move(index))
    , colour(barColour)
{
    setRepaintsOnMouseActivity(true);
}

juce::String BipolarSlider::percentText(float value)
{
    // The sign is chosen from the rounded number, so a tiny amount that rounds to zero shows no
    // plus or minus. A negative number brings its own minus.
    const int p = static_cast<int>(roundParamValue(value * 100.0f));
    if (p == 0)
        return "0%";
    return (p > 0 ? "+" : "") + juce::String(p) + "%";
}

void BipolarSlider::mouseDown(const juce::MouseEvent& e)
{
    const int i = currentIndex();
    if (pressIsNotAnEdit(e, i))
        return;
    // Moves add their whole travel to this value, so rounding or the centre catch in one move does
    // not build up in the next.
    dragStart = storedValue(i);
    dragging = true;
    beginDrag(i);
}

void BipolarSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // The result becomes the flag: once dragMove answers false, further moves do nothing until a
    // new press.
    dragging = dragMove([&](int i) {
        const ParamDef& d = definition(i);
        const float r = d.max - d.min;
        const float centre = d.min + r / 2.0f;
        const bool fine = e.mods.isShiftDown();
        const float travel = static_cast<float>(e.getDistanceFromDragStartX() - e.getDistanceFromDragStartY());
        // Travel counts up as positive because y grows downwards. With a range of -1 to 1 and a
        // width of 100, 25 pixels to the right add 0.5, or 0.075 with shift.
        float v = dragStart + travel * r / static_cast<float>(std::max(getWidth(), 40)) * (fine ? 0.15f : 1.0f);
        // Shift turns the catch off, so values right beside the centre can still be set.
        if (!fine && std::abs(v - centre) < 0.015f * r)
            v = centre;
        write(i, std::clamp(v, d.min, d.max));
    });
    repaint();
}

void BipolarSlider::mouseUp(const juce::MouseEvent&)
{
    endDrag();
    dragging = false;
    repaint();
}

void BipolarSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    resetByDoubleClick([](int i) -> std::optional<float> { return definition(i).defaultValue; });
}

void BipolarSlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheelScrollsParent) {
        juce::Component::mouseWheelMove(e, wheel);  // on to the nearest enabled ancestor
        return;
    }
    const int i = currentIndex();
    if (i < 0 || wheel.deltaY == 0.0f)
        return;  // a sideways trackpad scroll moves nothing
    const ParamDef& d = definition(i);
    const float r = d.max - d.min;
    // The step ignores how far the wheel turned and uses its direction alone: 0.02 per event on a
    // range of -1 to 1, or 0.004 with shift.
    const float s = r * (e.mods.isShiftDown() ? 0.002f : 0.01f);
    write(i, std::clamp(storedValue(i) + (wheel.deltaY > 0.0f ? s : -s), d.min, d.max));
    repaint();
}

BipolarSlider::Geometry BipolarSlider::geometry() const
{
    Geometry r;
    const float bw = static_cast<float>(std::max(getWidth() - 1, 0));
    const float frameH = static_cast<float>(std::max(getHeight() - 4, 0));
    r.frame = { 0.5f, 2.0f, bw, frameH };
    const float iw = std::max(bw - 4.0f, 0.0f);
    r.innerHeight = std::max(frameH - 4.0f, 0.0f);
    r.centreX = iw / 2.0f + 2.5f;
    r.valueX = r.centreX;
    const int i = currentIndex();
    if (i < 0)
        return r;
    const ParamDef& d = definition(i);
    const float v = storedValue(i);
    // An empty range gives the centre instead of a division by zero. On -1 to 1 a value of 0.5
    // gives position 0.5; at width 101 the inner width is 96 and valueX is 50.5 + 24 = 74.5.
    r.position = d.max > d.min ? std::clamp((v - d.min) * 2.0f / (d.max - d.min) - 1.0f, -1.0f, 1.0f) : 0.0f;
    r.valueX = r.centreX + iw * r.position / 2.0f;
    return r;
}

juce::Rectangle<float> BipolarSlider::textArea() const
{
    const Geometry r = geometry();
    const int i = currentIndex();
    if (i < 0)
        return r.frame;
    // The half without the bar: left of the centre for zero and above, right of it below zero.
    constexpr float kAir = 3.0f;
    const juce::Rectangle<float> half
        = r.position < 0.0f ? r.frame.withLeft(r.centreX + 0.5f + kAir).withTrimmedRight(kAir)
                            : r.frame.withRight(r.centreX - 0.5f - kAir).withTrimmedLeft(kAir);
    const float textWidth = font(kFontHeight, true).getStringWidthFloat(percentText(storedValue(i)));
    // The half is kept if the text fits at its tightest squeeze. At width 101 a half is 43.5 wide:
    // text of 50 needs 40 and stays, text of 60 needs 48 and takes the whole frame.
    return textWidth * kMinTextScale <= half.getWidth() ? half : r.frame;
}

void BipolarSlider::paint(juce::Graphics& g)
{
    const Geometry r = geometry();
    const juce::Rectangle<float> frame = r.frame;
    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(frame, 3.0f);
    g.setColour(isMouseOver() || dragging ? juce::Colour(0xff6f727b) : Colours::panelEdge);
    g.drawRoundedRectangle(frame, 3.0f, 1.0f);

    const int i = currentIndex();
    if (i < 0)
        return;

    const float iw = std::max(frame.getWidth() - 4.0f, 0.0f);
    const float ih = r.innerHeight;
    const float cx = r.centreX;
    const float vx = r.valueX;
    const juce::Colour c = isEnabled() ? colour : Colours::textDim;

    if (vx != cx) {
        g.setGradientFill(juce::ColourGradient(c.withAlpha(static_cast<juce::uint8>(0xd9)), 0.0f, 4.0f,
                                               c.withAlpha(static_cast<juce::uint8>(0x73)), 0.0f, 4.0f + ih, false));
        g.fillRoundedRectangle(std::min(cx, vx), 4.0f, std::abs(vx - cx), ih, 2.0f);
    }
    g.setColour(juce::Colour(0x9998a0ae));
    g.fillRect(cx - 0.5f, 4.0f, 1.0f, ih);

    const bool marked = std::abs(r.position) > 0.001f;
    if (marked) {
        // The clamp keeps the two-pixel marker inside the frame at both ends: at width 101 and
        // full value it starts at 96.5, not 97.5.
        const float x = std::max(std::min(vx - 1.0f, iw + 0.5f), 2.5f);
        g.setColour(juce::Colour(0xe6ffffff));
        g.fillRect(x, 4.0f, 2.0f, ih);
    }
    g.setColour(marked ? Colours::text : Colours::textDim);
    g.setFont(font(kFontHeight, true));
    g.drawFittedText(percentText(storedValue(i)), textArea().toNearestInt(), juce::Justification::centred, 1,
                     kMinTextScale);
}

} // namespace orrery::ui::pagekit
