#pragma once
// Factories of the nine "EQ" effect units. All share one band engine (up to eight smoothed
// state-variable bands, an optional drive stage and an output gain); each unit only maps its
// parameters onto bands. Prepare before use.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createChannelStripEq(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createWarmDeskEq(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createPunchDeskEq(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createTubeProgramEq(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createTubeMidEq(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createTubePassFilters(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createParametricEq(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createGraphicEq(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createTiltEq(const FxTypeInfo& info);

} // namespace orrery::fx::detail
