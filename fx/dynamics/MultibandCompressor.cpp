// The "Multiband Compressor": three bands split by fourth-order Linkwitz-Riley crossovers,
// each compressed by its own threshold with a shared ratio and speed, an automatic makeup per
// band, summed back. The low band passes an allpass at the high split so that all three bands
// share one phase response and sum flat while no band compresses.
#include "fx/kit/DynamicsKit.h"
#include "fx/dynamics/DynamicsUnits.h"
#include "dsp/NonFinite.h"
#include "fx/FxBase.h"
#include "fx/kit/FxFilters.h"
#include "fx/kit/Smoother.h"

#include <algorithm>
#include <cmath>

namespace orrery::fx::detail {
namespace {

using dyn::dbToGain;
using dyn::Envelope;

// Splits stereo audio into three bands, turns the level of each band into a gain and writes the
// weighted sum back in place. onPrepare sets the glide times, onParamsChanged turns control values
// into targets, and processBlock runs each frame through the filter sections, bandGain and the
// smoothed makeup and output gains. Both channels share filter coefficients and band gains but
// keep separate filter memory. Crossover coefficients are refreshed at most once per sub-block,
// while the gains move per sample.
constexpr float kSqrt2 = 1.4142135f;
constexpr float kKneeDb = 6.0f;
constexpr int kSubBlock = 32;

class MultibandCompressor final : public FxBase {
public:
    explicit MultibandCompressor(const FxTypeInfo& typeInfo) : FxBase(typeInfo) {}

    void reset() override
    {
        for (auto& channel : sections)
            for (auto& s : channel)
                s.reset();
        // Zero means 0 dB of reduction, so a band restarts at unity gain before its makeup.
        for (auto& e : bands)
            e.state = 0.0f;
    }

protected:
    void onPrepare() override
    {
        lowSplit.setTimeConstant(0.05f, sampleRateF);
        highSplit.setTimeConstant(0.05f, sampleRateF);
        for (auto& m : makeup)
            m.setTimeConstant(0.05f, sampleRateF);
        output.setTimeConstant(0.030f, sampleRateF);
    }

    void onParamsChanged() noexcept override
    {
        const float fLo = params[0];
        // The high split stays at least 1.5 times the low one, which keeps the mid band from
        // closing or inverting: a low split of 400 Hz with 500 Hz asked for gives 600 Hz.
        const float fHi = std::max(params[1], 1.5f * fLo);
        // The splits glide in octaves, so a sweep covers equal musical intervals in equal time;
        // updateCrossovers converts back with exp2.
        lowSplit.setTarget(std::log2(fLo), fresh);
        highSplit.setTarget(std::log2(fHi), fresh);
        slope = dyn::slopeOfRatio(params[5]);
        for (int b = 0; b < 3; ++b) {
            thresholds[b] = params[2 + b];
            // Give back half of what a -12 dB signal would lose, so the bands keep their weight.
            const float r = dyn::softKnee(-12.0f - thresholds[b], kKneeDb, slope);
            // With a threshold of -20 dB and a slope of 2/3, a -12 dB signal is 8 dB over and
            // loses about 5.33 dB, so the makeup is about +2.67 dB.
            makeup[b].setTarget(dbToGain(-0.5f * r), fresh);
        }
        const float sp = params[6] * 0.01f;
        // The speed control acts exponentially: from 0 to 100 percent a falls from 30 to 0.5 and r
        // from 400 to 40.
        const float a = 30.0f * std::pow(1.0f / 60.0f, sp);
        const float r = 400.0f * std::pow(0.1f, sp);
        // Lower bands react more slowly: at 0 percent speed the low band gets 48 and 560, the high
        // band 18 and 300.
        bands[0].setTimes(sampleRateF, 1.6f * a, 1.4f * r, 0.005f, 0.1f);
        bands[1].setTimes(sampleRateF, a, r, 0.005f, 0.1f);
        bands[2].setTimes(sampleRateF, 0.6f * a, 0.75f * r, 0.005f, 0.1f);
        output.setTarget(dbToGain(params[7]), fresh);
        // Fresh targets are reached at once, so processBlock would find both splits settled and
        // never compute the coefficients.
        if (fresh)
            updateCrossovers();
    }

