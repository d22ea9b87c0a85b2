#pragma once
// The category tables the registry numbers, one per category source file, in registry order.
// A row with a null factory is listed by the registry, which creates no unit for it.
#include "fx/FxUnit.h"

namespace orrery::fx::detail {

inline constexpr int kNumReverbTypes = 11;
inline constexpr int kNumDelayTypes = 10;
inline constexpr int kNumModulationTypes = 14;
inline constexpr int kNumDynamicsTypes = 10;
inline constexpr int kNumEqTypes = 9;
inline constexpr int kNumFilterTypes = 7;
inline constexpr int kNumDistortionTypes = 8;
inline constexpr int kNumColorTypes = 6;
inline constexpr int kNumAmpTypes = 3;
inline constexpr int kNumCreativeTypes = 10;
inline constexpr int kNumUtilityTypes = 4;

extern const FxTypeEntry kReverbTypes[kNumReverbTypes];
extern const FxTypeEntry kDelayTypes[kNumDelayTypes];
extern const FxTypeEntry kModulationTypes[kNumModulationTypes];
extern const FxTypeEntry kDynamicsTypes[kNumDynamicsTypes];
extern const FxTypeEntry kEqTypes[kNumEqTypes];
extern const FxTypeEntry kFilterTypes[kNumFilterTypes];
extern const FxTypeEntry kDistortionTypes[kNumDistortionTypes];
extern const FxTypeEntry kColorTypes[kNumColorTypes];
extern const FxTypeEntry kAmpTypes[kNumAmpTypes];
extern const FxTypeEntry kCreativeTypes[kNumCreativeTypes];
extern const FxTypeEntry kUtilityTypes[kNumUtilityTypes];

} // namespace orrery::fx::detail
