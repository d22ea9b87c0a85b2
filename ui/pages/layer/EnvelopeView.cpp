#include "ui/pages/layer/EnvelopeView.h"

#include "engine/processor/EditorPort.h"
#include "engine/voice/LayerEnvelope.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/widgets/PopupClick.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace orrery::ui {

namespace {

constexpr int kMaxPoints = 16;
constexpr int kSegmentSteps = 16;  // a breakpoint segment's polyline
constexpr int kAdsrSteps = 24;     // an ADSR segment's polyline
constexpr float kInset = 8.0f;
constexpr float kHitRadius = 12.0f;
constexpr float kHandleRadius = 4.0f;
constexpr float kCurveWidth = 1.8f;
// The hint keeps this much air from every line and handle (so it reads as no handle's label); it
// may be squeezed to this share of its width, no further.
constexpr float kHintLineClearance = 4.0f;
constexpr float kHintHandleClearance = 9.0f;
constexpr float kHintMinScale = 0.75f;
constexpr float kHintStep = 2.0f;  // positions tried along a row, in pixels
constexpr const char* kAdsrHint = "drag handles";
constexpr const char* kBreakpointHint[2] = { "double-click: add point", "right-click point: delete / loop" };

int pointTime(int i) { return envparam::firstPoint + 3 * i; }
int pointLevel(int i) { return envparam::firstPoint + 3 * i + 1; }
int pointCurve(int i) { return envparam::firstPoint + 3 * i + 2; }

// The share of a segment's level change reached at fraction s of its time: straight for a curve
// amount near 0, else exponential; k = 7c for an attack, -7c for every falling or free segment.
float shaped(float s, float curve, bool attack)
{
    if (!(std::abs(curve) >= 0.01f))
        return s;
    const float k = (attack ? 7.0f : -7.0f) * curve;
    return (std::exp(k * s) - 1.0f) / (std::exp(k) - 1.0f);
}

// Point menu items.
constexpr int kDeletePoint = 1;
constexpr int kLoopStartHere = 2;
constexpr int kLoopEndHere = 3;
constexpr int kClearLoop = 4;

} // namespace

EnvelopeView::EnvelopeView(UiContext& context, int layerIndex)
    : ctx(context)
    , layer(layerIndex)
{
}

int EnvelopeView::base() const
{
    if (ctx.port == nullptr)
        return -1;
    const int part = ctx.port->editedPart();
    if (part < 0 || part >= kNumParts)
        return -1;
    return part * kParamsPerPart + layer * kParamsPerLayer + kEnvBlockBase + envparam::blockSize * envelope;
}

float EnvelopeView::value(int offset) const
{
    const int b = base();
    if (b < 0)
        return 0.0f;
    return loadParam(ctx.port->multi().params, b + offset);
}

void EnvelopeView::write(int offset, float v) const
{
    if (const int b = base(); b >= 0)
        ctx.port->uiSetParam(b + offset, v);
}

bool EnvelopeView::breakpointMode() const
{
    return value(envparam::mode) >= 0.5f;
}

int EnvelopeView::pointCount() const
{
    const float stored = value(envparam::numPoints);
    if (!(stored >= 2.0f))
        return 2;
    return std::min(static_cast<int>(stored), kMaxPoints);
}

float EnvelopeView::totalTime() const
{
    if (breakpointMode()) {
        const int n = pointCount();
        float sum = 0.0f;
        for (int i = 1; i < n; ++i)
            sum += value(pointTime(i));
        return std::max(1.15f * sum + 0.2f, 0.5f);
    }
    const float sum = value(envparam::delay) + value(envparam::attack) + value(envparam::hold)
                      + value(envparam::decay) + value(envparam::release);
    return std::max(1.25f * sum + 0.3f, 1.0f);
}

float EnvelopeView::plateau(float total) const
{
    return std::max(0.18f * total, 0.25f);
}

float EnvelopeView::xOfTime(float t, float total) const
{
    const float w = static_cast<float>(std::max(getWidth() - 16, 0));
    return kInset + w * std::sqrt(std::clamp(t / total, 0.0f, 1.0f));
}

float EnvelopeView::timeOfX(float x, float total) const
{
    const float w = static_cast<float>(std::max(getWidth() - 16, 0));
    const float u = w > 0.0f ? std::clamp((x - kInset) / w, 0.0f, 1.0f) : 0.0f;
    return total * u * u;
}

