// Every filter type under hostile conditions: full resonance and drive, the cutoff swept across
// the audio range every block, VARIANT swept, odd block sizes, every supported sample rate and
// non-finite input. The output must stay finite and within +-7.5, and a bad input must not
// outlive its block.
#include "dsp/filter/VoiceFilter.h"

#include "dsp/XorShift32.h"
#include "tests/dsp/filter/FilterTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using orrery::dsp::VoiceFilter;
using orrery::dsp::detail::kNumFilterTypes;
using orrery::dsp::detail::kTypeDefs;

enum class Signal { noise, saw };

std::vector<float> makeSignal(Signal s, int n, double rate, std::uint32_t seed)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    orrery::dsp::XorShift32 rng(seed);
    double phase = 0.0;
    for (auto& x : v) {
        if (s == Signal::noise) {
            x = rng.nextBipolar();
        } else {
            x = static_cast<float>(2.0 * phase - 1.0); // naive 0 dBFS saw
            phase += 110.0 / rate;
            phase -= std::floor(phase);
        }
    }
    return v;
}

// ORRERY_FILTER_SOAK=1 runs a signal 16 times longer.
int stressLength()
{
    const char* soak = std::getenv("ORRERY_FILTER_SOAK");
    return soak != nullptr && *soak == '1' ? 24576 : 1536;
}

struct Run {
    int type;
    double rate;
    int block;
    Signal signal;
};

std::string describe(const Run& r)
{
    return std::string(kTypeDefs[r.type].id) + " at " + std::to_string(static_cast<int>(r.rate)) + " Hz, block "
           + std::to_string(r.block) + (r.signal == Signal::noise ? ", noise" : ", saw");
}

// Sweeps the cutoff up over the first half and down over the second, VARIANT the other way.
void stressRun(const Run& run, int length)
{
    VoiceFilter f;
    f.prepare(run.rate);
    f.setType(run.type);
    auto left = makeSignal(run.signal, length, run.rate, 1u + static_cast<std::uint32_t>(run.type));
    auto right = makeSignal(run.signal, length, run.rate, 1000u + static_cast<std::uint32_t>(run.type));
    const int poisoned = length / 2 + 3;
    left[static_cast<std::size_t>(poisoned)] = std::numeric_limits<float>::quiet_NaN();

    int bad = 0;
    double energyAfter = 0.0;
    for (int pos = 0; pos < length; pos += run.block) {
        const int n = std::min(run.block, length - pos);
        const float t = static_cast<float>(pos) / static_cast<float>(length);
        const float up = t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t;
        f.setParams(20.0f * std::pow(1000.0f, up), 1.0f, 1.0f, 1.0f - up);
        f.process(left.data() + pos, right.data() + pos, n);
        for (int i = pos; i < pos + n; ++i) {
            for (float x : { left[static_cast<std::size_t>(i)], right[static_cast<std::size_t>(i)] }) {
                if (!std::isfinite(x) || std::fabs(x) > 7.5f)
                    ++bad;
                if (i > poisoned + run.block)
                    energyAfter += static_cast<double>(x) * x;
            }
        }
    }
    EXPECT_EQ(bad, 0) << describe(run);
    EXPECT_GT(energyAfter, 0.0) << describe(run) << ": silent after the NaN";
}

TEST(FilterStress, EveryTypeStaysFiniteAndBounded)
{
    const int length = stressLength();
    for (int type = 1; type < kNumFilterTypes; ++type)
        for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
            for (int block : { 1, 7, 64, 512 })
                for (Signal signal : { Signal::noise, Signal::saw })
                    stressRun({ type, rate, block, signal }, length);
}

// After a block with a non-finite sample the filter restarts clean: from the next block on it
// renders exactly what a freshly prepared filter renders.
TEST(FilterStress, NonFiniteInputIsSilencedAndForgottenWithinTheBlock)
{
    const float kBad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() };
    const orrery::test::Knobs k { .cutoff = 700.0f, .resonance = 0.7f, .drive = 0.5f, .variant = 0.4f };
    for (int type = 1; type < kNumFilterTypes; ++type) {
        for (float badValue : kBad) {
            auto f = orrery::test::makeFilter(kTypeDefs[type].id, 48000.0, k);
            auto l = makeSignal(Signal::noise, 256, 48000.0, 5), r = makeSignal(Signal::noise, 256, 48000.0, 6);
            orrery::test::run(f, l, r, k, 128);
            auto bl = makeSignal(Signal::saw, 64, 48000.0, 0), br = bl;
            br[10] = badValue;
            orrery::test::run(f, bl, br, k, 64);
            for (float x : bl)
                ASSERT_EQ(x, 0.0f) << kTypeDefs[type].id;
            for (float x : br)
                ASSERT_EQ(x, 0.0f) << kTypeDefs[type].id;

            auto fresh = orrery::test::makeFilter(kTypeDefs[type].id, 48000.0, k);
            auto al = makeSignal(Signal::noise, 512, 48000.0, 7), ar = makeSignal(Signal::noise, 512, 48000.0, 8);
            auto el = al, er = ar;
            orrery::test::run(f, al, ar, k, 128);
            orrery::test::run(fresh, el, er, k, 128);
            EXPECT_EQ(al, el) << kTypeDefs[type].id << " after " << badValue;
            EXPECT_EQ(ar, er) << kTypeDefs[type].id << " after " << badValue;
        }
    }
}

// Enormous but finite input drives every state to its limits; the output stays bounded and the
// filter plays on.
TEST(FilterStress, HugeInputStaysBounded)
{
    const orrery::test::Knobs k { .cutoff = 300.0f, .resonance = 1.0f, .drive = 1.0f, .variant = 0.5f };
    for (int type = 1; type < kNumFilterTypes; ++type) {
        auto f = orrery::test::makeFilter(kTypeDefs[type].id, 48000.0, k);
        std::vector<float> l(256), r(256);
        for (std::size_t i = 0; i < l.size(); ++i) {
            l[i] = (i % 3 == 0) ? 1e30f : -3e37f;
            r[i] = (i % 2 == 0) ? 1e-40f : 1e20f;
        }
        orrery::test::run(f, l, r, k, 64);
        auto nl = makeSignal(Signal::noise, 256, 48000.0, 9), nr = nl;
        orrery::test::run(f, nl, nr, k, 64);
        for (const auto* buf : { &l, &r, &nl, &nr })
            for (float x : *buf)
                ASSERT_TRUE(std::isfinite(x) && std::fabs(x) <= 7.5f) << kTypeDefs[type].id << ' ' << x;
    }
}

} // namespace
