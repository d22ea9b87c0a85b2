// "Convolution Space": the stereo input convolved with one of eight synthetic stereo spaces that
// the unit generates when it is prepared. The response is tiled by three parts that together
// have no latency: its first 128 taps in the time domain, taps 128 to P - 1 by a partitioned
// stage of block 128 (whose own delay of 128 lines up with its offset), and taps P onward by a
// stage of block P (P = 2048 at 44.1 and 48 kHz, doubling with the rate). The wet signal goes
// through the shared reverb output stage (low cut, high cut, width, mix).
//
// Threads: prepare synthesises all sixteen responses and their spectra on the message thread
// (costly, tens of milliseconds); the audio thread only swaps pointers and 2 x 128 kernel values
// when "Space" changes, fading the wet signal out over 12 ms and the new space in over 12 ms.
#include "fx/kit/ConvStage.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/reverb/ImpulseResponse.h"
#include "fx/kit/ReverbKit.h"
#include "fx/reverb/ReverbUnits.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orrery::fx::detail {
namespace {

constexpr int kDirectTaps = 128;
constexpr int kHeadBlock = 128;

class ConvolutionSpace final : public FxBase {
public:
    explicit ConvolutionSpace(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        headStage.reset();
        tailStage.reset();
        std::fill(std::begin(historyL), std::end(historyL), 0.0f);
        std::fill(std::begin(historyR), std::end(historyR), 0.0f);
        historyIndex = 0;
        preDelay.reset();
        output.reset();
    }

    int getLatencySamples() const override { return 0; }

protected:
    void onPrepare() override
    {
        int b = 1;
        while (b < std::lround(sampleRate / 48000.0))
            b <<= 1;
        tailBlock = 2048 * std::min(b, 8);
        headPartitions = (tailBlock - kHeadBlock) / kHeadBlock;
        // The spaces depend only on the rate: a second prepare at the same rate keeps them.
        if (builtRate != sampleRateF || builtTailBlock != tailBlock)
            buildSpaces();
        int longest = 1;
        for (const Space& s : spaces)
            longest = std::max(longest, s.tailPartitions);
        headStage.prepare(kHeadBlock, headPartitions);
        tailStage.prepare(tailBlock, longest);
        preDelay.prepare(sampleRateF, 0.51f);
        output.prepare(sampleRateF);
        gainStep = 1.0f / (0.012f * sampleRateF);
        current = -1;
    }

    void onParamsChanged() noexcept override
    {
        requested = static_cast<int>(params[0] + 0.5f);
        if (current == -1 || fresh) {
            current = std::clamp(requested, 0, kNumSpaces - 1);
            load(current);
            spaceGain = 1.0f;
        }
        preDelay.setMs(params[1], sampleRateF, fresh);
        output.setFilters(params[2], params[3], fresh);
        output.width.setTarget(params[4] * 0.01f, fresh);
        output.setMix(params[5], fresh, 0.9f);
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        for (int start = 0; start < n; start += kReverbSubBlock) {
            const int len = std::min(kReverbSubBlock, n - start);
            output.control(len);
            for (int i = start; i < start + len; ++i) {
                // A new space fades the wet signal out, swaps at zero and fades back in; a
                // request withdrawn before the swap just fades back in.
                if (requested == current) {
                    spaceGain = std::min(spaceGain + gainStep, 1.0f);
                } else {
                    spaceGain -= gainStep;
                    if (spaceGain <= 0.0f) {
                        spaceGain = 0.0f;
                        current = std::clamp(requested, 0, kNumSpaces - 1);
                        load(current);
                    }
                }
                float xL, xR;
                preDelay.process(left[i], right[i], xL, xR);
                historyIndex = (historyIndex + kDirectTaps - 1) & (kDirectTaps - 1);
                historyL[historyIndex] = historyL[historyIndex + kDirectTaps] = xL;
                historyR[historyIndex] = historyR[historyIndex + kDirectTaps] = xR;
                const float directL = dot(kernelL, historyL + historyIndex);
                const float directR = dot(kernelR, historyR + historyIndex);
                float headL, headR, tailL, tailR;
                headStage.process(xL, xR, headL, headR);
                tailStage.process(xL, xR, tailL, tailR);
                output.process(left[i], right[i], (directL + headL + tailL) * spaceGain, (directR + headR + tailR) * spaceGain);
            }
        }
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    struct Space {
        float directL[kDirectTaps] = {};
        float directR[kDirectTaps] = {};
        std::vector<float> head;
        std::vector<float> tail;
        int tailPartitions = 0;
    };

    void buildSpaces()
    {
        std::vector<float> irL, irR;
        for (int s = 0; s < kNumSpaces; ++s) {
            Space& space = spaces[s];
            generateIr(s, 0, sampleRateF, irL);
            generateIr(s, 1, sampleRateF, irR);
            const int length = static_cast<int>(irL.size());
            for (int k = 0; k < kDirectTaps; ++k) {
                space.directL[k] = k < length ? irL[static_cast<std::size_t>(k)] : 0.0f;
                space.directR[k] = k < length ? irR[static_cast<std::size_t>(k)] : 0.0f;
            }
            ConvStage::buildSpectra(irL.data(), irR.data(), length, kHeadBlock, kHeadBlock, headPartitions, space.head);
            space.tailPartitions = std::max(0, (length - 1) / tailBlock);
            ConvStage::buildSpectra(irL.data(), irR.data(), length, tailBlock, tailBlock, space.tailPartitions, space.tail);
        }
        builtRate = sampleRateF;
        builtTailBlock = tailBlock;
    }

    void load(int s) noexcept
    {
        const Space& space = spaces[s];
        std::copy(std::begin(space.directL), std::end(space.directL), kernelL);
        std::copy(std::begin(space.directR), std::end(space.directR), kernelR);
        headStage.setSpectra(space.head.data(), headPartitions);
        tailStage.setSpectra(space.tail.data(), space.tailPartitions);
    }

    // Kernel tap k meets the input k samples ago; eight partial sums keep the adds independent.
    static float dot(const float* kernel, const float* history) noexcept
    {
        float acc[8] = {};
        for (int k = 0; k < kDirectTaps; k += 8)
            for (int j = 0; j < 8; ++j)
                acc[j] += kernel[k + j] * history[k + j];
        return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
    }

    Space spaces[kNumSpaces];
    ConvStage headStage;
    ConvStage tailStage;
    float historyL[2 * kDirectTaps] = {};
    float historyR[2 * kDirectTaps] = {};
    float kernelL[kDirectTaps] = {};
    float kernelR[kDirectTaps] = {};
    ReverbPreDelay preDelay;
    ReverbOutput output;
    int tailBlock = 2048;
    int headPartitions = (2048 - kHeadBlock) / kHeadBlock;
    int historyIndex = 0;
    int current = -1;
    int requested = 0;
    float spaceGain = 1.0f;
    float gainStep = 0.001f;
    float builtRate = 0.0f;
    int builtTailBlock = 0;
};

} // namespace

// Written out rather than a makeFx instance; it builds the unit the same way, parameters at the
// type's defaults, nothing generated until prepare.
std::unique_ptr<FxUnit> createConvolutionSpaceFx(const FxTypeInfo& info)
{
    return std::unique_ptr<FxUnit>(new ConvolutionSpace(info));
}

} // namespace orrery::fx::detail
