/*
 * Ties the filter engines together behind one stereo voice filter. Setters store knob values and
 * have the current kind's engine write new target coefficients; process then glides from the
 * current to the target values over one block, limits the output and checks the states. Whatever
 * changes the engine or sample rate also clears the states and snaps the coefficients, so no glide
 * starts from values with another meaning. prepare may allocate; setType, setParams, reset and
 * process work on the existing core.
 */
#include "dsp/filter/VoiceFilter.h"

#include "dsp/filter/AllpassEngine.h"
#include "dsp/filter/CombEngine.h"
#include "dsp/filter/DiodeLadderEngine.h"
#include "dsp/NonFinite.h"
#include "dsp/filter/FourPoleEngine.h"
#include "dsp/filter/LadderEngine.h"
#include "dsp/filter/LoFiEngine.h"
#include "dsp/filter/ResonatorBankEngine.h"
#include "dsp/filter/SallenKeyEngine.h"
#include "dsp/filter/TwoPoleEngine.h"

#include <algorithm>
#include <cmath>

namespace orrery::dsp {

namespace {

using detail::Ctx;

// The engine of each kind: its coefficient routine and its block loop.
struct KindEngine {
    void (*compute)(const Ctx&) noexcept;
    void (*process)(FilterCore&, float*, float*, int, bool hard) noexcept;
};

// Indexed by the numeric value of EngineKind, so rows must follow the enum's order. The null row
// is guarded in computeTargets and by the Off test in process.
constexpr KindEngine kKindEngines[kNumEngineKinds] = {
    { nullptr, nullptr },
    { &detail::computeTwoPole, &detail::processTwoPole },
    { &detail::computeFourPole, &detail::processFourPole },
    { &detail::computeLadder, &detail::processLadder },
    { &detail::computeDiodeLadder, &detail::processDiodeLadder },
    { &detail::computeSallenKey, &detail::processSallenKey },
    { &detail::computeAllpass, &detail::processAllpass },
    { &detail::computeComb, &detail::processComb },
    { &detail::computeResonatorBank, &detail::processResonatorBank },
    { &detail::computeLoFi, &detail::processLoFi },
};

// 48 kHz lines hold 1928 samples: the lowest comb tuning (25 Hz) plus interpolation room.
// A rate of 1000 Hz or less (or not a number) is no rate at all and reads as 48 kHz; any other
// is held to the range the effect units accept, so an absurd host value cannot size the comb
// lines beyond memory.
float preparedRate(double sampleRate) noexcept
{
    if (!(sampleRate > 1000.0))
        return 48000.0f;
    return static_cast<float>(std::clamp(sampleRate, 8000.0, 384000.0));
}

// At 44100 Hz this is 1764 + 8 = 1772 samples.
int delayLengthFor(float sampleRate) noexcept { return static_cast<int>(std::ceil(sampleRate / 25.0f)) + 8; }

void snap(FilterCore& core) noexcept
{
    std::copy(std::begin(core.target), std::end(core.target), std::begin(core.current));
    std::fill(std::begin(core.step), std::end(core.step), 0.0f);
}

void resetState(FilterCore& core) noexcept
{
    for (auto& channel : core.state)
        std::fill(std::begin(channel), std::end(channel), 0.0f);
    core.sharedState = 0.0f;
    // Clearing the lines is the costly part, so other kinds skip it while the position is 0. A
    // comb clears them regardless, since position 0 does not prove that they are empty.
    if (core.type->kind == EngineKind::DelayComb || core.delayPos != 0) {
        std::fill(core.delayL.begin(), core.delayL.end(), 0.0f);
        std::fill(core.delayR.begin(), core.delayR.end(), 0.0f);
    }
    core.delayPos = 0;
}

// Swaps only the table row and the counts. The index must be valid, and the caller still has to
// compute targets and decide whether to reset.
void selectRow(FilterCore& core, int index) noexcept
{
    core.type = &detail::kTypeDefs[index];
    const auto& layout = detail::kindLayout(core.type->kind);
    core.numCoeffs = layout.numCoeffs;
    core.numState = layout.numState;
}

void silence(float* left, float* right, int n) noexcept
{
    std::fill(left, left + n, 0.0f);
    std::fill(right, right + n, 0.0f);
}

// The output limit, four samples at a time where SSE is there: MAXPS and MINPS treat NaN
// exactly as the scalar clamp does.
void limitOutput(float* x, int n) noexcept
{
    // For n = 10 the vector loop covers eight samples and the scalar loop the last two.
    int i = 0;
#if defined(__SSE__) || defined(_M_X64)
    const __m128 lo = _mm_set1_ps(-detail::kOutputLimit);
    const __m128 hi = _mm_set1_ps(detail::kOutputLimit);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(x + i, _mm_min_ps(_mm_max_ps(_mm_loadu_ps(x + i), lo), hi));
#endif
    for (; i < n; ++i)
        x[i] = detail::clampFast(x[i], -detail::kOutputLimit, detail::kOutputLimit);
}

std::unique_ptr<FilterCore> makeCore()
{
    auto core = std::make_unique<FilterCore>();
    core->delayLength = delayLengthFor(48000.0f);
    core->delayL.assign(static_cast<std::size_t>(core->delayLength), 0.0f);
    core->delayR.assign(static_cast<std::size_t>(core->delayLength), 0.0f);
    return core;
}

} // namespace

// Writes targets only; the caller chooses between snapping to them and letting process glide
// there.
void computeTargets(FilterCore& core) noexcept
{
    const auto& engine = kKindEngines[static_cast<int>(core.type->kind)];
    if (engine.compute == nullptr)
        return;
    // Stays below Nyquist: 44100 Hz allows 19845 Hz, while 48000 Hz would allow 21600 and is held
    // to 20000.
    const float maxCutoff = std::min(0.45f * core.sampleRate, 20000.0f);
    const Ctx ctx {
        .sampleRate = core.sampleRate,
        .cutoff = detail::clampSafe(core.cutoff, 20.0f, maxCutoff),
        .resonance = detail::clampSafe(core.resonance, 0.0f, 1.0f),
        .drive = detail::clampSafe(core.drive, 0.0f, 1.0f),
        .variant = detail::clampSafe(core.variant, 0.0f, 1.0f),
        .core = &core,
    };
    engine.compute(ctx);
}

VoiceFilter::VoiceFilter() : impl(makeCore())
{
    computeTargets(*impl);
    snap(*impl);
}

VoiceFilter::~VoiceFilter() = default;
// Moving leaves the source without a core. Its other methods then return at once, and prepare
// builds a new core for the type it last had.
VoiceFilter::VoiceFilter(VoiceFilter&&) noexcept = default;
VoiceFilter& VoiceFilter::operator=(VoiceFilter&&) noexcept = default;

void VoiceFilter::prepare(double sampleRate)
{
    if (impl == nullptr) {
        impl = std::make_unique<FilterCore>();
        selectRow(*impl, typeIndex);
    }
    FilterCore& core = *impl;
    core.sampleRate = preparedRate(sampleRate);
    const int length = delayLengthFor(core.sampleRate);
    if (length != core.delayLength) {
        core.delayLength = length;
        core.delayL.assign(static_cast<std::size_t>(length), 0.0f);
        core.delayR.assign(static_cast<std::size_t>(length), 0.0f);
    }
    resetState(core);
    computeTargets(core);
    snap(core);
    // Makes the next setParams snap, so the first block does not sweep in from the old knob
    // values.
    core.fresh = true;
}

void VoiceFilter::setType(int index) noexcept
{
    if (impl == nullptr)
        return;
    if (index < 0 || index >= detail::kNumFilterTypes)
        index = 0;
    if (index == typeIndex)
        return;
    FilterCore& core = *impl;
    // Must be taken before selectRow repoints core.type. It refers to the table row, which stays
    // valid.
    const detail::TypeDef& old = *core.type;
    typeIndex = index;
    selectRow(core, index);
    computeTargets(core);
    // Types with the same kind and kindParam run the same engine mode, so the states carry over
    // and the coefficients glide to the new type in the next block.
    if (core.type->kind == old.kind && core.type->kindParam == old.kindParam)
        return;
    resetState(core);
    snap(core);
}

void VoiceFilter::setParams(float cutoffHz, float resonance, float drive, float variant) noexcept
{
    if (impl == nullptr)
        return;
    FilterCore& core = *impl;
    // std::clamp would pass NaN through, so a non-finite value is ignored and the last good one
    // stays.
    if (std::isfinite(cutoffHz))
        core.cutoff = std::clamp(cutoffHz, 20.0f, 20000.0f);
    if (std::isfinite(resonance))
        core.resonance = std::clamp(resonance, 0.0f, 1.0f);
    if (std::isfinite(drive))
        core.drive = std::clamp(drive, 0.0f, 1.0f);
    if (std::isfinite(variant))
        core.variant = std::clamp(variant, 0.0f, 1.0f);
    // The values are already stored, so a later setType picks them up. fresh also stays set until
    // an active type gets its parameters.
    if (core.type->kind == EngineKind::Off)
        return;
    computeTargets(core);
    if (core.fresh) {
        snap(core);
        core.fresh = false;
    }
}

void VoiceFilter::reset() noexcept
{
    if (impl != nullptr)
        resetState(*impl);
}

void VoiceFilter::process(float* left, float* right, int n) noexcept
{
    if (left == nullptr || right == nullptr || n < 1 || impl == nullptr)
        return;
    FilterCore& core = *impl;
    const auto kind = core.type->kind;
    if (kind == EngineKind::Off)
        return;
    const int numCoeffs = core.numCoeffs;

    // Non-finite input would poison the state (and the comb lines, where it would surface only
    // a period later): drop the block and start the next one clean.
    if (!allFinite(left, n) || !allFinite(right, n)) {
        resetState(core);
        silence(left, right, n);
        std::copy(core.target, core.target + numCoeffs, core.current);
        std::fill(core.step, core.step + numCoeffs, 0.0f);
        return;
    }

    const float blockLength = static_cast<float>(n);
    // From 0.2 to 0.6 over 64 samples the step is 0.00625. The divisor is this block's length, so
    // a glide lasts one block whatever its size.
    for (int i = 0; i < numCoeffs; ++i)
        core.step[i] = (core.target[i] - core.current[i]) / blockLength;

    const int h = detail::kindLayout(kind).hardnessIndex;
    // Both ends count: while hardness glides from 0.8 to 0, the block still needs the hard loop.
    const bool hard = core.current[h] > 0.0f || core.target[h] > 0.0f;
    kKindEngines[static_cast<int>(kind)].process(core, left, right, n, hard);

    limitOutput(left, n);
    limitOutput(right, n);

    // Lands exactly on the targets, free of the rounding that repeated steps gather.
    std::copy(core.target, core.target + numCoeffs, core.current);
    std::fill(core.step, core.step + numCoeffs, 0.0f);

    bool blownUp = false;
    for (auto& channel : core.state) {
        for (int i = 0; i < core.numState; ++i) {
            const float v = channel[i];
            if (!std::isfinite(v))
                blownUp = true;
            else if (std::fabs(v) < 1e-15f)
                channel[i] = 0.0f;
        }
    }
    // The limiter has already turned any NaN into a finite full-level value, so the output alone
    // would not show the failure. The whole block is muted and the next one starts from zero
    // state.
    if (blownUp) {
        resetState(core);
        silence(left, right, n);
    }
}

} // namespace orrery::dsp
