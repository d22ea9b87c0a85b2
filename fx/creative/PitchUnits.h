#pragma once
// Factories of the units built around the granular pitch-shifting engine: Pitch Shifter, Half
// Speed and Grain Shifter.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createPitchShifter(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createHalfSpeed(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createGrainShifter(const FxTypeInfo& info);

} // namespace orrery::fx::detail
