// Three character reverbs. Plate Reverb: a figure-eight plate tank (input bandwidth filter and
// four input diffusers feeding two cross-coupled halves with modulated allpasses, damping and
// decay diffusers, read by fixed output taps). Spring Reverb: one to three spring tanks, each a
// loop of a delay, 28 stretched allpasses (the dispersive chirp), a low-pass and a DC blocker,
// driven by a mono input whose upper band "Drip" emphasises. Gated Reverb: an 8-line network
// whose output a threshold gate with hold and release opens and closes.
#include "fx/FxBase.h"
#include "fx/kit/ReverbKit.h"
#include "fx/reverb/ReverbUnits.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

//==============================================================================================
// Tank lengths in samples at the plate's reference rate of 29761 Hz.
constexpr float kPlateRate = 29761.0f;
constexpr int kInputDiffuserLengths[4] = { 142, 107, 379, 277 };

enum PlateLine { firstL, firstR, decayL, decayR, secondL, secondR, kPlateLines };
constexpr int kPlateLineLengths[kPlateLines] = { 4453, 4217, 1800, 2656, 3720, 3163 };

struct PlateTap {
    PlateLine line;
    int samples;
    float sign;
};
constexpr PlateTap kLeftTaps[7] = { { firstR, 266, 1.0f },    { firstR, 2974, 1.0f },  { decayR, 1913, -1.0f },
                                    { secondR, 1996, 1.0f },  { firstL, 1990, -1.0f }, { decayL, 187, -1.0f },
                                    { secondL, 1066, -1.0f } };
constexpr PlateTap kRightTaps[7] = { { firstL, 353, 1.0f },    { firstL, 3627, 1.0f },  { decayL, 1228, -1.0f },
                                     { secondL, 2673, 1.0f },  { firstR, 2111, -1.0f }, { decayR, 335, -1.0f },
                                     { secondR, 121, -1.0f } };

