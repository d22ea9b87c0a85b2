#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/Finishing.h"
#include "dsp/factory/ZoneBuilder.h"

#include "dsp/Fnv1a.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace orrery::dsp::detail {
namespace {

TEST(ZoneBuilder, RootsEvery)
{
    struct Case {
        int lo, hi, step;
        std::vector<int> expect;
    };
    const Case kCases[] = {
        { 40, 76, 12, { 40, 52, 64, 76 } },
        { 28, 60, 6, { 28, 34, 40, 46, 52, 58 } },   // 58 >= 60 - 3: no 60
        { 40, 84, 8, { 40, 48, 56, 64, 72, 80 } },
        { 67, 108, 9, { 67, 76, 85, 94, 103, 108 } },   // 103 < 108 - 4
        { 48, 86, 8, { 48, 56, 64, 72, 80, 86 } },
        { 36, 84, 12, { 36, 48, 60, 72, 84 } },
        { 60, 50, 8, { 50 } },
        { 60, 63, 0, { 60, 61, 62, 63 } },
        { 60, 63, 1, { 60, 61, 62, 63 } },
        { 60, 60, 12, { 60 } },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(rootsEvery(c.lo, c.hi, c.step), c.expect) << c.lo << " " << c.hi << " " << c.step;
}

// A test generator standing in for a category renderer: a tone at the zone's root with noise
// drawn from the Rng, of a length drawn from the Rng, finished as a loop or a one-shot. Through
// the Recorder it notes the Rng state it was handed and the thread it ran on.
struct Recorder {
    std::mutex lock;
    std::vector<std::pair<int, std::uint32_t>> seen;   // (root * 10 + layer, rng state on entry)
    std::set<std::thread::id> threads;
    // When set, a render waits (at most a few seconds) until this many threads have arrived, so
    // a worker that starts late on a busy machine still finds a zone to render.
    std::size_t gatherThreads = 0;
    std::condition_variable arrived;
};

ZoneRenderer testRenderer(Recorder* rec, int jitterMs = 0)
{
    return [rec, jitterMs](SampleZone& z, int root, int layer, Rng& rng) {
        if (rec != nullptr) {
            std::unique_lock<std::mutex> guard(rec->lock);
            rec->seen.emplace_back(root * 10 + layer, rng.state);
            rec->threads.insert(std::this_thread::get_id());
            rec->arrived.notify_all();
            rec->arrived.wait_for(guard, std::chrono::seconds(10),
                                  [rec] { return rec->threads.size() >= rec->gatherThreads; });
        }
        if (jitterMs > 0)   // uneven work, so zones finish out of order
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + (root * 7 + layer) % jitterMs));
        const std::size_t n = 4000 + (rng.next() % 2000);
        z.left.resize(n);
        z.right.resize(n);
        double phase = 0.0;
        const double inc = 440.0 * std::exp2((root - 69) / 12.0) / 48000.0;
        for (std::size_t i = 0; i < n; ++i) {
            phase += inc;
            const double tone = std::sin(6.283185307179586 * phase);
            z.left[i] = static_cast<float>(0.3 * tone + 0.1 * (2.0 * rng.uniform() - 1.0));
            z.right[i] = static_cast<float>(0.2 * tone * (layer + 1));
        }
        if (root % 2 == 0)
            finishLoop(z, 1000, 3000, 256, layer == 1, 0.01);
        else
            finishOneShot(z, 5.0);
    };
}

TEST(ZoneBuilder, KeyRangesAndVelocityLayers)
{
    SoundSource s;
    s.id = "factory:test/ranges";
    buildZones(s, rootsEvery(40, 76, 12), 1, testRenderer(nullptr));
    ASSERT_EQ(s.zones.size(), 4u);
    const int kRanges[4][2] = { { 0, 46 }, { 47, 58 }, { 59, 70 }, { 71, 127 } };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.zones[i].loKey, kRanges[i][0]);
        EXPECT_EQ(s.zones[i].hiKey, kRanges[i][1]);
        EXPECT_EQ(s.zones[i].loVel, 0);
        EXPECT_EQ(s.zones[i].hiVel, 127);
        EXPECT_EQ(s.zones[i].sampleRate, 48000.0);
    }

    SoundSource layered;
    layered.id = "factory:test/layers";
    const auto roots = rootsEvery(28, 100, 9);
    ASSERT_EQ(roots.size(), 9u);
    buildZones(layered, roots, 2, testRenderer(nullptr));
    ASSERT_EQ(layered.zones.size(), 18u);
    for (std::size_t k = 0; k < 18; ++k) {
        EXPECT_EQ(layered.zones[k].rootNote, roots[k % 9]) << k;
        EXPECT_EQ(layered.zones[k].loVel, k < 9 ? 0 : 90) << k;
        EXPECT_EQ(layered.zones[k].hiVel, k < 9 ? 89 : 127) << k;
    }

    SoundSource three;
    three.id = "factory:test/three";
    buildZones(three, { 60 }, 3, testRenderer(nullptr));
    ASSERT_EQ(three.zones.size(), 3u);
    EXPECT_EQ(three.zones[2].loVel, 0);   // only two layers split the velocities
    EXPECT_EQ(three.zones[2].hiVel, 127);
}

