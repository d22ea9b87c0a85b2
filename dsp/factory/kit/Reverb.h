#pragma once
// The generators' reverb: a stereo feedback-delay network of eight damped lines mixed by an
// 8 x 8 Hadamard matrix, fed through two Schroeder all-pass diffusers per input channel. It
// returns the wet signal only; the caller mixes. Its line lengths carry a small jitter from
// its own xorshift generator, seeded by the caller (usually one next() of the zone's Rng), so a
// render repeats exactly. One instance per rendering; it allocates its buffers when built.
#include <array>
#include <cstdint>
#include <vector>

namespace orrery::dsp::detail {

class Reverb {
public:
    // decaySeconds: time for the recirculating sound to fall by 60 dB (at least 0.05 s);
    // size: scales every delay length (1 = the base lengths; non-finite counts as 1, kept
    // within 0 .. 64); dampingHz: corner of the one-pole low-pass in each line (1 .. 23520 Hz);
    // seed: picks the jitter of the line lengths (0 acts as 2654435769).
    Reverb(double decaySeconds, double size, double dampingHz, std::uint32_t seed);

    // One stereo sample in, one wet stereo sample out; call once per sample in time order.
    void process(double inL, double inR, double& outL, double& outR) noexcept;

    static constexpr int kLines = 8;
    static constexpr int kDiffusers = 4;

    int lineLength(int i) const noexcept { return lineLengths[static_cast<std::size_t>(i)]; }
    int diffuserLength(int i) const noexcept { return diffuserLengths[static_cast<std::size_t>(i)]; }

private:
    struct DelayLine {
        std::vector<double> buffer;   // power-of-two size, at least length + 12
        int mask = 0;
        int writeIndex = 0;
    };
    struct Damping {
        double coefficient = 0.0;
        double state = 0.0;
    };

    double diffuse(int k, double x) noexcept;

    std::array<DelayLine, kLines> lines;
    std::array<int, kLines> lineLengths {};
    std::array<double, kLines> lineGains {};
    std::array<Damping, kLines> damping {};
    std::array<DelayLine, kDiffusers> diffusers;
    std::array<int, kDiffusers> diffuserLengths {};
};

} // namespace orrery::dsp::detail
