// The wavetable oscillator of a synth layer. Every oscillator voice (unison copy x harmony
// voice) keeps its own phases and runs, per sample: hard sync against a master phase, phase-
// modulation FM with a feedback path, phase-distortion symmetry, one band-limited table read,
// then ring modulation; the result is panned into the layer's buffers with the gains of the
// pitch stage.
//
// The four switches change the per-sample maths, so each combination is its own instantiation of
// one loop (a table of 16), chosen once per chunk.
#include "engine/voice/LayerOffsets.h"
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>

namespace orrery {

namespace {

namespace lp = layerparam;

// The integer part of a choice or switch value; out-of-range and non-finite values cannot
// overflow the conversion (they read as a value no table holds, or as 0).
inline int wholePart(float v) noexcept
{
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0;
}

// Modulator waves of FM and ring modulation, for a phase y in [0, 1).
using ModWave = float (*)(double y) noexcept;

float modSine(double y) noexcept { return static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * y)); }
float modTriangle(double y) noexcept { return static_cast<float>(y < 0.5 ? 4.0 * y - 1.0 : 3.0 - 4.0 * y); }
float modSaw(double y) noexcept { return static_cast<float>(2.0 * y - 1.0); }
float modSquare(double y) noexcept { return y < 0.5 ? 1.0f : -1.0f; }

constexpr ModWave kModWaves[] = { &modSine, &modTriangle, &modSaw, &modSquare };
constexpr int kNumModWaves = static_cast<int>(std::size(kModWaves));

ModWave modWave(float choice) noexcept
{
    return kModWaves[std::clamp(wholePart(choice), 0, kNumModWaves - 1)];
}

// Keeps a phase in [0, 1) whatever the increment (FM and ring ratios reach 16 cycles per
// carrier cycle, so a single "minus one" would let the phase grow without bound).
// The common case (an increment below one cycle) costs a compare and a subtraction.
inline double wrap(double phase) noexcept
{
    if (phase >= 1.0)
        phase -= 1.0;
    if (phase >= 1.0 || phase < 0.0) [[unlikely]]
        phase -= std::floor(phase);
    return phase;
}

// Everything one oscillator voice needs for a chunk besides its own phases.
struct OscSettings {
    const dsp::Wavetable* table;
    float position;
    double pivot;       // symmetry pivot q
    double syncRatio;   // r
    double fmIndex;     // m
    double fmRatio;     // R
    double fmFeedback;  // b
    double ringDepth;   // rd
    double ringRatio;   // RR
    ModWave fmWave;
    ModWave ringWave;
};

struct OscVoiceRun {
    double inc;
    float bandInc;
    float gainLeft;
    float gainRight;
};

template <bool Sync, bool Fm, bool Symmetry, bool Ring>
void runVoice(Voice::Layer& layer, int i, const OscSettings& s, const OscVoiceRun& run, float* left,
              float* right, int n) noexcept
{
    double phase = layer.phase[i];
    double syncPhase = layer.syncPhase[i];
    double fmPhase = layer.fmPhase[i];
    double ringPhase = layer.ringPhase[i];
    float feedback = layer.fmFeedback[i];
    const double inc = run.inc;
    const double slaveInc = Sync ? s.syncRatio * inc : inc;
    const double fmInc = inc * s.fmRatio;
    const double ringInc = inc * s.ringRatio;

    // The phases of a run come first, so the table picks its mip level and frame once per run
    // instead of once per sample; the read and the mix follow.
    double x[kVoiceChunk];
    float ringGain[kVoiceChunk];
    float sample[kVoiceChunk];
    for (int start = 0; start < n; start += kVoiceChunk) {
        const int m = std::min(kVoiceChunk, n - start);
        for (int k = 0; k < m; ++k) {
            if constexpr (Sync) {
                syncPhase += inc;
                if (syncPhase >= 1.0) {
                    syncPhase -= 1.0;
                    phase = s.syncRatio * syncPhase;
                }
            }
            phase = wrap(phase + slaveInc);
            double y = phase;

            if constexpr (Fm) {
                fmPhase = wrap(fmPhase + fmInc);
                const float mod = s.fmWave(wrap(fmPhase + 0.25 * s.fmFeedback * feedback));
                feedback = mod;
                y = wrap(y + s.fmIndex * mod);
            }
            if constexpr (Symmetry)
                y = y <= s.pivot ? 0.5 * y / s.pivot : 0.5 + 0.5 * (y - s.pivot) / (1.0 - s.pivot);
            x[k] = y;

            if constexpr (Ring) {
                ringPhase = wrap(ringPhase + ringInc);
                ringGain[k] = static_cast<float>((1.0 - s.ringDepth) + s.ringDepth * s.ringWave(ringPhase));
            }
        }

        s.table->processBlock(x, s.position, run.bandInc, sample, m);

        float* l = left + start;
        float* r = right + start;
        for (int k = 0; k < m; ++k) {
            float v = sample[k];
            if constexpr (Ring)
                v *= ringGain[k];
            l[k] += run.gainLeft * v;
            r[k] += run.gainRight * v;
        }
    }

    layer.phase[i] = phase;
    layer.syncPhase[i] = syncPhase;
    layer.fmPhase[i] = fmPhase;
    layer.ringPhase[i] = ringPhase;
    layer.fmFeedback[i] = feedback;
}

