#pragma once
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

// Up to eight taps in a rhythmic pattern inside the delay time, panned alternately.
std::unique_ptr<FxUnit> createMultiTapDelay(const FxTypeInfo& info);

} // namespace orrery::fx::detail
