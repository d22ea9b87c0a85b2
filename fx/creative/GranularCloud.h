#pragma once
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

// A cloud of up to 64 grains scattered over the recent input, with feedback into the buffer.
std::unique_ptr<FxUnit> createGranularCloud(const FxTypeInfo& info);

} // namespace orrery::fx::detail
