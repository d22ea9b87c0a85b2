/*
 * Translates the editor's rack numbers into parameter indexes, names and colours. rackFieldIndex()
 * holds the address arithmetic; rackFieldValue() reads the stored value at that index, and
 * slotType() and usedSlots() build on that read. Nothing is cached, so a call gives the state of
 * the edited part at that moment.
 */
#include "ui/pages/fx/FxRacks.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orrery::ui {

int rackFieldIndex(const UiContext& ctx, int rack, int slot, int field)
{
    rack = std::clamp(rack, 0, kNumEditorRacks - 1);
    // Only the rack is clamped. Slot and field must be in range already, because a larger number
    // runs on into the next slot or rack: slot 0 with field kFxSlotParams is the first field of
    // slot 1.
    const int within = slot * kFxSlotParams + field;
    // Multi racks exist once for all parts, so the edited part plays no role. Rack 7 starts one
    // kFxParamsPerRack after kMultiFxBase.
    if (rack >= kFirstMultiRack)
        return kMultiFxBase + (rack - kFirstMultiRack) * kFxParamsPerRack + within;
    const int part = std::clamp(ctx.port->editedPart(), 0, kNumParts - 1);
    return part * kParamsPerPart + kFxRackBase + rack * kFxParamsPerRack + within;
}

float rackFieldValue(const UiContext& ctx, int rack, int slot, int field)
{
    return loadParam(ctx.port->multi().params, rackFieldIndex(ctx, rack, slot, field));
}

int slotType(const UiContext& ctx, int rack, int slot)
{
    return static_cast<int>(std::lround(rackFieldValue(ctx, rack, slot, 0)));
}

int usedSlots(const UiContext& ctx, int rack)
{
    int n = 0;
    for (int s = 0; s < kFxSlotsPerRack; ++s)
        if (rackFieldValue(ctx, rack, s, 0) >= 1.0f)
            ++n;
    return n;
}

juce::String rackName(int rack, int part)
{
    static const char* const names[kNumEditorRacks] = { "Layer A",     "Layer B",     "Layer C",     "Layer D",
                                                        "Patch Aux",   "Patch Common", "Multi Aux 1", "Multi Aux 2",
                                                        "Multi Aux 3", "Multi Aux 4",  "Master" };
    rack = std::clamp(rack, 0, kNumEditorRacks - 1);
    // The part, counted from 0, matters only for racks 0 to 5; the multi racks ignore it.
    if (rack >= kFirstMultiRack)
        return names[rack];
    return "Part " + juce::String(part + 1) + "  " + names[rack];
}

juce::Colour rackColour(int rack)
{
    rack = std::clamp(rack, 0, kNumEditorRacks - 1);
    if (rack < 4)
        return Colours::layerColours[rack];
    return rack < kFirstMultiRack ? Colours::accent2 : Colours::accent;
}

juce::Colour categoryColour(const char* category)
{
    struct Row {
        const char* name;
        juce::uint32 argb;
    };
    static const Row rows[] = { { "Reverb", 0xff6fa8ff },   { "Delay", 0xff59d6c8 },    { "Modulation", 0xffc58bff },
                                { "Dynamics", 0xffffc857 }, { "EQ", 0xff8fe388 },       { "Filter", 0xffff9f5a },
                                { "Distortion", 0xffff6b6b }, { "Color", 0xffffa3c7 },  { "Amp", 0xffe0b070 },
                                { "Creative", 0xff7be0e0 } };
    // The names are compared by content and case, so "reverb" misses the "Reverb" row and falls
    // through to the dim text colour, as a null category does.
    if (category != nullptr)
        for (const Row& r : rows)
            if (std::strcmp(r.name, category) == 0)
                return juce::Colour(r.argb);
    return Colours::textDim;
}

} // namespace orrery::ui