TEST(ZoneBuilder, SeedsFollowTheSourceIdRootIndexAndLayer)
{
    EXPECT_EQ(fnv1a32("factory:keys/tine_ep"), 147780628u);
    EXPECT_EQ(baseSeed("factory:keys/tine_ep"), 147780628u);
    EXPECT_EQ(baseSeed("factory:perc/kick_boom"), 888301159u);
    EXPECT_EQ(baseSeed("factory:perc/kick_808"), 888301159u);

    Recorder rec;
    SoundSource s;
    s.id = "factory:keys/tine_ep";
    const auto roots = rootsEvery(28, 100, 9);
    buildZones(s, roots, 2, testRenderer(&rec));
    ASSERT_EQ(rec.seen.size(), 18u);
    auto stateFor = [&](int root, int layer) {
        for (const auto& [key, state] : rec.seen)
            if (key == root * 10 + layer)
                return state;
        return 0u;
    };
    EXPECT_EQ(stateFor(roots[0], 0), 4242073922u);
    EXPECT_EQ(stateFor(roots[2], 1), 181209770u);
    Rng check = zoneRng(147780628u, 2, 1);
    EXPECT_EQ(check.state, 181209770u);

    // A single zone starts where the first zone of a keyboard would.
    Recorder single;
    SoundSource one;
    one.id = "factory:keys/tine_ep";
    buildSingle(one, testRenderer(&single));
    ASSERT_EQ(single.seen.size(), 1u);
    EXPECT_EQ(single.seen[0].second, 4242073922u);
    EXPECT_EQ(single.seen[0].first, 600);   // root 60, layer 0

    // A zero seed sum becomes 2654435769 before the two steps.
    Rng zero = zoneRng(0u - kRootSeedStep, 1, 0);
    Rng golden(2654435769u);
    golden.next();
    golden.next();
    EXPECT_EQ(zero.state, golden.state);
}

bool sameSamples(const SoundSource& a, const SoundSource& b)
{
    if (a.zones.size() != b.zones.size())
        return false;
    for (std::size_t k = 0; k < a.zones.size(); ++k) {
        const SampleZone& x = a.zones[k];
        const SampleZone& y = b.zones[k];
        if (x.left.size() != y.left.size() || x.right.size() != y.right.size() || x.rootNote != y.rootNote
            || x.loop != y.loop || x.loopStart != y.loopStart || x.loopEnd != y.loopEnd)
            return false;
        if (std::memcmp(x.left.data(), y.left.data(), x.left.size() * sizeof(float)) != 0
            || std::memcmp(x.right.data(), y.right.data(), x.right.size() * sizeof(float)) != 0)
            return false;
    }
    return true;
}

TEST(ZoneBuilder, OneAndFourThreadsRenderBitIdenticalZones)
{
    const auto roots = rootsEvery(24, 96, 9);
    Recorder serialRec, parallelRec;
    parallelRec.gatherThreads = 4;
    SoundSource serial, parallel, again;
    serial.id = parallel.id = again.id = "factory:keys/felt_piano";
    buildZonesWithThreads(serial, roots, 2, testRenderer(&serialRec, 5), 1);
    buildZonesWithThreads(parallel, roots, 2, testRenderer(&parallelRec, 5), 5);
    buildZonesWithThreads(again, roots, 2, testRenderer(nullptr), 64);
    EXPECT_EQ(serialRec.threads.size(), 1u);
    EXPECT_EQ(parallelRec.threads.size(), 4u) << "the calling thread and three workers";
    ASSERT_EQ(serial.zones.size(), 18u);
    EXPECT_TRUE(sameSamples(serial, parallel));
    EXPECT_TRUE(sameSamples(serial, again));
}

