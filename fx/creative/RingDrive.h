#pragma once
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

// Ring modulation by an internal carrier combined with an asymmetric drive, at twice the rate.
std::unique_ptr<FxUnit> createRingDrive(const FxTypeInfo& info);

} // namespace orrery::fx::detail
