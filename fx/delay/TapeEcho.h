#pragma once
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

// A tape echo: one loop, three playback heads, wow and flutter, head bump and tape saturation.
std::unique_ptr<FxUnit> createTapeEcho(const FxTypeInfo& info);

} // namespace orrery::fx::detail
