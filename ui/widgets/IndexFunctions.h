#pragma once
// Index functions: what a parameter widget calls at every use to learn which flat index it
// edits. The layer and patch functions read the edited part at every call, so one widget follows
// the part the user edits; the mix and multi functions name a fixed place.
#include <functional>

namespace orrery::ui {

struct UiContext;

// Parameter i (0..332) of layer 0..3 of the edited part.
std::function<int()> layerParam(UiContext& ctx, int layer, int i);
// Patch-level parameter i (0..46) of the edited part.
std::function<int()> patchParam(UiContext& ctx, int i);
// Arpeggiator parameter i (0..241) of the edited part.
std::function<int()> arpParam(UiContext& ctx, int i);
// Vortex parameter i (0..310) of the edited part.
std::function<int()> vortexParam(UiContext& ctx, int i);
// Mix parameter i (0..16) of a fixed part; the context is not kept.
std::function<int()> mixParam(UiContext& ctx, int part, int i);
// Global parameter i (0..12).
std::function<int()> multiParam(int i);

} // namespace orrery::ui
