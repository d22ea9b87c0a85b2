// The modal synthesiser and the resonator banks: partial frequencies, levels, lengths and
// limits, the attack and the noise burst (read through the generator's draws), the body and
// formant banks.
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/Modal.h"
#include "dsp/factory/kit/ResonatorBanks.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orrery::dsp::detail {
namespace {

using namespace kittest;

std::vector<double> modal(std::int64_t n, double f0, std::vector<Mode> modes, Strike strike, Rng& rng)
{
    std::vector<double> out(static_cast<std::size_t>(n), 0.0);
    addModal(out.data(), n, f0, modes, strike, rng, 1.0);
    return out;
}

// The last index that is not zero, or -1.
std::int64_t lastNonZero(const std::vector<double>& x)
{
    for (std::int64_t i = static_cast<std::int64_t>(x.size()) - 1; i >= 0; --i)
        if (x[static_cast<std::size_t>(i)] != 0.0)
            return i;
    return -1;
}

TEST(AddModal, BeatingModeSoundsAsTwoPartials)
{
    Rng rng(1u);
    const std::vector<double> y = modal(480000, 440.0, { { .ratio = 1.0, .amp = 1.0, .decay = 20.0, .beat = 0.8 } },
                                        Strike { .brightness = 1e9 }, rng);
    // Ten seconds resolve 0.1 Hz; the partials sit 0.4 Hz either side of 440 Hz.
    const double lower = std::abs(toneAt(y, 0, y.size(), 439.6));
    const double upper = std::abs(toneAt(y, 0, y.size(), 440.4));
    EXPECT_GT(lower, upper);   // 0.55 of the amplitude below, 0.45 with a shorter decay above
    EXPECT_GT(std::abs(toneAt(y, 0, y.size(), 440.0)), 0.0);
    EXPECT_LT(std::abs(toneAt(y, 0, y.size(), 441.2)), 0.2 * upper);
}

TEST(AddModal, LengthsAndSkippedPartials)
{
    Rng rng(1u);
    const Strike plain { .brightness = 1e9 };
    EXPECT_EQ(lastNonZero(modal(100000, 100.0, { { 1.0, 1.0, 1.0, 0.0 } }, plain, rng)), 86415);   // 86416 samples
    EXPECT_EQ(lastNonZero(modal(50000, 100.0, { { 1.0, 1.0, 1.0, 0.0 } }, plain, rng)), 49999);
    EXPECT_LE(lastNonZero(modal(1000, 1000.0, { { 1.0, 1.0, 0.0, 0.0 } }, plain, rng)), 15);    // 16 samples
    const std::vector<std::vector<Mode>> silent = { { { 1.0, 1.0, 1.0, 0.0 } },   // 10 Hz
                                                     { { 2200.0, 1.0, 1.0, 0.0 } },   // 22 kHz
                                                     { { 10.0, 0.0, 1.0, 0.0 } } };   // no amplitude
    for (const auto& modes : silent)
        EXPECT_EQ(lastNonZero(modal(4800, 10.0, modes, plain, rng)), -1);
}

TEST(AddModal, AttackStartsAtZeroAndTheBurstDrawsOncePerSample)
{
    Rng rng(5u);
    const std::vector<double> a = modal(4800, 440.0, { { 1.0, 1.0, 1.0, 0.0 } }, Strike { .attackMs = 0.0 }, rng);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(rng.state, 5u);   // no noise: no draw

    // attackMs 0 shapes 8 samples (tau = 1): sample 8 is the bare partial.
    Rng r2(5u);
    std::vector<double> bare(4800, 0.0);
    const Strike none { .brightness = 1e9, .attackMs = 0.0 };
    addModal(bare.data(), 4800, 440.0, { { 1.0, 1.0, 1.0, 0.0 } }, none, r2, 1.0);
    EXPECT_NEAR(bare[7] / std::sin(2.0 * std::numbers::pi * 440.0 * 7 / kRate), (1.0 - std::exp(-7.0)) *
                                                                                     std::pow(decayFactor(1.0), 7.0), 1e-6);

    Rng noisy(5u);
    modal(100000, 440.0, {}, Strike { .noise = 0.5, .noiseDecayMs = 10.0 }, noisy);
    Rng expect(5u);
    for (int i = 0; i < 3841; ++i)
        expect.next();
    EXPECT_EQ(noisy.state, expect.state);
    Rng shortRun(5u);
    modal(1000, 440.0, {}, Strike { .noise = 0.5, .noiseDecayMs = 10.0 }, shortRun);
    Rng expectShort(5u);
    for (int i = 0; i < 1000; ++i)
        expectShort.next();
    EXPECT_EQ(shortRun.state, expectShort.state);
}

TEST(ResonatorBanks, EmptyBodyPassesAndFormantsAreLimited)
{
    BodyResonator body;
    body.init({}, 1.0);
    for (double x : { 0.3, -1.0, 0.7 })
        EXPECT_EQ(body.process(x), x);

    BodyResonator one;
    one.init({ { .freq = 1000.0, .q = 4.0, .gain = 2.0 } }, 0.0);
    std::vector<double> y(48000);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = one.process(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / kRate));
    EXPECT_NEAR(std::abs(toneAt(y, 24000, 48000, 1000.0)), 2.0, 0.01);

    // A formant at 3000 Hz scaled by 10 sits at 21.6 kHz; a 1 Hz bandwidth counts as 10 Hz.
    Vowel v {};
    for (int k = 0; k < 5; ++k) {
        v.freq[k] = 3000.0;
        v.gainDb[k] = k == 0 ? 0.0 : -200.0;
        v.bandwidth[k] = 1.0;
    }
    FormantFilter f;
    f.set(v, 10.0, 1.0);
    std::vector<double> z(96000);
    for (std::size_t i = 0; i < z.size(); ++i)
        z[i] = f.process(std::sin(2.0 * std::numbers::pi * 21600.0 * static_cast<double>(i) / kRate));
    EXPECT_NEAR(std::abs(toneAt(z, 72000, 96000, 21600.0)), 1.0, 0.02);
}

TEST(ResonatorBanks, ReSettingAFormantKeepsItRinging)
{
    FormantFilter f;
    f.set(kVowels[0][0], 1.0, 1.0);
    for (int i = 0; i < 2000; ++i)
        f.process(std::sin(2.0 * std::numbers::pi * 600.0 * i / kRate));
    const double before = f.process(0.0);
    FormantFilter g = f;
    g.set(kVowels[0][3], 1.0, 1.0);   // a to o: states untouched, the output carries on
    EXPECT_NE(g.process(0.0), 0.0);
    EXPECT_NE(before, 0.0);
}

} // namespace
} // namespace orrery::dsp::detail
