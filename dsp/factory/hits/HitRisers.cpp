// Risers, sweeps and the whoosh: filtered noise (or a saw stack) whose filter moves with the
// sound's position s = i / n, under an envelope that closes to nothing at the end.
#include "dsp/factory/hits/HitGenerators.h"

#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/hits/HitTail.h"
#include "dsp/factory/kit/BasicShapes.h"
#include "dsp/factory/kit/FastOsc.h"
#include "dsp/factory/kit/Svf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {

namespace {

constexpr std::int64_t kControlBlock = 16;   // swept filters are re-tuned every 16 samples
constexpr double kHalfPi = std::numbers::pi / 2.0;

// Stops at (n - 1) / n and never reaches 1, so closing leaves a small remainder on the last
// sample: about 0.001 at rate 200 and n = 192000.
double positionOf(std::int64_t i, std::int64_t n) { return static_cast<double>(i) / static_cast<double>(n); }

// Closes an envelope to 0 at the very end, with a time constant of 1 / rate of the length.
double closing(double s, double rate) { return 1.0 - std::exp(-rate * (1.0 - s)); }

} // namespace

void noiseRiser(SampleZone& zone, Rng& rng)
{
    HitBuffers b(192000);
    const std::int64_t n = b.size();
    Svf left, right;
    for (std::int64_t i = 0; i < n; ++i) {
        const double s = positionOf(i, n);
        if (i % kControlBlock == 0) {
            // Squaring s holds the sweep low for longer: halfway the cutoff is about 503 Hz, where
            // a plain s would give 1265 Hz.
            const double fc = 200.0 * std::pow(40.0, s * s);   // 200 Hz rising to 8 kHz
            const double k = 1.0 / (2.0 + 4.0 * s);
            left.setCutoff(fc, k);
            right.setCutoff(1.07 * fc, k);
        }
        const double e = std::pow(s, 1.8) * closing(s, 200.0);
        // Left draws before right, and finishHit draws the reverb seed after the loop, so adding
        // or reordering draws changes what a given seed sounds like.
        b.left[static_cast<std::size_t>(i)] = left.process(hitNoise(rng)).band * e;
        b.right[static_cast<std::size_t>(i)] = right.process(hitNoise(rng)).band * e;
    }
    finishHit(zone, b, rng, { .decaySeconds = 2.0, .size = 1.2, .wet = 0.3 }, 30.0);
}

void tonalRiser(SampleZone& zone, Rng& rng)
{
    // Seven saws 9 cents apart, spread from hard left to hard right.
    static constexpr std::array<double, 7> kRatios { 0.984525173337414, 0.989656656415207, 0.9948148855014217, 1.0,
                                                     1.005212140041476, 1.0104514464867638, 1.0157180609309646 };
    HitBuffers b(192000);
    const std::int64_t n = b.size();
    std::array<FastOsc, 7> voices;
    std::array<double, 7> panL {}, panR {};
    for (std::size_t j = 0; j < voices.size(); ++j) {
        voices[j].table = shapes().sawWave.data();
        voices[j].phase = rng.uniform();
        // Equal-power pan in order of pitch: the flattest saw (j = 0) sits on the left, the middle
        // one gets 0.707 on both sides and the sharpest sits on the right.
        const double angle = static_cast<double>(j) / 6.0 * kHalfPi;
        panL[j] = std::cos(angle);
        panR[j] = std::sin(angle);
    }
    Svf left, right;
    for (std::int64_t i = 0; i < n; ++i) {
        const double s = positionOf(i, n);
        // Computed for each sample so that the pitch glides without steps, while the cutoffs below
        // follow it once per block, from 2 f (220 Hz) towards 16 f (7040 Hz) on the left.
        const double f = 110.0 * std::exp2(2.0 * s * s);   // two octaves up
        if (i % kControlBlock == 0) {
            left.setCutoff((2.0 + 14.0 * s) * f, 2.0 / 3.0);
            right.setCutoff((2.2 + 14.0 * s) * f, 2.0 / 3.0);
        }
        double sumL = 0.0, sumR = 0.0;
        for (std::size_t j = 0; j < voices.size(); ++j) {
            const double x = voices[j].tick(f * kRatios[j] / kFactoryRate);
            sumL += x * panL[j];
            sumR += x * panR[j];
        }
        const double e = std::pow(s, 1.2) * closing(s, 200.0);
        const double noiseL = hitNoise(rng);
        const double noiseR = hitNoise(rng);
        // The noise joins after the low-pass, so the filter does not dull it, and it grows with s
        // on top of the envelope.
        b.left[static_cast<std::size_t>(i)] = e * (left.process(sumL).low + 0.1 * s * noiseL);
        b.right[static_cast<std::size_t>(i)] = e * (right.process(sumR).low + 0.1 * s * noiseR);
    }
    finishHit(zone, b, rng, { .decaySeconds = 2.0, .size = 1.2, .wet = 0.3 }, 30.0);
}