    void processBlock(float* left, float* right, int n, const FxContext&) noexcept override
    {
        if (dsp::silenceNonFinite(left, right, n))
            reset();
        for (int start = 0; start < n; start += kSubBlock) {
            const int m = std::min(kSubBlock, n - start);
            if (!lowSplit.settled() || !highSplit.settled()) {
                lowSplit.advance(m);
                highSplit.advance(m);
                updateCrossovers();
            }
            for (int i = start; i < start + m; ++i) {
                float low[2], mid[2], high[2];
                float* io[2] = { left + i, right + i };
                for (int c = 0; c < 2; ++c) {
                    SvfSection* s = sections[c];
                    const float x = *io[c];
                    low[c] = s[8].process(s[1].process(s[0].process(x)));
                    const float upper = s[3].process(s[2].process(x));
                    mid[c] = s[5].process(s[4].process(upper));
                    high[c] = s[7].process(s[6].process(upper));
                }
                const float gLow = bandGain(0, low);
                const float gMid = bandGain(1, mid);
                const float gHigh = bandGain(2, high);
                // Each smoother steps once per frame, outside the channel loop; stepping it per
                // channel would double its speed and give left and right different gains.
                const float kLow = gLow * makeup[0].next();
                const float kMid = gMid * makeup[1].next();
                const float kHigh = gHigh * makeup[2].next();
                const float out = output.next();
                for (int c = 0; c < 2; ++c)
                    *io[c] = (low[c] * kLow + mid[c] * kMid + high[c] * kHigh) * out;
            }
        }
        // A non-finite value in the output may also sit in the recursive filter memory, where it
        // would spoil the following blocks.
        if (dsp::silenceNonFinite(left, right, n))
            reset();
    }

private:
    // The detector is the instantaneous band peak; all smoothing happens on the dB reduction.
    float bandGain(int band, const float* x) noexcept
    {
        // The louder channel sets one gain for both, which holds the stereo image still. The -120
        // dB floor keeps silence away from the logarithm of zero.
        const float level = dyn::levelDb(std::max(std::fabs(x[0]), std::fabs(x[1])), -120.0f);
        const float g = dyn::softKnee(level - thresholds[band], kKneeDb, slope);
        return dbToGain(bands[band].follow(g));
    }

    void updateCrossovers() noexcept
    {
        const float g1 = SvfSection::warp(sampleRateF, std::exp2(lowSplit.current));
        const float g2 = SvfSection::warp(sampleRateF, std::exp2(highSplit.current));
        for (auto& s : sections) {
            s[0].setCoefficients(g1, kSqrt2, 0.0f, 0.0f, 1.0f);
            s[1].setCoefficients(g1, kSqrt2, 0.0f, 0.0f, 1.0f);
            s[2].setCoefficients(g1, kSqrt2, 1.0f, -kSqrt2, -1.0f);
            s[3].setCoefficients(g1, kSqrt2, 1.0f, -kSqrt2, -1.0f);
            s[4].setCoefficients(g2, kSqrt2, 0.0f, 0.0f, 1.0f);
            s[5].setCoefficients(g2, kSqrt2, 0.0f, 0.0f, 1.0f);
            s[6].setCoefficients(g2, kSqrt2, 1.0f, -kSqrt2, -1.0f);
            s[7].setCoefficients(g2, kSqrt2, 1.0f, -kSqrt2, -1.0f);
            // The middle weight is -2 times kSqrt2, which turns the section into an allpass with
            // the same damping as the split filters.
            s[8].setCoefficients(g2, kSqrt2, 1.0f, -2.8284271f, 0.0f);
        }
    }

    // Per channel: low-split low-pass 1, 2, high-pass 1, 2; high-split low-pass 1, 2,
    // high-pass 1, 2; high-split allpass.
    SvfSection sections[2][9];
    Envelope bands[3];
    Smoother lowSplit;
    Smoother highSplit;
    Smoother output;
    Smoother makeup[3];
    float thresholds[3] = { -20.0f, -20.0f, -20.0f };
    float slope = 2.0f / 3.0f;
};

} // namespace

std::unique_ptr<FxUnit> createMultibandCompressor(const FxTypeInfo& info) { return makeFx<MultibandCompressor>(info); }

} // namespace orrery::fx::detail
