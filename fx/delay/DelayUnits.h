#pragma once
// Factories of the delay units that are parameter mappings over one StereoDelayCore: Stereo,
// Ping-Pong, Analog BBD, Retro Mod and Multi-Mode Delay.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createStereoDelay(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createPingPongDelay(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createAnalogBbdDelay(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createRetroModDelay(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createMultiModeDelay(const FxTypeInfo& info);

} // namespace orrery::fx::detail