class PlateReverb final : public FxBase {
public:
    explicit PlateReverb(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        for (DelayLine& d : inputDiffusers)
            d.clear();
        for (DelayLine& d : modulated)
            d.clear();
        for (DelayLine& d : tank)
            d.clear();
        dampL.reset();
        dampR.reset();
        bandwidth.reset();
        preDelay.reset();
        output.reset();
        lfoPhase = 0.0f;
    }

protected:
    void onPrepare() override
    {
        scale = sampleRateF / kPlateRate;
        for (int k = 0; k < 4; ++k) {
            inputLength[k] = std::max(static_cast<int>(scale * kInputDiffuserLengths[k]), 2);
            sizeRing(inputDiffusers[k], inputLength[k], 2, 10);
        }
        for (int k = 0; k < kPlateLines; ++k) {
            tankLength[k] = std::max(static_cast<int>(scale * kPlateLineLengths[k]), 2);
            const bool diffuser = k == decayL || k == decayR;
            sizeRing(tank[k], tankLength[k], 2, diffuser ? 10 : 6);
        }
        modulatedBase[0] = scale * 672.0f;
        modulatedBase[1] = scale * 908.0f;
        excursion = 16.0f * scale;
        for (int k = 0; k < 2; ++k)
            sizeRing(modulated[k], static_cast<int>(modulatedBase[k] + 2.0f * excursion), -4, 12);
        nearestTap = 1 << 30;
        for (int k = 0; k < 7; ++k) {
            leftTaps[k] = std::max(static_cast<int>(scale * static_cast<float>(kLeftTaps[k].samples)), 1);
            rightTaps[k] = std::max(static_cast<int>(scale * static_cast<float>(kRightTaps[k].samples)), 1);
            nearestTap = std::min({ nearestTap, leftTaps[k], rightTaps[k] });
        }
        preDelay.prepare(sampleRateF, 0.51f);
        output.prepare(sampleRateF);
        decayGain.setTimeConstant(0.1f, sampleRateF);
        mod.setTimeConstant(0.05f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        // Each half of the figure eight passes the decay gain twice, so four gains per round
        // trip of 21589 reference samples (0.7254 s): 20 log10(g) = -60 dB x 0.7254 s / 4 / Decay.
        decayGain.setTarget(std::min(std::pow(10.0f, -2.1762373f / (4.0f * params[0])), 0.97f), fresh);
        preDelay.setMs(params[1], sampleRateF, fresh);
        setOnePole(dampL, sampleRateF, params[2]);
        dampR.G = dampL.G;
        setOnePole(bandwidth, sampleRateF, params[3]);
        diffusionEarly = 0.75f * params[4] * 0.01f;
        diffusionLate = 0.625f * params[4] * 0.01f;
        mod.setTarget(params[5] * 0.01f, fresh);
        output.setFilters(params[6], 20000.0f, fresh);
        output.setMix(params[7], fresh);
        output.width.setTarget(1.0f, fresh);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        float increment = 0.0f, depth = 0.0f; // the tank modulation, once per sub-block
        runReverbChunks(
            *this, output, left, right, n,
            [&](int len) {
                const float m = mod.current;
                mod.advance(len);
                increment = (0.5f + 0.7f * m) / sampleRateF;
                depth = m * excursion;
            },
            [&](int start, int len) { runChunk(left + start, right + start, len, increment, depth); });
    }

private:
    static constexpr int kChunk = kReverbSubBlock;

    // One sub-block, stage after stage: pre-delay, input filter and diffusers, the tank's two
    // halves, the output taps and stage. Every sample meets the same arithmetic as in a
    // sample-by-sample pass: each stage keeps its own order, and a stage reads a whole run of
    // a delay line before writing its own run only where the distance is at least the run's
    // length, so every read finds what the per-sample order would have found. The tank's lines
    // and its modulated allpasses are hundreds of samples long even at 8 kHz; the input
    // diffusers, shorter at low rates, fall back to the per-sample step when they must.
    void runChunk(float* left, float* right, int len, float increment, float depth) noexcept
    {
        float pL[kChunk], pR[kChunk], gain[kChunk], b[kChunk], phase[kChunk];
        preDelay.processBlock(left, right, pL, pR, len);
        if (decayGain.settled())
            std::fill_n(gain, len, decayGain.current);
        else
            for (int i = 0; i < len; ++i)
                gain[i] = decayGain.next();
        // The recursions side by side, so their latencies overlap: the input's bandwidth
        // filter, each half's damping of what its first delay hands on (read a full line
        // back, before any of this run is written) and, when every output tap lies further
        // back than the run is long, the output stage on taps read before the run's writes.
        float qL[kChunk], qR[kChunk], wetL[kChunk], wetR[kChunk];
        readRun(tank[firstL], 0, tankLength[firstL], qL, len);
        readRun(tank[firstR], 0, tankLength[firstR], qR, len);
        const bool tapsAhead = nearestTap > len;
        if (tapsAhead) {
            readTaps(1, wetL, wetR, len);
            for (int i = 0; i < len; ++i) {
                b[i] = bandwidth.lowpass(0.5f * (pL[i] + pR[i]));
                qL[i] = dampL.lowpass(qL[i]);
                qR[i] = dampR.lowpass(qR[i]);
                output.process(left[i], right[i], wetL[i], wetR[i]);
            }
        } else {
            for (int i = 0; i < len; ++i) {
                b[i] = bandwidth.lowpass(0.5f * (pL[i] + pR[i]));
                qL[i] = dampL.lowpass(qL[i]);
                qR[i] = dampR.lowpass(qR[i]);
            }
        }
        for (int k = 0; k < 4; ++k)
            ReverbDiffuser::stageRun(inputDiffusers[k], inputLength[k], k < 2 ? diffusionEarly : diffusionLate, b, len);
        for (int i = 0; i < len; ++i) {
            lfoPhase += increment;
            if (lfoPhase >= 1.0f)
                lfoPhase -= 1.0f;
            phase[i] = lfoPhase;
        }

        float endL[kChunk], endR[kChunk], inL[kChunk], inR[kChunk];
        readRun(tank[secondL], 0, tankLength[secondL], endL, len);
        readRun(tank[secondR], 0, tankLength[secondR], endR, len);
        for (int i = 0; i < len; ++i) {
            const float spread = 0.3f * (pL[i] - pR[i]);
            inL[i] = b[i] + spread + gain[i] * endR[i];
            inR[i] = b[i] - spread + gain[i] * endL[i];
        }
        half(0, inL, phase, 0.0f, depth, gain, qL, firstL, decayL, secondL, len);
        half(1, inR, phase, 0.25f, depth, gain, qR, firstR, decayR, secondR, len);

        if (!tapsAhead) {
            // The taps as each sample's pass read them, just after its own writes.
            readTaps(1 - len, wetL, wetR, len);
            output.processBlock(left, right, wetL, wetR, len);
        }
    }

    // The output taps of a run, `ahead` writes from now for its first sample.
    void readTaps(int ahead, float* wetL, float* wetR, int len) const noexcept
    {
        float tap[kChunk];
        std::fill_n(wetL, len, 0.0f);
        std::fill_n(wetR, len, 0.0f);
        for (int k = 0; k < 7; ++k) {
            readRun(tank[kLeftTaps[k].line], ahead, leftTaps[k], tap, len);
            for (int i = 0; i < len; ++i)
                wetL[i] += kLeftTaps[k].sign * tap[i];
            readRun(tank[kRightTaps[k].line], ahead, rightTaps[k], tap, len);
            for (int i = 0; i < len; ++i)
                wetR[i] += kRightTaps[k].sign * tap[i];
        }
        for (int i = 0; i < len; ++i) {
            wetL[i] *= 0.45f;
            wetR[i] *= 0.45f;
        }
    }

    // One half of the tank over the run: modulated allpass, first delay (`q`: its damped
    // output), decay diffuser, second delay (whose end feeds the other half).
    void half(int side, const float* in, const float* phase, float phaseOffset, float depth, const float* d,
              const float* q, PlateLine first, PlateLine diffuser, PlateLine second, int len) noexcept
    {
        DelayLine& ap = modulated[side];
        float reach[kChunk], z[kChunk], v[kChunk], a[kChunk];
        // The phase is below 1 plus the right half's quarter.
        for (int i = 0; i < len; ++i)
            reach[i] = modulatedBase[side] + depth * (1.0f + parabolicSineBelowTwo(phase[i] + phaseOffset));
        {
            // ap.linear(reach) as each sample would have read it.
            const float top = static_cast<float>(ap.mask - 2);
            for (int i = 0; i < len; ++i) {
                float r = reach[i];
                if (!(r >= 1.0f))
                    r = 1.0f;
                if (r > top)
                    r = top;
                const int whole = static_cast<int>(r);
                const float y0 = ap.buffer[static_cast<std::size_t>((ap.writeIndex + i - whole) & ap.mask)];
                const float y1 = ap.buffer[static_cast<std::size_t>((ap.writeIndex + i - whole - 1) & ap.mask)];
                z[i] = y0 + (r - static_cast<float>(whole)) * (y1 - y0);
            }
        }
        for (int i = 0; i < len; ++i) {
            const float vi = in[i] - 0.7f * z[i];
            v[i] = flush(vi);
            a[i] = 0.7f * vi + z[i];
        }
        writeRun(ap, v, len);

        for (int i = 0; i < len; ++i)
            a[i] = flush(softLimit(a[i]));
        writeRun(tank[first], a, len);

        float z2[kChunk], w2[kChunk], out[kChunk];
        readRun(tank[diffuser], 0, tankLength[diffuser], z2, len);
        for (int i = 0; i < len; ++i) {
            const float c = std::clamp(d[i] + 0.15f, 0.25f, 0.5f);
            const float w = c * z2[i] + d[i] * q[i];
            w2[i] = flush(w);
            out[i] = flush(z2[i] - c * w);
        }
        writeRun(tank[diffuser], w2, len);
        writeRun(tank[second], out, len);
    }

    DelayLine inputDiffusers[4];
    DelayLine modulated[2];
    DelayLine tank[kPlateLines];
    OnePole dampL, dampR, bandwidth;
    ReverbPreDelay preDelay;
    ReverbOutput output;
    Smoother decayGain, mod;
    int inputLength[4] = {};
    int tankLength[kPlateLines] = {};
    int leftTaps[7] = {}, rightTaps[7] = {};
    int nearestTap = 1;
    float modulatedBase[2] = {};
    float scale = 1.0f, excursion = 16.0f;
    float diffusionEarly = 0.6f, diffusionLate = 0.5f;
    float lfoPhase = 0.0f;
};

//==============================================================================================
// One spring: a loop of a delay and 28 first-order allpasses in z^-M (the stretch M spreads
// their dispersion over the spring's band), closed through a low-pass and a DC blocker.
struct SpringTank {
    static constexpr int kStages = 28;
    static constexpr int kMaxStretch = 24;

