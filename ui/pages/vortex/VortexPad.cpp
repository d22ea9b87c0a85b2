#include "ui/pages/vortex/VortexPad.h"

#include "engine/part/Part.h"
#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orrery::ui {

namespace {

// Vortex parameters (offsets inside the part's Vortex block).
constexpr int kOn = 0, kX = 1, kY = 2, kInertia = 3, kPlay = 5, kPathLength = 6, kPath = 55;

// A pointer sample older than this at release means the pointer had stopped: no fling.
constexpr double kStaleRelease = 0.08;
// The speed is measured over at least this much of the pointer's latest movement.
constexpr double kSpeedWindow = 0.05;
constexpr float kMinFlingSpeed = 0.3f;
constexpr float kMaxFlingSpeed = 6.0f;
constexpr float kStopSpeed = 0.03f;
constexpr float kRimLoss = 0.86f;  // speed kept at each bounce off the rim

float length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

juce::Colour withAlphaByte(juce::Colour c, int alpha)
{
    return c.withAlpha(static_cast<juce::uint8>(alpha));
}

} // namespace

VortexPad::VortexPad(UiContext& context)
    : clock([] { return juce::Time::getMillisecondCounterHiRes() * 0.001; })
    , ctx(context)
{
    lastStepTime = now();
}

double VortexPad::now() const
{
    return clock();
}

int VortexPad::param(int i) const
{
    if (ctx.port == nullptr)
        return -1;
    return ctx.port->editedPart() * kParamsPerPart + kVortexBase + i;
}

float VortexPad::read(int i) const
{
    const int index = param(i);
    if (index < 0 || index >= kNumParams)
        return 0.0f;
    return loadParam(ctx.port->multi().params, index);
}

void VortexPad::write(int i, float value) const
{
    const int index = param(i);
    if (index >= 0)
        ctx.port->uiSetParam(index, value);
}

int VortexPad::recordParam(int i) const
{
    return recordingOf.part * kParamsPerPart + kVortexBase + i;
}

void VortexPad::resized()
{
    radius = static_cast<float>(std::min(getWidth(), getHeight())) * 0.5f - 12.0f;
    centre = { static_cast<float>(getWidth()) / 2.0f, static_cast<float>(getHeight()) / 2.0f };
}

juce::Point<float> VortexPad::toUnits(juce::Point<float> pixel) const
{
    // A pad laid out smaller than its margins still maps without dividing by zero.
    const float r = std::max(radius, 1.0f);
    return { (pixel.x - centre.x) / r, (centre.y - pixel.y) / r };
}

juce::Point<float> VortexPad::toPixels(float x, float y) const
{
    return { centre.x + x * radius, centre.y - y * radius };
}

void VortexPad::setPointFromMouse(juce::Point<float> pixel)
{
    const juce::Point<float> n = toUnits(pixel);
    const float d = length(n.x, n.y);
    movePoint(d > 1.0f ? n.x / d : n.x, d > 1.0f ? n.y / d : n.y);
}

void VortexPad::movePoint(float x, float y)
{
    const bool moved = drag.move([&] {
        if (gestureIndices[0] >= 0)
            ctx.port->uiSetParam(gestureIndices[0], x);
        if (gestureIndices[1] >= 0)
            ctx.port->uiSetParam(gestureIndices[1], y);
    });
    if (!moved) {
        // The part the press named was replaced: the drag and its fling have ended.
        dragging = false;
        flinging = false;
        gestureOpen = false;
    }
}

void VortexPad::addHistorySample()
{
    if (historyCount == kHistory) {
        std::move(history + 1, history + kHistory, history);
        --historyCount;
    }
    history[historyCount++] = { read(kX), read(kY), now() };
}

void VortexPad::openGesture(const Named& named)
{
    // One that a change ended (at the editor's tick) is open no longer.
    if (gestureOpen && drag.running())
        return;
    gestureIndices[0] = vortexParamIndex(named.part, kX);
    gestureIndices[1] = vortexParamIndex(named.part, kY);
    drag.begin(named, { gestureIndices[0], gestureIndices[1] });
    gestureOpen = true;
}

