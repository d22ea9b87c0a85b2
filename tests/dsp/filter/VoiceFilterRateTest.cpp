// The voice filter prepared at sample rates a host should never send: the rate reads as a
// usable one, the comb lines keep a bounded size, and the filter still runs finite.
#include "dsp/filter/VoiceFilter.h"

#include "tests/dsp/filter/FilterTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using orrery::dsp::VoiceFilter;

TEST(VoiceFilterRate, AbsurdRatesAreHeldToAUsableRange)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double rate;
        float expectRate;
        int expectLength;  // ceil(rate / 25) + 8
    };
    const Case cases[] = {
        { kInf, 384000.0f, 15368 },   { 1.0e12, 384000.0f, 15368 }, { 500000.0, 384000.0f, 15368 },
        { 384000.0, 384000.0f, 15368 }, { 4000.0, 8000.0f, 328 },  { 8000.0, 8000.0f, 328 },
        { std::nan(""), 48000.0f, 1928 }, { -kInf, 48000.0f, 1928 }, { -44100.0, 48000.0f, 1928 },
        { 0.0, 48000.0f, 1928 },
    };
    for (const Case& c : cases) {
        VoiceFilter f;
        ASSERT_NO_THROW(f.prepare(c.rate)) << c.rate;
        EXPECT_EQ(f.impl->sampleRate, c.expectRate) << c.rate;
        EXPECT_EQ(f.impl->delayLength, c.expectLength) << c.rate;
        EXPECT_EQ(f.impl->delayL.size(), static_cast<std::size_t>(c.expectLength)) << c.rate;

        // A comb tuned low and a resonant low-pass still give finite, non-silent output.
        for (const char* type : { "comb_pos", "classic_lp12" }) {
            f.setType(orrery::dsp::findFilterTypeById(type));
            std::vector<float> left(4096, 0.0f), right(4096, 0.0f);
            left[0] = right[0] = 0.5f;
            orrery::test::run(f, left, right, { .cutoff = 30.0f, .resonance = 0.7f });
            double energy = 0.0;
            for (float y : left) {
                ASSERT_TRUE(std::isfinite(y)) << c.rate << " " << type;
                energy += static_cast<double>(y) * y;
            }
            EXPECT_GT(energy, 1.0e-6) << c.rate << " " << type;
        }
    }
}

} // namespace
