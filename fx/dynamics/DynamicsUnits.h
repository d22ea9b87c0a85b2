#pragma once
// Factories of the "Dynamics" effect units: the compressors, the multiband compressor, the
// gate, the transient shaper, the look-ahead limiter and the ducker. Each builds its unit with
// its parameters at the defaults of the given type info; prepare before use.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createOptoLeveler(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createMultibandCompressor(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createFetLimiter(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createBusCompressor(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createTubeCompressor(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createCompressor(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createGate(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createTransientShaper(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createBrickwallLimiter(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createEnvelopeFollowerDucker(const FxTypeInfo& info);

} // namespace orrery::fx::detail
