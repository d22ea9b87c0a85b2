/*
 * Draws four layer lanes, each with a zone shaped by four corner values, and lets the mouse drag
 * single corners or reset a lane by double-click. Corner values live in the parameter store and
 * are read afresh for each use. A press fixes the part, axis and lane it applies to; while a drag
 * runs, shownPart() and axis() return those fixed values, so the index helpers keep addressing the
 * same parameters. mouseDown() picks the corner, mouseDrag() writes it and mouseUp() closes the
 * gesture.
 */
#include "ui/pages/main/QuadzoneEditor.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/pages/layer/LayerSources.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orrery::ui {

namespace {

// Each axis has its own four corners in a row: axis 1, corner 2 is 57 + 4 + 2 = 63, and the three
// axes span 57 to 68.
constexpr int kCornerBase = 57;   // layer offset of the first zone corner (Fader, In)
constexpr int kZoneMixOn = 44;    // patch offsets
constexpr int kZoneMixMode = 45;
constexpr int kZoneMixFader = 46;
// Positions of the scale labels. The last sits at 127, the highest value, though its number reads
// 128.
constexpr int kScaleValues[] = { 0, 16, 32, 48, 64, 80, 96, 112, 127 };
constexpr const char* kScaleNumbers[] = { "0", "16", "32", "48", "64", "80", "96", "112", "128" };

} // namespace

QuadzoneEditor::QuadzoneEditor(UiContext& context)
    : ctx(context)
{
}

int QuadzoneEditor::shownPart() const
{
    // Stays on the part where the drag began, even if another part is selected meanwhile.
    return drag.running() ? dragPart : ctx.port->editedPart();
}

int QuadzoneEditor::axis() const
{
    if (drag.running())
        return dragAxis;
    const int part = shownPart();
    const float mode = loadParam(ctx.port->multi().params, patchParamIndex(part, kZoneMixMode));
    // The stored float is cut to a whole number and limited to the three axes, so the corner index
    // cannot run past their block.
    return std::clamp(static_cast<int>(mode), 0, 2);
}

int QuadzoneEditor::cornerIndex(int layer, int k) const
{
    return cornerIndexOf(shownPart(), axis(), layer, k);
}

int QuadzoneEditor::cornerIndexOf(int part, int onAxis, int layer, int k)
{
    return layerParamIndex(part, layer, kCornerBase + 4 * onAxis + k);
}

float QuadzoneEditor::corner(int layer, int k) const
{
    return loadParam(ctx.port->multi().params, cornerIndex(layer, k));
}

float QuadzoneEditor::xOf(float v) const
{
    // Maps 0..127 to the width between margins of 10. At a width of 274 the scale is 254 long and
    // 64 falls on 10 + 128 = 138. mouseDrag() holds the inverse.
    return 10.0f + v / 127.0f * static_cast<float>(std::max(getWidth() - 20, 0));
}

juce::Rectangle<float> QuadzoneEditor::laneRect(int layer) const
{
    // Four equal slots below the scale, each ending in a gap of 6. A height of 230 gives slots of
    // 50: lanes 44 high at 29, 79, 129 and 179.
    const float s = static_cast<float>(std::max(getHeight() - 30, 0)) / 4.0f;
    return { 10.0f, 29.0f + s * static_cast<float>(layer), static_cast<float>(std::max(getWidth() - 20, 0)),
             std::max(s - 6.0f, 0.0f) };
}

bool QuadzoneEditor::insideScale(float px) const
{
    // The right edge is excluded, so a corner at 127, which lies exactly on it, is grabbed from
    // its left side.
    return px >= 10.0f && px < static_cast<float>(std::max(getWidth() - 20, 0) + 10);
}

juce::String QuadzoneEditor::noteName(int note)
{
    // The note must not be negative, or the index leaves the table. The scale's ends give C-2 for
    // 0 and G8 for 127.
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Octave numbers put middle C (note 60) in octave 3.
    return juce::String(names[note % 12]) + juce::String(note / 12 - 2);
}

juce::StringArray QuadzoneEditor::scaleLabels() const
{
    juce::StringArray out;
    const bool notes = axis() == 1;
    for (std::size_t i = 0; i < std::size(kScaleValues); ++i)
        out.add(notes ? noteName(kScaleValues[i]) : juce::String(kScaleNumbers[i]));
    return out;
}

