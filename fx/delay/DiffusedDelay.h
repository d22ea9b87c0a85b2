#pragma once
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

// A stereo delay whose repeats blur into a reverb-like wash through modulated allpasses.
std::unique_ptr<FxUnit> createDiffusedDelay(const FxTypeInfo& info);

} // namespace orrery::fx::detail
