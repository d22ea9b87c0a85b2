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

    // Turns the room's two microphones slowly, for input that repeats every `periodSamples`
    // samples (a loop). Still, the left output taps the even lines and the right the odd ones,
    // and the network answers a steady partial with one fixed lean and phase between them (a
    // sweep of sines reads -19 to +19 dB and correlations -1 to +1), which a sound of few partials
    // keeps for as long as it sounds. Turning, each pair of lines (0 1, 2 3, 4 5, 6 7) is rotated
    // between the outputs by its own angle, a whole number of turns per period (about `turnsHz`
    // a second, each pair at its own rate), counted from the first call of process: over the
    // period every line reaches both outputs alike, so each partial's room comes out equally loud
    // on both sides and uncorrelated between them, as a wide room does, and the answer to a
    // periodic input stays periodic. The lines themselves, their modes and the tail are
    // untouched. Call before the first sample; a reverb never turned taps its lines as above.
    void turnOutputs(std::int64_t periodSamples, double turnsHz);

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

    struct Turning {
        std::int64_t period = 0;                   // 0: the outputs stand still
        std::int64_t position = 0;                 // calls of process, modulo the period
        std::array<double, kLines / 2> turns {};   // turns of each pair per period
    };
    Turning turning;
};

} // namespace orrery::dsp::detail
