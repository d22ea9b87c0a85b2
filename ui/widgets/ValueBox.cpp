/*
 * Shows one parameter as text in a box under its label and edits it by vertical drag. The press
 * keeps the plain value in dragStart, moves write an offset from it through the base's drag, and
 * the release ends that drag; a double-click writes the definition's default.
 */
#include "ui/widgets/ValueBox.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>

namespace orrery::ui {

ValueBox::ValueBox(UiContext& context, std::function<int()> index, juce::String labelText)
    : ParamWidget(context, std::move(index))
    , label(std::move(labelText))
{
}

void ValueBox::mouseDown(const juce::MouseEvent& e)
{
    const int i = currentIndex();
    if (pressIsNotAnEdit(e, i))
        return;
    dragStart = storedValue(i);
    beginDrag(i);
}

void ValueBox::mouseDrag(const juce::MouseEvent& e)
{
    // Holding ctrl during a drag suspends the writes without ending the drag.
    if (isPopupClick(e.mods))
        return;
    dragMove([&](int i) {
        const ParamDef& d = definition(i);
        // Fractional kinds cross their range in 300 pixels, so 0 to 60 moves 0.2 a pixel; others
        // take 6 pixels a unit, so 12 pixels up adds 2. Up counts as negative distance, hence the
        // subtraction below.
        const float step = ParamKind::keepsFractions(d.kind) ? (d.max - d.min) / 300.0f : 1.0f / 6.0f;
        write(i, dragStart - static_cast<float>(e.getDistanceFromDragStartY()) * step);
    });
    repaint();
}

void ValueBox::mouseUp(const juce::MouseEvent&)
{
    endDrag();
}

void ValueBox::mouseDoubleClick(const juce::MouseEvent&)
{
    resetByDoubleClick([](int i) -> std::optional<float> { return definition(i).defaultValue; });
}

void ValueBox::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int lh = std::min(h, 13);
    g.setColour(Colours::textDim);
    g.setFont(font(10.5f, false));
    g.drawText(label, 0, 0, w, lh, juce::Justification::centred, true);

    const juce::Rectangle<float> box(0.5f, static_cast<float>(lh) + 0.5f, static_cast<float>(std::max(w - 1, 0)),
                                     static_cast<float>(std::max(h - lh - 1, 0)));
    g.setColour(Colours::knobTrack);
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(Colours::panelEdge);
    g.drawRoundedRectangle(box, 3.0f, 1.0f);

    const int i = currentIndex();
    g.setColour(Colours::accent);
    g.setFont(font(12.5f, true));
    g.drawFittedText(i < 0 ? juce::String("-") : juce::String::fromUTF8(definition(i).format(storedValue(i)).c_str()),
                     box.toNearestInt(), juce::Justification::centred, 1, 0.7f);
}

} // namespace orrery::ui
