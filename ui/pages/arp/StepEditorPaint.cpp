// Drawing of the arpeggiator's step editor: lane labels and backgrounds, then each step's
// highlight, number, groove marker and its five fields, then the end-of-pattern marker.
#include "ui/pages/arp/StepEditor.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

// Draws the step editor from parameter values read afresh during each paint, so no copy of the
// pattern is kept here. paint() reads the length and groove once, draws the lane labels and
// backgrounds, then has paintStep() draw the columns, and puts the end marker on top of them.
// paintStep() works inside one column and scales its colours down for steps past the pattern's
// length. Highlight and hover state are just read, so code that changes them has to ask for the
// repaint itself.
constexpr int kLength = 7;
constexpr int kGroove = 14;
constexpr int kGrooveMatch = 9;
// The step fields fill indices 18 to 177 (18 + 5 * 31 + 4 = 177), so the timings start right after
// them, one per step: step s is read at 178 + s.
constexpr int kGrooveTimingFirst = 178;

// Indexed by Lane, so the order has to follow that enum.
constexpr const char* kLaneLabels[StepEditor::kNumLanes] = { "STEP", "VELOCITY", "TYPE", "RATCHET", "SLIDE", "TRANSPOSE" };

// Step type colours (RGB), in value order; any other value is drawn like Random Note.
constexpr juce::uint32 kTypeColours[8] = { 0x4cc3f5, 0x98a0ae, 0xffb347, 0x6fdc8c, 0xc58bff, 0xc58bff, 0xffd166, 0xff8fb8 };

juce::Colour rgb(juce::uint32 c, float alpha)
{
    return juce::Colour(0xff000000 | c).withAlpha(std::clamp(alpha, 0.0f, 1.0f));
}

// Multiplies the alpha the colour already has, where withAlpha would replace it and make a
// translucent theme colour stronger than intended.
juce::Colour scaled(juce::Colour c, float a)
{
    return c.withMultipliedAlpha(a);
}

bool isRestOrTie(int type)
{
    // These two types get a grey velocity bar and half-strength ratchet bars in paintStep().
    return type == 1 || type == 2;
}

// Draws around the cell's centre with fixed pixel sizes, so glyphs do not grow with the column;
// the arc of type 2 is the exception and spans the cell's width. The caller turns an unknown type
// into 7, which lands in the default branch.
void paintGlyph(juce::Graphics& g, int type, juce::Rectangle<float> cell, juce::Colour colour)
{
    const float cx = cell.getCentreX(), cy = cell.getCentreY();
    g.setColour(colour);
    switch (type) {
    case 0: g.fillEllipse(cx - 4.5f, cy - 4.5f, 9.0f, 9.0f); break;
    case 1: g.fillRoundedRectangle(cx - 5.0f, cy - 1.25f, 10.0f, 2.5f, 1.0f); break;
    case 2: {
        juce::Path arc;
        arc.startNewSubPath(cell.getX() - 2.0f, cy + 3.0f);  // the column's left edge
        arc.quadraticTo(cx - 2.0f, cy - 7.0f, cell.getRight() - 4.0f, cy + 3.0f);
        g.strokePath(arc, juce::PathStrokeType(2.0f));
        break;
    }
    case 3:
        // Dots 6 px wide at a spacing of 6.5 px leave half a pixel between them, and the stack is
        // 19 px tall.
        for (float dy : { -6.5f, 0.0f, 6.5f })
            g.fillEllipse(cx - 3.0f, cy + dy - 3.0f, 6.0f, 6.0f);
        break;
    case 4: {
        juce::Path p;
        p.addTriangle(cx - 5.0f, cy + 1.0f, cx + 5.0f, cy + 1.0f, cx, cy - 6.0f);
        g.fillPath(p);
        g.fillRect(cx - 1.2f, cy + 1.0f, 2.4f, 6.0f);
        break;
    }
    case 5: {
        juce::Path p;
        // Type 4 mirrored about the centre line: the tip is at cy + 6 instead of cy - 6, and the
        // stem sits above the triangle.
        p.addTriangle(cx - 5.0f, cy - 1.0f, cx + 5.0f, cy - 1.0f, cx, cy + 6.0f);
        g.fillPath(p);
        g.fillRect(cx - 1.2f, cy - 7.0f, 2.4f, 6.0f);
        break;
    }
    case 6:
        g.setFont(font(14.0f, true));
        g.drawText("5", cell, juce::Justification::centred);
        break;
    default:
        g.setFont(font(14.0f, true));
        g.drawText("?", cell, juce::Justification::centred);
        break;
    }
}

} // namespace

