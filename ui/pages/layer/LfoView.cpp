/*
 * Draws the chosen LFO of a layer as a curve by stepping the engine's own Lfo, so the picture
 * follows the engine's wave code. On each paint, points() reads the parameters of the edited part,
 * shape() turns them into values, and points() maps those to pixels. No curve is kept here between
 * paints.
 */
#include "ui/pages/layer/LfoView.h"

#include "engine/part/Lfo.h"
#include "engine/processor/EditorPort.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

constexpr int kLfoBase = 313;
// Both the spacing of the LFO blocks within a layer and the size of the local buffers: LFO 1
// starts at 313 + 10 = 323.
constexpr int kLfoStride = 10;
constexpr int kHeartbeat = kNumLfoWaves - 1;

} // namespace

LfoView::LfoView(UiContext& context, int layerIndex)
    : ctx(context)
    , layer(layerIndex)
{
}

std::array<float, LfoView::kNumPoints> LfoView::shape(const float* lfoParams)
{
    float params[kLfoStride];
    // The overrides below go into a copy, leaving the caller's array as it was loaded.
    std::copy(lfoParams, lfoParams + kLfoStride, params);
    // A wave number outside the list draws the last wave.
    const float wave = params[lfoparam::wave];
    if (!(wave > -1.0f && wave < static_cast<float>(kNumLfoWaves)))
        params[lfoparam::wave] = static_cast<float>(kHeartbeat);
    params[lfoparam::depth] = 1.0f;
    params[lfoparam::smooth] = 0.0f;
    const float phaseValue = params[lfoparam::phase];
    const double startPhase = std::isfinite(phaseValue) ? phaseValue : 0.0;

    // The engine's LFO at one cycle per second: a cycle is one unit on the drawn axis, and so are
    // the delay and fade times. Each point sets the clock where it stands; a new cycle draws the
    // next random values exactly as the running LFO does when its phase wraps.
    Lfo engine;
    // Starting each call from the same state makes equal parameters give the same curve, even for
    // random waves.
    engine.state = kSeed;
    engine.restart(0.0);
    const Lfo::Pace still;  // no motion of its own: advancing by nothing only wraps a full phase
    std::array<float, kNumPoints> out {};
    long cycle = 0;
    for (int i = 0; i < kNumPoints; ++i) {
        const double travelled = static_cast<double>(kCycles) * i / (kNumPoints - 1);
        const double f = travelled + startPhase;
        const long c = static_cast<long>(std::floor(f));
        if (i == 0) {
            // The first point only notes its cycle, so a start phase of 1.0 begins in cycle 1
            // without a wrap.
            cycle = c;
        } else if (c != cycle) {
            cycle = c;
            engine.phase = 1.0;
            engine.advance(0, still, nullptr);
        }
        // Subtracting the floor keeps the phase in 0 to 1 even for a negative start: -0.25 becomes
        // 0.75. Elapsed time leaves the start phase out, so delay and fade count from the left
        // edge.
        engine.phase = f - std::floor(f);
        engine.elapsed = travelled;
        engine.shape(0.0, params, 0.0f);
        out[static_cast<std::size_t>(i)] = engine.output;
    }
    return out;
}

std::array<juce::Point<float>, LfoView::kNumPoints> LfoView::points() const
{
    // Without a port the zeros stay, and wave 0 is drawn as bipolar.
    float params[kLfoStride] {};
    if (ctx.port != nullptr) {
        const int part = ctx.port->editedPart();
        loadParams(ctx.port->multi().params,
                   part * kParamsPerPart + layer * kParamsPerLayer + kLfoBase + kLfoStride * lfo, kLfoStride, params);
    }
    const std::array<float, kNumPoints> values = shape(params);
    const bool unipolar = params[lfoparam::unipolar] >= 0.5f;
    const float c = static_cast<float>(std::max(getWidth() - 1, 0));
    const float d = static_cast<float>(std::max(getHeight() - 1, 0));
    std::array<juce::Point<float>, kNumPoints> result;
    for (int i = 0; i < kNumPoints; ++i) {
        const float e = static_cast<float>(i) / (kNumPoints - 1);
        const float v = values[static_cast<std::size_t>(i)];
        // With d = 100, unipolar values 0 and 1 land at y = 94.5 and 6.5, while bipolar -1, 0 and
        // 1 land at 92.5, 50.5 and 8.5.
        const float y = unipolar ? (d - 5.5f) - v * (d - 12.0f) : (0.5f * d + 0.5f) - v * 0.42f * d;
        result[static_cast<std::size_t>(i)] = { 4.5f + (c - 8.0f) * e, y };
    }
    return result;
}

void LfoView::paint(juce::Graphics& g)
{
    const float c = static_cast<float>(std::max(getWidth() - 1, 0));
    const float d = static_cast<float>(std::max(getHeight() - 1, 0));
    const juce::Rectangle<float> box(0.5f, 0.5f, c, d);
    g.setColour(juce::Colour(0xff0b0c0e));
    g.fillRoundedRectangle(box, 4.0f);
    if (c > 0.0f) {
        g.setColour(juce::Colour(0xff1a1d22));
        // The cast puts the centre line on a whole pixel row: d = 99 gives y = 50.
        g.fillRect(0.5f, static_cast<float>(static_cast<int>(d * 0.5f + 0.5f)), c, 1.0f);
    }

    const auto polyline = points();
    juce::Path path;
    path.startNewSubPath(polyline[0]);
    for (std::size_t i = 1; i < polyline.size(); ++i)
        path.lineTo(polyline[i]);
    const juce::Colour colour = Colours::layerColours[layer];
    // The wide, faint stroke goes down first so the thin solid one stays on top as its core.
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x40)));
    g.strokePath(path, juce::PathStrokeType(4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour(Colours::panelEdge);
    g.drawRoundedRectangle(box, 4.0f, 1.0f);
}

} // namespace orrery::ui
