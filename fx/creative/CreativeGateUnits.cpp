// Units that shape the level or the stereo position of the signal in a rhythm locked to the
// host tempo: Sidechain Pump ducks on every beat, Trance Gate opens on a 16-step pattern,
// Pulse Splitter throws successive steps left, right or centre. All three follow the host
// transport through a HostClock and run on freely at the last tempo while it stands still.
#include "fx/creative/CreativeGateUnits.h"

#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxMath.h"
#include "fx/FxSync.h"
#include "fx/kit/HostClock.h"
#include "fx/kit/Smoother.h"

#include "dsp/XorShift32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orrery::fx::detail {
namespace {

inline int roundChoice(float v) noexcept
{
    return static_cast<int>(v + 0.5f);
}

// Coefficient of a one-pole with time constant `ms` at `rate`; an instant one for 0 ms.
inline float onePoleCoeff(float ms, float rate) noexcept
{
    return ms <= 0.0f ? 1.0f : 1.0f - std::exp(-1.0f / (ms / 1000.0f * rate));
}

// ---- Sidechain Pump -----------------------------------------------------------------------

class SidechainPump final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() override
    {
        phase = 0.0;
        gain = 1.0f;
        clock.reset();
    }

protected:
    enum { sync, rate, depthParam, attack, release, curve };

    void onPrepare() override
    {
        depth.setTimeConstant(0.02f, sampleRateF);
        gainCoeff = 1.0f - std::exp(-1.0f / (0.0004f * sampleRateF));
    }

    void onParamsChanged() noexcept override
    {
        depth.setTarget(params[depthParam] / 100.0f, fresh);
        power = std::exp2(params[curve] / 50.0f);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        clock.begin(ctx, sampleRate);
        const int k = roundChoice(params[sync]);
        const double nb = syncBeats(k);
        // Period in seconds: the free rate, or the note value at the host tempo (also while the
        // host stands still: the pump keeps the song's pulse).
        const double period = k < 1 ? 1.0 / params[rate] : syncSeconds(k, clock.bpm);
        const double a = std::min(params[attack] / 1000.0, 0.45 * period);
        const double w = std::max(params[release] / 100.0 * (period - a), 0.001);
        const double phaseStep = 1.0 / (sampleRate * period);
        const bool locked = clock.playing && k >= 1;
        for (int i = 0; i < numSamples; ++i) {
            double b;
            if (locked) {
                const double p = clock.position / nb;
                b = p - std::floor(p);
            } else {
                b = phase;
                phase += phaseStep;
                phase -= std::floor(phase);
            }
            clock.advance();
            // Duck: rises over the attack (smoothstep), recovers over the release span with
            // Curve bending the recovery.
            const double t = period * b;
            float duck = 0.0f;
            if (t < a) {
                const float u = static_cast<float>(t / a);
                duck = u * u * (3.0f - 2.0f * u);
            } else {
                const double r = (t - a) / w;
                if (r < 1.0)
                    duck = std::pow(static_cast<float>(1.0 - r), power);
            }
            const float d = depth.next();
            gain = flush(gain + gainCoeff * ((1.0f - d * duck) - gain));
            left[i] = dsp::finiteOrZero(left[i]) * gain;
            right[i] = dsp::finiteOrZero(right[i]) * gain;
        }
        clock.end();
    }

private:
    HostClock clock;
    Smoother depth;
    float power = 1.0f;
    double phase = 0.0;
    float gain = 1.0f;
    float gainCoeff = 1.0f;
};

// ---- Trance Gate ----------------------------------------------------------------------------

constexpr int kGateSteps = 16;
constexpr int kRandomPattern = 13;

constexpr const char* kGatePatternSteps[kRandomPattern] = {
    "xxxxxxxxxxxxxxxx", // Straight 16
    "x.x.x.x.x.x.x.x.", // Eighths
    "..x...x...x...x.", // Offbeat
    "x.xx.xx.x.xx.xx.", // Trance 1
    "xx.xx.x.xx.xx.x.", // Trance 2
    "x.xxx.xxx.xxx.xx", // Gallop
    "x..x..x..x..x.x.", // Dotted
    "x..x..x...x..x..", // Syncopated
    "xxxx....xx..x...", // Stutter
    "x...x...x.x.xxxx", // Build
    "x.x..x.xx..x.x.x", // Broken
    "x...x...x...x...", // Quarters
    "x.......x.......", // Half
};

