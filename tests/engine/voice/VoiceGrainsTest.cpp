// The granular cloud of a sample layer: grain rates, frozen and scanning playheads, quantised
// grain pitches, short zones, level normalisation, block-size independence and safety, measured
// on the grain pools and the rendered cloud.
#include "tests/engine/voice/SampleVoiceRig.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace orrery::test {
namespace {

// Sizes the stack buffers below and serves as the largest age a grain can have at the end of the
// block it started in, so the pitch test depends on it as well.
constexpr int kChunk = kVoiceChunk;

// A granular layer whose pool 0 reads `zone`: zone rate = host rate and playback at the zone's
// root, so the base read rate is exactly 1.
struct GrainRig : SampleVoiceRig {
    // Owns the zone that the layer and the pools refer to through raw pointers, so it has to live
    // as long as the rig renders.
    std::shared_ptr<dsp::SoundSource> source;

    explicit GrainRig(dsp::SampleZone zone, int voices = 1)
    {
        source = sourceOf(std::move(zone));
        set("GranOn", 1.0f);
        layer().numOscVoices = voices;
        layer().sources[0] = source.get();
        // Wires the pools by hand instead of starting a note. Fixed states make every run
        // repeatable, and a different state per voice keeps the pools from drawing the same random
        // sequence.
        for (int i = 0; i < voices; ++i) {
            GrainPool& pool = layer().grainPools[i];
            pool.zone = &source->zones[0];
            pool.hostRate = kRigRate;
            pool.state = 0x1234567u + static_cast<std::uint32_t>(i);
        }
    }

    GrainPool& pool(int i = 0) { return layer().grainPools[i]; }
    float playback() const
    {
        // The fine tuning is in cents, so 0.01 turns it into semitones before it is added to the
        // root note.
        return static_cast<float>(noteHz(source->zones[0].rootNote + 0.01 * source->zones[0].fineCents));
    }

    // Renders through the sample stage, which hands the layer to the grain engine.
    void render(std::vector<float>& left, std::vector<float>& right, int total, int chunk = kChunk)
    {
        left.assign(static_cast<std::size_t>(total), 0.0f);
        right.assign(static_cast<std::size_t>(total), 0.0f);
        // The last block shrinks to what is left: 24000 samples in chunks of 17 end with a block
        // of 13.
        for (int at = 0; at < total; at += chunk) {
            const int n = std::min(chunk, total - at);
            voice->renderGrains(kLayer, ctx, frame, playback(), left.data() + at, right.data() + at, n);
        }
    }
};

// A mono zone rising from 0 to just under 1. The right channel stays empty.
dsp::SampleZone rampZone(std::size_t n)
{
    dsp::SampleZone z;
    z.rootNote = 60;
    z.left.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        z.left[i] = static_cast<float>(i) / static_cast<float>(n);
    return z;
}

struct RateCase {
    double density;
    double sizeMs;
    double expect;
};

// The expected rates follow sqrt(1.2 x spread / size in seconds), where the spread is 1 at density
// 0, 40 at 0.5 and 1600 at 1. For density 1 and 5 ms that is sqrt(1920 / 0.005), about 620, which
// the upper limit brings down to 200.
TEST(VoiceGrains, GrainRateFollowsDensityAndSizeWithinItsLimits)
{
    const RateCase cases[] = {
        { 0.0, 80.0, std::sqrt(1.2 / 0.08) },  // about 3.9 grains per second
        { 1.0, 80.0, std::sqrt(1.2 * 100.0 * 16.0 / 0.08) },  // about 155, under the overlap cap of 500
        { 1.0, 5.0, 200.0 },   // 620 capped at 200
        { 0.0, 1000.0, 2.0 },  // 1.1 raised to 2
        { 0.5, 1000.0, std::sqrt(1.2 * 10.0 * 4.0) },
    };
    for (const RateCase& c : cases)
        EXPECT_NEAR(grainRate(c.density, c.sizeMs / 1000.0), c.expect, 1e-9) << c.density << " " << c.sizeMs;
}

TEST(VoiceGrains, CloudSpawnsGrainsAtTheMeanRate)
{
    const RateCase cases[] = { { 0.0, 80.0, 3.873 }, { 1.0, 80.0, 154.9 }, { 1.0, 5.0, 200.0 } };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "density " << c.density << " size " << c.sizeMs);
        GrainRig rig(rampZone(48000));
        rig.set("GranDensity", static_cast<float>(c.density));
        rig.set("GranSize", static_cast<float>(c.sizeMs));
        // A sparse cloud needs a longer run for a stable mean: 3.873 grains per second over 20 s
        // gives about 77 grains, so the 8% tolerance is about 6 grains. The dense cases have
        // hundreds after 2 s.
        const double seconds = c.expect < 10.0 ? 20.0 : 2.0;
        const int total = static_cast<int>(seconds * kRigRate);
        float left[1], right[1];
        int spawned = 0;
        for (int k = 0; k < total; ++k) {
            // Renders one sample at a time so that each new grain is seen exactly once at age 1.
            // With longer blocks a grain would usually be older by the time the pool is inspected.
            rig.voice->renderGrains(SampleVoiceRig::kLayer, rig.ctx, rig.frame, rig.playback(), left, right, 1);
            for (const Grain& g : rig.pool().grains)
                spawned += g.active && g.age == 1 ? 1 : 0;  // spawned in this sample
        }
        EXPECT_NEAR(spawned / seconds, c.expect, 0.08 * c.expect);
    }
}