void sweep(SampleZone& zone, Rng& rng, bool up)
{
    HitBuffers b(up ? 105600 : 134400);
    const std::int64_t n = b.size();
    Svf left, right;
    for (std::int64_t i = 0; i < n; ++i) {
        const double s = positionOf(i, n);
        if (i % kControlBlock == 0) {
            // Exponential in s, so equal times cover equal musical intervals; halfway is about
            // 1112 Hz in both directions.
            const double fc = 150.0 * std::pow(55.0, up ? s : 1.0 - s);   // 150 Hz <-> 8250 Hz
            left.setCutoff(fc, 1.0 / 3.0);
            right.setCutoff(1.05 * fc, 1.0 / 3.0);
        }
        // The upward envelope starts at 0 by itself and needs closing. The downward one ends near
        // 0 by itself but would start at full level, so it gets a fade-in with a time constant of
        // 1/60 of the length (2240 samples).
        const double e = up ? std::pow(s, 1.5) * closing(s, 100.0) : std::pow(1.0 - s, 1.5) * (1.0 - std::exp(-60.0 * s));
        // Swings across the field 1.12 times.
        const double angle = (0.5 + 0.4 * std::sin(s * 2.5132741228718345 * 2.8)) * kHalfPi;
        // The angle stays between 9 and 81 degrees, so the pan never silences a channel.
        b.left[static_cast<std::size_t>(i)] = std::cos(angle) * e * left.process(hitNoise(rng)).band * 1.4;
        b.right[static_cast<std::size_t>(i)] = std::sin(angle) * e * right.process(hitNoise(rng)).band * 1.4;
    }
    finishHit(zone, b, rng, { .decaySeconds = 1.8, .size = 1.2, .wet = 0.3 }, 25.0);
}

void whoosh(SampleZone& zone, Rng& rng)
{
    HitBuffers b(76800);
    const std::int64_t n = b.size();
    Svf left, right;
    for (std::int64_t i = 0; i < n; ++i) {
        const double s = positionOf(i, n);
        // One bell drives both loudness and cutoff, so the sound is brightest where it is loudest,
        // at s = 0.45 (3800 Hz). It is already down to about 0.002 at the start and 0.0001 at the
        // end, which makes closing unnecessary.
        const double bell = std::exp(-((s - 0.45) / 0.18) * ((s - 0.45) / 0.18));
        if (i % kControlBlock == 0) {
            const double fc = 300.0 + 3500.0 * bell;
            left.setCutoff(fc, 0.7142857142857143);
            right.setCutoff(1.1 * fc, 0.7142857142857143);
        }
        // Hard left until s = 1/12, centred at s = 0.5, hard right from s = 11/12.
        const double angle = std::clamp(1.2 * s - 0.1, 0.0, 1.0) * kHalfPi;
        b.left[static_cast<std::size_t>(i)] = std::cos(angle) * bell * left.process(hitNoise(rng)).band * 1.6;
        b.right[static_cast<std::size_t>(i)] = std::sin(angle) * bell * right.process(hitNoise(rng)).band * 1.6;
    }
    finishHit(zone, b, rng, kNoRoom, 20.0);
}

} // namespace orrery::dsp::detail
