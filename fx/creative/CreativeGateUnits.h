#pragma once
// Factories of the tempo-locked amplitude and panning units: Sidechain Pump, Trance Gate and
// Pulse Splitter.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createSidechainPump(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createTranceGate(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createPulseSplitter(const FxTypeInfo& info);

} // namespace orrery::fx::detail