// The playhead moves by speed x zone rate / host rate zone samples per output sample: 0.5 x 24000
// / 48000 x 6000 = 1500. Moving backwards wraps at the zone length, so -12000 becomes 36000.
TEST(VoiceGrains, SpeedMovesThePlayheadAndZeroFreezesTheCloud)
{
    constexpr std::size_t kZone = 48000;
    constexpr int kSamples = 6000;
    struct Case {
        float speed;
        double zoneRate;
        double expectHead;
    };
    const Case cases[] = {
        { 0.0f, 48000.0, 0.0 },
        { 1.0f, 48000.0, 6000.0 },
        { -2.0f, 48000.0, kZone - 12000.0 },  // backwards at twice the zone rate, wrapped
        { 0.5f, 24000.0, 1500.0 },            // in zone samples: half the zone rate per host sample
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " zone rate " << c.zoneRate);
        dsp::SampleZone zone = rampZone(kZone);
        zone.sampleRate = c.zoneRate;
        GrainRig rig(std::move(zone));
        rig.set("GranSpeed", c.speed);
        // The position setting is an offset for where grains start and is not part of the
        // playhead: at speed 0 the playhead is still expected at 0 while the grains start a
        // quarter into the zone. Position randomness must be 0 for all of them to share that
        // start.
        rig.set("GranPos", 0.25f);
        rig.set("GranPosRand", 0.0f);
        rig.set("GranPitchRand", 0.0f);
        std::vector<float> l, r;
        rig.render(l, r, kSamples);
        EXPECT_NEAR(rig.pool().playhead, c.expectHead, 1e-6);
        if (c.speed == 0.0f) {
            // Every grain started at the frozen position.
            const double at = (kZone - 1) * 0.25;
            for (const Grain& g : rig.pool().grains) {
                if (g.active) {
                    // Takes back the distance read so far, age x increment, to recover where the
                    // grain began: 47999 x 0.25 = 11999.75.
                    EXPECT_NEAR(g.position - static_cast<double>(g.age) * g.increment, at, 1e-6);
                }
            }
            // A frozen playhead must not mean silence, since new grains keep reading around the
            // same spot.
            EXPECT_GT(rms(l), 0.01);
        }
    }
}

struct QuantCase {
    const char* name;
    float mode;  // "Pitch Quant": "Free", "Octaves", "Fifths", "Triad"
    float range;
    std::set<int> expect;  // semitones; empty: free
};