void StepEditor::paint(juce::Graphics& g)
{
    // Without a port there are no parameters to show, and the component stays unpainted.
    if (ctx.port == nullptr)
        return;
    // The stored float is truncated, then held to 1 to 32, so the end marker stays on the grid and
    // at least one step is drawn as active.
    const int length = std::clamp(static_cast<int>(value(arpIndex(kLength))), 1, kNumSteps);
    const int groove = static_cast<int>(value(arpIndex(kGroove)));

    g.setFont(font(10.0f, true));
    g.setColour(Colours::textDim);
    for (int lane = 0; lane < kNumLanes; ++lane)
        g.drawText(kLaneLabels[lane], 2, lanes[lane].getY(), std::max(labelColumn.getWidth() - 4, 0), lanes[lane].getHeight(),
                   juce::Justification::centredLeft);

    // Starts at the velocity lane: the STEP row gets no background of its own.
    for (int lane = velocityLane; lane < kNumLanes; ++lane) {
        const juce::Rectangle<float> r = lanes[lane].toFloat();
        g.setColour(juce::Colour(0xff121417));
        g.fillRoundedRectangle(r, 3.0f);
        g.setColour(juce::Colour(0x06ffffff));
        // Tints every other group of four: steps 1-4, 9-12, 17-20 and 25-28. The tint is measured
        // from the lane's left edge but the columns from grid's, so both must start at the same x
        // to line up.
        for (int first : { 0, 8, 16, 24 })
            g.fillRect(r.getX() + first * stepWidth, r.getY(), 4.0f * stepWidth, r.getHeight());
    }

    for (int s = 0; s < kNumSteps; ++s)
        paintStep(g, s, length, groove);

    // End of the pattern.
    const float m = static_cast<float>(grid.getX()) + stepWidth * static_cast<float>(length);
    const float top = static_cast<float>(lanes[stepLane].getY());
    g.setColour(juce::Colour(0xcc4cc3f5));
    // The 2 px line is centred on the boundary after the last active step: with length 16 and
    // columns 20 px wide it lies 320 px right of the grid's left edge. It crosses all six lanes.
    g.fillRect(m - 1.0f, top, 2.0f, static_cast<float>(lanes[transposeLane].getBottom()) - top);
    juce::Path marker;
    marker.addTriangle(m - 5.0f, top, m + 5.0f, top, m, top + 6.0f);
    g.fillPath(marker);
}

