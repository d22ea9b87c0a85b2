// The membrane and rim sounds: tuned drum heads as pitch-bent decaying modes with one or two
// noise layers for stick, skin and wires, partly saturated; the timpani as struck modes with a
// slowly beating fundamental.
#include "dsp/factory/percussion/PercussionRenderers.h"

#include "dsp/SinTable.h"
#include "dsp/factory/Finishing.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/Modal.h"
#include "dsp/factory/percussion/PercussionKit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail::percussion {

namespace {

constexpr double kNoBand = 0.0;   // addNoise without a band-pass (its Q is then unused)
constexpr double kNoHighPass = 0.0;
constexpr double kFadeMs = 10.0;

// The heads of the tuned drums: base frequency, modes (ratio, amp, decay s), bend, attack.
const DrumHead kSnareHead { 185, { { 1.0, 0.8, 0.18 }, { 1.78, 0.45, 0.12 }, { 2.6, 0.2, 0.08 } }, 0.12, 20, 0.4 };
const DrumHead kBrushHead { 190, { { 1.0, 0.2, 0.1 } }, 0.05, 20, 1.0 };
const DrumHead kTomHead { 110,
                          { { 1.0, 1.0, 0.55 }, { 1.59, 0.45, 0.3 }, { 2.14, 0.25, 0.2 }, { 2.3, 0.18, 0.18 },
                            { 2.65, 0.1, 0.12 } },
                          0.15, 50, 0.5 };
const DrumHead kFrameHead { 72,
                            { { 1.0, 1.0, 0.9 }, { 1.59, 0.5, 0.6 }, { 2.14, 0.3, 0.4 }, { 2.65, 0.2, 0.3 },
                              { 3.15, 0.12, 0.25 } },
                            0.06, 60, 2.5 };
const DrumHead kCongaHead { 210, { { 1.0, 1.0, 0.4 }, { 1.52, 0.35, 0.22 }, { 1.98, 0.2, 0.15 }, { 2.44, 0.1, 0.1 } },
                            0.06, 30, 0.6 };
// The syahi loads the head so its modes fall on harmonics.
const DrumHead kTablaHead { 300,
                            { { 1.0, 1.0, 0.9 }, { 2.0, 0.6, 0.6 }, { 3.0, 0.4, 0.45 }, { 4.0, 0.25, 0.35 },
                              { 5.0, 0.15, 0.25 } },
                            0.015, 20, 0.3 };
const DrumHead kCajonHead { 88, { { 1.0, 1.0, 0.22 }, { 2.3, 0.3, 0.1 } }, 0.2, 15, 0.8 };
const DrumHead kRimHead { 450, { { 1.0, 0.5, 0.06 }, { 3.8, 0.8, 0.04 } }, 0.05, 10, 0.1 };

// The kick's two voicings.
struct KickSettings {
    std::int64_t length;
    double pitchTau;   // s: the sweep's time constant
    double decay;      // s to -60 dB
    double floorHz;
    double rangeHz;    // the sweep starts floor + range
    double click;
    double drive;
};
constexpr KickSettings kKick { 38400, 0.035, 0.55, 47, 120, 0.5, 1.8 };
constexpr KickSettings kBoom { 105600, 0.025, 1.9, 49, 70, 0.25, 1.4 };

// Timpani: a beating fundamental pair, four overtones and a low thud, struck with felt.
const std::vector<Mode> kTimpaniModes { { 1.0, 1.0, 3.0, 0.6 }, { 1.5, 0.5, 2.0, 0 },  { 1.99, 0.3, 1.5, 0 },
                                        { 2.44, 0.18, 1.2, 0 }, { 2.89, 0.1, 0.9, 0 }, { 0.62, 0.15, 0.25, 0 } };
constexpr Strike kTimpaniStrike { .brightness = 1600, .attackMs = 2, .noise = 0.08, .noiseDecayMs = 10,
                                  .noiseFreq = 400, .noiseQ = 0.8 };

void finishMono(SampleZone& zone, std::vector<double>& buffer)
{
    dcBlock(buffer);
    monoOutput(zone, buffer);
    finishOneShot(zone, kFadeMs);
}

} // namespace

void kick(SampleZone& zone, Rng& rng, bool boom)
{
    const KickSettings& k = boom ? kBoom : kKick;
    std::vector<double> buffer(static_cast<std::size_t>(k.length), 0.0);
    // The body: a sine with a little second harmonic, swept down from floor + range to floor,
    // with a 0.7 ms rise so it starts at exactly zero.
    double phase = 0.0;
    for (std::int64_t i = 0; i < k.length; ++i) {
        const double t = static_cast<double>(i) / kFactoryRate;
        const double p = std::exp(-t / k.pitchTau);
        const double e = std::exp(-6.907755 * t / k.decay);
        const double a = std::exp(-t / 0.0007);
        buffer[static_cast<std::size_t>(i)] =
            e * (1.0 - a) * (fastSinCycles(phase) + 0.08 * fastSinCycles(2.0 * phase));
        phase = wrapPhase(phase + (k.floorHz + k.rangeHz * p) / kFactoryRate);
    }
    addNoise(buffer, rng, 0, 0.0025, k.click, kNoBand, 0.0, 1200, 0.05);   // beater click
    saturate(buffer, k.drive);
    finishMono(zone, buffer);
}

