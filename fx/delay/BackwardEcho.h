#pragma once
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

// Echoes of the incoming audio played backwards, chunk by chunk.
std::unique_ptr<FxUnit> createBackwardEcho(const FxTypeInfo& info);

} // namespace orrery::fx::detail
