/*
 * Maps a parameter's value to a travel position from 0 to 1 and back, and draws that position as a
 * dial. Drag and wheel change the position and go through setNormalisedAt, which turns it into a
 * value and writes it; painting reads the store again through normalised and valueText. Ordinary
 * parameters take range and text from their definition, while effect values take them from the
 * effect now in the slot, so the same index can change its range. A negative index leaves a bare
 * track with no value arc or modulation.
 */
#include "ui/widgets/Knob.h"

#include "engine/processor/EditorPort.h"
#include "fx/FxUnit.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/context/SlotParam.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace orrery::ui {

namespace {

constexpr float kPi = juce::MathConstants<float>::pi;
// The travel runs 270 degrees, from -135 to +135 around 12 o'clock, leaving the gap at the bottom.
// Position 0.5 points straight up.
constexpr float kTravelStart = -0.75f * kPi;
constexpr float kTravelEnd = 0.75f * kPi;
constexpr float kRingRoom = 10.0f;
// A box too short for a dial of this size above the caption (and at least twice as wide as high)
// shows the dial at its left and the caption beside it, on one line.
constexpr float kMinDialSide = 8.0f;
constexpr float kRowRingRoom = 8.0f;
constexpr float kRowGap = 6.0f;

// Angle of a travel position, clockwise from 12 o'clock.
float angleOf(float n)
{
    return kTravelStart + n * 1.5f * kPi;
}

// Angles run clockwise from 12 o'clock, so sine goes to x and cosine is subtracted from y, which
// grows downwards. Angle 0 gives (cx, cy - radius). strokeArc's angles follow the same convention.
juce::Point<float> pointAt(float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin(angle), cy - radius * std::cos(angle) };
}

void strokeArc(juce::Graphics& g, float cx, float cy, float radius, float from, float to,
               const juce::PathStrokeType& stroke)
{
    juce::Path arc;
    arc.addCentredArc(cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath(arc, stroke);
}

// Fixed decimals, independent of the process locale; a value that shows as zero has no sign.
juce::String decimals(float v, int places)
{
    // places indexes this table, so it must be 0, 1 or 2.
    const char* const formats[] = { "%.0f", "%.1f", "%.2f" };
    return juce::String(fmtDisplay(formats[places], static_cast<double>(v)));
}

juce::String whole(float v)
{
    return decimals(roundParamValue(v), 0);
}

// The text of a raw effect value by its unit.
struct UnitText {
    const char* unit;
    juce::String (*text)(float v);
};
// Looked up by exact unit text in valueText; a unit not listed here gets two decimals there.
// Precision falls as the value grows: 55 Hz reads "55.0 Hz", 440 reads "440 Hz" and 1234 reads
// "1.23 kHz".
const UnitText kUnitTexts[] = {
    { "%", [](float v) { return (v < 10.0f ? decimals(v, 1) : whole(v)) + " %"; } },
    { "Hz",
      [](float v) {
          // The magnitude decides, so -1500 reads "-1.50 kHz".
          if (std::abs(v) >= 1000.0f)
              return decimals(v / 1000.0f, 2) + " kHz";
          return (v < 100.0f ? decimals(v, 1) : whole(v)) + " Hz";
      } },
    { "ms", [](float v) { return (v < 10.0f ? decimals(v, 1) : whole(v)) + " ms"; } },
    { "s", [](float v) { return decimals(v, 2) + " s"; } },
    { "dB", [](float v) { return decimals(v, 1) + " dB"; } },
};

// Modulation slot fields.
constexpr int kSlotSource = 0;
constexpr int kSlotTarget = 3;
constexpr int kSlotDepth = 4;
constexpr int kSlotOn = 7;

} // namespace

Knob::Knob(UiContext& context, std::function<int()> index, juce::String labelText, juce::Colour knobColour)
    : ParamWidget(context, std::move(index))
    , label(std::move(labelText))
    , colour(knobColour)
{
    setRepaintsOnMouseActivity(true);
}

Knob::Range Knob::range() const
{
    return rangeOf(currentIndex());
}