    float inputState[kStages][kMaxStretch] = {};
    float outputState[kStages][kMaxStretch] = {};
    DelayLine loop;
    SvfSection tone;
    float dcCoefficient = 0.995f;
    float dcInput = 0.0f;
    float dcState = 0.0f;
    int stretch = 1;
    int stretchIndex = 0;
    float sampleRate = 48000.0f;
    float lengthFactor = 1.0f;
    float loopDelay = 4.0f;
    float allpass = 0.6f;
    float feedback = 0.0f;

    void prepare(float rate, float factor, int stretchSamples)
    {
        sampleRate = rate;
        lengthFactor = factor;
        stretch = std::clamp(stretchSamples, 1, kMaxStretch);
        sizeRing(loop, static_cast<int>(rate * (factor * 105.0f * 0.001f)), -12, 20);
        tone.setCoefficients(SvfSection::warp(rate, std::min(0.45f * rate / static_cast<float>(stretch), 6000.0f)),
                             ReverbOutput::kDamping, 0.0f, 0.0f, 1.0f);
        reset();
        loopDelay = std::max(rate * factor * 45.0f * 0.001f, 4.0f);
        allpass = 0.6f;
        feedback = feedbackFor(loopDelay, allpass, 2.5f);
    }

    void reset() noexcept
    {
        for (auto& row : inputState)
            std::fill(std::begin(row), std::end(row), 0.0f);
        for (auto& row : outputState)
            std::fill(std::begin(row), std::end(row), 0.0f);
        loop.clear();
        tone.reset();
        dcInput = dcState = 0.0f;
        stretchIndex = 0;
    }

