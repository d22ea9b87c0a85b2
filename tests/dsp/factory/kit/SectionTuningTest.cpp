// Sections of detuned players on a loop: whole cycles per loop for every player, distinct and in
// order, within a spread; and the loop a section takes at every note, so its players keep their
// designed detunes.
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/SectionTuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace orrery::dsp::detail {
namespace {

constexpr double kUnlimited = std::numeric_limits<double>::infinity();

double spreadCents(const std::vector<std::int64_t>& cycles)
{
    return centsAbove(static_cast<double>(cycles.back()), static_cast<double>(cycles.front()));
}

TEST(SectionTuning, DistinctLoopCyclesGiveEveryVoiceItsOwnPitchInOrder)
{
    struct Case {
        std::vector<double> wanted;
        double maxSpreadCents;
        std::vector<std::int64_t> cycles;
    };
    const Case kCases[] = {
        { {}, kUnlimited, {} },
        { { 130.4 }, kUnlimited, { 130 } },                                   // alone: its nearest
        { { 207.0, 208.6, 210.2 }, kUnlimited, { 207, 209, 210 } },           // a cycle or more apart: each its nearest
        { { 130.61, 130.83, 131.16, 131.42 }, kUnlimited, { 130, 131, 132, 133 } },   // a cluster spreads around its mean
        { { 116.67, 117.31 }, kUnlimited, { 116, 117 } },                     // two horns that rounded onto one cycle
        { { 100.2, 100.4, 300.0 }, kUnlimited, { 100, 101, 300 } },           // only the cluster moves
        { { 0.2, 0.3, 0.4 }, kUnlimited, { 1, 2, 3 } },                       // at least one cycle each
        // Four players wishing 15 cents apart on a grid of 3.5 cents, allowed 15: each on its
        // nearest line they would spread 17.4, so the lowest comes in a line.
        { { 494.4, 495.6, 497.4, 498.7 }, 15.0, { 495, 496, 497, 499 } },
        { { 494.4, 495.6, 497.4, 498.7 }, kUnlimited, { 494, 496, 497, 499 } },
        // A limit too narrow for distinct voices: they stand one cycle apart.
        { { 100.1, 100.2, 100.3 }, 1.0, { 99, 100, 101 } },
    };
    for (const Case& c : kCases) {
        const std::vector<std::int64_t> got = distinctLoopCycles(c.wanted, c.maxSpreadCents);
        EXPECT_EQ(got, c.cycles) << ::testing::PrintToString(c.wanted) << ", at most " << c.maxSpreadCents << " cents";
        if (got.size() > 1 && std::isfinite(c.maxSpreadCents) && got.back() - got.front() > static_cast<std::int64_t>(got.size()) - 1) {
            EXPECT_LE(spreadCents(got), c.maxSpreadCents);
        }
    }

    // Against every rising set of whole numbers near the wishes within the spread allowed (or one
    // cycle apart where nothing fits): none lies closer (least squares).
    Rng rng(0x5eedu);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 2 + static_cast<int>(rng.uniform() * 3.0);
        std::vector<double> wanted;
        double at = 100.0 + 10.0 * rng.uniform();
        for (int j = 0; j < n; ++j) {
            wanted.push_back(at);
            at += 1.6 * rng.uniform();   // sometimes closer than a cycle, sometimes not
        }
        const double limit = trial % 3 == 0 ? kUnlimited : 20.0 + 60.0 * rng.uniform();   // 1.2 .. 4.8 cycles
        const double ratio = std::exp2(limit / 1200.0);
        auto allowed = [&](std::int64_t first, std::int64_t last) {
            return !std::isfinite(limit)
                || last <= std::max(static_cast<std::int64_t>(std::floor(static_cast<double>(first) * ratio)), first + n - 1);
        };
        const std::vector<std::int64_t> got = distinctLoopCycles(wanted, limit);
        ASSERT_EQ(got.size(), wanted.size());
        auto cost = [&](const std::vector<std::int64_t>& k) {
            double sum = 0.0;
            for (std::size_t j = 0; j < k.size(); ++j)
                sum += (static_cast<double>(k[j]) - wanted[j]) * (static_cast<double>(k[j]) - wanted[j]);
            return sum;
        };
        for (std::size_t j = 1; j < got.size(); ++j)
            EXPECT_GT(got[j], got[j - 1]);
        EXPECT_TRUE(allowed(got.front(), got.back())) << ::testing::PrintToString(got) << " within " << limit;
        double best = 1e30;
        std::vector<std::int64_t> k(static_cast<std::size_t>(n));
        const auto lo = static_cast<std::int64_t>(wanted.front()) - n;
        std::function<void(std::size_t, std::int64_t)> search = [&](std::size_t j, std::int64_t from) {
            if (j == k.size()) {
                if (allowed(k.front(), k.back()))
                    best = std::min(best, cost(k));
                return;
            }
            for (std::int64_t v = from; v <= static_cast<std::int64_t>(wanted.back()) + n; ++v) {
                k[j] = v;
                search(j + 1, v + 1);
            }
        };
        search(0, lo);
        EXPECT_LE(cost(got), best + 1e-9) << ::testing::PrintToString(wanted) << " within " << limit;
    }
}

// The factory's sections (the brass ensemble and horns on 2 s loops; the choirs on 2.5, 4 and
// 6 s), played on every note from an octave below their lowest zone up to note 100, with each
// player's random detune at its extremes: the loop is a whole number of designed loops, at most
// 16 s; every player makes whole cycles per loop, on a line of its own, in the section's order;
// the section spreads no more than 3 cents beyond the design; the centre is the players' mean.
// Without the random detune every player lies within 3 cents of its design. (With it the wishes
// of neighbours may coincide, and standing apart moves them further.)
TEST(SectionTuning, SectionsKeepTheirDesignOnEveryNote)
{
    struct Shape {
        const char* name;
        int players;
        double detuneCents;   // outermost players' detune
        double jitterCents;   // each player's random detune, at most
        std::int64_t loop;
        int lowestNote;
    };
    const Shape kShapes[] = {
        { "brass ensemble", 4, 6.0, 1.0, 96000, 24 }, { "french horns", 2, 4.0, 1.0, 96000, 22 },
        { "choir", 6, 9.0, 1.8, 120000, 28 },         { "male chant", 6, 7.0, 1.4, 192000, 24 },
        { "boys choir", 6, 6.0, 1.2, 120000, 43 },    { "breathy female", 2, 4.0, 0.8, 120000, 43 },
        { "throat singer", 2, 2.0, 0.4, 288000, 24 },
    };
    // Each player's jitter as a share of its largest: none, all low, all high, pushed apart,
    // pulled together, alternating.
    const std::function<double(int, int)> kJitters[] = {
        [](int, int) { return 0.0; },
        [](int, int) { return -1.0; },
        [](int, int) { return 1.0; },
        [](int j, int n) { return 2.0 * j < n - 1 ? -1.0 : 1.0; },
        [](int j, int n) { return 2.0 * j < n - 1 ? 1.0 : -1.0; },
        [](int j, int) { return j % 2 == 0 ? 1.0 : -1.0; },
    };
    for (const Shape& shape : kShapes) {
        const double design = 2.0 * shape.detuneCents;
        for (int note = shape.lowestNote; note <= 100; ++note) {
            for (const auto& jitter : kJitters) {
                const bool jittered = &jitter != &kJitters[0];
                SCOPED_TRACE(std::string(shape.name) + ", note " + std::to_string(note) + (jittered ? ", jittered" : ""));
                std::vector<double> detunes;
                for (int j = 0; j < shape.players; ++j)
                    detunes.push_back((2.0 * j / (shape.players - 1) - 1.0) * shape.detuneCents
                                      + shape.jitterCents * jitter(j, shape.players));
                const double f0 = noteHz(note);
                const SectionTuning t = tuneSection(f0, detunes, design, shape.loop);
                ASSERT_EQ(t.loopLength % shape.loop, 0);
                EXPECT_LE(t.loopLength, std::max<std::int64_t>(shape.loop, kMaxSectionLoopSamples));
                ASSERT_EQ(t.hz.size(), detunes.size());
                double sum = 0.0;
                for (std::size_t j = 0; j < t.hz.size(); ++j) {
                    const double cycles = t.hz[j] * static_cast<double>(t.loopLength) / 48000.0;
                    EXPECT_NEAR(cycles, std::round(cycles), 1e-6);
                    if (j > 0) {
                        EXPECT_GT(t.hz[j], t.hz[j - 1]) << "player " << j;
                    }
                    if (!jittered) {
                        EXPECT_NEAR(centsAbove(t.hz[j], f0), detunes[j], kSectionSpreadAllowanceCents) << "player " << j;
                    }
                    sum += centsAbove(t.hz[j], f0);
                }
                EXPECT_LE(centsAbove(t.hz.back(), t.hz.front()), design + kSectionSpreadAllowanceCents);
                EXPECT_NEAR(t.centreCents, sum / static_cast<double>(t.hz.size()), 1e-9);
            }
        }
    }
}

} // namespace
} // namespace orrery::dsp::detail
