// Cost of one sample-layer voice: the sample stage (plain players, zone morph or the grain
// cloud) followed by the colour stages, at 48 kHz in the part's 32-sample voice chunks, 512
// samples per iteration. rtRatio is audio seconds rendered per CPU second for one voice.
#include "tests/engine/voice/SampleVoiceRig.h"

#include "dsp/XorShift32.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using orrery::test::SampleVoiceRig;

// Has to stay a multiple of kVoiceChunk, because the render loop passes full chunks only and a
// remainder would run past the buffers: 512 / 32 gives 16 chunks per iteration.
constexpr int kBlock = 512;

struct Case {
    const char* name;
    bool granular;
    bool morph;
    int oscVoices;
    float density;  // granular only
    bool colour;    // noise, shaper, crusher and both shifters on
};

constexpr Case kCases[] = {
    { "plain_1voice", false, false, 1, 0.0f, false },
    { "plain_4voices", false, false, 4, 0.0f, false },
    { "morph_4zones", false, true, 1, 0.0f, false },
    { "plain_1voice_all_colour", false, false, 1, 0.0f, true },
    { "granular_1voice_density0.5", true, false, 1, 0.5f, false },
    { "granular_1voice_density1", true, false, 1, 1.0f, false },
    { "granular_4voices_density0.5", true, false, 4, 0.5f, false },
};

// Fills four seconds of stereo noise, 192000 frames. A given seed repeats the same audio, so runs
// stay comparable.
std::shared_ptr<orrery::dsp::SoundSource> makeSource(std::uint32_t seed)
{
    orrery::dsp::XorShift32 rng(seed);
    orrery::dsp::SampleZone z;
    const std::size_t n = 48000 * 4;
    z.left.resize(n);
    z.right.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        z.left[i] = rng.nextBipolar() * 0.5f;
        z.right[i] = rng.nextBipolar() * 0.5f;
    }
    z.rootNote = 60;
    // The loop spans seconds 1 to 3, which keeps a held voice sounding however many iterations the
    // benchmark runs.
    z.loop = true;
    z.loopStart = 48000;
    z.loopEnd = 48000 * 3;
    return orrery::test::sourceOf(std::move(z));
}

void renderVoice(benchmark::State& state, const Case& c)
{
    SampleVoiceRig rig;
    // The layer and the grain pools get raw pointers into these, so the array has to live until
    // the last render. Building them here keeps that cost out of the timed loop.
    std::shared_ptr<orrery::dsp::SoundSource> sources[orrery::kLayerZones];
    for (int z = 0; z < orrery::kLayerZones; ++z)
        sources[z] = makeSource(100u + static_cast<std::uint32_t>(z));
    auto& layer = rig.layer();
    layer.numOscVoices = c.oscVoices;
    layer.zoneMorph = c.morph;
    for (int z = 0; z < (c.morph ? orrery::kLayerZones : 1); ++z)
        layer.sources[z] = sources[z].get();
    // One semitone above the zones' root note of 60, matching the note 61 given to the players
    // below.
    rig.setPitch(61.0);
    for (int i = 0; i < c.oscVoices; ++i)
        rig.frame.offset[i] = 0.1f * static_cast<float>(i);
    if (c.morph) {
        rig.set("QzX", 0.4f);
        rig.set("QzY", 0.7f);
    }
    if (c.granular) {
        rig.set("GranOn", 1.0f);
        rig.set("GranDensity", c.density);
        rig.set("GranPitchRand", 5.0f);
        // Grain pools point straight at the zone, so no player is started in this branch. Each
        // pool gets its own state value.
        for (int i = 0; i < c.oscVoices; ++i) {
            layer.grainPools[i].zone = &sources[0]->zones[0];
            layer.grainPools[i].state = 0x2468aceu + static_cast<std::uint32_t>(i);
        }
    } else {
        for (int i = 0; i < c.oscVoices; ++i) {
            layer.players[i].start(layer.sources[0], 61, 100, {}, 1u + static_cast<std::uint32_t>(i));
            // Players of zone 0 come first, then one block of kPlayersPerMorphZone for each
            // further zone: z = 2, i = 0 lands at kPlayersPerZone0 + kPlayersPerMorphZone. The
            // bound on i keeps a voice from spilling into the next zone's block.
            if (c.morph && i < orrery::kPlayersPerMorphZone)
                for (int z = 1; z < orrery::kLayerZones; ++z)
                    layer.players[orrery::kPlayersPerZone0 + (z - 1) * orrery::kPlayersPerMorphZone + i].start(
                        layer.sources[z], 61, 100, {}, 7u + static_cast<std::uint32_t>(z));
        }
    }
    if (c.colour) {
        rig.set("Noise", 0.2f);
        rig.set("WsOn", 1.0f);
        rig.set("WsType", 3.0f);
        rig.set("CrushOn", 1.0f);
        rig.set("FsOn", 1.0f);
        rig.set("Fs1", 120.0f);
        rig.set("Fs2", -80.0f);
    }

    std::vector<float> left(kBlock), right(kBlock);
    for (auto _ : state) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        for (int at = 0; at < kBlock; at += orrery::kVoiceChunk) {
            rig.voice->renderSamples(SampleVoiceRig::kLayer, rig.ctx, rig.frame, left.data() + at, right.data() + at,
                                     orrery::kVoiceChunk);
            // Works on the chunk just rendered, in place. It is called in every case, so the cases
            // without colour include the cost of this call too.
            rig.voice->applyColour(SampleVoiceRig::kLayer, rig.ctx, left.data() + at, right.data() + at,
                                   orrery::kVoiceChunk);
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    // kIsRate divides by elapsed time and kInvert flips the result into seconds per sample: a
    // million samples in 0.02 s give 2e-8, printed as 20n.
    state.counters["nsPerSample"]
        = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rtRatio"] = benchmark::Counter(samples / orrery::test::kRigRate, benchmark::Counter::kIsRate);
}

// The bool exists only so that its initializer registers the cases during static initialization,
// before the benchmarks are run.
const bool registered = [] {
    for (const Case& c : kCases)
        benchmark::RegisterBenchmark((std::string("SampleVoice/") + c.name).c_str(), renderVoice, c);
    return true;
}();

} // namespace