void VortexPad::closeGesture()
{
    if (!gestureOpen)
        return;
    drag.end();
    gestureOpen = false;
}

void VortexPad::setRecordState(int state)
{
    recordState = state;
    blinkCounter = 0;
    if (onStateChange)
        onStateChange();
    repaint();
}

void VortexPad::mouseDown(const juce::MouseEvent& e)
{
    if (ctx.port == nullptr || e.position.getDistanceFrom(centre) > 1.25f * std::max(radius, 1.0f))
        return;
    // The point of the part shown, while that part plays what it played at the press (a fling's
    // drag goes on with its own); the second press of a double-click goes on with what its first
    // press named.
    const DoubleClick::Press press = doubleClick.press(e.getNumberOfClicks(), "centred", [this] {
        return gestureOpen && drag.running() ? drag.named() : ctx.namePart(ctx.port->editedPart());
    });
    if (press == DoubleClick::Press::refused)
        return;
    // A fling in progress pauses while the hand holds the point (its step runs only undragged).
    dragging = true;
    openGesture(doubleClick.named());
    // The hand stops the motion playback of the part it holds.
    const int play = vortexParamIndex(drag.named().part, kPlay);
    if (loadParam(ctx.port->multi().params, play) >= 0.5f && drag.move([&] { ctx.port->uiSetParam(play, 0.0f); })
        && onStatus)
        onStatus("Motion playback stopped - the vortex follows your hand");
    if (recordState == armed) {
        // The recording names the part shown and the load it plays as it starts.
        recordingOf = ctx.namePart(ctx.port->editedPart());
        setRecordState(recording);
        recorded.clear();
        recordAccumulator = 0.0f;
    }
    setPointFromMouse(e.position);
    if (recordState == recording && recorded.empty())
        recorded.push_back({ loadParam(ctx.port->multi().params, recordParam(kX)),
                             loadParam(ctx.port->multi().params, recordParam(kY)) });
    historyCount = 0;
    addHistorySample();
}

void VortexPad::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    setPointFromMouse(e.position);
    addHistorySample();
}

void VortexPad::mouseUp(const juce::MouseEvent&)
{
    if (!dragging)
        return;
    dragging = false;

    float vx = 0.0f, vy = 0.0f;
    const double t = now();
    if (historyCount >= 2 && t - history[historyCount - 1].time <= kStaleRelease) {
        const Sample& last = history[historyCount - 1];
        int k = historyCount - 2;
        while (k > 0 && last.time - history[k].time < kSpeedWindow)
            --k;
        const double span = last.time - history[k].time;
        if (span > 0.0001) {
            vx = static_cast<float>((last.x - history[k].x) / span);
            vy = static_cast<float>((last.y - history[k].y) / span);
        }
    }
    velX = vx;
    velY = vy;

    const float speed = length(vx, vy);
    if (read(kInertia) > 0.001f && speed > kMinFlingSpeed) {
        if (speed > kMaxFlingSpeed) {
            velX *= kMaxFlingSpeed / speed;
            velY *= kMaxFlingSpeed / speed;
        }
        flinging = true;
        lastStepTime = t;
        return;  // the gesture stays open through the fling
    }
    // A fling that was running before the press goes on with the new velocity; the gesture then
    // stays open until that fling ends, so the host never sees X and Y move outside a gesture.
    if (!flinging)
        closeGesture();
}

void VortexPad::mouseDoubleClick(const juce::MouseEvent&)
{
    if (ctx.port == nullptr)
        return;
    // The point its first press named, centred while that part plays what it played then.
    flinging = false;
    closeGesture();
    const int part = doubleClick.named().part;
    const int x = vortexParamIndex(part, kX), y = vortexParamIndex(part, kY);
    doubleClick.edit({ x, y }, [&] {
        ctx.port->uiSetParam(x, 0.0f);
        ctx.port->uiSetParam(y, 0.0f);
    });
}