float EnvelopeView::yOfLevel(float level) const
{
    const float h = static_cast<float>(std::max(getHeight() - 16, 0));
    return kInset + h * (1.0f - level);
}

float EnvelopeView::levelOfY(float y) const
{
    const float h = static_cast<float>(std::max(getHeight() - 16, 0));
    return h > 0.0f ? std::clamp((h + kInset - y) / h, 0.0f, 1.0f) : 0.0f;
}

std::vector<juce::Point<float>> EnvelopeView::handlesFor(float total) const
{
    std::vector<juce::Point<float>> result;
    if (breakpointMode()) {
        const int n = pointCount();
        float t = 0.0f;
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                t += value(pointTime(i));
            result.emplace_back(xOfTime(t, total), yOfLevel(value(pointLevel(i))));
        }
        return result;
    }
    const float d = value(envparam::delay), a = value(envparam::attack), o = value(envparam::hold);
    const float y = value(envparam::decay), s = value(envparam::sustain), r = value(envparam::release);
    result.emplace_back(xOfTime(d + a, total), yOfLevel(1.0f));
    result.emplace_back(xOfTime(d + a + o + y, total), yOfLevel(s));
    result.emplace_back(xOfTime(d + a + o + y + plateau(total) + r, total), yOfLevel(0.0f));
    return result;
}

juce::Path EnvelopeView::curveFor(float total) const
{
    juce::Path path;
    const auto segment = [&](float from, float to, float start, float length, float curve, bool attack, int steps) {
        for (int i = 1; i <= steps; ++i) {
            const float s = static_cast<float>(i) / static_cast<float>(steps);
            path.lineTo(xOfTime(start + s * length, total), yOfLevel(from + (to - from) * shaped(s, curve, attack)));
        }
    };

    if (breakpointMode()) {
        const int n = pointCount();
        float previous = value(pointLevel(0));
        path.startNewSubPath(xOfTime(0.0f, total), yOfLevel(previous));
        float t0 = 0.0f;
        for (int i = 1; i < n; ++i) {
            const float length = value(pointTime(i));
            const float level = value(pointLevel(i));
            segment(previous, level, t0, length, value(pointCurve(i)), false, kSegmentSteps);
            t0 += length;
            previous = level;
        }
        return path;
    }

    const float d = value(envparam::delay), a = value(envparam::attack), o = value(envparam::hold);
    const float y = value(envparam::decay), s = value(envparam::sustain), r = value(envparam::release);
    path.startNewSubPath(xOfTime(0.0f, total), yOfLevel(0.0f));
    path.lineTo(xOfTime(d, total), yOfLevel(0.0f));
    segment(0.0f, 1.0f, d, a, value(envparam::attackCurve), true, kAdsrSteps);
    path.lineTo(xOfTime(d + a + o, total), yOfLevel(1.0f));
    segment(1.0f, s, d + a + o, y, value(envparam::decayCurve), false, kAdsrSteps);
    const float held = d + a + o + y + plateau(total);
    path.lineTo(xOfTime(held, total), yOfLevel(s));
    segment(s, 0.0f, held, r, value(envparam::releaseCurve), false, kAdsrSteps);
    return path;
}

std::vector<juce::Point<float>> EnvelopeView::handles() const
{
    return handlesFor(dragIndex >= 0 ? dragTotal : totalTime());
}

juce::Path EnvelopeView::curve() const
{
    return curveFor(dragIndex >= 0 ? dragTotal : totalTime());
}