// Takes the index as an argument so that a drag or a reset can ask about the parameter it is
// working on, whatever the index function returns by then. An index below 0, or an effect value
// for which the slot has no parameter, gives a default Range.
Knob::Range Knob::rangeOf(int i) const
{
    if (i < 0)
        return {};
    const ParamDef& d = definition(i);
    if (d.kind != ParamKind::FxValue)
        return { .min = d.min, .max = d.max, .def = d.defaultValue, .skew = d.skew, .bipolar = d.bipolar,
                 .stepped = !ParamKind::keepsFractions(d.kind) };

    const fx::FxParamInfo* p = slotEffectParam(ctx.port->multi().params, i);
    if (p == nullptr)
        return {};
    // Bipolar means that zero lies strictly inside the range: -12 to 12 is, 0 to 12 is not. Values
    // with named choices are the stepped ones.
    return { .min = p->min, .max = p->max, .def = p->def, .skew = effectSkewExponent(*p),
             .bipolar = p->max > 0.0f && p->min < 0.0f, .stepped = p->numChoices > 0,
             .unit = juce::String(p->unit != nullptr ? p->unit : ""), .numChoices = p->numChoices,
             .choices = p->choices };
}

float Knob::normalised() const
{
    const int i = currentIndex();
    if (i < 0)
        return 0.0f;
    const ParamDef& d = definition(i);
    if (d.kind != ParamKind::FxValue)
        return d.toNormalised(storedValue(i));

    const Range r = range();
    // Also catches a range without width, which would divide by zero below.
    if (!(r.max > r.min))
        return 0.0f;
    // The skew is an exponent on the linear share: in a range of 0 to 100 with skew 0.5, value 25
    // is 0.25 of the way and shows at 0.5. setNormalisedAt applies the inverse exponent and must
    // stay its mirror, or a knob would jump when a drag begins.
    float n = std::clamp((storedValue(i) - r.min) / (r.max - r.min), 0.0f, 1.0f);
    if (n > 0.0f && r.skew != 1.0f)
        n = std::pow(n, r.skew);
    return n;
}

void Knob::setNormalised(float x)
{
    setNormalisedAt(currentIndex(), x);
}

void Knob::setNormalisedAt(int i, float x)
{
    if (i < 0)
        return;
    // std::clamp passes NaN through, so it is turned into 0 before it can reach the store.
    x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    const ParamDef& d = definition(i);
    if (d.kind != ParamKind::FxValue) {
        write(i, d.fromNormalised(x));
        return;
    }
    const Range r = rangeOf(i);
    // The inverse of normalised: position 0.5 with skew 0.5 becomes 0.5 squared, 0.25, which is
    // value 25 in a range of 0 to 100.
    float v = r.min + (r.max - r.min) * (x > 0.0f && r.skew != 1.0f ? std::pow(x, 1.0f / r.skew) : x);
    if (r.stepped)
        v = std::round(v);
    write(i, v);
}

juce::String Knob::valueText() const
{
    const int i = currentIndex();
    if (i < 0)
        return {};
    const float v = storedValue(i);
    const ParamDef& d = definition(i);
    if (d.kind != ParamKind::FxValue)
        return juce::String::fromUTF8(d.format(v).c_str());

    const Range r = range();
    if (r.numChoices > 0 && r.choices != nullptr) {
        // Rounded and clamped before it indexes the names: with 3 choices, a stored 2.6 rounds to
        // 3 and is held at 2.
        const int c = std::clamp(static_cast<int>(std::lround(v)), 0, r.numChoices - 1);
        return r.choices[c] != nullptr ? juce::String(r.choices[c]) : juce::String();
    }
    for (const UnitText& u : kUnitTexts)
        if (r.unit == u.unit)
            return u.text(v);
    return r.unit.isEmpty() ? decimals(v, 2) : decimals(v, 2) + fx::unitSeparator(r.unit.toRawUTF8()) + r.unit;
}

void Knob::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void Knob::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void Knob::mouseDown(const juce::MouseEvent& e)
{
    const int i = currentIndex();
    if (pressIsNotAnEdit(e, i))
        return;
    // The position at the press is the base for the whole drag. A refused press returns above
    // without setting dragging, so mouseDrag then does nothing.
    dragStart = normalised();
    dragging = true;
    beginDrag(i);
    repaint();
}

