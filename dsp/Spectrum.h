#pragma once
// The harmonic description of one single-cycle waveform: cosine (re) and sine (im) amplitudes
// of harmonics 1 to 512, so that over the phase t in [0, 1)
//     x(t) = sum_{k=1..512} re[k] cos 2 pi k t + im[k] sin 2 pi k t.
// Index 0 (the mean) is never synthesised. Every wave generator writes one, directly or by
// analysing a sampled cycle.
#include <array>
#include <vector>

namespace orrery::dsp::detail {

struct Spectrum {
    static constexpr int kMaxHarmonic = 512;
    static constexpr int kAnalysisSize = 8192;

    std::array<double, kMaxHarmonic + 1> re {};
    std::array<double, kMaxHarmonic + 1> im {};

    // Replaces the whole spectrum by harmonics 1..512 of one cycle given as exactly 8192 samples
    // (count is accepted for the caller's clarity but always 8192 values are read). The mean
    // and everything above harmonic 512 are dropped.
    void fromSamples(const double* samples, int count);

    // Samples f(i / 8192) for i = 0..8191 and analyses the cycle. Each callable type has its own
    // per-thread sample buffer, allocated on the thread's first call and reused afterwards.
    template <typename F>
    void fromTime(F&& f)
    {
        thread_local std::vector<double> samples(static_cast<std::size_t>(kAnalysisSize), 0.0);
        for (int i = 0; i < kAnalysisSize; ++i)
            samples[static_cast<std::size_t>(i)] = f(static_cast<double>(i) / static_cast<double>(kAnalysisSize));
        fromSamples(samples.data(), kAnalysisSize);
    }
};

} // namespace orrery::dsp::detail
