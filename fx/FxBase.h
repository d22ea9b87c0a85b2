#pragma once
// The common implementation behind every effect unit. It owns the parameter values, the
// sample rate and the largest chunk, and calls the unit's own hooks in a fixed order:
//
//   prepare:  clamp rate, onPrepare, reset, fresh = true, onParamsChanged
//   setParam: ignore bad index / non-finite value, clamp, round choices, mark dirty on change
//   process:  nothing for an empty block, null buffers or before prepare; onParamsChanged once
//             when dirty; processBlock in chunks of at most maxBlock samples; fresh = false
//
// Units override reset, onPrepare, onParamsChanged and processBlock only.
#include "fx/FxUnit.h"

#include <memory>
#include <new>
#include <utility>

namespace orrery::fx::detail {

class FxBase : public FxUnit {
public:
    explicit FxBase(const FxTypeInfo& typeInfo) noexcept;

    void prepare(double newSampleRate, int newMaxBlock) final;
    void setParam(int index, float value) noexcept final;
    void process(float* left, float* right, int numSamples, const FxContext& ctx) noexcept final;

protected:
    // Sample-rate dependent set-up: buffer lengths, smoothing coefficients. May allocate.
    virtual void onPrepare() {}
    // Maps params onto DSP targets; while `fresh` it snaps smoothers to their targets.
    virtual void onParamsChanged() noexcept {}
    // One chunk: 1 <= numSamples <= maxBlock, non-null buffers.
    virtual void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept = 0;

    const FxTypeInfo* info;
    float params[kMaxFxParams];
    double sampleRate = 48000.0;
    float sampleRateF = 48000.0f;
    int maxBlock = 512;
    bool fresh = true;
    bool dirty = true;
    bool prepared = false;
};

// The factory of every unit class: builds it with its parameters at their defaults.
template <class Unit>
std::unique_ptr<FxUnit> makeFx(const FxTypeInfo& typeInfo)
{
    return std::unique_ptr<FxUnit>(new Unit(typeInfo));
}

} // namespace orrery::fx::detail