void Knob::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const float q = e.mods.isShiftDown() ? 1200.0f : 200.0f;
    const float dx = static_cast<float>(e.getDistanceFromDragStartX());
    const float dy = static_cast<float>(e.getDistanceFromDragStartY());
    // Measured from the press, not from the last event. Up and right raise the value, sideways
    // movement counting 0.3: 40 px up and 20 px right add 46 / 200 = 0.23, or about 0.04 with
    // Shift. When dragMove returns false, the rest of this drag is ignored.
    dragging = dragMove([&](int i) { setNormalisedAt(i, dragStart + (dx * 0.3f - dy) / q); });
    repaint();
}

void Knob::mouseUp(const juce::MouseEvent&)
{
    endDrag();
    dragging = false;
    repaint();
}

void Knob::mouseDoubleClick(const juce::MouseEvent&)
{
    // For an effect value this is the default of the effect now in the slot.
    resetByDoubleClick([this](int i) -> std::optional<float> { return rangeOf(i).def; });
}

void Knob::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A sideways trackpad scroll carries no vertical movement and must not step the value.
    if (currentIndex() < 0 || wheel.deltaY == 0.0f)
        return;
    const Range r = range();
    float step = 0.05f * wheel.deltaY;
    // A stepped value moves one whole step per event whatever the wheel's speed: a range of 0 to 4
    // moves by 0.25 of the travel. A fraction of a step would be rounded back to the old value.
    // The range test avoids a division by zero.
    if (r.stepped && r.max > r.min)
        step = (wheel.deltaY > 0.0f ? 1.0f : -1.0f) / (r.max - r.min);
    setNormalised(normalised() + step);
    repaint();
}

void Knob::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float hk = std::max(h - 14.0f, 0.0f);
    // The square leaves room around the arc for the modulation ring (radius + 3.5, 1.6 wide) and
    // its dot (5 across), so neither is cut off at the knob's edges.
    float side = std::max(std::min(w, hk) - kRingRoom, 0.0f);
    float cx = w / 2.0f;
    float cy = hk / 2.0f;
    juce::Rectangle<int> captionArea(0, getHeight() - std::min(getHeight(), 14), getWidth(), std::min(getHeight(), 14));
    juce::Justification captionJustification = juce::Justification::centred;
    // Example: at 80 x 20 the dial above a caption would have side 0, so side becomes 12, the
    // centre x 10, and the caption starts at x = 26.
    if (side < kMinDialSide && w >= 2.0f * h) {
        side = std::max(h - kRowRingRoom, 0.0f);
        cx = kRowRingRoom / 2.0f + side / 2.0f;
        cy = h / 2.0f;
        const int captionX = juce::roundToInt(kRowRingRoom + side + kRowGap);
        captionArea = { captionX, 0, std::max(getWidth() - captionX, 0), getHeight() };
        captionJustification = juce::Justification::centredLeft;
    }
    const float left = cx - side / 2.0f;
    const float top = cy - side / 2.0f;
    // The inset of 1.5 holds half of the 2.6 wide arc stroke inside the square.
    const float radius = side / 2.0f - 1.5f;

    const int i = currentIndex();
    const float n = normalised();
    const Range r = range();
    const bool enabled = i >= 0 && isEnabled();

    const juce::PathStrokeType arcStroke(2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour(juce::Colour(0xff1d3448));
    strokeArc(g, cx, cy, radius, angleOf(0.0f), angleOf(1.0f), arcStroke);

    if (i >= 0) {
        // A bipolar arc grows from 12 o'clock to either side, so position 0.25 fills 0.25 to 0.5.
        // Others fill from the start of the travel.
        const float origin = r.bipolar ? 0.5f : 0.0f;
        g.setColour(enabled ? colour : juce::Colour(0x6698a0ae));
        strokeArc(g, cx, cy, radius, angleOf(std::min(n, origin)), angleOf(std::max(n, origin)), arcStroke);
        paintModulation(g, i, n, cx, cy, radius + 3.5f);
    }

    const float k = 0.17f * side;
    const float d = std::max(side - 2.0f * k, 0.0f);
    const juce::Rectangle<float> body(left + k, top + k, d, d);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2c3240), body.getX(), body.getY(),
                                           juce::Colour(0xff12151b), body.getRight(), body.getBottom(), false));
    g.fillEllipse(body);
    g.setColour((enabled ? colour : Colours::textDim).withAlpha(static_cast<juce::uint8>(0x8c)));
    g.drawEllipse(body, 1.4f);

    const float b = d / 2.0f;
    const float angle = angleOf(n);
    g.setColour(enabled ? colour.brighter(0.3f) : juce::Colour(0xff98a0ae));
    g.drawLine(juce::Line<float>(pointAt(body.getCentreX(), body.getCentreY(), 0.25f * b, angle),
                                 pointAt(body.getCentreX(), body.getCentreY(), 0.88f * b, angle)),
               2.2f);

    const bool active = dragging || hover;
    g.setColour(active ? Colours::accent : juce::Colour(0xd9dde2ea));
    g.setFont(font(11.0f, true));
    // While the knob is hovered or dragged, its value takes the caption's place. Otherwise
    // labelFn, when set, wins over the fixed label.
    const juce::String caption = active ? valueText() : (labelFn ? labelFn() : label);
    g.drawFittedText(caption, captionArea, captionJustification, 1, 0.7f);
}

