#pragma once
// Factories of the colour units; the category table holds them.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createTapeMachine(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createExciter(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createTubeSaturator(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createNoiseBed(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createVinylSimulator(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createCassette(const FxTypeInfo& info);

} // namespace orrery::fx::detail