    void setParams(float lengthMs, float coefficient, float decaySeconds) noexcept
    {
        loopDelay = std::max(sampleRate * (lengthMs * lengthFactor * 0.001f), 4.0f);
        allpass = coefficient;
        feedback = feedbackFor(loopDelay, allpass, decaySeconds);
    }

    float process(float x) noexcept
    {
        float y = loop.linear(loopDelay);
        const int i = stretchIndex;
        for (int j = 0; j < kStages; ++j) {
            const float u = inputState[j][i];
            const float o = outputState[j][i];
            inputState[j][i] = y;
            y = allpass * (y - o) + u;
            outputState[j][i] = flush(y);
        }
        stretchIndex = stretchIndex + 1 == stretch ? 0 : stretchIndex + 1;
        const float f = tone.process(y);
        const float out = f - dcInput + dcCoefficient * dcState;
        dcState = flush(out);
        dcInput = f;
        loop.write(flush(softLimit(x + feedback * out)));
        return out;
    }

private:
    // A loop of the delay plus the allpass chain's low-frequency group delay (M (1 - a) / (1 + a)
    // per stage) loses 60 dB per decay time; never above 0.97.
    float feedbackFor(float delay, float a, float decaySeconds) const noexcept
    {
        const float loopSamples = delay + kStages * static_cast<float>(stretch) * (1.0f - a) / (1.0f + a);
        return std::min({ std::pow(10.0f, -3.0f * loopSamples / (std::max(decaySeconds, 0.01f) * sampleRate)), 0.99995f, 0.97f });
    }
};

class SpringReverb final : public FxBase {
public:
    explicit SpringReverb(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        for (SpringTank& t : tanks)
            t.reset();
        drip.reset();
        output.reset();
    }

protected:
    void onPrepare() override
    {
        constexpr float kFactors[3] = { 1.0f, 1.137f, 0.871f };
        // The stretch follows the sample rate so the springs sound alike at every rate; the third
        // spring's differs by one for a less regular chirp.
        const int base = std::max(static_cast<int>(std::lround(6.0f * sampleRateF / 48000.0f)), 1);
        for (int i = 0; i < 3; ++i) {
            tanks[i].prepare(sampleRateF, kFactors[i], i < 2 ? base : base + 1);
            tankGain[i].setTimeConstant(0.04f, sampleRateF);
        }
        setOnePole(drip, sampleRateF, std::min(0.49f * sampleRateF, 1800.0f));
        output.prepare(sampleRateF);
        decay.setTimeConstant(0.1f, sampleRateF);
        length.setTimeConstant(0.15f, sampleRateF);
        tension.setTimeConstant(0.06f, sampleRateF);
        dripAmount.setTimeConstant(0.04f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        decay.setTarget(params[0], fresh);
        length.setTarget(params[1], fresh);
        tension.setTarget(params[2] * 0.01f, fresh);
        dripAmount.setTarget(params[4] * 0.01f, fresh);
        const int springs = static_cast<int>(params[5] + 0.5f);
        const float g = 1.0f / std::sqrt(static_cast<float>(springs + 1));
        tankGain[0].setTarget(g, fresh);
        tankGain[1].setTarget(springs >= 1 ? g : 0.0f, fresh);
        tankGain[2].setTarget(springs >= 2 ? g : 0.0f, fresh);
        output.setMix(params[6], fresh);
        output.setFilters(110.0f, params[3], fresh);
        output.width.setTarget(1.0f, fresh);
        changed = true;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        runReverbBlock(
            *this, output, left, right, n,
            [&](int len) {
                if (advanceControls(len, changed, decay, length, tension)) {
                    for (int i = 0; i < 3; ++i)
                        tanks[i].setParams(length.current, 0.45f + 0.4f * tension.current - 0.03f * static_cast<float>(i), decay.current);
                }
            },
            [&](int i) {
                const float t = dripAmount.next();
                const float x = 0.5f * (left[i] + right[i]);
                const float low = drip.lowpass(x);
                const float g0 = tankGain[0].next();
                const float g1 = tankGain[1].next();
                const float g2 = tankGain[2].next();
                const float driven = x + 2.5f * t * (x - low);
                const float o0 = tanks[0].process(driven);
                // A spring switched off stops running once its gain has faded; it keeps its state.
                const float o1 = g1 > 0.0f ? g1 * tanks[1].process(driven) : 0.0f;
                const float o2 = g2 > 0.0f ? g2 * tanks[2].process(driven) : 0.0f;
                const float wetL = 0.8f * (g0 * o0 + 0.7f * o1 + o2);
                const float wetR = 0.8f * (0.8f * g0 * o0 - o1 + 0.6f * o2);
                output.process(left[i], right[i], wetL, wetR);
            });
    }

private:
    SpringTank tanks[3];
    Smoother tankGain[3];
    OnePole drip;
    ReverbOutput output;
    Smoother decay, length, tension, dripAmount;
    bool changed = true;
};

//==============================================================================================
class GatedReverb final : public FxBase {
public:
    explicit GatedReverb(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        network.reset();
        diffusers.reset();
        preDelay.reset();
        output.reset();
        envelope = 0.0f;
        gate = 0.0f;
        holdCounter = 0;
    }

protected:
    void onPrepare() override
    {
        network.prepare(sampleRateF, kRoomMs, 3.0f, 27262u);
        diffusers.prepare(sampleRateF, kDiffL, kDiffR);
        preDelay.prepare(sampleRateF, 0.21f);
        output.prepare(sampleRateF);
        attack = 1.0f - std::exp(-1.0f / (0.0001f * sampleRateF));
        release = 1.0f - std::exp(-1.0f / (0.04f * sampleRateF));
        open = 1.0f - std::exp(-1.0f / (0.0006f * sampleRateF));
        size.setTimeConstant(0.2f, sampleRateF);
        decay.setTimeConstant(0.1f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        threshold = std::exp(params[0] * 0.115129255f);
        holdLength = static_cast<int>(params[1] * 0.001f * sampleRateF);
        // The gate closes with a time constant of a quarter of "Release".
        const float closeSeconds = params[2] * 0.25f * 0.001f;
        close = closeSeconds <= 0.0f ? 1.0f : 1.0f - std::exp(-1.0f / (sampleRateF * closeSeconds));
        size.setTarget(params[3] * 0.01f, fresh);
        decay.setTarget(params[4], fresh);
        preDelay.setMs(params[6], sampleRateF, fresh);
        output.setMix(params[7], fresh);
        output.setFilters(80.0f, params[5], fresh);
        output.width.setTarget(1.0f, fresh);
        changed = true;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        runReverbBlock(
            *this, output, left, right, n,
            [&](int len) {
                if (advanceControls(len, changed, size, decay)) {
                    network.setParams(0.6f + 2.2f * size.current, decay.current, 12000.0f, 0.9f, 200.0f, 0.15f, 0.6f);
                }
            },
            [&](int i) {
                const float x = std::max(std::fabs(left[i]), std::fabs(right[i]));
                envelope = flush(envelope + (x > envelope ? attack : release) * (x - envelope));
                if (envelope > threshold)
                    holdCounter = holdLength;
                if (holdCounter >= 1) {
                    --holdCounter;
                    gate += open * (1.0f - gate);
                } else {
                    gate = flush(gate - close * gate);
                }
                float pL, pR, dL, dR, lateL, lateR;
                preDelay.process(left[i], right[i], pL, pR);
                diffusers.process(pL, pR, 0.7f, dL, dR);
                network.process(dL, dR, lateL, lateR);
                output.process(left[i], right[i], 1.4f * gate * lateL, 1.4f * gate * lateR);
            });
    }

private:
    ReverbFdn<8> network;
    ReverbDiffuserPair diffusers;
    ReverbPreDelay preDelay;
    ReverbOutput output;
    float attack = 0.5f, release = 0.5f, envelope = 0.0f;
    Smoother size, decay;
    float threshold = 0.03f;
    float gate = 0.0f;
    float open = 0.5f;
    float close = 0.5f;
    int holdLength = 0;
    int holdCounter = 0;
    bool changed = true;
};

} // namespace

std::unique_ptr<FxUnit> createPlateReverb(const FxTypeInfo& info) { return makeFx<PlateReverb>(info); }
std::unique_ptr<FxUnit> createSpringReverb(const FxTypeInfo& info) { return makeFx<SpringReverb>(info); }
std::unique_ptr<FxUnit> createGatedReverb(const FxTypeInfo& info) { return makeFx<GatedReverb>(info); }

} // namespace orrery::fx::detail