// Adds up the active slots aimed at this parameter, then draws a ring for how far they can move it
// and a dot for where they hold it now. n is the unmodulated position.
void Knob::paintModulation(juce::Graphics& g, int index, float n, float cx, float cy, float radius) const
{
    const int target = ctx.modTargetFor(index);
    if (target <= 0)
        return;

    // A slot aimed at the same parameter in all layers moves this layer's knob too.
    const auto& targets = ParamLayout::get().modTargets;
    // Stays -1, which matches no slot, unless the knob's target is a layer target with an
    // all-layers counterpart. The search starts at 1 because target 0 counts as none above.
    int twin = -1;
    if (targets[static_cast<std::size_t>(target)].kind == ModTargetKind::Layer)
        for (std::size_t t = 1; t < targets.size(); ++t)
            if (targets[t].kind == ModTargetKind::AllLayers
                && targets[t].param == targets[static_cast<std::size_t>(target)].param) {
                twin = static_cast<int>(t);
                break;
            }

    const int part = index / kParamsPerPart;
    const ParamStore& store = ctx.port->multi().params;
    float depth = 0.0f;
    float live = 0.0f;
    for (int s = 0; s < kModSlots; ++s) {
        if (loadParam(store, modSlotParamIndex(part, s, kSlotOn)) < 0.5f)
            continue;
        const int t = static_cast<int>(loadParam(store, modSlotParamIndex(part, s, kSlotTarget)));
        if (t != target && t != twin)
            continue;
        // Depths add by size, so +0.3 and -0.2 widen the ring to 0.5 instead of cancelling. A slot
        // without a source adds no depth.
        if (loadParam(store, modSlotParamIndex(part, s, kSlotSource)) >= 1.0f)
            depth += std::abs(loadParam(store, modSlotParamIndex(part, s, kSlotDepth)));
        // Published by the audio thread for display; one frame may mix two blocks.
        live += ctx.port->liveMod(part, s);
    }
    // Without depth neither ring nor dot is drawn.
    if (!(depth > 0.0f))
        return;

    const float m = std::min(depth, 1.0f);
    g.setColour(juce::Colour(0xd9ffb347));
    // The ring reaches m to both sides and stops at the ends of the travel: n = 0.9 with m = 0.3
    // runs from 0.6 to 1.
    strokeArc(g, cx, cy, radius, std::clamp(angleOf(n - m), kTravelStart, kTravelEnd),
              std::clamp(angleOf(n + m), kTravelStart, kTravelEnd),
              juce::PathStrokeType(1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The dot is held to the travel as well: n = 0.9 with live = 0.25 sits at the end.
    const float dotAngle = n + live < 0.0f ? kTravelStart : angleOf(std::min(n + live, 1.0f));
    const juce::Point<float> dot = pointAt(cx, cy, radius, dotAngle);
    g.setColour(Colours::accent2);
    g.fillEllipse(dot.x - 2.5f, dot.y - 2.5f, 5.0f, 5.0f);
}

} // namespace orrery::ui
