#pragma once
// Factories of the units that cut the incoming audio into slices and replay them: Reverse
// Slicer and Stutter/Glitch.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createReverseSlicer(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createStutterGlitch(const FxTypeInfo& info);

} // namespace orrery::fx::detail
