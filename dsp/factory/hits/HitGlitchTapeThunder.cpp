// The glitch burst, the tape stop and the thunder. t is the time in seconds.
#include "dsp/factory/hits/HitGenerators.h"

#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/hits/HitTail.h"
#include "dsp/factory/kit/BasicShapes.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/FastOsc.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/Svf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {

namespace {

constexpr std::int64_t kControlBlock = 16;
constexpr double kHalfPi = std::numbers::pi / 2.0;

double timeOf(std::int64_t i) { return static_cast<double>(i) / kFactoryRate; }

} // namespace

// The length of glitch fragment c: 2160 samples shrinking by about 72 per fragment, at least 64.
// Evaluated exactly in this order, so the sequence is the same wherever it runs.
int glitchFragmentLength(int c)
{
    const double x = ((static_cast<double>(c) * (-0.8)) / 24.0 + 1.0) * 2160.0;
    return std::max(static_cast<int>(x), 64);
}

void glitchBurst(SampleZone& zone, Rng& rng)
{
    constexpr int kGrain = 2160;   // 45 ms
    HitBuffers b(52800);
    const std::int64_t n = b.size();

    // One grain: a square gliding 220 -> 660 Hz mixed with noise.
    std::array<double, kGrain> grain {};
    FastOsc square { .table = shapes().squareWave.data() };
    for (int k = 0; k < kGrain; ++k) {
        const double osc = square.tick((1.0 + 2.0 * k / kGrain) * 220.0 / kFactoryRate);
        grain[static_cast<std::size_t>(k)] = 0.6 * osc + 0.4 * hitNoise(rng);
    }

    // Fragments of it, each at one of five rates, crushed to a few levels and thrown somewhere in
    // the field; some leave a gap after them.
    std::int64_t p = 0;
    for (int c = 0; p < n - kGrain; ++c) {
        const double rate = std::exp2(static_cast<double>(static_cast<int>(5.0 * rng.uniform()) - 2) / 2.0);
        const int length = glitchFragmentLength(c);
        const double steps = 4.0 + 12.0 * rng.uniform();
        const double angle = rng.uniform() * kHalfPi;
        const double level = std::exp(-static_cast<double>(p) / 28800.0);
        const double gl = std::cos(angle), gr = std::sin(angle);
        const std::int64_t count = std::min<std::int64_t>(length, n - p);
        for (std::int64_t k = 0; k < count; ++k) {
            const double x = grain[static_cast<std::size_t>(static_cast<std::int64_t>(rate * static_cast<double>(k)) % kGrain)];
            const double window = std::min(static_cast<double>(std::min<std::int64_t>(k, length - k)) / 24.0, 1.0);
            const double value = level * window * std::round(steps * x) / steps;
            b.left[static_cast<std::size_t>(p + k)] += value * gl;
            b.right[static_cast<std::size_t>(p + k)] += value * gr;
        }
        p += rng.uniform() < 0.3 ? length + length / 2 : length;
    }
    finishHit(zone, b, rng, kNoRoom, 10.0);
}

void tapeStop(SampleZone& zone, Rng& rng)
{
    static constexpr std::array<double, 3> kChord { 130.81, 164.81, 196.0 };   // C3 E3 G3
    static constexpr double kFlat = 0.9965402628278678;    // -6 cents
    static constexpr double kSharp = 1.0034717485095028;   // +6 cents
    static constexpr double kOtherSide = 0.5;
    HitBuffers b(76800);
    std::array<FastOsc, 6> voices;
    for (FastOsc& v : voices) {
        v.table = shapes().sawWave.data();
        v.phase = rng.uniform();
    }
    Svf left, right;
    for (std::int64_t i = 0; i < b.size(); ++i) {
        const double t = timeOf(i);
        // The speed: full for 0.3 s, then running down to a standstill at 1.5 s.
        const double speed = t < 0.3 ? 1.0 : std::max(0.0, 1.0 - std::pow((t - 0.3) / 1.2, 0.8));
        if (i % kControlBlock == 0) {
            left.setCutoff(200.0 + 5000.0 * speed * speed, 1.25);
            right.setCutoff(220.0 + 5000.0 * speed * speed, 1.25);
        }
        double flat = 0.0, sharp = 0.0;
        for (std::size_t j = 0; j < voices.size(); ++j) {
            const double detune = j < 3 ? kFlat : kSharp;
            const double x = voices[j].tick(std::max(detune * speed * kChord[j % 3], 1.0) / kFactoryRate);
            (j < 3 ? flat : sharp) += x;
        }
        // The flat chord sits left of centre and the sharp one right, each reaching the other
        // side at half its level: the two chords beat against each other, and hard-panned they
        // would put the channels in opposite phase for a good part of each beat.
        const double sumL = flat + kOtherSide * sharp;
        const double sumR = sharp + kOtherSide * flat;
        const double gain = (1.0 - std::exp(-t / 0.003)) * std::min(4.0 * speed, 1.0);
        b.left[static_cast<std::size_t>(i)] = gain * left.process(sumL).low;
        b.right[static_cast<std::size_t>(i)] = gain * right.process(sumR).low;
    }
    finishHit(zone, b, rng, kNoRoom, 20.0);
}

void thunder(SampleZone& zone, Rng& rng)
{
    constexpr int kRumblePoints = 30;
    constexpr double kRumbleSpacing = 8800.0;   // the 30 points span the whole 5.5 s once
    HitBuffers b(264000);
    const std::int64_t n = b.size();

    std::array<float, kRumblePoints> rumble {};
    for (float& r : rumble)
        r = static_cast<float>(hitNoise(rng));
    auto point = [&rumble](int k) { return rumble[static_cast<std::size_t>((k % kRumblePoints + kRumblePoints) % kRumblePoints)]; };

    Biquad lowL = Biquad::lowPass(180.0, 0.7);
    Biquad lowR = Biquad::lowPass(200.0, 0.7);
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = timeOf(i);
        const double q = static_cast<double>(i) / kRumbleSpacing;
        const int i0 = std::min(static_cast<int>(q), kRumblePoints - 1);
        const auto f = static_cast<float>(q - i0);
        const float v = catmullRom(point(i0 - 1), point(i0), point(i0 + 1), point(i0 + 2), f);
        const double env = std::exp(-t / 1.6) * (1.0 - std::exp(-4.0 * t)) * (0.6 + 0.4 * std::abs(v));
        b.left[static_cast<std::size_t>(i)] = 3.0 * env * lowL.process(hitNoise(rng));
        b.right[static_cast<std::size_t>(i)] = 3.0 * env * lowR.process(hitNoise(rng));
    }

    // Six crackles of band-passed noise in the first half second, each placed in the field.
    for (int c = 0; c < 6; ++c) {
        const std::int64_t start = nearest((0.05 + 0.5 * rng.uniform()) * kFactoryRate);
        const double centre = 600.0 + 1500.0 * rng.uniform();
        const double angle = rng.uniform() * kHalfPi;
        Biquad band = Biquad::bandPass(centre, 1.0);
        const std::int64_t count = std::min<std::int64_t>(7200, n - start);
        for (std::int64_t m = 0; m < count; ++m) {
            const double value = 0.6 * std::exp(-static_cast<double>(m) / 1440.0) * band.process(hitNoise(rng));
            b.left[static_cast<std::size_t>(start + m)] += value * std::cos(angle);
            b.right[static_cast<std::size_t>(start + m)] += value * std::sin(angle);
        }
    }
    finishHit(zone, b, rng, { .decaySeconds = 3.0, .size = 1.6, .wet = 0.4 }, 60.0);
}

} // namespace orrery::dsp::detail
