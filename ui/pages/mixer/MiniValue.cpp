/*
 * Lets vertical drags, wheel movements and double-clicks on a small number box change one
 * parameter. A drag computes every value from the one stored at the press and the whole distance
 * since, so small movements add up. The value shown is read from storage at each paint; only the
 * drag's start and its running state are kept here.
 */
#include "ui/pages/mixer/MiniValue.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

MiniValue::MiniValue(UiContext& context, std::function<int()> index, juce::Colour c)
    : ParamWidget(context, std::move(index))
    , colour(c)
{
}

void MiniValue::mouseDown(const juce::MouseEvent& e)
{
    const int i = currentIndex();
    if (pressIsNotAnEdit(e, i))
        return;
    dragStart = storedValue(i);
    beginDrag(i);
    dragging = true;
}

void MiniValue::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const float dy = static_cast<float>(std::lround(e.getDistanceFromDragStartY()));
    // Upward distances are negative, so subtracting raises the value: from 64, 10 pixels up gives
    // 69, or 65 with shift. Once dragMove() returns false, later movements are ignored until a new
    // press.
    dragging = dragMove([&](int i) { write(i, dragStart - dy * (e.mods.isShiftDown() ? 0.1f : 0.5f)); });
    repaint();
}

void MiniValue::mouseUp(const juce::MouseEvent&)
{
    endDrag();
    dragging = false;
    repaint();
}

void MiniValue::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!isPopupClick(e.mods))
        resetByDoubleClick([](int i) -> std::optional<float> { return definition(i).defaultValue; });
}

void MiniValue::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const int i = currentIndex();
    if (i < 0 || wheel.deltaY == 0.0f)
        return;  // a sideways trackpad scroll changes nothing
    // Only the direction counts; a large deltaY still moves by 1.
    write(i, storedValue(i) + (wheel.deltaY > 0.0f ? 1.0f : -1.0f));
    repaint();
}

juce::String MiniValue::text() const
{
    const int i = currentIndex();
    return i < 0 ? juce::String("-") : juce::String(static_cast<int>(std::lround(storedValue(i))));
}

void MiniValue::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Rectangle<float> box(0.5f, 1.0f, std::max(w - 1.0f, 0.0f), std::max(h - 2.0f, 0.0f));
    g.setColour(juce::Colour(0xff111316));
    g.fillRoundedRectangle(box, 2.5f);
    // The highlight stays during a drag even when the pointer leaves the box.
    g.setColour(isMouseOver() || dragging ? colour : juce::Colour(0xff4b4f5a));
    g.drawRoundedRectangle(box, 2.5f, 1.0f);
    g.setColour(Colours::text);
    g.setFont(font(10.5f, true));
    g.drawText(text(), juce::Rectangle<float>(0.5f, 1.0f, w - 1.0f, h - 2.0f), juce::Justification::centred);
}

} // namespace orrery::ui