void StepEditor::paintStep(juce::Graphics& g, int s, int length, int groove) const
{
    const bool active = s < length;
    // Multiplied into the alpha of all five fields below. The step number has its own dimming
    // (0.4), and the running highlight is not dimmed at all.
    const float a = active ? 1.0f : 0.28f;
    const float h = highlight[s];
    const float colX = static_cast<float>(grid.getX()) + static_cast<float>(s) * stepWidth;
    const juce::Rectangle<float> stepRow = lanes[stepLane].toFloat();

    // The box behind the number has a base alpha of 0.25, so without this test each idle step
    // would show a quarter-strength box. At h = 1 the box reaches 0.85 and the column tint 0.1.
    if (h > 0.01f) {
        const float top = static_cast<float>(lanes[velocityLane].getY());
        g.setColour(rgb(0x4cc3f5, h * 0.1f));
        g.fillRect(colX, top, stepWidth, static_cast<float>(lanes[transposeLane].getBottom()) - top);
        g.setColour(rgb(0x4cc3f5, h * 0.6f + 0.25f));
        g.fillRoundedRectangle(colX + 1.5f, stepRow.getY() + 1.0f, std::max(stepWidth - 3.0f, 0.0f),
                               std::max(stepRow.getHeight() - 2.0f, 0.0f), 3.0f);
    }

    const bool fourth = s % 4 == 0;
    g.setFont(font(10.5f, fourth));
    const juce::Colour numberColour = h > 0.5f ? juce::Colours::white : fourth ? Colours::text : Colours::textDim;
    g.setColour(numberColour.withAlpha(active ? 1.0f : 0.4f));
    g.drawText(juce::String(s + 1), juce::Rectangle<float>(colX, stepRow.getY(), stepWidth, stepRow.getHeight()),
               juce::Justification::centred);

    if (groove == kGrooveMatch && active) {
        const float timing = std::max(value(arpIndex(kGrooveTimingFirst + s)), 0.0f);
        g.setColour(juce::Colour(0xccffb347));
        // A 2 px square centred between 2 px inside the left edge (timing 0) and 2 px inside the
        // right edge (timing 1). In a 24 px column, timing 0.5 gives 2 + 10 - 1 = 11, so it covers
        // 11 to 13, around the middle.
        g.fillRect(colX + 2.0f + timing * (stepWidth - 4.0f) - 1.0f, stepRow.getBottom() - 2.0f, 2.0f, 2.0f);
    }

    const int type = static_cast<int>(value(stepIndex(s, typeField)));

    // VELOCITY: a bar from the lane's bottom, brighter at its top, with a white cap.
    {
        const juce::Rectangle<float> cell = cellOf(s, velocityLane);
        const float v = std::clamp(value(stepIndex(s, velocityField)), 0.0f, 1.0f);
        const juce::Colour base = rgb(isRestOrTie(type) ? 0x98a0ae : 0x4cc3f5, 1.0f);
        // y grows downwards, hence 1 - v: in a cell 40 px high, v = 0.25 puts the top 30 px down
        // and leaves a bar of 10 px. The clamp on v keeps the top inside the cell.
        const float barTop = cell.getY() + cell.getHeight() * (1.0f - v);
        const juce::Rectangle<float> bar(cell.getX(), barTop, cell.getWidth(), cell.getBottom() - barTop);
        // The gradient runs from the bar's own top, not the cell's, so a short bar also starts at
        // full strength.
        g.setGradientFill(juce::ColourGradient(base.brighter(0.25f).withAlpha(a), 0.0f, barTop, base.withAlpha(0.45f * a), 0.0f,
                                               cell.getBottom(), false));
        g.fillRoundedRectangle(bar, 2.0f);
        g.setColour(juce::Colours::white.withAlpha(0.75f * a));
        // Drawn at v = 0 too, where the bar has no height: the cap then marks the step just below
        // the cell, within the 3 px inset.
        g.fillRect(cell.getX(), barTop, cell.getWidth(), 2.0f);
        if (hoveredLane == velocityLane && hoveredStep == s) {
            g.setColour(Colours::text);
            g.setFont(font(9.5f, true));
            g.drawText(juce::String(juce::roundToInt(v * 127.0f)), cell.withHeight(12.0f), juce::Justification::centred);
        }
    }

    // TYPE: a tinted cell and the type's glyph.
    {
        const juce::Rectangle<float> cell = cellOf(s, typeLane);
        // The range check comes before the table lookup, because the type is a stored value that
        // nothing has clamped; the glyph below uses the same test.
        const juce::uint32 c = type >= 0 && type < 8 ? kTypeColours[type] : kTypeColours[7];
        g.setColour(rgb(c, 0.14f * a));
        g.fillRoundedRectangle(cell, 3.0f);
        g.setColour(rgb(c, 0.5f * a));
        g.drawRoundedRectangle(cell, 3.0f, 1.0f);
        paintGlyph(g, type >= 0 && type < 8 ? type : 7, cell, rgb(c, a));
    }

    // RATCHET: one bar per hit.
    {
        const juce::Rectangle<float> lane = lanes[ratchetLane].toFloat();
        const juce::Rectangle<float> cell = cellOf(s, ratchetLane);
        // The lower bound also protects the division by count below.
        const int count = std::clamp(static_cast<int>(value(stepIndex(s, ratchetField))), 1, 8);
        const juce::Colour colour = (count == 1 ? Colours::textDim : Colours::accent2).withMultipliedAlpha(a * (isRestOrTie(type) ? 0.5f : 1.0f));
        g.setColour(colour);
        // Each hit gets a slot of width u; the bar fills 0.6 of it with 0.2 free on either side.
        // In a 32 px column with 4 hits, u = 24 / 4 = 6, so the bars are 3.6 px wide and 2.4 px
        // apart. The first is full height, the others 72 %.
        const float u = std::max(stepWidth - 4.0f - 4.0f, 0.0f) / static_cast<float>(count);
        // The count label takes 3 to 15 px from the lane's top, so bars starting at 17 stay clear
        // of it.
        const float barTop = lane.getY() + 17.0f;
        const float barBottom = lane.getBottom() - 7.0f;
        const float full = std::max(barBottom - barTop, 0.0f);
        for (int i = 0; i < count; ++i) {
            const float height = i == 0 ? full : full * 0.72f;
            g.fillRoundedRectangle(colX + 4.0f + u * (static_cast<float>(i) + 0.2f), barBottom - height, std::max(0.6f * u, 1.0f),
                                   height, 1.0f);
        }
        if (count >= 2) {
            g.setFont(font(10.0f, true));
            g.drawText(juce::String(count) + "x", cell.withHeight(12.0f), juce::Justification::centred);
        }
    }

    // SLIDE: a lit cell with a rising curve, or a dark one.
    {
        const juce::Rectangle<float> lane = lanes[slideLane].toFloat();
        const juce::Rectangle<float> cell(colX + 3.0f, lane.getY() + 4.0f, std::max(stepWidth - 6.0f, 0.0f),
                                          std::max(lane.getHeight() - 8.0f, 0.0f));
        if (value(stepIndex(s, slideField)) >= 0.5f) {
            g.setColour(rgb(0xffb347, 0.85f * a));
            g.fillRoundedRectangle(cell, 3.0f);
            g.setColour(rgb(0xffb347, a));
            g.drawRoundedRectangle(cell, 3.0f, 1.0f);
            juce::Path curve;
            curve.startNewSubPath(cell.getX() + 3.0f, cell.getBottom() - 3.0f);
            // The control point sits at the bottom, so the curve leaves the left side flat and
            // then climbs to the top right.
            curve.quadraticTo(cell.getCentreX(), cell.getBottom() - 3.0f, cell.getRight() - 3.0f, cell.getY() + 3.0f);
            g.setColour(rgb(0x15171b, a));
            g.strokePath(curve, juce::PathStrokeType(1.6f));
        } else {
            g.setColour(juce::Colour(0xff1b1e23));
            g.fillRoundedRectangle(cell, 3.0f);
            g.setColour(scaled(Colours::panelEdge, a));
            g.drawRoundedRectangle(cell, 3.0f, 1.0f);
        }
    }

    // TRANSPOSE: a bar up (or down) from the centre line, and the signed value on the other side.
    {
        const juce::Rectangle<float> lane = lanes[transposeLane].toFloat();
        const juce::Rectangle<float> cell = cellOf(s, transposeLane);
        const float cy = lane.getCentreY();
        g.setColour(juce::Colour(0x804b4f5a));
        g.fillRect(cell.getX(), cy, cell.getWidth(), 1.0f);
        const int t = static_cast<int>(value(stepIndex(s, transposeField)));
        if (t != 0) {
            const juce::uint32 c = t > 0 ? 0x6fdc8c : 0xc58bff;
            // Half the lane less its margins stands for 24, and larger values stop there. In a
            // lane 66 px high the limit is 60 / 2 - 2 = 28 px, so 12 draws 14 px and both 24 and
            // 36 draw 28 px.
            const float barH = std::max((lane.getHeight() - 6.0f) / 2.0f - 2.0f, 0.0f)
                               * std::min(static_cast<float>(std::abs(t)) / 24.0f, 1.0f);
            g.setColour(rgb(c, 0.55f * a));
            g.fillRoundedRectangle(cell.getX() + 3.0f, t > 0 ? cy - barH : cy, std::max(cell.getWidth() - 6.0f, 0.0f), barH, 1.5f);
            g.setColour(rgb(c, a));
            g.setFont(font(10.0f, true));
            // Only the plus has to be added, as a negative number brings its own sign.
            g.drawText((t > 0 ? "+" : "") + juce::String(t),
                       juce::Rectangle<float>(cell.getX(), t > 0 ? cy : cy - 14.0f, cell.getWidth(), 14.0f),
                       juce::Justification::centred);
        }
    }
}

} // namespace orrery::ui
