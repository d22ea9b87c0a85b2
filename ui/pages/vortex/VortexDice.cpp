// DICE of the VORTEX page: random, musically safe Vortex routings for the edited part.
#include "ui/pages/vortex/VortexPage.h"

#include "engine/processor/EditorPort.h"
#include "fx/FxRegistry.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orrery::ui {

namespace {

// Layer offsets DICE reads or routes to.
enum LayerOffset : int {
    // Each value is an offset inside one layer's block of parameters; dice() turns it into a full
    // index through layerParamIndex.
    kLayerOn = 0,
    kSourceKind = 3,
    kWavePosition = 5,
    kFmOn = 13,
    kFmDepth = 14,
    kUnisonOn = 31,
    kUnisonDetune = 33,
    kGranularOn = 71,
    kGrainPosition = 72,
    kGrainSize = 74,
    kLevel = 99,
    kPan = 100,
    kFilter1Type = 103,
    kFilter1Cutoff = 104,
    kFilter1Reso = 105,
    kFilter2Type = 111,
    kFilter2Cutoff = 112,
    kFilter2Reso = 113,
    kLfo1Rate = 314,
    kLfo2Rate = 324,
};

constexpr int kPatchAuxRack = 4, kPatchCommonRack = 5;
// Slot j takes three parameters in a row from kFirstSlot + 3 * j: axis, destination, depth. Slot
// 2, for example, starts at 7 + 6 = 13.
constexpr int kVortexOn = 0, kFirstSlot = 7, kSlotFields = 3;
constexpr float kEffectMixWeight = 0.4f;

// The destination indexes ParamLayout's modTargets and is at least 1, since 0 is what an unused
// slot holds.
struct Candidate {
    int destination;
    float weight;  // how far the depth may reach
};

} // namespace

// The name is lower-cased first, so case doesn't matter. "wet" and "blend" match anywhere, but
// "mix" only as the whole name or its last word: "Reverb Mix" passes, "Mixture" does not.
bool VortexPage::isMixLikeName(const juce::String& name)
{
    const juce::String n = name.toLowerCase();
    return n == "mix" || n.contains("dry/wet") || n.contains("wet") || n.contains("blend") || n.endsWith(" mix");
}