// The sets are chord intervals repeated in every octave, not mirrored around zero. The triad 0, 4,
// 7 moved down an octave gives -12, -8, -5, so a range of 7 keeps -5 but has no -4.
TEST(VoiceGrains, GrainPitchesComeFromTheQuantisedSetWithinRange)
{
    const QuantCase cases[] = {
        { "octaves within 7 allow only the unison", 1.0f, 7.0f, { 0 } },
        { "octaves within 12", 1.0f, 12.0f, { -12, 0, 12 } },
        { "fifths within 7", 2.0f, 7.0f, { -5, 0, 7 } },
        { "triad within 7", 3.0f, 7.0f, { -5, 0, 4, 7 } },  // the set holds no -4
        { "triad within 24", 3.0f, 24.0f, { -24, -20, -17, -12, -8, -5, 0, 4, 7, 12, 16, 19, 24 } },
        { "a range below half a semitone", 2.0f, 0.4f, { 0 } },
        { "no range", 0.0f, 0.0f, { 0 } },
        { "free", 0.0f, 7.0f, {} },
    };
    for (const QuantCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reverse may only flip the sign of the read increment. The set of pitches, taken from its
        // magnitude, has to be the same in both directions.
        for (const bool reverse : { false, true }) {
            GrainRig rig(rampZone(48000));
            rig.set("GranQuant", c.mode);
            rig.set("GranPitchRand", c.range);
            rig.set("GranReverse", reverse ? 1.0f : 0.0f);
            // Dense, short grains give enough draws for every member of the largest set to turn
            // up, which the equality check at the end needs.
            rig.set("GranDensity", 1.0f);
            rig.set("GranSize", 20.0f);
            std::set<int> seen;
            double lowest = 0.0, highest = 0.0;
            float left[kChunk], right[kChunk];
            for (int block = 0; block < 1500; ++block) {
                rig.voice->renderGrains(
                    SampleVoiceRig::kLayer, rig.ctx, rig.frame, rig.playback(), left, right, kChunk);
                for (const Grain& g : rig.pool().grains) {
                    // After a block, only grains that started within it have an age of at most
                    // kChunk, so each grain is examined once, in its first block.
                    if (!g.active || g.age > kChunk)
                        continue;
                    EXPECT_EQ(g.increment < 0.0, reverse);
                    // The base read rate is 1, so the increment alone gives the pitch: 2 is +12
                    // semitones and 0.5 is -12.
                    const double semis = 12.0 * std::log2(std::fabs(g.increment));
                    lowest = std::min(lowest, semis);
                    highest = std::max(highest, semis);
                    // Pitches are kept in hundredths of a semitone, so 7 becomes 700 and a grain
                    // at 7.02 would show up as a separate value instead of being rounded onto the
                    // set.
                    seen.insert(static_cast<int>(std::lround(semis * 100.0)));
                }
            }
            if (c.expect.empty()) {
                // Free mode must give many distinct values, stay inside the range and also use
                // most of it: with a range of 7 the extremes have to pass 5.6 either way.
                EXPECT_GT(seen.size(), 50u);  // continuous
                EXPECT_GE(lowest, -c.range - 1e-6);
                EXPECT_LE(highest, c.range + 1e-6);
                EXPECT_LT(lowest, -0.8 * c.range);
                EXPECT_GT(highest, 0.8 * c.range);
            } else {
                std::set<int> expect;
                for (int s : c.expect)
                    expect.insert(s * 100);
                // Equality works both ways: a pitch outside the set fails, and so does a member
                // that never occurs.
                EXPECT_EQ(seen, expect);
            }
        }
    }
}

// Checks both sides of the limit: 63 samples must give exact zeros, while 64 must already be
// audible.
TEST(VoiceGrains, ZonesShorterThan64SamplesAreSilent)
{
    for (const std::size_t n : { std::size_t { 63 }, std::size_t { 64 } }) {
        dsp::SampleZone zone = sineZone(60, 0.0f, 1.0);
        zone.left.resize(n);
        GrainRig rig(std::move(zone));
        std::vector<float> l, r;
        rig.render(l, r, 9600);
        if (n < 64)
            EXPECT_EQ(rms(l) + rms(r), 0.0);
        else
            EXPECT_GT(rms(l), 0.001);
    }
}

TEST(VoiceGrains, LevelStaysCloseAcrossDensityAndSize)
{
    // The normalisation divides by the expected overlap, so a sparse and a dense cloud of the
    // same material sound at a similar level.
    struct Setting {
        float density;
        float sizeMs;
    };
    // At density 1 and 80 ms about 155 grains per second overlap 12.4 times on average; at 0.5 and
    // 200 ms it is about 15.5 grains per second and 3.1 times. Without normalisation these would
    // differ clearly in level.
    const Setting settings[] = { { 0.3f, 80.0f }, { 0.5f, 200.0f }, { 1.0f, 80.0f }, { 1.0f, 400.0f } };
    std::vector<double> levels;
    for (const Setting& s : settings) {
        GrainRig rig(sineZone(60, 0.0f, 2.0));
        rig.set("GranDensity", s.density);
        rig.set("GranSize", s.sizeMs);
        std::vector<float> l, r;
        rig.render(l, r, 96000);
        levels.push_back(rms(l, 24000));
    }
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    // The floor comes first because a ratio between near-silent clouds would say nothing. The
    // ratio below 2 allows about 6 dB between the loudest and the quietest setting.
    EXPECT_GT(*lo, 0.05);
    EXPECT_LT(*hi / *lo, 2.0);
}

