/*
 * Turns a part, layer and zone into a stored source index or a display name, and hands source
 * choices to the engine's port. Functions that take a place share one check, so a missing port or
 * an index out of range returns early, before the tables are touched. A layer's name comes from
 * the sample library or the wavetable bank, as its mode parameter decides.
 */
#include "ui/pages/layer/LayerSources.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"

namespace orrery::ui {

namespace {

constexpr int kModeOffset = 3;  // source kind: sample at 0.5 or more
constexpr int kWaveOffset = 4;

bool validPlace(const UiContext& ctx, int part, int layer, int zone)
{
    return ctx.port != nullptr && part >= 0 && part < kNumParts && layer >= 0 && layer < kNumLayers
           && zone >= 0 && zone < kLayerZones;
}

} // namespace

int layerSourceIndex(UiContext& ctx, int part, int layer, int zone)
{
    if (!validPlace(ctx, part, layer, zone))
        return -1;
    return ctx.port->multi().requestedSource[part][layer][zone].load(std::memory_order_acquire);
}

juce::String sourceName(UiContext& ctx, int source)
{
    if (ctx.port == nullptr)
        return {};
    return juce::String::fromUTF8(ctx.port->multi().sourceLibrary->getInfo(source).name.c_str());
}

juce::String layerSourceName(UiContext& ctx, int part, int layer)
{
    if (!validPlace(ctx, part, layer, 0))
        return {};
    const ParamStore& store = ctx.port->multi().params;
    const int base = part * kParamsPerPart + layer * kParamsPerLayer;
    if (loadParam(store, base + kModeOffset) >= 0.5f) {
        const int source = layerSourceIndex(ctx, part, layer, 0);
        return source < 0 ? juce::String("<no source>") : sourceName(ctx, source);
    }
    const float v = loadParam(store, base + kWaveOffset);
    const dsp::WavetableBank& bank = *ctx.port->multi().waveBank;
    // Written as a negated range so that NaN also yields "-" and never reaches the cast. The lower
    // bound is -1 because the cast truncates toward zero: -0.4 still names wave 0.
    if (!(v > -1.0f && v < static_cast<float>(bank.getNumWaves())))
        return "-";
    const int wave = static_cast<int>(v);
    return juce::String::fromUTF8(bank.getInfo(wave).name.c_str());
}

void assignLayerSource(UiContext& ctx, int part, int layer, int zone, int source)
{
    if (!validPlace(ctx, part, layer, zone))
        return;
    // A factory source not rendered yet is asked for; the timer publishes it when done.
    ctx.port->uiSetSource(part, layer, zone, source);
}

void clearLayerSource(UiContext& ctx, int part, int layer, int zone)
{
    if (!validPlace(ctx, part, layer, zone))
        return;
    // -1 is what layerSourceName() shows as "<no source>".
    ctx.port->uiSetSource(part, layer, zone, -1);
}

} // namespace orrery::ui