void EnvelopeView::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float ww = static_cast<float>(std::max(w - 1, 0));
    const float hh = static_cast<float>(std::max(h - 1, 0));
    const juce::Colour colour = Colours::layerColours[layer];

    g.setColour(juce::Colour(0xff0b0c0e));
    g.fillRoundedRectangle(0.5f, 0.5f, ww, hh, 4.0f);
    if (w > 0) {
        g.setColour(juce::Colour(0xff1a1d22));
        for (int k = 1; k <= 3; ++k)
            g.fillRect(0.5f, static_cast<float>(static_cast<int>(static_cast<float>(k) * hh / 4.0f + 0.5f)), ww, 1.0f);
    }

    const std::vector<juce::Point<float>> points = handles();
    if (breakpointMode()) {
        const int n = pointCount();
        const int loopStart = static_cast<int>(value(envparam::loopStart));
        const int loopEnd = static_cast<int>(value(envparam::loopEnd));
        if (loopStart >= 0 && loopStart < loopEnd && loopEnd < n) {
            const float x0 = points[static_cast<std::size_t>(loopStart)].x;
            const float x1 = points[static_cast<std::size_t>(loopEnd)].x;
            g.setColour(juce::Colour(0x1fffb347));
            g.fillRect(x0, 0.5f, x1 - x0, hh);
        }
        // Where the held note waits: the release is the last segment.
        g.setColour(juce::Colour(0x8098a0ae));
        g.fillRect(releaseMarkerX(points), 0.5f, 1.0f, hh);
    }

    const juce::Path line = curve();
    juce::Path area(line);
    const juce::Point<float> end = line.getCurrentPosition();
    area.lineTo(end.x, hh + 0.5f);
    area.lineTo(8.5f, hh + 0.5f);
    area.closeSubPath();
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(0x40)), 0.0f, 0.5f,
                                           colour.withAlpha(static_cast<juce::uint8>(0x05)), 0.0f, hh + 0.5f, false));
    g.fillPath(area);
    g.setColour(colour);
    g.strokePath(line, juce::PathStrokeType(kCurveWidth));

    for (std::size_t i = 0; i < points.size(); ++i) {
        g.setColour(static_cast<int>(i) == dragIndex ? Colours::accent2 : juce::Colours::white);
        g.fillEllipse(points[i].x - kHandleRadius, points[i].y - kHandleRadius, 2.0f * kHandleRadius,
                      2.0f * kHandleRadius);
    }

    g.setColour(Colours::panelEdge);
    g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(w - 1), static_cast<float>(h - 1), 4.0f, 1.0f);

    if (const Hint text = hint(); !text.area.isEmpty()) {
        g.setColour(Colours::textDim);
        g.setFont(hintFont());
        const float lineHeight = text.area.getHeight() / static_cast<float>(text.lines.size());
        for (int i = 0; i < text.lines.size(); ++i)
            g.drawFittedText(text.lines[i],
                             text.area.withY(text.area.getY() + lineHeight * static_cast<float>(i))
                                 .withHeight(lineHeight)
                                 .getSmallestIntegerContainer(),
                             juce::Justification::centredRight, 1, kHintMinScale);
    }
}

juce::Font EnvelopeView::hintFont()
{
    return font(9.5f, false);
}

float EnvelopeView::releaseMarkerX(const std::vector<juce::Point<float>>& points) const
{
    return static_cast<float>(static_cast<int>(points[static_cast<std::size_t>(pointCount() - 2)].x));
}