void snare(SampleZone& zone, Rng& rng)
{
    std::vector<double> buffer(28800, 0.0);
    addDrumModes(buffer, kSnareHead);
    addNoise(buffer, rng, 0, 0.075, 0.55, 5000, 0.6, 1500, 0.3);      // head noise: the whole 0.6 s
    addNoise(buffer, rng, 0, 0.03, 0.4, kNoBand, 0.0, 3000, 0.3);      // wire rattle: 0.27 s
    saturate(buffer, 1.3);
    finishMono(zone, buffer);
}

void brushSnare(SampleZone& zone, Rng& rng)
{
    constexpr std::size_t kLength = 33600;
    std::vector<double> buffer(kLength, 0.0);
    // The swish: low-passed noise through a high-pass, swelling over 60 ms, then fading, with a
    // slow 23 Hz sway of the bristles.
    const double c = onePoleCoefficient(7000.0);
    Biquad highPass = Biquad::highPass(900.0, 0.7);
    double v = 0.0;
    for (std::size_t i = 0; i < kLength; ++i) {
        const double t = static_cast<double>(i) / kFactoryRate;
        const double env = std::exp(-std::max(t - 0.06, 0.0) / 0.12);
        const double r = smoothstep(t / 0.06);
        const double w = std::sin(2.0 * std::numbers::pi * 23.0 * t);
        const double x = 2.0 * rng.uniform() - 1.0;
        v = v + c * (x - v);
        const double y = highPass.process(v);
        buffer[i] = r * env * y * (0.8 + 0.2 * w);
    }
    addDrumModes(buffer, kBrushHead);   // one soft head mode on top; no saturation
    finishMono(zone, buffer);
}

void tom(SampleZone& zone, Rng& rng)
{
    std::vector<double> buffer(48000, 0.0);
    addDrumModes(buffer, kTomHead);
    addNoise(buffer, rng, 0, 0.006, 0.3, 2500, 0.8, kNoHighPass, 0.3);   // stick
    saturate(buffer, 1.2);
    finishMono(zone, buffer);
}

void frameDrum(SampleZone& zone, Rng& rng)
{
    std::vector<double> buffer(76800, 0.0);
    addDrumModes(buffer, kFrameHead);
    // The palm's thump: 50 ms of dark noise.
    const double c = onePoleCoefficient(1200.0);
    double v = 0.0;
    for (std::size_t i = 0; i < 2400; ++i) {
        const double x = 2.0 * rng.uniform() - 1.0;
        v = v + c * (x - v);
        buffer[i] += 0.25 * v * std::exp(-static_cast<double>(i) / 576.0);
    }
    finishMono(zone, buffer);
}

void conga(SampleZone& zone, Rng& rng)
{
    std::vector<double> buffer(38400, 0.0);
    addDrumModes(buffer, kCongaHead);
    addNoise(buffer, rng, 0, 0.004, 0.35, 1800, 0.9, kNoHighPass, 0.3);   // skin slap
    finishMono(zone, buffer);
}

void tabla(SampleZone& zone, Rng& rng)
{
    std::vector<double> buffer(67200, 0.0);
    addDrumModes(buffer, kTablaHead);
    addNoise(buffer, rng, 0, 0.003, 0.4, 3500, 1.5, kNoHighPass, 0.3);   // stroke
    finishMono(zone, buffer);
}

void cajon(SampleZone& zone, Rng& rng)
{
    constexpr std::size_t kLength = 28800;
    std::vector<double> buffer(kLength, 0.0);
    addDrumModes(buffer, kCajonHead);
    // The snare wires behind the front plate start 2 ms late and buzz unevenly: each sample
    // passes whole or at 0.6.
    std::vector<double> buzz(kLength, 0.0);
    addNoise(buzz, rng, 96, 0.08, 0.5, 3200, 1.0, kNoHighPass, 0.3);
    for (std::size_t j = 0; j < kLength; ++j)
        buffer[j] += buzz[j] * (rng.uniform() < 0.5 ? 1.0 : 0.6);
    saturate(buffer, 1.2);
    finishMono(zone, buffer);
}

void rimshot(SampleZone& zone, Rng& rng)
{
    std::vector<double> buffer(14400, 0.0);
    addDrumModes(buffer, kRimHead);
    addNoise(buffer, rng, 0, 0.0018, 1.0, kNoBand, 0.0, 2000, 0.05);   // rim click
    saturate(buffer, 1.5);
    finishMono(zone, buffer);
}

void timpani(SampleZone& zone, int root, Rng& rng)
{
    constexpr std::int64_t kLength = 153600;
    std::vector<double> buffer(static_cast<std::size_t>(kLength), 0.0);
    const double f0 = 440.0 * std::exp2((root - 69) / 12.0);
    addModal(buffer.data(), kLength, f0, kTimpaniModes, kTimpaniStrike, rng, 1.0);
    finishMono(zone, buffer);
}

} // namespace orrery::dsp::detail::percussion
