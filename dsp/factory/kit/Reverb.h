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

    // One stereo sample in, one wet stereo sample out (the still room's, or the blend set by
    // blendOutputs); call once per sample in time order.
    void process(double inL, double inR, double& outL, double& outR) noexcept;

    // The room's answers to one stereo sample, from which every output it gives is mixed. Still,
    // the left output taps the even lines and the right the odd ones, and the network answers a
    // steady partial with one fixed lean and phase between them (a sweep of sines reads -19 to
    // +19 dB and correlations -1 to +1), which a sound of few partials keeps for as long as it
    // sounds. Evened, each output hears all eight lines: the left the even lines and the odd ones
    // shifted by a quarter cycle, the right the odd lines and the even ones shifted the other
    // way, so that for every steady partial the right output is the left one a quarter cycle
    // later: equally loud on both sides and uncorrelated between them, as a wide room is. The
    // shift is a fixed pair of all-pass chains (a quarter cycle within 2 degrees from 40 Hz to
    // 22 kHz), so nothing moves in level or image while a partial holds, and a periodic input
    // still gives a periodic answer. Turning the even and odd lines into each other by an angle
    // before the outputs shifts the phase of the whole evened answer; the evened answer turned a
    // quarter turn is (evenR, -evenL), so every angle is a mix of these four.
    struct Answers {
        double stillL = 0.0, stillR = 0.0, evenL = 0.0, evenR = 0.0;
    };
    void answer(double inL, double inR, Answers& out) noexcept;

    // One stereo sample through the network alone: the sums of its even and its odd lines'
    // outputs, from which an Evener gives the answers.
    void lineSums(double inL, double inR, double& even, double& odd) noexcept;

    // The all-pass chains that turn the line sums of each sample, taken in time order, into the
    // four answers (answer() runs the reverb's own). The evened answers of a fresh Evener, or one
    // that skipped samples, are right again once the chains have settled (their slowest pole
    // falls 60 dB in 2800 samples); the still ones are right at once.
    class Evener {
    public:
        void answer(double even, double odd, Answers& out) noexcept;

    private:
        // A chain of four second-order all-pass sections in z^-2, y = a^2 (x + y[-2]) - x[-2]:
        // two such chains (one a sample later) stay a quarter cycle apart over the audio band.
        struct AllPassChain {
            std::array<double, 4> x1 {}, x2 {}, y1 {}, y2 {};
            double process(const double (&a2)[4], double x) noexcept;
        };
        AllPassChain evenDirect, oddDirect, evenShifted, oddShifted;
        double evenShiftedLast = 0.0, oddShiftedLast = 0.0;   // the one-sample delay of the shifted chain
    };

    // Fixed weights of the four answers (stillL, stillR, evenL, evenR) in each output.
    struct Blend {
        std::array<double, 4> left {}, right {};
    };
    static constexpr Blend kStill { { 1.0, 0.0, 0.0, 0.0 }, { 0.0, 1.0, 0.0, 0.0 } };
    static constexpr Blend kEvened { { 0.0, 0.0, 1.0, 0.0 }, { 0.0, 0.0, 0.0, 1.0 } };

    // From here on, process gives left = sum of blend.left[k] times answer k, right likewise
    // (EvenedRoom.h picks the blend of a held sound). The lines, their modes and the tail are
    // untouched. Call before the first sample.
    void blendOutputs(const Blend& blend) noexcept;

    // The power of the still room's answers in both outputs over the power fed to both inputs,
    // on average over frequency below the damping's corner: a steady partial that meets one of
    // the room's modes squarely answers louder, one between them quieter, and a sound of many
    // partials answers about this loud. Each line carries a quarter of the power it is fed plus
    // its own gain squared times the network's mean, so the answers hold a quarter of the input
    // power over one minus the lines' mean squared gain. The evened answers are as loud.
    double averagePowerGain() const noexcept;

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
    Evener evener;
    bool blended = false;
    Blend blend {};
};

} // namespace orrery::dsp::detail