TEST(VoiceGrains, CloudFollowsPlaybackPitchAndVoiceOffset)
{
    // Pitch randomness 0: every grain reads at the base rate, so a sine zone keeps its tone
    // moved by the playback frequency and the voice's offset.
    GrainRig rig(sineZone(60, 0.0f, 2.0, kRigRate, 500.0), 2);
    rig.set("GranPitchRand", 0.0f);
    // No stereo spread, so the grains of one voice do not leak into the channel reserved for the
    // other.
    rig.set("GranSpread", 0.0f);
    rig.frame.offset[1] = 7.0f;
    // Voice 0 is heard only on the left and voice 1 only on the right, so each channel can be
    // checked for one tone: 500 Hz left and about 749 Hz right.
    rig.frame.gainRight[0] = 0.0f;
    rig.frame.gainLeft[1] = 0.0f;
    std::vector<float> l, r;
    rig.render(l, r, 48000);
    for (const Grain& g : rig.pool(1).grains) {
        if (g.active) {
            EXPECT_NEAR(g.increment, std::exp2(7.0 / 12.0), 1e-6);
        }
    }
    const double fifth = 500.0 * std::exp2(7.0 / 12.0);
    // Drops the first 24000 samples so that the tones are measured after the cloud has built up.
    const std::vector<float> lateLeft(l.begin() + 24000, l.end()), lateRight(r.begin() + 24000, r.end());
    EXPECT_GT(toneAmplitude(lateLeft, 500.0), 5.0 * toneAmplitude(lateLeft, fifth));
    EXPECT_GT(toneAmplitude(lateRight, fifth), 5.0 * toneAmplitude(lateRight, 500.0));
}

TEST(VoiceGrains, HostRateTimesTheGrainsFromPrepareThroughTheNoteStart)
{
    // A 48 kHz zone in a 44.1 kHz host: grains read 48/44.1 zone samples per output sample
    // and last the grain size in host samples.
    constexpr double kHost = 44100.0;
    // Uses the plain sample rig because GrainRig writes the zone and host rate into the pools
    // itself, which would bypass the path under test.
    SampleVoiceRig rig;
    // Prepare comes before the note start, and the context must carry the same rate, so that voice
    // and context agree on 44.1 kHz.
    rig.voice->prepare(kHost);
    rig.voice->active = true;
    rig.layer().active = true;
    rig.ctx.sampleRate = kHost;
    const auto source = sourceOf(sineZone(60, 0.0f, 1.0));
    rig.ctx.sources[SampleVoiceRig::kLayer][0] = source.get();
    rig.set("Mode", 1.0f);
    rig.set("GranOn", 1.0f);
    rig.set("GranPitchRand", 0.0f);
    rig.set("GranSize", 100.0f);
    rig.voice->startSamplePlayers(SampleVoiceRig::kLayer, rig.ctx);
    ASSERT_NE(rig.layer().grainPools[0].zone, nullptr);

    float left[kChunk], right[kChunk];
    // Counts sightings, so a grain living through several blocks adds more than one. It only
    // proves that the checks in the loop ran at all.
    int seen = 0;
    for (int block = 0; block < 400; ++block) {
        std::fill_n(left, kChunk, 0.0f);
        std::fill_n(right, kChunk, 0.0f);
        rig.voice->renderSamples(SampleVoiceRig::kLayer, rig.ctx, rig.frame, left, right, kChunk);
        for (const Grain& g : rig.layer().grainPools[0].grains) {
            if (!g.active)
                continue;
            ++seen;
            EXPECT_NEAR(g.increment, 48000.0 / kHost, 1e-6);
            // 100 ms at 44.1 kHz is 4410 samples, and lengths may vary by 10% either way, so from
            // 3969 to 4851. The extra sample on each side absorbs rounding.
            EXPECT_GE(g.length, static_cast<std::int64_t>(0.9 * 0.1 * kHost) - 1);
            EXPECT_LE(g.length, static_cast<std::int64_t>(1.1 * 0.1 * kHost) + 1);
        }
    }
    EXPECT_GT(seen, 0);
}