void QuadzoneEditor::mouseDown(const juce::MouseEvent& e)
{
    // Ending the old drag first makes axis() read the current mode again instead of the previous
    // drag's axis.
    drag.end();
    dragCorner = -1;
    choosingAmongEqual = false;
    const float px = e.position.x, py = e.position.y;
    if (!insideScale(px))
        return;
    // The zones of the part shown on the axis shown, while the part plays what it played at the
    // press. The second press of a double-click goes on with the part, the axis and the lane its
    // first press pressed, and what that named.
    switch (doubleClick.press(e.getNumberOfClicks(), "reset",
                              [this] { return ctx.namePart(ctx.port->editedPart()); })) {
    case DoubleClick::Press::first:
        firstAxis = axis();
        // Stays -1 when the press falls between lanes; a double-click there then has no corners to
        // reset.
        firstLane = -1;
        for (int l = 0; l < 4; ++l)
            if (const auto lane = laneRect(l); py >= lane.getY() && py < lane.getBottom())
                firstLane = l;
        break;
    case DoubleClick::Press::second: break;
    // dragCorner is already -1 here, so the movements that follow are ignored.
    case DoubleClick::Press::refused: return;
    }
    const int part = doubleClick.named().part;
    // Reads through the press's own part and axis. corner() would use the current ones, since no
    // drag is running yet, and these may differ on a second press.
    const auto at = [&](int l, int k) { return loadParam(ctx.port->multi().params, cornerIndexOf(part, firstAxis, l, k)); };
    float best = static_cast<float>(kPickRadius);
    for (int l = 0; l < 4; ++l) {
        const auto lane = laneRect(l);
        // Lanes accept presses up to 4 pixels outside their edges, so neighbours overlap by 2
        // pixels in the gap of 6.
        if (py < lane.getY() - 4.0f || py >= lane.getBottom() + 4.0f)
            continue;
        for (int k = 0; k < 4; ++k) {
            const float distance = std::abs(px - xOf(at(l, k)));
            // The strict comparison keeps the first of equally near corners: the lowest index in a
            // lane, and the upper lane in an overlap.
            if (distance < best) {
                best = distance;
                // Lane and corner in one number: lane 2, corner 3 is 11, taken apart again by / 4
                // and % 4.
                dragCorner = l * 4 + k;
            }
        }
    }
    if (dragCorner >= 0) {
        const int l = dragCorner / 4, k = dragCorner % 4;
        // As ties go to the lowest corner, a corner sharing its value can only be the next one up.
        choosingAmongEqual = (k < 3 && at(l, k + 1) == at(l, k));
        // The host's gesture on the corner picked (and on the one a first movement picks among
        // equal corners).
        dragAxis = firstAxis;
        // Axis and part are stored before begin(), because the helpers switch to them as soon as
        // the drag is running.
        dragPart = part;
        drag.begin(doubleClick.named(), { cornerIndexOf(part, firstAxis, l, k) });
    }
}

void QuadzoneEditor::mouseUp(const juce::MouseEvent&)
{
    drag.end();
}

void QuadzoneEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (dragCorner < 0)
        return;
    const int l = dragCorner / 4;
    int k = dragCorner % 4;
    const float span = static_cast<float>(std::max(getWidth() - 20, 0));
    // The inverse of xOf(); a view with no room for the scale gives 0 instead of dividing by zero.
    const float raw = span > 0.0f ? (e.position.x - 10.0f) / span * 127.0f : 0.0f;
    float v = std::clamp(static_cast<float>(std::round(raw)), 0.0f, 127.0f);

    // Corners sharing one value: the first movement to the right takes the highest of them.
    if (choosingAmongEqual && v != corner(l, k)) {
        choosingAmongEqual = false;
        // With corners 0, 0, 127, 127, a press at the left picks corner 0, which corner 1 would
        // hold at 0. Moving right therefore switches to corner 1; moving left keeps the lowest,
        // which is the one free to go down.
        if (v > corner(l, k)) {
            while (k < 3 && corner(l, k + 1) == corner(l, k))
                ++k;
            dragCorner = l * 4 + k;
        }
    }
    // Comes after the choice above, so that the gesture covers the corner that is really written.
    drag.include(cornerIndex(l, k));
    const bool moved = drag.move([&] {
        // The neighbours limit the value, which keeps the corners in rising order: between 30 and
        // 90, a drag to 100 writes 90.
        if (k > 0)
            v = std::max(v, corner(l, k - 1));
        if (k < 3)
            v = std::min(v, corner(l, k + 1));
        ctx.port->uiSetParam(cornerIndex(l, k), v);
    });
    if (!moved)
        dragCorner = -1;  // the part the press named was replaced: the drag has ended
    repaint();
}

