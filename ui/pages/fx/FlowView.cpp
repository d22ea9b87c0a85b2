/*
 * Draws the effect racks as a row of boxes joined by arrows and reports which one is pressed.
 * resized places the boxes from a fixed table, and rackAt and paint both work from those
 * rectangles, so the drawn and the pressable areas agree. The rack number is the common index into
 * names, spans, boxes, colours and slot counts. A press just calls onSelect; selectedRack, which
 * decides the highlight, is not changed here.
 */
#include "ui/pages/fx/FlowView.h"

#include "engine/processor/EditorPort.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/pages/fx/FxRacks.h"

#include <algorithm>

namespace orrery::ui {

namespace {

const char* const kShortNames[kNumEditorRacks] = { "A",     "B",     "C",     "D",     "AUX",   "COMMON",
                                                    "AUX 1", "AUX 2", "AUX 3", "AUX 4", "MASTER" };

// Box x (from the row's left) and width per rack; the row is 836 wide.
struct BoxSpan {
    int x, w;
};
// In rack order, like the names above. Wherever an arrow is drawn, the gap is 26 pixels; for
// example D ends at 139 + 40 = 179 and AUX starts at 205.
const BoxSpan kSpans[kNumEditorRacks] = { { 10, 40 },  { 53, 40 },  { 96, 40 },  { 139, 40 }, { 205, 74 }, { 305, 86 },
                                          { 507, 52 }, { 562, 52 }, { 617, 52 }, { 672, 52 }, { 750, 76 } };
constexpr BoxSpan kPartSpan { 417, 64 };
constexpr int kRowWidth = 836;

// Uses the colour already set on g. In a 26 pixel gap the line runs from 4 to 18 and the head from
// 16 to 22, so the two overlap and the tip stops 4 pixels short of the box.
void drawArrow(juce::Graphics& g, juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const float cy = static_cast<float>(a.getY() + a.getHeight() / 2);
    const float bx = static_cast<float>(b.getX());
    g.drawLine(static_cast<float>(a.getRight() + 4), cy, bx - 8.0f, cy, 1.2f);
    juce::Path head;
    head.addTriangle(bx - 4.0f, cy, bx - 10.0f, cy - 3.5f, bx - 10.0f, cy + 3.5f);
    g.fillPath(head);
}

} // namespace

FlowView::FlowView(UiContext& context, std::function<void(int)> select)
    : ctx(context)
    , onSelect(std::move(select))
{
}

void FlowView::resized()
{
    const int h = getHeight();
    // Centres the 28 pixel boxes below an 18 pixel strip at the top: a height of 80 gives 18 + (62
    // - 28) / 2 = 35.
    const int y = 18 + (std::max(0, h - 18) - 28) / 2;
    // Centres the fixed-width row. A view 900 wide gives 32; one narrower than 836 gives a
    // negative offset and cuts the row at both ends.
    const int ox = (getWidth() - kRowWidth) / 2;
    for (int i = 0; i < kNumEditorRacks; ++i)
        boxes[static_cast<std::size_t>(i)] = { ox + kSpans[i].x, y, kSpans[i].w, 28 };
    partBox = { ox + kPartSpan.x, y, kPartSpan.w, 28 };
}

int FlowView::rackAt(juce::Point<int> p) const
{
    for (int i = 0; i < kNumEditorRacks; ++i)
        if (boxes[static_cast<std::size_t>(i)].contains(p))
            return i;
    // Also the result for the PART box, which is not in the boxes array, so pressing it selects
    // nothing.
    return -1;
}

void FlowView::mouseDown(const juce::MouseEvent& e)
{
    const int rack = rackAt(e.getPosition());
    if (rack >= 0 && onSelect)
        onSelect(rack);
}

void FlowView::paint(juce::Graphics& g)
{
    drawPanel(g, getLocalBounds(), "Signal Flow", Colours::text);

    g.setColour(Colours::textDim.withAlpha(static_cast<juce::uint8>(0x99)));
    // Arrows join groups, not single racks: A to D leave from D's right edge, and AUX 1 to AUX 4
    // are entered at the first and left at the last. The numbers are positions in the rack tables
    // and must follow any reordering there.
    drawArrow(g, boxes[3], boxes[4]);
    drawArrow(g, boxes[4], boxes[5]);
    drawArrow(g, boxes[5], partBox);
    drawArrow(g, partBox, boxes[6]);
    drawArrow(g, boxes[9], boxes[10]);

    const bool over = isMouseOver();
    const juce::Point<int> mouse = getMouseXYRelative();
    for (int i = 0; i < kNumEditorRacks; ++i) {
        const juce::Rectangle<int> box = boxes[static_cast<std::size_t>(i)];
        const juce::Rectangle<float> fbox = box.toFloat();
        // The number of used slots decides the outline, the text colour, the room left below the
        // name and how many squares are drawn.
        const int n = usedSlots(ctx, i);
        const juce::Colour col = rackColour(i);
        const bool selected = i == selectedRack;
        const bool hovered = over && box.contains(mouse);

        juce::Colour fill;
        if (selected) {
            // A faint halo 2 pixels larger than the box, drawn first so that the fill and outline
            // lie on top.
            g.setColour(col.withAlpha(static_cast<juce::uint8>(0x38)));
            g.fillRoundedRectangle(fbox.expanded(2.0f), 5.0f);
            fill = col.withAlpha(static_cast<juce::uint8>(0x4c));
        } else {
            fill = hovered ? Colours::panelLight.brighter(0.1f) : juce::Colour(0xff181a1e);
        }
        g.setColour(fill);
        g.fillRoundedRectangle(fbox, 4.0f);
        if (selected)
            g.setColour(col);
        else
            g.setColour(n > 0 ? col.withAlpha(static_cast<juce::uint8>(0x8c)) : Colours::panelEdge);
        g.drawRoundedRectangle(fbox, 4.0f, selected ? 1.5f : 1.0f);

        g.setColour(selected ? juce::Colours::white : (n > 0 ? Colours::text : Colours::textDim));
        g.setFont(font(10.5f, true));
        g.drawFittedText(kShortNames[i], n > 0 ? box.withTrimmedBottom(8) : box, juce::Justification::centred, 1, 0.7f);

        if (n > 0) {
            g.setColour(col.withAlpha(static_cast<juce::uint8>(selected ? 0xff : 0xb2)));
            // One 4 pixel square per used slot, 6 apart and centred. Three slots in a box 40 wide
            // start at 20 - 9 + 1 = 12, then 18 and 24, ending at 28; the name gave up the bottom
            // 8 pixels for them.
            for (int k = 0; k < n; ++k)
                g.fillRect(box.getX() + box.getWidth() / 2 - 3 * n + 1 + 6 * k, box.getBottom() - 8, 4, 4);
        }
    }

    g.setColour(juce::Colour(0xff111316));
    g.fillRoundedRectangle(partBox.toFloat(), 4.0f);
    g.setColour(Colours::panelEdge.withAlpha(static_cast<juce::uint8>(0x99)));
    g.drawRoundedRectangle(partBox.toFloat(), 4.0f, 1.0f);
    g.setColour(Colours::textDim);
    g.setFont(font(10.5f, true));
    // Parts count from 0 internally, so part 0 reads "PART 1".
    g.drawText("PART " + juce::String(ctx.port->editedPart() + 1), partBox, juce::Justification::centred);

    g.setColour(Colours::textDim.withAlpha(static_cast<juce::uint8>(0xcc)));
    g.setFont(font(9.0f, false));
    // Sits above the arrow from D to AUX and is as wide as the gap between them.
    g.drawText("sends", boxes[3].getRight(), boxes[3].getY() - 13, boxes[4].getX() - boxes[3].getRight(), 12,
               juce::Justification::centred);
}

} // namespace orrery::ui