void VortexPad::flingStep(double dt)
{
    const float w = read(kInertia);
    const auto step = static_cast<float>(dt);
    float px = read(kX) + velX * step;
    float py = read(kY) + velY * step;
    const float d = length(px, py);
    if (d > 1.0f) {
        const float nx = px / d, ny = py / d;
        px = 0.999f * nx;
        py = 0.999f * ny;
        const float outward = velX * nx + velY * ny;
        if (outward > 0.0f) {
            velX -= 2.0f * outward * nx;
            velY -= 2.0f * outward * ny;
        }
        velX *= kRimLoss;
        velY *= kRimLoss;
    }
    const auto decay = static_cast<float>(std::exp(-dt / (0.08 + 3.2 * static_cast<double>(w) * w)));
    velX *= decay;
    velY *= decay;
    const float e = length(px, py);
    if (e > 1.0f) {
        px /= e;
        py /= e;
    }
    movePoint(px, py);
    if (!flinging)
        return;
    if (length(velX, velY) < kStopSpeed || w <= 0.0f) {
        flinging = false;
        closeGesture();
    }
}

void VortexPad::recordingStep(double dt)
{
    recordAccumulator += static_cast<float>(dt);
    constexpr float interval = 1.0f / kPointsPerSecond;
    // The point of the part the recording named, sampled while that part plays what it played at
    // the start; once it does not, the recording ends here, and the status line says why (after
    // the drag that a change ended says so: the recording's words are the last).
    const ParamStore& store = ctx.port->multi().params;
    ctx.endReplacedDrags();
    const bool still = ctx.actOn(recordingOf, "recorded", "during the recording", [&] {
        while (recordAccumulator >= interval && static_cast<int>(recorded.size()) < kMaxPoints) {
            recordAccumulator -= interval;
            recorded.push_back({ loadParam(store, recordParam(kX)), loadParam(store, recordParam(kY)) });
        }
    });
    if (!still) {
        dropRecording();
        return;
    }
    if (static_cast<int>(recorded.size()) >= kMaxPoints || (!dragging && !flinging))
        finishRecording();
}

void VortexPad::dropRecording()
{
    // The drag and the fling that made the recording named what it did: they end with it.
    dragging = false;
    flinging = false;
    closeGesture();
    recorded.clear();
    setRecordState(idle);
}

void VortexPad::finishRecording()
{
    setRecordState(idle);
    const int m = std::min(static_cast<int>(recorded.size()), kMaxPoints);
    if (m < 2) {
        if (onStatus)
            onStatus("Vortex recording too short - nothing recorded");
        return;
    }
    // Into the part the recording named, while it plays what it played at the start, in one edit
    // of the session; else nothing, and the status line says why (after the drag that a change
    // ended says so: the recording's words are the last).
    ctx.endReplacedDrags();
    const bool written = ctx.actOn(recordingOf, "recorded", "during the recording", [&] {
        for (int i = 0; i < m; ++i) {
            ctx.port->uiSetParam(recordParam(kPath + 2 * i), recorded[static_cast<std::size_t>(i)].x);
            ctx.port->uiSetParam(recordParam(kPath + 2 * i + 1), recorded[static_cast<std::size_t>(i)].y);
        }
        ctx.port->uiSetParam(recordParam(kPathLength), static_cast<float>(m));
        ctx.port->uiSetParam(recordParam(kPlay), 1.0f);
    });
    if (!written) {
        dropRecording();
        return;
    }
    recorded.clear();
    if (onStatus)
        onStatus("Recorded vortex motion: " + juce::String(m) + " points ("
                 + juce::String(static_cast<double>(m) / kPointsPerSecond, 1) + " s) - playing");
}

void VortexPad::reset()
{
    dragging = false;
    flinging = false;
    if (recordState == recording)
        setRecordState(idle);
    closeGesture();
    trailLength = 0;
    repaint();
}

bool VortexPad::playing() const
{
    return read(kPlay) >= 0.5f && static_cast<int>(read(kPathLength)) >= 2;
}