void QuadzoneEditor::mouseDoubleClick(const juce::MouseEvent&)
{
    // The full range of the lane its first press pressed, on the part and the axis it showed,
    // while that part plays what it played then.
    static constexpr float kFullRange[4] = { 0.0f, 0.0f, 127.0f, 127.0f };
    std::vector<int> corners;
    // The loop does not run when firstLane is -1, which leaves the list empty.
    for (int k = 0; k < 4 && firstLane >= 0; ++k)
        corners.push_back(cornerIndexOf(doubleClick.named().part, firstAxis, firstLane, k));
    doubleClick.edit(corners, [&] {
        for (std::size_t k = 0; k < corners.size(); ++k)
            ctx.port->uiSetParam(corners[k], kFullRange[k]);
    });
    // The second press may have picked a corner of its own; dropping it keeps further movement of
    // that press from undoing the reset.
    dragCorner = -1;
    choosingAmongEqual = false;
    repaint();
}

void QuadzoneEditor::paint(juce::Graphics& g)
{
    const int part = ctx.port->editedPart();
    const ParamStore& store = ctx.port->multi().params;
    const int H = getHeight();

    // Scale labels.
    g.setColour(Colours::textDim);
    g.setFont(font(10.5f, false));
    // From a height of 28 the strip is 20 high with its middle at 14, which keeps the labels above
    // the lanes that start at 29.
    const float stripH = static_cast<float>(std::min(std::max(H - 8, 0), 20));
    const float stripMid = 4.0f + stripH / 2.0f;
    const auto labels = scaleLabels();
    for (std::size_t i = 0; i < std::size(kScaleValues); ++i) {
        const float x = xOf(static_cast<float>(kScaleValues[i]));
        g.drawText(labels[static_cast<int>(i)], juce::Rectangle<float>(x - 20.0f, stripMid - 9.0f, 40.0f, 18.0f),
                   juce::Justification::centred, false);
    }

    const bool on = loadParam(store, patchParamIndex(part, kZoneMixOn)) >= 0.5f;
    // The same colour in both states, with less opacity while the zone mix is off, so the zones
    // remain readable.
    const juce::Colour fill(on ? 0x593fd0b0u : 0x1f3fd0b0u);
    const juce::Colour outline = on ? juce::Colour(0xff3fd0b0) : juce::Colour(0xff3fd0b0).withAlpha(static_cast<juce::uint8>(102));

    for (int l = 0; l < 4; ++l) {
        const auto lane = laneRect(l);
        g.setColour(juce::Colour(0xff10141b));
        g.fillRect(lane);
        if (lane.getHeight() > 0.0f) {
            g.setColour(juce::Colour(0xff1d2430));
            for (int v = 16; v <= 112; v += 16)
                g.fillRect(juce::Rectangle<float>(std::floor(xOf(static_cast<float>(v))), lane.getY(), 1.0f,
                                                  lane.getHeight()));
        }
        // Corners 0 and 3 sit on the lane's floor, 1 and 2 at its top, so the outline rises from 0
        // to 1, stays full to 2 and falls to 3. Equal neighbours give an upright edge.
        juce::Path zone;
        zone.startNewSubPath(xOf(corner(l, 0)), lane.getBottom());
        zone.lineTo(xOf(corner(l, 1)), lane.getY());
        zone.lineTo(xOf(corner(l, 2)), lane.getY());
        zone.lineTo(xOf(corner(l, 3)), lane.getBottom());
        zone.closeSubPath();
        g.setColour(fill);
        g.fillPath(zone);
        g.setColour(outline);
        g.strokePath(zone, juce::PathStrokeType(1.5f));

        g.setColour(juce::Colours::white);
        g.setFont(font(13.0f, true));
        g.drawText(juce::String("Layer ") + kLayerLetters[l] + ":  " + layerSourceName(ctx, part, l),
                   lane, juce::Justification::centred, true);
    }

    // The fader line belongs to axis 0 alone, the one whose scale it shares; it crosses all four
    // lanes at the fader's value.
    if (axis() < 1) {
        const float x = xOf(loadParam(store, patchParamIndex(part, kZoneMixFader)));
        const float top = laneRect(0).getY();
        const float bottom = laneRect(3).getBottom();
        g.setColour(Colours::accent);
        g.fillRect(juce::Rectangle<float>(x - 1.0f, top, 2.0f, std::max(bottom - top, 0.0f)));
    }
}

} // namespace orrery::ui
