// Impacts, zaps, the sub drop and the reversed cymbal: modal metal (addModal) and table-sine
// FM and sweeps. t is the time in seconds.
#include "dsp/factory/hits/HitGenerators.h"

#include "dsp/SinTable.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/hits/HitTail.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/Modal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail {

namespace {

double timeOf(std::int64_t i) { return static_cast<double>(i) / kFactoryRate; }

// A phase in cycles advanced by hz for one sample and kept in [0, 1).
void advance(double& phase, double hz) { phase = wrapPhase(phase + hz / kFactoryRate); }

// The two FM zaps: a carrier at f whose phase a sine modulator at `modRatio` times f pushes by
// an index falling from `index` with time constant `indexTau`, while f dives from
// toHz + diveHz towards toHz with time constant `pitchTau`.
struct Zap {
    double index, indexTau;
    double toHz, diveHz, pitchTau;
    double modRatio;
    double levelTau;
    bool attack;        // a 0.5 ms rise against the click
    double rightGain;   // the right channel's level against the left
};

void renderZap(HitBuffers& b, const Zap& z)
{
    double pm = 0.0, pc = 0.0;
    for (std::int64_t i = 0; i < b.size(); ++i) {
        const double t = timeOf(i);
        const double m = fastSinCycles(pm);
        const double index = z.index * std::exp(-t / z.indexTau);
        const double q = wrapPhase(pc + index * m / (2.0 * std::numbers::pi));
        double y = fastSinCycles(q) * std::exp(-t / z.levelTau);
        if (z.attack)
            y *= 1.0 - std::exp(-t / 0.0005);
        b.left[static_cast<std::size_t>(i)] = y;
        b.right[static_cast<std::size_t>(i)] = z.rightGain * y;
        const double f = z.toHz + z.diveHz * std::exp(-t / z.pitchTau);
        advance(pm, z.modRatio * f);
        advance(pc, f);
    }
}

} // namespace

void impactBoom(SampleZone& zone, Rng& rng)
{
    HitBuffers b(216000);
    const std::int64_t n = b.size();
    double phase = 0.0, rumble = 0.0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = timeOf(i);
        const double body = softClip(1.6 * fastSinCycles(phase)) * std::exp(-t / 1.2) * (1.0 - std::exp(-t / 0.002));
        rumble += 0.1111348342196351 * (hitNoise(rng) - rumble);   // one pole at 900 Hz
        const double noise = std::exp(-t / 0.12) * rumble * 1.5;
        b.left[static_cast<std::size_t>(i)] = body + noise;
        b.right[static_cast<std::size_t>(i)] = body + 0.9 * noise;
        advance(phase, 30.0 + 28.0 * std::exp(-t / 0.3));   // 58 Hz falling towards 30 Hz
    }

    // Metal debris: twelve modes stepping up about 0.71 of the fundamental each.
    std::vector<Mode> modes;
    for (int j = 0; j < 12; ++j) {
        Mode m;
        m.ratio = 1.0 + 0.71 * j + 0.4 * rng.uniform();
        m.amp = 0.3 * rng.uniform();
        m.decay = 0.8 + rng.uniform();
        modes.push_back(m);
    }
    std::vector<double> debris(static_cast<std::size_t>(n), 0.0);
    const Strike strike { .brightness = 9000, .attackMs = 0.3, .noise = 0, .noiseDecayMs = 4, .noiseFreq = 3000, .noiseQ = 0.8 };
    addModal(debris.data(), n, 180.0, modes, strike, rng, 0.4);
    for (std::size_t i = 0; i < debris.size(); ++i) {
        b.left[i] += debris[i];
        b.right[i] += 0.8 * debris[i];
    }
    finishHit(zone, b, rng, { .decaySeconds = 3.5, .size = 1.5, .wet = 0.45 }, 40.0);
}

