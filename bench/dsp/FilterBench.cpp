// Cost of one voice filter per filter type, and of the frequency shifter: 48 kHz, 512-sample
// stereo blocks, the knobs updated every block as the voice does (cutoff under a slow sweep,
// so the coefficient glide runs). Counters: rtRatio (audio seconds per CPU second),
// nsPerStereoSample and corePercent (share of one core for one filter in real time).
#include "dsp/filter/FilterTypes.h"
#include "dsp/FreqShifter.h"
#include "dsp/filter/VoiceFilter.h"
#include "dsp/XorShift32.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBlocksPerRound = 16;

std::vector<float> noise(int n, std::uint32_t seed)
{
    orrery::dsp::XorShift32 rng(seed);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (auto& x : v)
        x = 0.25f * rng.nextBipolar();
    return v;
}

void setCounters(benchmark::State& state, std::int64_t samples)
{
    const double n = static_cast<double>(samples);
    state.counters["rtRatio"] = benchmark::Counter(n / kRate, benchmark::Counter::kIsRate);
    state.counters["nsPerStereoSample"] =
        benchmark::Counter(n * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["corePercent"] =
        benchmark::Counter(n / (100.0 * kRate), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void filterType(benchmark::State& state, int type)
{
    orrery::dsp::VoiceFilter filter;
    filter.prepare(kRate);
    filter.setType(type);
    const auto inL = noise(kBlock * kBlocksPerRound, 1), inR = noise(kBlock * kBlocksPerRound, 2);
    std::vector<float> left(static_cast<std::size_t>(kBlock)), right(static_cast<std::size_t>(kBlock));
    std::int64_t samples = 0;
    int blockCount = 0;
    for (auto _ : state) {
        for (int b = 0; b < kBlocksPerRound; ++b) {
            std::copy_n(inL.begin() + b * kBlock, kBlock, left.begin());
            std::copy_n(inR.begin() + b * kBlock, kBlock, right.begin());
            const float sweep = std::sin(0.01f * static_cast<float>(blockCount++));
            filter.setParams(1000.0f * std::exp2(2.0f * sweep), 0.5f, 0.3f, 0.5f);
            filter.process(left.data(), right.data(), kBlock);
            benchmark::DoNotOptimize(left.data());
            benchmark::DoNotOptimize(right.data());
        }
        samples += kBlock * kBlocksPerRound;
    }
    setCounters(state, samples);
}

void freqShifter(benchmark::State& state)
{
    orrery::dsp::FreqShifter shifter;
    shifter.sampleRate = kRate;
    const auto inL = noise(kBlock, 3), inR = noise(kBlock, 4);
    std::vector<float> left(inL), right(inR);
    std::int64_t samples = 0;
    for (auto _ : state) {
        std::copy(inL.begin(), inL.end(), left.begin());
        std::copy(inR.begin(), inR.end(), right.begin());
        shifter.process(left.data(), right.data(), kBlock, 150.0f, 0.7f);
        benchmark::DoNotOptimize(left.data());
        samples += kBlock;
    }
    setCounters(state, samples);
}

// One registered benchmark per filter type, named after its id.
const bool kRegistered = [] {
    for (int type = 1; type < orrery::dsp::detail::kNumFilterTypes; ++type)
        benchmark::RegisterBenchmark((std::string("VoiceFilter/") + orrery::dsp::detail::kTypeDefs[type].id).c_str(),
                                     filterType, type);
    benchmark::RegisterBenchmark("FreqShifter", freqShifter);
    return true;
}();

} // namespace