constexpr std::uint32_t patternBits(const char* steps)
{
    std::uint32_t bits = 0;
    for (int k = 0; k < kGateSteps; ++k)
        if (steps[k] == 'x')
            bits |= 1u << k;
    return bits;
}

constexpr auto kGatePatternBits = [] {
    struct Table { std::uint32_t bits[kRandomPattern]; } t {};
    for (int p = 0; p < kRandomPattern; ++p)
        t.bits[p] = patternBits(kGatePatternSteps[p]);
    return t;
}();

static_assert(kGatePatternBits.bits[12] == 0x0101u, "\"Half\" opens on steps 0 and 8");

class TranceGate final : public FxBase {
public:
    using FxBase::FxBase;

    // The gate comes back on the chosen pattern: a reset (the engine resets every unit it puts
    // in a slot) must not leave a random pattern behind that no parameter change would clear.
    // Only "Random" draws a new one.
    void reset() override
    {
        env = 0.0f;
        freeSteps = 0.0;
        lastRandomBar = kNoGridIndex;
        clock.reset();
        applyPattern();
    }

protected:
    enum { pattern, sync, rate, attack, release, length, swing, depthParam };

    void onPrepare() override
    {
        depth.setTimeConstant(0.02f, sampleRateF);
        rng.setSeed(0x7A7Au);
    }

    void onParamsChanged() noexcept override
    {
        depth.setTarget(params[depthParam] / 100.0f, fresh);
        attackCoeff = onePoleCoeff(params[attack], sampleRateF);
        releaseCoeff = onePoleCoeff(params[release], sampleRateF);
        // "Random" keeps its current draw until the next bar.
        if (patternIndex() < kRandomPattern)
            applyPattern();
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        clock.begin(ctx, sampleRate);
        const int k = roundChoice(params[sync]);
        const double nb = syncBeats(k);
        const bool locked = k >= 1 && clock.playing;
        const bool random = patternIndex() == kRandomPattern;
        const double freeStep = params[rate] / sampleRate;
        const double a = 1.0 + 0.5 * params[swing] / 100.0;
        const float len = params[length] / 100.0f;
        for (int i = 0; i < numSamples; ++i) {
            double s;
            if (locked) {
                s = clock.position / nb;
            } else {
                s = freeSteps;
                freeSteps += freeStep;
                if (freeSteps > 1e8)
                    freeSteps = 0.0;
            }
            clock.advance();

            // Swing: the first step of each pair lasts a of the pair's two units.
            const std::int64_t pair = floorIndex(s / 2.0);
            const double half = s / 2.0 - std::floor(s / 2.0);
            const double c = 2.0 * half;
            const double within = c < a ? c / a : (c - a) / (2.0 - a);
            if (random && (pair >> 3) != lastRandomBar) {
                lastRandomBar = pair >> 3;
                randomizePattern();
            }
            const int step = static_cast<int>((2 * pair) & (kGateSteps - 1)) + (c >= a ? 1 : 0);
            const bool on = (steps >> step) & 1u;
            const bool nextOn = (steps >> ((step + 1) & (kGateSteps - 1))) & 1u;
            // A full-length step ties into the next one when that is on too.
            const float f = on && (len > within || (len >= 0.999f && nextOn)) ? 1.0f : 0.0f;
            env = flush(env + (f > env ? attackCoeff : releaseCoeff) * (f - env));
            const float g = 1.0f - depth.next() * (1.0f - env);
            left[i] = dsp::finiteOrZero(left[i]) * g;
            right[i] = dsp::finiteOrZero(right[i]) * g;
        }
        clock.end();
    }

private:
    int patternIndex() const noexcept { return std::clamp(roundChoice(params[pattern]), 0, kRandomPattern); }

    void applyPattern() noexcept
    {
        const int p = patternIndex();
        if (p < kRandomPattern)
            steps = kGatePatternBits.bits[p];
        else
            randomizePattern();
    }

    // Step 0 always on, the others each with a chance of 55 %.
    void randomizePattern() noexcept
    {
        steps = 1u;
        for (int k = 1; k < kGateSteps; ++k)
            if (rng.nextUnit() < 0.55f)
                steps |= 1u << k;
    }

    HostClock clock;
    Smoother depth;
    dsp::XorShift32 rng { 0x7A7Au };
    std::uint32_t steps = 0xFFFFu;
    double freeSteps = 0.0;
    std::int64_t lastRandomBar = kNoGridIndex;
    float env = 0.0f;
    float attackCoeff = 1.0f;
    float releaseCoeff = 1.0f;
};

