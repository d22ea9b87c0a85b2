#pragma once
// What the MOD page works out from a part's modulation matrix: which slots are in use, the
// colour of a slot's destination, and the order in which the list shows the slots.
//
// A slot is used when both its Source and its Target name something (a slot with either at 0
// counts as empty everywhere on the page). Values are read from the store without a lock.
#include "params/ParamStore.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orrery::ui {

inline constexpr int kModSlotCount = 48;

enum class ModSort { slotOrder = 0, bySource = 1, byTarget = 2 };

bool modSlotUsed(const ParamStore& store, int part, int slot);
bool modSlotOn(const ParamStore& store, int part, int slot);
int usedModSlots(const ParamStore& store, int part);

// The colour of destination t: all layers the accent, one layer that layer's colour, anything
// else of the part the second accent; no destination (or a number past the list) dim.
juce::Colour modDestinationColour(int target);

// Position -> slot. Slot order, or (stable) used slots first, grouped by Source then Target
// (or Target then Source), empty slots after them in slot order.
std::array<int, kModSlotCount> modDisplayOrder(const ParamStore& store, int part, ModSort sort);

} // namespace orrery::ui
