// Cost of a voice layer's control signals and of a note start, at 48 kHz.
//   layerControls: three envelopes and two LFOs of one layer, ticked per 32-sample chunk;
//     first arg 0 classic envelopes, 1 breakpoint envelopes; second arg 1 modulates every
//     envelope and LFO slot (the slow path through the modulated reads), 0 none.
//     rtRatio = audio seconds per CPU second for that one layer.
//   voiceStart: a full start of four synth layers with 8 unison x 2 harmony voices each
//     (the voice's work for one note-on, without the part's routes); counter starts per second.
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"
#include "params/ParamLayout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace orrery;

constexpr double kRate = 48000.0;

struct Bench {
    Bench() : snapshot(kParamsPerPart, 0.0f), voice(std::make_unique<Voice>())
    {
        const ParamLayout& layout = ParamLayout::get();
        for (int l = 0; l < kNumLayers; ++l)
            for (int o = 0; o < kParamsPerLayer; ++o)
                snapshot[static_cast<std::size_t>(l * kParamsPerLayer + o)]
                    = layout.layerDefs[static_cast<std::size_t>(o)].defaultValue;
        for (int k = 0; k < kNumPatchParams; ++k)
            ctx.patchValues[k] = layout.patchDefs[static_cast<std::size_t>(k)].defaultValue;
        ctx.snapshot = snapshot.data();
        ctx.sampleRate = kRate;
        for (bool& on : ctx.layerActive)
            on = true;
        voice->prepare(kRate);
    }

    void start()
    {
        voice->active = true;
        voice->released = false;
        for (int l = 0; l < kNumLayers; ++l) {
            voice->layers[l].rng = 0x1234567u + 977u * static_cast<std::uint32_t>(l);
            voice->startLayer(l, ctx, false);
        }
    }

    std::vector<float> snapshot;
    PartContext ctx;
    std::unique_ptr<Voice> voice;
};

void layerControls(benchmark::State& state)
{
    Bench b;
    for (int e = 0; e < 3; ++e) {
        float* block = b.snapshot.data() + kEnvBlockBase + envparam::blockSize * e;
        block[envparam::mode] = static_cast<float>(state.range(0));
        block[envparam::sustain] = 0.5f;
    }
    b.start();
    if (state.range(1) != 0)
        for (int slot = 43; slot <= 56; ++slot)
            b.voice->modSums[slot] = 0.01f;
    std::int64_t samples = 0;
    for (auto _ : state) {
        b.voice->tickControls(0, b.ctx, 32);
        benchmark::DoNotOptimize(b.voice->layers[0].envOut);
        samples += 32;
    }
    state.counters["rtRatio"] = benchmark::Counter(static_cast<double>(samples) / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(layerControls)->Args({ 0, 0 })->Args({ 0, 1 })->Args({ 1, 0 })->Args({ 1, 1 });

void voiceStart(benchmark::State& state)
{
    Bench b;
    for (int l = 0; l < kNumLayers; ++l) {
        float* values = b.snapshot.data() + l * kParamsPerLayer;
        values[31] = 1.0f;  // unison on, 8 voices
        values[32] = 8.0f;
        values[38] = 1.0f;  // harmony on, one extra voice
        values[42] = 0.7f;
    }
    std::int64_t starts = 0;
    for (auto _ : state) {
        b.start();
        benchmark::DoNotOptimize(b.voice->layers[3].phase);
        ++starts;
    }
    state.counters["startsPerSecond"] = benchmark::Counter(static_cast<double>(starts), benchmark::Counter::kIsRate);
}
BENCHMARK(voiceStart);

} // namespace