// Reads the part's current settings to gather candidates, shuffles them, then overwrites every
// Vortex slot with the first few or with zeros.
void VortexPage::dice()
{
    if (ctx.port == nullptr)
        return;
    const int part = editedPart();
    const ParamStore& store = ctx.port->multi().params;
    const auto value = [&](int index) { return loadParam(store, index); };

    std::vector<Candidate> candidates;
    const auto add = [&](int paramIndex, float weight) {
        // A parameter that has no modulation target is dropped here, so callers can offer any
        // index.
        const int destination = ctx.modTargetFor(paramIndex);
        if (destination >= 1)
            candidates.push_back({ destination, weight });
    };

    // Kept beyond this loop, because the effect racks below are skipped by the same flags.
    bool layerEnabled[kNumLayers] {};
    bool anyLayer = false;
    for (int layer = 0; layer < kNumLayers; ++layer) {
        const auto at = [&](int offset) { return layerParamIndex(part, layer, offset); };
        layerEnabled[layer] = value(at(kLayerOn)) >= 0.5f;
        if (!layerEnabled[layer])
            continue;
        anyLayer = true;
        if (value(at(kFilter1Type)) >= 1.0f) {
            add(at(kFilter1Cutoff), 0.6f);
            add(at(kFilter1Reso), 0.35f);
        }
        if (value(at(kFilter2Type)) >= 1.0f) {
            add(at(kFilter2Cutoff), 0.6f);
            add(at(kFilter2Reso), 0.35f);
        }
        // The source kind splits the choices: wave position and FM depth are offered only without
        // a sample, the grain controls only with one.
        const bool sample = value(at(kSourceKind)) >= 0.5f;
        if (!sample) {
            add(at(kWavePosition), 0.6f);
            if (value(at(kFmOn)) >= 0.5f)
                add(at(kFmDepth), 0.5f);
        }
        if (value(at(kUnisonOn)) >= 0.5f)
            add(at(kUnisonDetune), 0.5f);
        if (sample && value(at(kGranularOn)) >= 0.5f) {
            add(at(kGrainPosition), 0.5f);
            add(at(kGrainSize), 0.5f);
        }
        add(at(kLfo1Rate), 0.4f);
        add(at(kLfo2Rate), 0.4f);
        add(at(kLevel), 0.25f);
        add(at(kPan), 0.5f);
    }

    // The wet/dry controls of the effects that run: the layer racks of enabled layers and both
    // patch racks.
    for (int rack = 0; rack < kFxRacksPerPart; ++rack) {
        // Racks below kNumLayers belong to the layer of the same number; the two above it are the
        // patch racks and are always searched.
        if (rack < kNumLayers && !layerEnabled[rack])
            continue;
        for (int slot = 0; slot < kFxSlotsPerRack; ++slot) {
            // Field 0 of a slot is its effect type, field 1 a switch that rules the slot out when
            // set, and the effect's own controls start at field 2.
            const int type = static_cast<int>(value(partFxParamIndex(part, rack, slot, 0)));
            if (type <= 0 || value(partFxParamIndex(part, rack, slot, 1)) >= 0.5f)
                continue;
            const fx::FxTypeInfo& info = fx::getFxTypeInfo(type);
            for (int k = 0; k < std::min(info.numParams, fx::kMaxFxParams); ++k) {
                const fx::FxParamInfo& p = info.params[k];
                // Controls with a list of choices are passed over, since only continuous ones suit
                // a swept depth.
                if (p.numChoices == 0 && p.name != nullptr && isMixLikeName(p.name))
                    add(partFxParamIndex(part, rack, slot, 2 + k), kEffectMixWeight);
            }
        }
    }
    // The rack test above relies on this order, so a changed layout stops the build here.
    static_assert(kPatchAuxRack == kNumLayers && kPatchCommonRack == kFxRacksPerPart - 1);

    // Nothing has been written yet, so the existing routings survive this return.
    if (candidates.empty()) {
        post(anyLayer ? "Dice: no suitable destinations found" : "Dice: no enabled layers");
        return;
    }

    juce::Random random = makeRandom();
    // A Fisher-Yates shuffle: the first count entries become a random draw in which no entry is
    // used twice.
    for (int n = static_cast<int>(candidates.size()); n >= 2; --n)
        std::swap(candidates[static_cast<std::size_t>(n - 1)], candidates[static_cast<std::size_t>(random.nextInt(n))]);
    // Four to eight routings, or fewer when candidates run short: three candidates give three.
    const int count = std::min(4 + random.nextInt(5), static_cast<int>(candidates.size()));

    static const char* const axes[] = { "X", "Y", "Radius", "Angle" };
    const auto& targets = ParamLayout::get().modTargets;
    juce::StringArray descriptions;
    // Runs over all slots, not just count, so routings left from before are cleared.
    for (int j = 0; j < kNumSlots; ++j) {
        const int base = vortexParamIndex(part, kFirstSlot + kSlotFields * j);
        int axis = 0, destination = 0;
        float depth = 0.0f;
        if (j < count) {
            const Candidate& c = candidates[static_cast<std::size_t>(j)];
            axis = random.nextInt(4);
            destination = c.destination;
            const float amount = random.nextFloat();
            // The depth lies between 0.2 and the weight before its sign is drawn: weight 0.6 and
            // amount 0.5 give 0.4. A weight under 0.2 would give exactly 0.2.
            depth = 0.2f + amount * (std::max(c.weight, 0.2f) - 0.2f);
            if (!random.nextBool())
                depth = -depth;
            descriptions.add(juce::String(axes[axis]) + " > "
                             + juce::String::fromUTF8(targets[static_cast<std::size_t>(destination)].name.c_str()));
        }
        ctx.port->uiSetParam(base, static_cast<float>(axis));
        ctx.port->uiSetParam(base + 1, static_cast<float>(destination));
        ctx.port->uiSetParam(base + 2, depth);
    }
    // Switched on last, once every slot holds its new routing.
    ctx.port->uiSetParam(vortexParamIndex(part, kVortexOn), 1.0f);

    diceReport = "Dice assigned " + juce::String(count) + " destinations from " + juce::String(static_cast<int>(candidates.size()))
                 + " candidates.";
    repaint();
    post("Vortex Dice: " + descriptions.joinIntoString(", "));
}

} // namespace orrery::ui
