// Cost of the sample player per stereo output sample, for each way a zone is played: 48 kHz
// host, 512-sample blocks, a semitone above the root so every sample is interpolated.
#include "dsp/sample/SamplePlayer.h"
#include "dsp/XorShift32.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using orrery::dsp::SamplePlayer;
using orrery::dsp::SamplePlayParams;
using orrery::dsp::SampleZone;
using orrery::dsp::SoundSource;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// One way of playing the zone; `name` becomes the part of the benchmark's name after
// "SamplePlayer/".
struct Case {
    const char* name;
    bool stereo;
    bool reverse;
    int loopMode;
    float loopXfade;
};

constexpr Case kCases[] = {
    { "mono_oneshot", false, false, SamplePlayParams::kLoopOneShot, 0.0f },
    { "stereo_oneshot", true, false, SamplePlayParams::kLoopOneShot, 0.0f },
    { "stereo_loop", true, false, SamplePlayParams::kLoopAuto, 0.0f },
    { "stereo_loop_xfade", true, false, SamplePlayParams::kLoopAuto, 0.5f },
    { "stereo_reverse_loop_xfade", true, true, SamplePlayParams::kLoopAuto, 0.5f },
    { "stereo_whole_loop_full_xfade", true, false, SamplePlayParams::kLoopWhole, 1.0f },
};

// Builds a source with one zone of four seconds of noise at 48 kHz, looped from second 1 to second
// 3. The fixed seed gives each run the same samples, and a mono zone leaves `right` empty.
SoundSource makeSource(bool stereo)
{
    orrery::dsp::XorShift32 rng(12345);
    SampleZone z;
    const std::size_t n = 48000 * 4;
    z.left.resize(n);
    for (float& x : z.left)
        x = rng.nextBipolar() * 0.5f;
    if (stereo) {
        z.right.resize(n);
        for (float& x : z.right)
            x = rng.nextBipolar() * 0.5f;
    }
    z.rootNote = 60;
    z.loop = true;
    z.loopStart = 48000;
    z.loopEnd = 48000 * 3;
    SoundSource s;
    s.zones.push_back(std::move(z));
    return s;
}

void playZone(benchmark::State& state, const Case& c)
{
    const SoundSource source = makeSource(c.stereo);
    SamplePlayParams params;
    params.reverse = c.reverse;
    params.loopMode = c.loopMode;
    params.loopXfade = c.loopXfade;
    SamplePlayer player;
    player.sampleRate = kRate;
    // Note 61 is one semitone above the zone's root of 60, a pitch ratio of 2^(1/12), about 1.059.
    player.start(&source, 61, 100, params, 1);
    // Equal temperament from A4 = 69: eight semitones below 440 Hz gives about 277.2 Hz.
    const double frequency = 440.0 * std::exp2((61 - 69) / 12.0);
    std::vector<float> left(kBlock), right(kBlock);

    for (auto _ : state) {
        // A one-shot zone can run out during the run; without a restart, later iterations would
        // time a finished player. The restart falls inside the timed loop.
        if (player.done)
            player.start(&source, 61, 100, params, 1);
        player.render(left.data(), right.data(), kBlock, frequency, 0.8f);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    // The inverted rate is seconds per sample: 100 blocks in 1 ms are 51,200 samples, so about
    // 19.5 ns, printed as "19.5n".
    state.counters["nsPerSample"] = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rtRatio"] = benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
}

// The initialiser runs before main, so the cases are registered by the time the benchmarks are
// run.
const bool registered = [] {
    for (const Case& c : kCases)
        benchmark::RegisterBenchmark((std::string("SamplePlayer/") + c.name).c_str(), playZone, c);
    return true;
}();

} // namespace
