#pragma once
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

// A stereo delay whose repeats are pitch-shifted, smeared and diffused in the feedback path.
std::unique_ptr<FxUnit> createPrismDelay(const FxTypeInfo& info);

} // namespace orrery::fx::detail
