// Cost of one synth voice through Voice::renderLayer at 48 kHz, rendered as the part renders it:
// 512-sample blocks cut into 32-sample chunks, every active layer per chunk, the voice clock
// advanced after each chunk.
//
//   BM_PlainSawVoice      the init patch on layer A: one saw oscillator voice, filter 1 LP 12
//   BM_FourLayerUnison8   four synth layers, each with unison on at 8 voices (32 oscillator voices)
//
// Counters: rtRatio (audio seconds per CPU second) and corePercent (share of one core that the
// voice takes in real time).
#include "dsp/Fft.h"
#include "dsp/wavetable/WavetableBank.h"
#include "engine/voice/LayerOffsets.h"
#include "engine/part/PartContext.h"
#include "engine/voice/Voice.h"
#include "params/ParamLayout.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace orrery;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

const dsp::Wavetable* sawTable()
{
    // The build thread's FFT plans are created on first use; create them before the bank so they
    // outlive it when the bank, still building, is destroyed at exit.
    static const bool plansFirst = dsp::detail::FFT::get(8) != nullptr;
    static dsp::WavetableBank bank;
    (void) plansFirst;
    const int index = bank.findById("analog/saw");
    while (bank.getTable(index) == nullptr)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bank.getTable(index);
}

struct VoiceSetup {
    std::vector<float> snapshot = std::vector<float>(kParamsPerPart, 0.0f);
    PartContext ctx;
    std::unique_ptr<Voice> voice = std::make_unique<Voice>();

    VoiceSetup(int numLayers, int unison)
    {
        const ParamLayout& layout = ParamLayout::get();
        for (int l = 0; l < kNumLayers; ++l)
            for (int o = 0; o < kParamsPerLayer; ++o)
                snapshot[static_cast<std::size_t>(l * kParamsPerLayer + o)] =
                    layout.layerDefs[static_cast<std::size_t>(o)].defaultValue;
        for (int k = 0; k < kNumPatchParams; ++k)
            ctx.patchValues[k] = layout.patchDefs[static_cast<std::size_t>(k)].defaultValue;
        ctx.snapshot = snapshot.data();
        voice->prepare(kRate);
        voice->active = true;
        voice->note = 57;
        voice->velocity = 0.8f;
        voice->keytrack = (57.0f - 60.0f) / 60.0f;

        for (int l = 0; l < numLayers; ++l) {
            float* v = snapshot.data() + l * kParamsPerLayer;
            v[layerparam::uniOn] = unison > 1 ? 1.0f : 0.0f;
            v[layerparam::uniVoices] = static_cast<float>(unison);
            ctx.wavetables[l] = sawTable();
            ctx.layerActive[l] = true;
        }
        // Started as the part starts a note: seeds, pitch, then the start code of every layer.
        for (int l = 0; l < kNumLayers; ++l) {
            Voice::Layer& y = voice->layers[l];
            y.rng = 0x2545F491u * static_cast<std::uint32_t>(l + 1);
            y.pitch = y.glideTarget = 57.0f;
            voice->startLayer(l, ctx, false);
        }
    }

    void renderBlock(float* left, float* right)
    {
        for (int pos = 0; pos < kBlock; pos += kVoiceChunk) {
            for (int l = 0; l < kNumLayers; ++l)
                if (voice->layers[l].active)
                    voice->renderLayer(l, ctx, left + pos, right + pos, kVoiceChunk);
            voice->age += kVoiceChunk / kRate;
        }
    }
};

void setCounters(benchmark::State& state, std::int64_t samples)
{
    const double n = static_cast<double>(samples);
    state.counters["rtRatio"] = benchmark::Counter(n / kRate, benchmark::Counter::kIsRate);
    state.counters["corePercent"] =
        benchmark::Counter(n / (100.0 * kRate), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runVoice(benchmark::State& state, int numLayers, int unison)
{
    VoiceSetup setup(numLayers, unison);
    std::vector<float> left(kBlock), right(kBlock);
    std::int64_t samples = 0;
    for (auto _ : state) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        setup.renderBlock(left.data(), right.data());
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        samples += kBlock;
    }
    setCounters(state, samples);
}

void BM_PlainSawVoice(benchmark::State& state) { runVoice(state, 1, 1); }
void BM_FourLayerUnison8(benchmark::State& state) { runVoice(state, 4, 8); }

BENCHMARK(BM_PlainSawVoice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourLayerUnison8)->Unit(benchmark::kMicrosecond);

} // namespace