juce::Point<float> VortexPad::shownTarget() const
{
    if (playing() && !dragging && ctx.port != nullptr) {
        const int part = ctx.port->editedPart();
        if (part >= 0 && part < kNumParts) {
            const auto [x, y] = ctx.port->part(part).shownVortex();
            return { x, y };
        }
    }
    return { read(kX), read(kY) };
}

void VortexPad::showStep()
{
    const juce::Point<float> s = shownTarget();
    const bool moved = s.getDistanceFrom({ shownX, shownY }) > 0.0005f;
    shownX = s.x;
    shownY = s.y;
    if (!moved && trailLength == 0)
        return;
    trail[trailHead][0] = s.x;
    trail[trailHead][1] = s.y;
    trailHead = (trailHead + 1) % kTrail;
    trailLength = moved ? std::min(trailLength + 1, kTrail) : std::max(trailLength - 1, 0);
    repaint();
}

void VortexPad::paint(juce::Graphics& g)
{
    const bool on = read(kOn) >= 0.5f;
    const juce::Colour base = on ? Colours::accent : Colours::textDim;
    const float r = radius;
    const float cx = centre.x, cy = centre.y;

    // Glow, disc, rings and rim.
    const float glow = std::max(2.0f * r + 20.0f, 0.0f);
    g.setColour(withAlphaByte(base, 0x0f));
    g.fillEllipse(cx - glow / 2.0f, cy - glow / 2.0f, glow, glow);
    if (r > 0.0f) {
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff27313d), cx, cy - 0.2f * r, juce::Colour(0xff0f1215), cx,
                                               cy + r, true));
        g.fillEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r);
        g.setColour(withAlphaByte(base, 0x24));
        for (float f : { 0.25f, 0.5f, 0.75f })
            g.drawEllipse(cx - f * r, cy - f * r, 2.0f * f * r, 2.0f * f * r, 1.0f);
        g.setColour(withAlphaByte(base, 0x8c));
        g.drawEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r, 1.5f);
    }

    // Crosshair and diagonals.
    g.setColour(withAlphaByte(base, 0x1f));
    g.drawLine(cx - r, cy, cx + r, cy, 1.0f);
    g.drawLine(cx, cy - r, cx, cy + r, 1.0f);
    const float diag = 0.7071f * r;
    g.setColour(withAlphaByte(base, 0x0f));
    g.drawLine(cx - diag, cy - diag, cx + diag, cy + diag, 1.0f);
    g.drawLine(cx - diag, cy + diag, cx + diag, cy - diag, 1.0f);

    // Ticks round the rim, longer at the four axes.
    for (int i = 0; i < 24; ++i) {
        const double a = i * 2.0 * std::numbers::pi / 24.0;
        const bool major = i % 6 == 0;
        const auto ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
        const float from = r + 2.0f, to = from + (major ? 9.0f : 4.0f);
        g.setColour(withAlphaByte(base, major ? 0x99 : 0x4c));
        g.drawLine(cx + ca * from, cy + sa * from, cx + ca * to, cy + sa * to, 1.0f);
    }

    g.setColour(juce::Colour(0xb298a0ae));
    g.setFont(font(10.0f, true));
    g.drawText("+X", juce::Rectangle<float>(cx + r - 30.0f, cy + 3.0f, 26.0f, 12.0f), juce::Justification::centredRight);
    g.drawText("+Y", juce::Rectangle<float>(cx + 4.0f, cy - r + 4.0f, 26.0f, 12.0f), juce::Justification::centredLeft);

    // The recorded loop (closed), or the recording in progress.
    const int pathLength = static_cast<int>(read(kPathLength));
    if (pathLength >= 2 && recordState != recording) {
        const int count = std::min(pathLength, kMaxPoints);
        g.setColour(withAlphaByte(Colours::accent2, read(kPlay) >= 0.5f ? 0x8c : 0x40));
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const auto a = toPixels(read(kPath + 2 * i), read(kPath + 2 * i + 1));
            const auto b = toPixels(read(kPath + 2 * j), read(kPath + 2 * j + 1));
            g.drawLine({ a, b }, 1.4f);
        }
    }
    if (recordState == recording && recorded.size() >= 2) {
        g.setColour(juce::Colour(0xbfff6b6b));
        for (std::size_t i = 0; i + 1 < recorded.size(); ++i)
            g.drawLine({ toPixels(recorded[i].x, recorded[i].y), toPixels(recorded[i + 1].x, recorded[i + 1].y) }, 1.6f);
    }

    // The trail, newest first, fading and shrinking.
    for (int i = 0; i < trailLength; ++i) {
        const int entry = ((trailHead - 1 - i) % kTrail + kTrail) % kTrail;
        const float f = 1.0f - static_cast<float>(i) / kTrail;
        const float d = 4.0f + 10.0f * f;
        const auto p = toPixels(trail[entry][0], trail[entry][1]);
        g.setColour(withAlphaByte(base, juce::roundToInt(255.0f * std::clamp(0.12f * f, 0.0f, 1.0f))));
        g.fillEllipse(p.x - d / 2.0f, p.y - d / 2.0f, d, d);
    }

    // The point: halo, body, outline and the line from the centre.
    const auto pt = toPixels(shownX, shownY);
    const auto circle = [&](float d) { return juce::Rectangle<float>(pt.x - d / 2.0f, pt.y - d / 2.0f, d, d); };
    g.setColour(withAlphaByte(base, 0x14));
    g.fillEllipse(circle(64.0f));
    g.setColour(withAlphaByte(base, 0x29));
    g.fillEllipse(circle(40.0f));
    const juce::Colour deep = juce::Colour::fromRGB(static_cast<juce::uint8>(base.getRed() * 0.7692308f),
                                                    static_cast<juce::uint8>(base.getGreen() * 0.7692308f),
                                                    static_cast<juce::uint8>(base.getBlue() * 0.7692308f));
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, pt.x - 4.0f, pt.y - 5.0f, deep, pt.x + 8.0f, pt.y + 10.0f,
                                           true));
    g.fillEllipse(circle(22.0f));
    g.setColour(juce::Colour(0xb2ffffff));
    g.drawEllipse(circle(22.0f), 1.0f);
    g.setColour(withAlphaByte(base, 0x40));
    g.drawLine(cx, cy, pt.x, pt.y, 1.0f);

    // Badge: the recorder's state, or playback.
    if (recordState != idle) {
        g.setColour(juce::Colour(0xcc101215));
        g.fillRoundedRectangle(8.0f, 8.0f, 92.0f, 20.0f, 4.0f);
        const bool dim = recordState == armed && (blinkCounter / 8) % 2 == 1;
        g.setColour(Colours::warn.withAlpha(dim ? 0.3f : 1.0f));
        g.fillEllipse(15.0f, 14.0f, 8.0f, 8.0f);
        g.setFont(font(10.5f, true));
        g.drawText(recordState == armed ? juce::String("REC ARMED") : "REC " + juce::String(static_cast<int>(recorded.size())),
                   juce::Rectangle<float>(28.0f, 8.0f, 72.0f, 20.0f), juce::Justification::centredLeft);
    } else if (playing()) {
        g.setColour(juce::Colour(0xcc101215));
        g.fillRoundedRectangle(8.0f, 8.0f, 74.0f, 20.0f, 4.0f);
        juce::Path triangle;
        triangle.addTriangle(15.0f, 13.5f, 15.0f, 22.5f, 23.0f, 18.0f);
        g.setColour(Colours::accent2);
        g.fillPath(triangle);
        g.setFont(font(10.5f, true));
        g.drawText("PLAYING", juce::Rectangle<float>(28.0f, 8.0f, 54.0f, 20.0f), juce::Justification::centredLeft);
    }

    if (!on) {
        g.setColour(Colours::textDim);
        g.setFont(font(11.0f, true));
        g.drawText("VORTEX OFF", juce::Rectangle<float>(cx - 50.0f, cy + 0.5f * r, 100.0f, 16.0f),
                   juce::Justification::centred);
    }
}

} // namespace orrery::ui