// The zone lasts 0.05 s, or 2400 samples. The layer must stay active and audible on both sides
// long after a single pass through it would have ended.
TEST(VoiceGrains, ThroughRenderLayerAGranularLayerOutlivesItsOneShotZone)
{
    SampleVoiceRig rig;
    const auto source = sourceOf(sineZone(60, 0.0f, 0.05));
    rig.ctx.sources[SampleVoiceRig::kLayer][0] = source.get();
    rig.set("Mode", 1.0f);
    rig.set("SmpLoop", 2.0f);
    rig.set("GranOn", 1.0f);
    rig.startNote(60);
    ASSERT_NE(rig.layer().grainPools[0].zone, nullptr);

    std::vector<float> left, right;
    rig.renderLayer(left, right, 48000);  // 20 zone lengths
    EXPECT_TRUE(rig.layer().active);
    EXPECT_GT(rms(left, 24000), 0.01);
    EXPECT_GT(rms(right, 24000), 0.01);
}

// Each render builds a new rig with the same pool states, so the random draws match and the
// results can be compared bit for bit. Any per-block draw or rounding would break the equality.
TEST(VoiceGrains, BlockSizeDoesNotChangeTheCloud)
{
    auto renderWith = [](int chunk) {
        GrainRig rig(sineZone(60, 0.0f, 1.0), 2);
        rig.frame.offset[1] = 3.0f;
        std::vector<float> l, r;
        rig.render(l, r, 24000, chunk);
        // Appends the right channel so that one comparison covers both.
        l.insert(l.end(), r.begin(), r.end());
        return l;
    };
    const std::vector<float> reference = renderWith(32);
    // Guards against a trivial pass in which all renders are silent and therefore equal.
    EXPECT_GT(rms(reference), 0.01);
    EXPECT_EQ(renderWith(1), reference);
    EXPECT_EQ(renderWith(17), reference);
}

TEST(VoiceGrains, DamagedZonesAndValuesStayFinite)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    dsp::SampleZone zone = sineZone(60, 0.0f, 0.5);
    // The odd step makes the indices alternate between even and odd, so both kinds of bad value
    // land in the zone: NaN at 0, infinity at 31, NaN at 62.
    for (std::size_t i = 0; i < zone.left.size(); i += 31)
        zone.left[i] = i % 2 == 0 ? kNaN : kInf;
    zone.right = zone.left;
    zone.right.resize(zone.left.size() / 2);  // channels of different lengths
    for (const double zoneRate : { 48000.0, static_cast<double>(kInf) }) {
        zone.sampleRate = zoneRate;
        for (const float bad : { kNaN, kInf, -kInf })
            for (const char* id : { "GranPos", "GranSpeed", "GranSize", "GranDensity", "GranPitchRand" }) {
                // The zone is copied into a new rig for every combination, so a bad state left by
                // one case cannot carry over to the next.
                GrainRig rig(zone);
                rig.set(id, bad);
                // The voice's pitch offset is damaged together with the parameter, so the read
                // increment is put under stress in every case.
                rig.frame.offset[0] = bad;
                std::vector<float> l, r;
                rig.render(l, r, 4800);
                EXPECT_TRUE(allFinite(l) && allFinite(r)) << id << " " << bad << " " << zoneRate;
            }
    }
}

TEST(VoiceGrains, RenderingAllocatesNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    GrainRig rig(sineZone(60, 0.0f, 1.0), 4);
    rig.set("GranDensity", 1.0f);
    rig.set("GranPitchRand", 12.0f);
    rig.set("GranQuant", 3.0f);
    float left[kChunk] {}, right[kChunk] {};
    // Counting starts only after the rig is built and its parameters are set, because that setup
    // allocates.
    AllocScope scope;
    // Goes through renderSamples, so the sample stage in front of the grain engine is covered by
    // the count too.
    for (int k = 0; k < 200; ++k)
        rig.voice->renderSamples(SampleVoiceRig::kLayer, rig.ctx, rig.frame, left, right, kChunk);
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace orrery::test
