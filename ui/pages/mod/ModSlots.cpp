/*
 * Works out what the MOD page shows from the parameter store, keeping no copy of it. The slot
 * helpers read single fields of a slot by flat index, and the count and the display order build on
 * them, so both share one rule for an empty slot. The colour lookup needs no store, just the
 * layout's list of targets.
 */
#include "ui/pages/mod/ModSlots.h"

#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"

#include <algorithm>
#include <numeric>

namespace orrery::ui {

namespace {

constexpr int kSource = 0;
constexpr int kTarget = 3;
constexpr int kOn = 7;

int field(const ParamStore& store, int part, int slot, int k)
{
    return static_cast<int>(loadParam(store, modSlotParamIndex(part, slot, k)));
}

} // namespace

bool modSlotUsed(const ParamStore& store, int part, int slot)
{
    return field(store, part, slot, kSource) >= 1 && field(store, part, slot, kTarget) >= 1;
}

bool modSlotOn(const ParamStore& store, int part, int slot)
{
    return loadParam(store, modSlotParamIndex(part, slot, kOn)) >= 0.5f;
}

int usedModSlots(const ParamStore& store, int part)
{
    int used = 0;
    for (int s = 0; s < kModSlotCount; ++s)
        used += modSlotUsed(store, part, s) ? 1 : 0;
    return used;
}

juce::Colour modDestinationColour(int target)
{
    const auto& targets = ParamLayout::get().modTargets;
    // Entry 0 stands for no destination, so it goes dim along with numbers outside the list.
    if (target <= 0 || target >= static_cast<int>(targets.size()))
        return Colours::textDim;
    const ModTargetDef& d = targets[static_cast<std::size_t>(target)];
    if (d.kind == ModTargetKind::AllLayers)
        return Colours::accent;
    if (d.kind == ModTargetKind::Layer)
        return Colours::layerColours[std::clamp(d.layer, 0, 3)];
    return Colours::accent2;
}

std::array<int, kModSlotCount> modDisplayOrder(const ParamStore& store, int part, ModSort sort)
{
    std::array<int, kModSlotCount> order {};
    std::iota(order.begin(), order.end(), 0);
    if (sort == ModSort::slotOrder)
        return order;

    const int primary = sort == ModSort::bySource ? kSource : kTarget;
    const int secondary = sort == ModSort::bySource ? kTarget : kSource;
    // Two empty slots compare as equal, so the stable sort leaves them in slot order. By source,
    // with slot 0 empty and slots 1, 2 and 3 holding source/target 5/2, 3/9 and 5/1, the order
    // begins 2, 3, 1 and slot 0 follows the used ones.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const bool usedA = modSlotUsed(store, part, a), usedB = modSlotUsed(store, part, b);
        if (usedA != usedB)
            return usedA;
        if (!usedA)
            return false;
        const int pa = field(store, part, a, primary), pb = field(store, part, b, primary);
        if (pa != pb)
            return pa < pb;
        return field(store, part, a, secondary) < field(store, part, b, secondary);
    });
    return order;
}

} // namespace orrery::ui
