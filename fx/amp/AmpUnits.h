#pragma once
// Factories of the amp units; the category table holds them.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createGuitarAmp(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createBassAmp(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createOrganAmp(const FxTypeInfo& info);

} // namespace orrery::fx::detail