// ---- Pulse Splitter -----------------------------------------------------------------------

enum SplitPattern { leftRight, rightLeft, leftCentreRightCentre, leftLeftRightRight, leftRightCentre, randomSide };

class PulseSplitter final : public FxBase {
public:
    using FxBase::FxBase;

    void reset() override
    {
        freeSteps = 0.0;
        lastStep = kNoGridIndex;
        gate = 0.0f;
        gainL = gainR = 1.0f;
        pan = 0.0f;
        clock.reset();
    }

protected:
    enum { sync, rate, patternParam, width, smooth, depthParam };

    void onPrepare() override
    {
        depth.setTimeConstant(0.02f, sampleRateF);
        rng.setSeed(0xABCDEFu);
    }

    void onParamsChanged() noexcept override
    {
        depth.setTarget(params[depthParam] / 100.0f, fresh);
        smoothCoeff = onePoleCoeff(params[smooth], sampleRateF);
    }

    void processBlock(float* left, float* right, int numSamples, const FxContext& ctx) noexcept override
    {
        clock.begin(ctx, sampleRate);
        const int k = roundChoice(params[sync]);
        const double nb = syncBeats(k);
        const bool locked = k >= 1 && clock.playing;
        const double freeStep = params[rate] / sampleRate;
        const int p = roundChoice(params[patternParam]);
        const double open = params[width] / 100.0;
        for (int i = 0; i < numSamples; ++i) {
            double s;
            if (locked) {
                s = clock.position / nb;
            } else {
                s = freeSteps;
                freeSteps += freeStep;
                if (freeSteps > 1e8)
                    freeSteps = 0.0;
            }
            clock.advance();
            const std::int64_t step = floorIndex(s);
            if (step != lastStep) {
                lastStep = step;
                pan = panFor(p, step);
            }
            gate = flush(gate + smoothCoeff * ((s - std::floor(s) < open ? 1.0f : 0.0f) - gate));
            gainL = flush(gainL + smoothCoeff * ((pan <= 0.0f ? 1.0f : 1.0f - pan) - gainL));
            gainR = flush(gainR + smoothCoeff * ((pan >= 0.0f ? 1.0f : 1.0f + pan) - gainR));

            // A step sent left carries the right channel into the left and silences the right.
            const float d = depth.next();
            const float l = dsp::finiteOrZero(left[i]);
            const float r = dsp::finiteOrZero(right[i]);
            const float outL = gate * (gainL * l + 0.7f * (1.0f - gainR) * r);
            const float outR = gate * (gainR * r + 0.7f * (1.0f - gainL) * l);
            left[i] = flush(l + d * (outL - l));
            right[i] = flush(r + d * (outR - r));
        }
        clock.end();
    }

private:
    // -1 left, 0 centre, +1 right.
    float panFor(int pattern, std::int64_t step) noexcept
    {
        static constexpr float kLcrc[4] = { -1.0f, 0.0f, 1.0f, 0.0f };
        static constexpr float kLrc[3] = { -1.0f, 1.0f, 0.0f };
        switch (pattern) {
        case rightLeft: return (step & 1) == 0 ? 1.0f : -1.0f;
        case leftCentreRightCentre: return kLcrc[step & 3];
        case leftLeftRightRight: return (step & 2) != 0 ? 1.0f : -1.0f;
        case leftRightCentre: return kLrc[(step & 0x7FFFFFFF) % 3];
        case randomSide: {
            const float r = rng.nextUnit();
            return r < 0.4f ? -1.0f : (r < 0.8f ? 1.0f : 0.0f);
        }
        default: return (step & 1) == 0 ? -1.0f : 1.0f;
        }
    }

    HostClock clock;
    Smoother depth;
    dsp::XorShift32 rng { 0xABCDEFu };
    double freeSteps = 0.0;
    std::int64_t lastStep = kNoGridIndex;
    float gate = 0.0f;
    float gainL = 1.0f;
    float gainR = 1.0f;
    float pan = 0.0f;
    float smoothCoeff = 1.0f;
};

} // namespace

std::unique_ptr<FxUnit> createSidechainPump(const FxTypeInfo& info) { return makeFx<SidechainPump>(info); }
std::unique_ptr<FxUnit> createTranceGate(const FxTypeInfo& info) { return makeFx<TranceGate>(info); }
std::unique_ptr<FxUnit> createPulseSplitter(const FxTypeInfo& info) { return makeFx<PulseSplitter>(info); }

} // namespace orrery::fx::detail
