// The short reverbs: Ambience (16 early taps feeding a 16-line network of small rooms; the
// instrument drives every part's ambience through its "Size", "Decay" and "Mix") and Room
// Reverb (pre-delay, 24 early taps, diffusion and an 8-line network, with separate early and
// late levels).
#include "fx/FxBase.h"
#include "fx/kit/ReverbKit.h"
#include "fx/reverb/ReverbUnits.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

//==============================================================================================
class Ambience final : public FxBase {
public:
    explicit Ambience(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        network.reset();
        early.reset();
        output.reset();
    }

protected:
    void onPrepare() override
    {
        network.prepare(sampleRateF, kSmallMs, 2.0f, 41905u);
        early.prepare(sampleRateF, 24.0f, 1.5f, 41906u);
        output.prepare(sampleRateF);
        prepareNetworkControls(sampleRateF, size, decay, damping);
    }

    // Sets targets only for the smoothed controls; the network and the taps take their new
    // settings in processBlock, prompted by the changed flag. The indices follow the "ambience"
    // row of kReverbTypes.
    void onParamsChanged() noexcept override
    {
        size.setTarget(params[0] * 0.01f, fresh);
        decay.setTarget(params[1], fresh);
        damping.setTarget(params[2], fresh);
        output.setMix(params[4], fresh);
        output.setFilters(60.0f, 20000.0f, fresh);
        output.width.setTarget(params[3] * 0.01f, fresh);
        changed = true;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        runReverbBlock(
            *this, output, left, right, n,
            [&](int len) {
                if (advanceControls(len, changed, size, decay, damping)) {
                    // Size from 0 to 1 becomes a scale of 0.5 to 2.0 for the network and 0.4 to
                    // 1.5 for the taps. The default of 40 % gives 0.5 + 1.5 * 0.4 = 1.1 and 0.4 +
                    // 1.1 * 0.4 = 0.84.
                    network.setParams(0.5f + 1.5f * size.current, decay.current, damping.current, 1.0f, 250.0f, 0.3f, 0.7f);
                    early.setShape(0.4f + 1.1f * size.current, damping.current);
                }
            },
            [&](int i) {
                float eL, eR, lateL, lateR;
                early.process(left[i], right[i], eL, eR);
                // The network is fed by the taps and not by the dry input, so this call must
                // follow the early one. The taps also reach the wet sum directly, at 0.8.
                network.process(eL, eR, lateL, lateR);
                output.process(left[i], right[i], lateL + 0.8f * eL, lateR + 0.8f * eR);
            });
    }

private:
    ReverbFdn<16> network;
    ReverbEarly<16> early;
    ReverbOutput output;
    Smoother size, decay, damping;
    bool changed = true;
};

//==============================================================================================
class RoomReverb final : public FxBase {
public:
    explicit RoomReverb(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        network.reset();
        early.reset();
        diffusers.reset();
        preDelay.reset();
        output.reset();
    }

protected:
    void onPrepare() override
    {
        network.prepare(sampleRateF, kRoomMs, 2.5f, 28685u);
        early.prepare(sampleRateF, 38.0f, 2.0f, 28686u);
        diffusers.prepare(sampleRateF, kShortDiffL, kShortDiffR);
        preDelay.prepare(sampleRateF, 0.21f);
        output.prepare(sampleRateF);
        prepareNetworkControls(sampleRateF, size, decay, damping);
        // prepareNetworkControls is given only size, decay and damping, so the two level smoothers
        // get their time constants here.
        earlyGain.setTimeConstant(0.04f, sampleRateF);
        lateGain.setTimeConstant(0.04f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        size.setTarget(params[0] * 0.01f, fresh);
        decay.setTarget(params[1], fresh);
        damping.setTarget(params[4], fresh);
        preDelay.setMs(params[2], sampleRateF, fresh);
        output.setMix(params[7], fresh);
        output.setFilters(30.0f, 20000.0f, fresh);
        output.width.setTarget(params[6] * 0.01f, fresh);
        // The same equal-power law as the mix, exact at the ends: 0 is early only, 100 late only.
        const MixGains balance = mixGains(params[3]);
        // At 50 the equal-power law gives about 0.707 per side, so both gains are about 1.2 *
        // 0.707 = 0.85. At 0 the early gain is 1.2 and the late gain 0.
        earlyGain.setTarget(1.2f * balance.dry, fresh);
        lateGain.setTarget(1.2f * balance.wet, fresh);
        // Spans 0.2 to 0.7; the default of 70 % gives 0.2 + 0.5 * 0.7 = 0.55. It has no smoother,
        // so a change applies in full from the next sub-block.
        diffusion = 0.2f + 0.5f * params[5] * 0.01f;
        changed = true;
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        runReverbChunks(
            *this, output, left, right, n,
            [&](int len) {
                if (advanceControls(len, changed, size, decay, damping)) {
                    // The network scale spans 0.5 to 2.5 and the tap scale 0.3 to 2.0; the default
                    // Size of 50 % gives 1.5 and 1.15.
                    network.setParams(0.5f + 2.0f * size.current, decay.current, damping.current, 1.1f, 250.0f, 0.25f, 0.5f);
                    early.setShape(0.3f + 1.7f * size.current, damping.current);
                }
            },
            [&](int start, int len) {
                // Stage after stage over the sub-block; each stage keeps its samples' order.
                float pL[kReverbSubBlock], pR[kReverbSubBlock], eL[kReverbSubBlock], eR[kReverbSubBlock];
                // These buffers hold one sub-block and are indexed from 0, while left and right
                // are indexed from start; len must not exceed kReverbSubBlock.
                float dL[kReverbSubBlock], dR[kReverbSubBlock], wetL[kReverbSubBlock], wetR[kReverbSubBlock];
                preDelay.processBlock(left + start, right + start, pL, pR, len);
                for (int i = 0; i < len; ++i) {
                    early.process(pL[i], pR[i], eL[i], eR[i]);
                    // Some of the pre-delayed input joins the taps, so the late path is also fed
                    // by the sound itself.
                    dL[i] = eL[i] + 0.3f * pL[i];
                    dR[i] = eR[i] + 0.3f * pR[i];
                }
                // Works in place on dL and dR; eL and eR stay undiffused for the early part of the
                // wet sum.
                diffusers.left.processRun(dL, diffusion, len);
                diffusers.right.processRun(dR, diffusion, len);
                for (int i = 0; i < len; ++i) {
                    float lateL, lateR;
                    network.process(dL[i], dR[i], lateL, lateR);
                    // Each gain steps once per sample and serves both channels; a second next()
                    // for the right side would double the glide speed and pull the channels apart.
                    const float ge = earlyGain.next();
                    const float gl = lateGain.next();
                    wetL[i] = ge * eL[i] + gl * lateL;
                    wetR[i] = ge * eR[i] + gl * lateR;
                }
                // Comes last because left and right must still hold the dry input for the
                // pre-delay and the mix.
                output.processBlock(left + start, right + start, wetL, wetR, len);
            });
    }

private:
    ReverbFdn<8> network;
    ReverbEarly<24> early;
    ReverbDiffuserPair diffusers;
    ReverbPreDelay preDelay;
    ReverbOutput output;
    Smoother size, decay, damping, earlyGain, lateGain;
    float diffusion = 0.55f;
    bool changed = true;
};

} // namespace

std::unique_ptr<FxUnit> createAmbience(const FxTypeInfo& info) { return makeFx<Ambience>(info); }
std::unique_ptr<FxUnit> createRoomReverb(const FxTypeInfo& info) { return makeFx<RoomReverb>(info); }

} // namespace orrery::fx::detail