EnvelopeView::Hint EnvelopeView::hint() const
{
    const juce::Rectangle<float> inner(6.5f, 3.5f, static_cast<float>(std::max(getWidth() - 13, 0)),
                                       static_cast<float>(std::max(getHeight() - 7, 0)));
    const juce::Font f = hintFont();
    const float lineHeight = std::ceil(f.getHeight());

    // What the hint must not touch: the curve, the handles and, between breakpoints, the marker
    // of the held note.
    const std::vector<juce::Point<float>> points = handles();
    std::vector<juce::Line<float>> lines;
    const juce::Path line = curve();  // the iterator keeps a reference
    for (juce::PathFlatteningIterator it(line); it.next();)
        lines.emplace_back(it.x1, it.y1, it.x2, it.y2);
    const bool breakpoints = breakpointMode();
    if (breakpoints) {
        const float x = releaseMarkerX(points) + 0.5f;
        lines.emplace_back(x, 0.0f, x, static_cast<float>(getHeight()));
    }
    const auto isClear = [&](juce::Rectangle<float> r) {
        const juce::Rectangle<float> nearLines = r.expanded(kCurveWidth / 2.0f + kHintLineClearance);
        for (const juce::Line<float>& l : lines)
            if (nearLines.intersects(l))
                return false;
        const juce::Rectangle<float> nearHandles = r.expanded(kHandleRadius + kHintHandleClearance);
        for (const juce::Point<float>& p : points)
            if (nearHandles.contains(p))
                return false;
        return true;
    };
    // The first clear place for a block of text along the top, from the right, then along the
    // bottom; empty when there is none.
    const auto place = [&](float width, float height) -> juce::Rectangle<float> {
        if (height > inner.getHeight())
            return {};
        for (const float y : { inner.getY(), inner.getBottom() - height })
            for (float x = inner.getRight() - width;; x -= kHintStep) {
                x = std::max(x, inner.getX());
                if (const juce::Rectangle<float> r(x, y, width, height); isClear(r))
                    return r;
                if (x <= inner.getX())
                    break;
            }
        return {};
    };
    // A block of lines at their natural width, squeezed into the view when it is a little too
    // narrow, or nothing when that would squeeze it beyond reading.
    const auto tryLines = [&](const juce::StringArray& text) -> Hint {
        float natural = 0.0f;
        for (const juce::String& l : text)
            natural = std::max(natural, f.getStringWidthFloat(l));
        const float width = std::min(std::ceil(natural), inner.getWidth());
        if (width < natural * kHintMinScale)
            return {};
        return { text, place(width, lineHeight * static_cast<float>(text.size())) };
    };

    // One line; between breakpoints the two halves may stack where one line finds no room.
    const juce::String one = breakpoints ? kBreakpointHint[0] + juce::String("  |  ") + kBreakpointHint[1]
                                         : juce::String(kAdsrHint);
    if (Hint h = tryLines({ one }); !h.area.isEmpty())
        return h;
    if (breakpoints)
        if (Hint h = tryLines({ kBreakpointHint[0], kBreakpointHint[1] }); !h.area.isEmpty())
            return h;
    return {};
}

void EnvelopeView::mouseDown(const juce::MouseEvent& e)
{
    dragIndex = -1;
    const std::vector<juce::Point<float>> points = handlesFor(totalTime());
    float best = kHitRadius;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float distance = points[i].getDistanceFrom(e.position);
        if (distance < best) {
            best = distance;
            dragIndex = static_cast<int>(i);
        }
    }

    const bool breakpoints = breakpointMode();
    if (breakpoints && isPopupClick(e.mods)) {
        if (dragIndex >= 0) {
            const int point = dragIndex;
            const int at = base();
            dragIndex = -1;
            juce::PopupMenu menu;
            menu.addItem(kDeletePoint, "Delete Point", value(envparam::numPoints) > 2.0f && point != 0);
            menu.addItem(kLoopStartHere, "Set Loop Start Here");
            menu.addItem(kLoopEndHere, "Set Loop End Here");
            menu.addItem(kClearLoop, "Clear Loop");
            juce::Component::SafePointer<EnvelopeView> safe(this);
            // The envelope of the part shown as it opens, while that part plays what it played then.
            ctx.showMenu(menu, this, 0, ctx.editAnswer<int>(ctx.nameParam(at), "changed", [safe, point, at](int item) {
                if (safe != nullptr && item > 0)
                    safe->applyPointMenu(item, point, at);
            }));
        }
        repaint();
        return;
    }

    // The envelope shown, while its part plays what it played at the press. The second press of
    // a double-click goes on with what its first press named, and drags only while the envelope it
    // showed is still shown.
    switch (doubleClick.press(e.getNumberOfClicks(), breakpoints ? "inserted" : "switched to breakpoints",
                              [this] { return ctx.nameParam(base()); })) {
    case DoubleClick::Press::first:
        firstBase = base();
        firstBreakpoints = breakpoints;
        break;
    case DoubleClick::Press::second:
        if (base() != firstBase)
            dragIndex = -1;  // its handles are not those shown
        break;
    case DoubleClick::Press::refused: dragIndex = -1; break;
    }

    if (dragIndex >= 0) {
        // The axis stays as it is now until the release; the drag is one gesture per parameter.
        dragTotal = totalTime();
        dragBase = base();
        dragBreakpoints = breakpoints;
        std::vector<int> gestureParams;
        if (const int b = dragBase; b >= 0) {
            if (breakpoints) {
                if (dragIndex > 0)
                    gestureParams.push_back(b + pointTime(dragIndex));
                gestureParams.push_back(b + pointLevel(dragIndex));
            } else {
                static constexpr int kHandleParams[3][2] = { { envparam::attack, -1 },
                                                             { envparam::decay, envparam::sustain },
                                                             { envparam::release, -1 } };
                for (const int offset : kHandleParams[dragIndex])
                    if (offset >= 0)
                        gestureParams.push_back(b + offset);
            }
        }
        drag.begin(doubleClick.named(), gestureParams);
    }
    repaint();
}

