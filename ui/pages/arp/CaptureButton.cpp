/*
 * Draws a button that renders the edited part's pattern to a MIDI file, on a click or at the start
 * of a drag. Both paths go through ArpIO::writeCapture() and report its message with post(). The
 * dragged flag ties the mouse handlers together: mouseDown() clears it, mouseDrag() sets it once
 * the pointer has gone far enough, and mouseUp() leaves the press alone if it is set.
 */
#include "ui/pages/arp/CaptureButton.h"

#include "ui/look/Font.h"
#include "ui/pages/arp/ArpIO.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {
constexpr int kDragThreshold = 6;  // pixels before a press counts as a drag
}

CaptureButton::CaptureButton(UiContext& context)
    : ctx(context)
{
    // The false argument tells the drop target that it may not move the file, so the written
    // capture stays where it is.
    startExternalDrag = [this](const juce::File& file) {
        juce::DragAndDropContainer::performExternalDragDropOfFiles({ file.getFullPathName() }, false, this, nullptr);
    };
    // paint() picks its colours by isMouseOver(), so entering and leaving must trigger a repaint.
    setRepaintsOnMouseActivity(true);
}

void CaptureButton::post(const juce::String& text) const
{
    if (ctx.notify)
        ctx.notify(text);
}

void CaptureButton::mouseDown(const juce::MouseEvent&)
{
    dragged = false;
}

void CaptureButton::mouseDrag(const juce::MouseEvent& e)
{
    if (dragged || juce::roundToInt(e.position.getDistanceFrom(e.mouseDownPosition)) < kDragThreshold)
        return;
    // Set before the file is written, so further movement in this press neither renders nor drags
    // again, even when the write fails.
    dragged = true;
    juce::String message;
    const juce::File file = ArpIO::writeCapture(ctx, message);
    post(message);
    if (file.existsAsFile() && startExternalDrag)
        startExternalDrag(file);
}

void CaptureButton::mouseUp(const juce::MouseEvent& e)
{
    // A release outside the button cancels the click, so nothing is written.
    const bool inside = e.x >= 0 && e.x < getWidth() && e.y >= 0 && e.y < getHeight();
    if (dragged || !inside)
        return;
    juce::String message;
    const juce::File file = ArpIO::writeCapture(ctx, message);
    post(file.existsAsFile() ? message + "  (drag the button into your DAW)" : message);
}

void CaptureButton::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const bool over = isMouseOver();
    const juce::Colour c = juce::Colour(0xff9bdcac).withMultipliedBrightness(over ? 0.5f : 0.38f);
    const juce::Rectangle<float> box(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f));
    g.setGradientFill(juce::ColourGradient(c.brighter(0.08f), 0.0f, box.getY(), c.darker(0.15f), 0.0f, box.getBottom(), false));
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(juce::Colour(over ? 0xf26fdc8c : 0x996fdc8c));
    g.drawRoundedRectangle(box, 3.0f, 1.0f);

    // Three bars: a clip's lines.
    const float iconRight = std::min(w - 1.0f, 18.0f);
    // Spreads three bars from y = 6 to y = h - 7: at a height of 25 the gap is 6, giving 6, 12 and
    // 18.
    const float f = std::max(h - 13.0f, 0.0f) / 2.0f;
    g.setColour(juce::Colour(0x99ffffff));
    for (int i = 0; i < 3; ++i)
        g.fillRect(6.5f, 6.0f + f * static_cast<float>(i), std::max(iconRight - 12.0f, 0.0f), 1.2f);

    g.setColour(juce::Colours::white);
    g.setFont(font(11.0f, true));
    // With the full icon width of 18 this rounds 18.5 down to 18.
    const int textX = static_cast<int>(std::nearbyint(iconRight + 0.5f));  // halves to even
    const int textW = std::max(juce::roundToInt(w - 1.0f - iconRight) - 4, 0);
    g.drawFittedText("MIDI CAPTURE", textX, 0, textW, juce::roundToInt(h - 1.0f), juce::Justification::centred, 1, 0.7f);
}

} // namespace orrery::ui
