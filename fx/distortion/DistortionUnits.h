#pragma once
// Factories of the distortion units; the category table holds them.
#include "fx/FxUnit.h"

#include <memory>

namespace orrery::fx::detail {

std::unique_ptr<FxUnit> createMultibandDistortion(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createTubeOverdrive(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createGrindBox(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createFuzz(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createBitcrusher(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createDecimator(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createWaveshaper(const FxTypeInfo& info);
std::unique_ptr<FxUnit> createFoldback(const FxTypeInfo& info);

// The curve catalogue the waveshaper morphs through: 0 soft clip, 1 hard clip, 2 sine fold,
// 3 folding cubic, anything else an asymmetric soft clip. Exposed for its measurements.
float shapeCurve(int type, float x) noexcept;

// The triangle folder (period 4, identity on [-1, 1]) and its antiderivative.
float foldTriangle(float z) noexcept;
float foldTriangleIntegral(float z) noexcept;

} // namespace orrery::fx::detail