TEST(ZoneBuilder, ScopedThreadCountGovernsBuildZonesOnItsThreadOnly)
{
    const auto roots = rootsEvery(36, 84, 12);
    Recorder one, four;
    four.gatherThreads = 4;
    SoundSource a, b;
    a.id = b.id = "factory:textures/tonal_sand";
    {
        const ScopedZoneThreads serial(1);
        buildZones(a, roots, 1, testRenderer(&one));
        {
            const ScopedZoneThreads parallel(5);
            buildZones(b, roots, 1, testRenderer(&four));
        }
        SoundSource c;
        c.id = a.id;
        Recorder again;
        buildZones(c, roots, 1, testRenderer(&again));   // the outer count is back
        EXPECT_EQ(again.threads.size(), 1u);
    }
    EXPECT_EQ(one.threads.size(), 1u);
    EXPECT_EQ(four.threads.size(), 4u);
    EXPECT_TRUE(sameSamples(a, b));
}

TEST(ZoneBuilder, ZonesAreNormalisedToTheSamePeak)
{
    SoundSource s;
    s.id = "factory:test/peak";
    buildZones(s, rootsEvery(36, 84, 12), 1, testRenderer(nullptr));
    for (const SampleZone& z : s.zones) {
        float peak = 0.0f;
        for (float x : z.left)
            peak = std::max(peak, std::abs(x));
        for (float x : z.right)
            peak = std::max(peak, std::abs(x));
        EXPECT_NEAR(peak, kPeakTarget, 1e-6);
    }
}

TEST(ZoneBuilder, LoudnessIsReadOverTheLoopOrTheLoudestHalfSecond)
{
    // A riser: 0.5 s at 0.1, then 0.5 s at 0.5, then silence. Its level is where its energy is.
    SampleZone oneShot;
    oneShot.left.assign(72000, 0.0f);
    std::fill_n(oneShot.left.begin(), 24000, 0.1f);
    std::fill_n(oneShot.left.begin() + 24000, 24000, 0.5f);
    EXPECT_NEAR(zoneLoudnessDb(oneShot), 20.0 * std::log10(0.5), 1e-9);

    SampleZone shortShot;                               // shorter than 0.5 s: all of it
    shortShot.left.assign(12000, 0.5f);
    std::fill_n(shortShot.left.begin(), 6000, 0.0f);
    EXPECT_NEAR(zoneLoudnessDb(shortShot), 20.0 * std::log10(0.5) - 10.0 * std::log10(2.0), 1e-9);

    SampleZone looped = oneShot;                        // a loud lead-in, a quieter loop
    looped.right.assign(72000, 0.0f);
    looped.loop = true;
    looped.loopStart = 48000;
    looped.loopEnd = 72000;
    std::fill(looped.left.begin() + 48000, looped.left.end(), 0.25f);
    std::fill(looped.right.begin() + 48000, looped.right.end(), 0.25f);
    EXPECT_NEAR(zoneLoudnessDb(looped), 20.0 * std::log10(0.25), 1e-9);
}

// Zones that peak on a click and then hold a tone at a level set per root and layer: peak
// normalisation leaves their tones at those levels. Each case gives the levels (dB) rendered and
// the levels matching leaves, soft layer first (the click adds a few hundredths of a decibel).
TEST(ZoneBuilder, MatchingLoudnessLowersOnlyWhatStandsOut)
{
    struct Case {
        const char* what;
        bool neighbours;
        std::vector<double> soft, hard;               // hard empty: one layer
        std::vector<double> softMatched, hardMatched;
    };
    const Case kCases[] = {
        { "neighbours only: a ramp of 2.5 dB per zone down to the quietest", true,
          { 0, -1, -6, -7, -15 }, {}, { -5, -7.5, -10, -12.5, -15 }, {} },
        { "layers only: the soft layer comes down to the hard one where it stands above it", false,
          { 0, -1, -6 }, { -3, -1, -8 }, { -3, -1, -8 }, { -3, -1, -8 } },
        { "both: a quiet hard zone pulls its soft zone down, and the neighbours of both follow", true,
          { 0, 0, 0 }, { 0, -6, 0 }, { -3.5, -6, -3.5 }, { -3.5, -6, -3.5 } },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::size_t n = c.soft.size();
        const int layers = c.hard.empty() ? 1 : 2;
        const ZoneRenderer render = [&c](SampleZone& z, int root, int layer, Rng&) {
            const std::size_t i = static_cast<std::size_t>(root - 40) / 12;
            const double a = 0.5 * std::pow(10.0, (layer == 0 ? c.soft[i] : c.hard[i]) / 20.0);
            z.left.resize(48000);
            for (std::size_t k = 0; k < z.left.size(); ++k)
                z.left[k] = static_cast<float>(k == 10 ? 1.0 : a * std::sin(0.05 * static_cast<double>(k)));
        };
        SoundSource s;
        s.id = "factory:test/matching";
        buildZones(s, rootsEvery(40, 40 + 12 * static_cast<int>(n - 1), 12), layers, render);
        ASSERT_EQ(s.zones.size(), n * static_cast<std::size_t>(layers));
        const std::vector<SampleZone> before = s.zones;
        matchLoudness(s, c.neighbours);

        for (std::size_t k = 0; k < s.zones.size(); ++k) {
            SCOPED_TRACE("zone " + std::to_string(k));
            const bool soft = k < n;
            const double given = soft ? c.soft[k] : c.hard[k - n];
            const double matched = soft ? c.softMatched[k] : c.hardMatched[k - n];
            const double gain = static_cast<double>(s.zones[k].left[10]) / before[k].left[10];
            EXPECT_LE(gain, 1.0) << "a zone is only ever lowered: its peak stays at or below the target";
            EXPECT_NEAR(zoneLoudnessDb(s.zones[k]) - zoneLoudnessDb(before[k]), matched - given, 0.1);
            if (matched == given) {
                EXPECT_EQ(s.zones[k].left, before[k].left) << "a zone that meets the rules keeps its samples";
            }
        }
    }
}