void metalImpact(SampleZone& zone, Rng& rng)
{
    HitBuffers b(168000);
    const Strike strike { .brightness = 10000, .attackMs = 0.3, .noise = 0.4, .noiseDecayMs = 6, .noiseFreq = 3000, .noiseQ = 0.8 };
    // Each channel its own sheet: 30 modes from 1 to 40 times 140 Hz, higher ones quieter and
    // shorter, every fourth a slowly beating pair.
    for (std::vector<double>* channel : { &b.left, &b.right }) {
        std::vector<Mode> modes;
        for (int j = 0; j < 30; ++j) {
            Mode m;
            m.ratio = std::exp(rng.uniform() * 3.6888794541139363);
            m.amp = (0.3 + 0.7 * rng.uniform()) / std::sqrt(m.ratio);
            m.decay = 2.5 / (0.5 + 0.2 * m.ratio);
            m.beat = j % 4 == 0 ? 0.8 : 0.0;
            modes.push_back(m);
        }
        addModal(channel->data(), b.size(), 140.0, modes, strike, rng, 1.0);
    }
    finishHit(zone, b, rng, { .decaySeconds = 2.5, .size = 1.2, .wet = 0.35 }, 40.0);
}

void laserZap(SampleZone& zone, Rng& rng)
{
    HitBuffers b(24000);
    renderZap(b, { .index = 2.5, .indexTau = 0.08, .toHz = 150, .diveHz = 4800, .pitchTau = 0.05, .modRatio = 1.5,
                   .levelTau = 0.15, .attack = true, .rightGain = 1.0 });
    finishHit(zone, b, rng, { .decaySeconds = 0.8, .size = 0.6, .wet = 0.2 }, 15.0);
}

void fmZap(SampleZone& zone, Rng& rng)
{
    HitBuffers b(28800);
    renderZap(b, { .index = 8, .indexTau = 0.05, .toHz = 80, .diveHz = 1500, .pitchTau = 0.03, .modRatio = 3.01,
                   .levelTau = 0.12, .attack = false, .rightGain = 0.9 });
    finishHit(zone, b, rng, { .decaySeconds = 0.9, .size = 0.6, .wet = 0.2 }, 15.0);
}

void subDrop(SampleZone& zone, Rng& rng)
{
    HitBuffers b(105600);
    double phase = 0.0;
    for (std::int64_t i = 0; i < b.size(); ++i) {
        const double t = timeOf(i);
        const double y = softClip(1.3 * fastSinCycles(phase)) * std::exp(-t) * (1.0 - std::exp(-t / 0.003));
        b.left[static_cast<std::size_t>(i)] = y;
        b.right[static_cast<std::size_t>(i)] = y;
        advance(phase, 28.0 + 90.0 * std::exp(-t / 0.45));   // 118 Hz falling towards 28 Hz
    }
    finishHit(zone, b, rng, kNoRoom, 40.0);
}

void reverseCymbal(SampleZone& zone, Rng& rng)
{
    HitBuffers b(144000);
    const std::int64_t n = b.size();
    const Strike strike { .brightness = 14000, .attackMs = 0.3, .noise = 0, .noiseDecayMs = 4, .noiseFreq = 3000, .noiseQ = 0.8 };
    // Each channel a crash of its own: 40 modes from 0.5 to 15 times 420 Hz and a hiss of
    // high-passed noise, then played backwards so it swells into its last sample.
    for (std::vector<double>* channel : { &b.left, &b.right }) {
        std::vector<Mode> modes;
        for (int j = 0; j < 40; ++j) {
            Mode m;
            m.ratio = std::exp(-0.6931471805599453 + rng.uniform() * 3.4011973816621555);
            m.amp = (0.2 + 0.8 * rng.uniform()) / std::sqrt(m.ratio);
            m.decay = 1.8 / (0.6 + 0.3 * m.ratio);
            modes.push_back(m);
        }
        addModal(channel->data(), n, 420.0, modes, strike, rng, 0.5);
        Biquad hiss = Biquad::highPass(2500.0, 0.7);
        for (std::int64_t i = 0; i < n; ++i)
            (*channel)[static_cast<std::size_t>(i)] += 0.5 * hiss.process(hitNoise(rng)) * std::exp(-timeOf(i) / 0.45);
        std::reverse(channel->begin(), channel->end());
    }
    finishHit(zone, b, rng, kNoRoom, 6.0);
}

} // namespace orrery::dsp::detail