using RunVoice = void (*)(Voice::Layer&, int, const OscSettings&, const OscVoiceRun&, float*, float*, int) noexcept;

// Indexed by sync | fm << 1 | symmetry << 2 | ring << 3.
constexpr RunVoice kRunners[16] = {
    &runVoice<false, false, false, false>, &runVoice<true, false, false, false>,
    &runVoice<false, true, false, false>,  &runVoice<true, true, false, false>,
    &runVoice<false, false, true, false>,  &runVoice<true, false, true, false>,
    &runVoice<false, true, true, false>,   &runVoice<true, true, true, false>,
    &runVoice<false, false, false, true>,  &runVoice<true, false, false, true>,
    &runVoice<false, true, false, true>,   &runVoice<true, true, false, true>,
    &runVoice<false, false, true, true>,   &runVoice<true, false, true, true>,
    &runVoice<false, true, true, true>,    &runVoice<true, true, true, true>,
};

float finiteOr(float x, float fallback) noexcept { return std::isfinite(x) ? x : fallback; }

} // namespace

void Voice::renderOscillator(int layerIndex, const PartContext& ctx, const LayerFrame& frame, float* left,
                             float* right, int n) noexcept
{
    Layer& layer = layers[layerIndex];
    const dsp::Wavetable* table = ctx.wavetables[layerIndex];
    if (table == nullptr)
        return;  // not built yet: the later stages still run
    const float* v = ctx.snapshot + layerIndex * kParamsPerLayer;

    const float symmetry = finiteOr(eff(layerIndex, v, lp::symmetry), 0.0f);
    const bool syncOn = v[lp::syncOn] >= 0.5f;
    const bool fmOn = v[lp::fmOn] >= 0.5f;
    const bool ringOn = v[lp::ringOn] >= 0.5f;
    const bool symmetryOn = std::fabs(symmetry) > 0.001f;

    const double fmDepth = finiteOr(eff(layerIndex, v, lp::fmDepth), 0.0f);
    OscSettings s {
        .table = table,
        .position = std::clamp(finiteOr(eff(layerIndex, v, lp::shape), 0.0f), 0.0f, 1.0f),
        .pivot = 0.5 + 0.45 * std::clamp(static_cast<double>(symmetry), -1.0, 1.0),
        .syncRatio = syncOn ? std::exp2(finiteOr(eff(layerIndex, v, lp::sync), 0.0f) / 12.0) : 1.0,
        .fmIndex = 1.5 * fmDepth * fmDepth,
        .fmRatio = finiteOr(eff(layerIndex, v, lp::fmRatio), 1.0f) * std::exp2(0.5 * v[lp::fmFine] / 12.0),
        .fmFeedback = v[lp::fmFb],
        .ringDepth = finiteOr(eff(layerIndex, v, lp::ringDepth), 0.0f),
        .ringRatio = v[lp::ringRatio],
        .fmWave = modWave(v[lp::fmWave]),
        .ringWave = modWave(v[lp::ringWave]),
    };
    const RunVoice runner = kRunners[(syncOn ? 1 : 0) | (fmOn ? 2 : 0) | (symmetryOn ? 4 : 0) | (ringOn ? 8 : 0)];

    const double rate = layer.sampleRate > 0.0 ? layer.sampleRate : 48000.0;
    const double nyquist = 0.5 * rate;
    const int count = std::clamp(layer.numOscVoices, 0, kMaxOscVoices);
    for (int i = 0; i < count; ++i) {
        const double f = static_cast<double>(frame.frequency) * std::exp2(frame.offset[i] / 12.0);
        // At or above Nyquist a voice falls silent alone, its phases held; NaN fails the test too.
        if (!(f > 0.0 && f < nyquist))
            continue;
        const double inc = f / rate;
        // FM sidebands widen the band the table must leave out. The depth knob counts even with
        // FM off, so switching FM on does not change the brightness of the table read.
        const double bandInc = std::min(s.syncRatio * inc * (1.0 + std::fabs(s.fmIndex * s.fmRatio)), 0.5);
        const OscVoiceRun run { inc, static_cast<float>(bandInc), frame.gainLeft[i], frame.gainRight[i] };
        runner(layer, i, s, run, left, right, n);
    }
}

} // namespace orrery
