#pragma once
// Factories of the "Reverb" effect units: the eight algorithmic reverbs on the shared reverb
// kit, the Ambience every part uses, and the convolution unit over its synthesised spaces.
// Each builds its unit with its parameters at the defaults of the given type info; prepare
// before use (the convolution unit synthesises its impulse responses there).
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createGrandVerb(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createDenseVerb(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createShimmerVerb(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createReverseVerb(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createHallReverb(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createRoomReverb(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createPlateReverb(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createSpringReverb(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createGatedReverb(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createConvolutionSpaceFx(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createAmbience(const FxTypeInfo& info);

} // namespace orrery::fx::detail