// The registry's felt piano matches its zones' loudness: its soft layer sits at or below its
// hard layer at every root, where peak normalisation alone leaves the hard layer quieter.
TEST(ZoneBuilder, TheFactoryMatchesTheLoudnessOfItsLayeredSources)
{
    const std::vector<FactoryDef> defs = makeFactoryDefs();
    const auto def = std::find_if(defs.begin(), defs.end(), [](const FactoryDef& d) { return d.id == "factory:keys/felt_piano"; });
    ASSERT_NE(def, defs.end());
    ASSERT_EQ(def->plan.layers, 2);
    SoundSource s;
    s.id = def->id;
    def->build(s);
    const std::size_t n = s.zones.size() / 2;
    ASSERT_EQ(s.zones.size(), 2 * n);
    int lowered = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const SampleZone& soft = s.zones[i];
        const SampleZone& hard = s.zones[n + i];
        ASSERT_EQ(soft.rootNote, hard.rootNote);
        EXPECT_LE(zoneLoudnessDb(soft), zoneLoudnessDb(hard) + 1e-4) << "root " << soft.rootNote;
        float peak = 0.0f;
        for (float x : soft.left)
            peak = std::max(peak, std::abs(x));
        lowered += peak < 0.99f * static_cast<float>(kPeakTarget);
    }
    EXPECT_GT(lowered, 0) << "peak normalisation alone leaves every soft zone at the target";
}

TEST(ZoneBuilder, FailedAndEmptyZones)
{
    // Root 52's renderer throws and root 64's renders nothing: both are missing, the rest in order.
    const ZoneRenderer render = [](SampleZone& z, int root, int, Rng&) {
        if (root == 52) {
            z.left.assign(10, 1.0f);
            throw std::runtime_error("render failed");
        }
        if (root == 64)
            return;
        z.left.assign(100, root == 76 ? 1e-10f : 0.5f);
    };
    SoundSource s;
    s.id = "factory:test/failures";
    buildZones(s, rootsEvery(40, 76, 12), 1, render);
    ASSERT_EQ(s.zones.size(), 2u);
    EXPECT_EQ(s.zones[0].rootNote, 40);
    EXPECT_FLOAT_EQ(s.zones[0].left[0], static_cast<float>(kPeakTarget));
    EXPECT_EQ(s.zones[1].rootNote, 76);
    EXPECT_EQ(s.zones[1].left[0], 1e-10f) << "a near-silent zone stays unscaled";

    // buildSingle keeps even an empty zone, and lets a renderer's exception through with no zone.
    SoundSource single;
    single.id = "factory:test/single";
    buildSingle(single, [](SampleZone&, int, int, Rng&) {});
    ASSERT_EQ(single.zones.size(), 1u);
    EXPECT_TRUE(single.zones[0].left.empty());

    SoundSource throwing;
    throwing.id = "factory:test/throwing";
    EXPECT_THROW(buildSingle(throwing, [](SampleZone&, int, int, Rng&) { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_TRUE(throwing.zones.empty());

    SoundSource none;
    none.id = "factory:test/none";
    buildZones(none, {}, 2, render);
    EXPECT_TRUE(none.zones.empty());
}

} // namespace
} // namespace orrery::dsp::detail