void EnvelopeView::mouseDrag(const juce::MouseEvent& e)
{
    if (dragIndex < 0 || dragBase < 0)
        return;
    const float t = timeOfX(e.position.x, dragTotal);
    const float l = levelOfY(e.position.y);
    const int at = dragBase;
    const auto get = [&](int offset) { return loadParam(ctx.port->multi().params, at + offset); };
    const auto set = [&](int offset, float v) { ctx.port->uiSetParam(at + offset, v); };
    const bool moved = drag.move([&] {
        if (dragBreakpoints) {
            const float stored = get(envparam::numPoints);
            const int count = stored >= 2.0f ? std::min(static_cast<int>(stored), kMaxPoints) : 2;
            const int f = dragIndex;
            if (f < count) {
                if (f > 0) {
                    float before = 0.0f;
                    for (int i = 1; i < f; ++i)
                        before += get(pointTime(i));
                    set(pointTime(f), std::max(t - before, 0.0f));
                }
                set(pointLevel(f), l);
            }
        } else {
            const float d = get(envparam::delay), a = get(envparam::attack), o = get(envparam::hold);
            const float y = get(envparam::decay);
            if (dragIndex == 0) {
                set(envparam::attack, std::max(t - d, 0.0f));
            } else if (dragIndex == 1) {
                set(envparam::decay, std::max(t - d - a - o, 0.0f));
                set(envparam::sustain, l);
            } else if (dragIndex == 2) {
                set(envparam::release, std::max(t - d - a - o - y - plateau(dragTotal), 0.0f));
            }
        }
    });
    if (!moved)
        dragIndex = -1;  // what the press named was replaced: the drag has ended
    repaint();
}

void EnvelopeView::mouseUp(const juce::MouseEvent&)
{
    drag.end();
    dragIndex = -1;
    dragBase = -1;
    repaint();
}

void EnvelopeView::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (ctx.port == nullptr)
        return;
    // The envelope its first press showed, while its part plays what it played then: switched to
    // breakpoints, or given a point here. A refused second press writes nothing and says why.
    const int b = firstBase;
    std::vector<int> params;
    std::function<void()> act = [] {};
    if (b >= 0 && !firstBreakpoints) {
        params = { b + envparam::mode };
        act = [this, b] { ctx.port->uiSetParam(b + envparam::mode, 1.0f); };
    } else if (b >= 0) {
        // Kept as what the user asked, a point at this time and level in this envelope, put in
        // before the first point that ends after the click on the envelope as it stands when it
        // applies (16 points at most); each parameter it may write inside the host's gesture.
        const float time = timeOfX(e.position.x, totalTime()), level = levelOfY(e.position.y);
        params.push_back(b + envparam::numPoints);
        for (int i = 0; i < kMaxPoints; ++i)
            for (const int offset : { pointTime(i), pointLevel(i), pointCurve(i) })
                params.push_back(b + offset);
        act = [this, b, time, level] { ctx.port->insertEnvelopePoint(b, time, level); };
    }
    doubleClick.edit(params, act);
    repaint();
}

void EnvelopeView::applyPointMenu(int item, int point, int at)
{
    if (at < 0 || ctx.port == nullptr)
        return;
    const auto set = [&](int offset, float v) { ctx.port->uiSetParam(at + offset, v); };
    if (item == kDeletePoint) {
        // Kept as what the user asked, "delete this point", made on the envelope as it stands.
        ctx.port->deleteEnvelopePoint(at, point);
    } else if (item == kLoopStartHere) {
        set(envparam::loopStart, static_cast<float>(point));
    } else if (item == kLoopEndHere) {
        set(envparam::loopEnd, static_cast<float>(point));
    } else if (item == kClearLoop) {
        set(envparam::loopStart, 0.0f);
        set(envparam::loopEnd, 0.0f);
    }
    repaint();
}

} // namespace orrery::ui
