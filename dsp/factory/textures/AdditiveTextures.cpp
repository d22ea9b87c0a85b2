// The additive textures: sine partials whose frequencies make a whole number of cycles per loop,
// with every slow modulation a function of the sample index modulo the loop length (or
// recomputed at a rate that divides it), so the loop repeats without a crossfade of its own.
#include "dsp/factory/textures/TextureRenderers.h"

#include "dsp/SinTable.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/PeriodicRandom.h"
#include "dsp/factory/kit/Svf.h"
#include "dsp/factory/textures/TextureUnit.h"
#include "dsp/filter/Vowels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail::textures {

namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;
constexpr double kMaxPartialHz = 20160.0;
constexpr double kMaxPlaceRadians = std::numbers::pi / 3.0;   // a spectral-choir harmonic's widest offset

} // namespace

void glassShimmer(SampleZone& zone, int root, Rng& rng)
{
    // Glassy partials: even harmonics and two bell-like inharmonic ones.
    static constexpr std::array<double, 10> kRatios { 2, 3, 4, 5, 6, 8, 10, 12, 2.76, 5.4 };
    const Ctx ctx = pitchedCtx(zone, root, 0.6, 5.0);
    const auto n = static_cast<std::size_t>(ctx.totalLength);
    std::vector<double> left(n, 0.0), right(n, 0.0);
    for (double r : kRatios) {
        const double hz = lock(ctx, ctx.loopHz * r);
        if (hz > kMaxPartialHz)
            continue;
        const int count = static_cast<int>(8.0 * rng.uniform()) + 6;
        const PeriodicRandom drift(ctx.loopLength, count, rng);
        const double theta = rng.uniform() * kHalfPi;
        double phase = rng.uniform();
        const double level = 0.3 / std::sqrt(r);
        const double toLeft = std::cos(theta), toRight = std::sin(theta);
        const double step = hz / kFactoryRate;
        for (std::size_t i = 0; i < n; ++i) {
            const auto at = static_cast<std::int64_t>(i);
            const double e = std::max(drift.at(at) + 0.3, 0.0);
            const double s = fadeIn(at, 24000.0) * level * e * e * fastSinCycles(phase);
            left[i] += s * toLeft;
            right[i] += s * toRight;
            phase += step;
            if (phase >= 1.0)
                phase -= 1.0;
        }
    }
    finish(zone, ctx, left, right, 40.0);
}

void spectralChoir(SampleZone& zone, int root, Rng& rng)
{
    // The vowels of the morph, as offsets into the alto group (a, e, i, o, u): a, o, u, e.
    static constexpr std::array<int, 4> kSequence { 0, 3, 4, 1 };
    constexpr int kSlots = 25;   // slot j sounds harmonic j; slot 0 draws but never sounds
    constexpr std::int64_t kEnvelopeBlock = 256;
    constexpr std::int64_t kGainBlock = 32;

    const Ctx ctx = pitchedCtx(zone, root, 1.0, 6.0);
    // Each harmonic has its own place in the field, given by time rather than level: both
    // channels carry it at the same level, the right one up to a sixth of a cycle ahead of or
    // behind the left. Placed by level, a zone leaned wherever its two or three loudest
    // harmonics (the formants' and, high up, the fundamental) happened to sit, by up to 6.5 dB;
    // placed by time it cannot lean, and its channels never come closer than 60 degrees to
    // opposite phase.
    std::array<double, kSlots> phase {}, lag {}, lead {};
    std::array<PeriodicRandom, kSlots> drift;
    for (int j = 0; j < kSlots; ++j) {
        phase[static_cast<std::size_t>(j)] = rng.uniform();
        const double half = (rng.uniform() - 0.5) * kMaxPlaceRadians;   // half the channels' offset
        lag[static_cast<std::size_t>(j)] = std::cos(half) * std::numbers::sqrt2 / 2.0;
        lead[static_cast<std::size_t>(j)] = std::sin(half) * std::numbers::sqrt2 / 2.0;
        drift[static_cast<std::size_t>(j)] = PeriodicRandom(ctx.loopLength, (j % 4) + 5, rng);
    }
    phase[0] = 0.0;   // slot 0 never sounds

    // The sounding harmonics, those below 20160 Hz (slots 1 .. top - 1), run as unit phasors
    // turned by a fixed step every sample, starting at their drawn phases; the others are
    // silent and never turn.
    std::size_t top = 1;
    while (top < kSlots && ctx.loopHz * static_cast<double>(top) < kMaxPartialHz)
        ++top;
    std::array<double, kSlots> re {}, im {}, turnRe {}, turnIm {};
    for (std::size_t j = 1; j < top; ++j) {
        const double start = 2.0 * std::numbers::pi * phase[j];
        re[j] = std::cos(start);
        im[j] = std::sin(start);
        const double step = 2.0 * std::numbers::pi * ctx.loopHz * static_cast<double>(j) / kFactoryRate;
        turnRe[j] = std::cos(step);
        turnIm[j] = std::sin(step);
    }

    std::array<double, kSlots> amp {}, inPhase {}, quadrature {};
    const auto n = static_cast<std::size_t>(ctx.totalLength);
    const double loop = static_cast<double>(ctx.loopLength);
    std::vector<double> left(n), right(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = static_cast<std::int64_t>(i);
        if (at % kEnvelopeBlock == 0) {
            // Where the morph stands: a at the loop's multiples, e half-way, a again at the end.
            const double cycle = static_cast<double>(at % ctx.loopLength) / loop;
            const double m = std::clamp(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * cycle), 0.0, 1.0) * 3.0;
            const int v = std::min(static_cast<int>(m), 2);
            const double t = m - v;
            const double s = t * t * (3.0 - 2.0 * t);
            const Vowel& a = kVowels[2][kSequence[static_cast<std::size_t>(v)]];
            const Vowel& b = kVowels[2][kSequence[static_cast<std::size_t>(v + 1)]];
            double freq[5], width[5], gain[5];
            for (int k = 0; k < 5; ++k) {
                freq[k] = a.freq[k] * std::pow(b.freq[k] / a.freq[k], s);
                width[k] = a.bandwidth[k] + s * (b.bandwidth[k] - a.bandwidth[k]);
                gain[k] = std::pow(10.0, (a.gainDb[k] + s * (b.gainDb[k] - a.gainDb[k])) / 20.0);
            }
            for (int j = 1; j < kSlots; ++j) {
                const double hz = ctx.loopHz * j;
                double sum = 0.0;
                if (hz < kMaxPartialHz) {
                    for (int k = 0; k < 5; ++k) {
                        const double d = (hz - freq[k]) / (0.5 * width[k]);
                        sum += gain[k] / std::sqrt(1.0 + d * d);
                    }
                }
                amp[static_cast<std::size_t>(j)] = hz < kMaxPartialHz ? sum / std::sqrt(static_cast<double>(j)) : 0.0;
            }
        }
        if (at % kGainBlock == 0) {
            for (std::size_t j = 1; j < kSlots; ++j) {
                const double a = amp[j] * (0.6 + 0.4 * drift[j].at(at));
                inPhase[j] = a * lag[j];
                quadrature[j] = a * lead[j];
            }
        }
        // Left sin(phase - half), right sin(phase + half), from the phasor's sine and cosine.
        // Four partial sums per channel, so the additions do not wait on one another.
        double sumL[4] = {}, sumR[4] = {};
        for (std::size_t j = 1; j < top; ++j) {
            sumL[j & 3] += im[j] * inPhase[j] - re[j] * quadrature[j];
            sumR[j & 3] += im[j] * inPhase[j] + re[j] * quadrature[j];
        }
        for (std::size_t j = 1; j < top; ++j) {
            const double r = re[j] * turnRe[j] - im[j] * turnIm[j];
            im[j] = re[j] * turnIm[j] + im[j] * turnRe[j];
            re[j] = r;
        }
        const double w = fadeIn(at, 38400.0);
        left[i] = w * ((sumL[0] + sumL[1]) + (sumL[2] + sumL[3]));
        right[i] = w * ((sumR[0] + sumR[1]) + (sumR[2] + sumR[3]));
    }
    finish(zone, ctx, left, right, 40.0);
}

void deepSpace(SampleZone& zone, int root, Rng& rng)
{
    struct Voice {
        double hz, amplitude, pan, startPhase;
    };
    const Ctx ctx = pitchedCtx(zone, root, 1.0, 6.0);
    // A sub drone whose first two voices beat at 1/3 Hz (two beats per 6 s loop).
    const Voice voices[5] = {
        { ctx.loopHz, 1.0, 0.3, 0.0 },
        { lock(ctx, ctx.loopHz + 0.35), 0.8, 0.7, 0.3 },
        { lock(ctx, 2.0 * ctx.loopHz), 0.35, 0.5, 0.1 },
        { lock(ctx, 3.0 * ctx.loopHz - 0.2), 0.18, 0.2, 0.6 },
        { lock(ctx, 1.5 * ctx.loopHz), 0.25, 0.8, 0.2 },
    };
    double toLeft[5], toRight[5];
    for (int k = 0; k < 5; ++k) {
        toLeft[k] = std::cos(voices[k].pan * kHalfPi);
        toRight[k] = std::sin(voices[k].pan * kHalfPi);
    }

    // The nebula: two noises through resonant band-passes drifting around the second octave.
    const auto l = static_cast<std::size_t>(ctx.loopLength);
    std::vector<float> noiseA(l), noiseB(l);
    for (float& x : noiseA)
        x = static_cast<float>(signedDraw(rng));
    for (float& x : noiseB)
        x = static_cast<float>(signedDraw(rng));
    const PeriodicRandom drift(ctx.loopLength, 4, rng);
    constexpr double kDamping = 0.25;   // Q 4
    Svf a, b;

    const auto n = static_cast<std::size_t>(ctx.totalLength);
    std::vector<double> left(n), right(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = static_cast<std::int64_t>(i);
        if (at % 16 == 0) {
            const double fc = 4.0 * ctx.loopHz * std::exp2(1.5 * drift.at(at));
            a.setCutoff(fc, kDamping);
            b.setCutoff(1.1 * fc, kDamping);
        }
        const double bandA = a.process(noiseA[i % l]).band;
        const double bandB = b.process(noiseB[i % l]).band;
        double sumL = 0.0, sumR = 0.0;
        for (int k = 0; k < 5; ++k) {
            const Voice& v = voices[k];
            const double y = v.amplitude
                           * fastSinCycles(wrapPhase(v.startPhase + v.hz * static_cast<double>(i) / kFactoryRate));
            sumL += y * toLeft[k];
            sumR += y * toRight[k];
        }
        const double w = fadeIn(at, 43200.0);
        left[i] = w * (0.4 * bandA + sumL);
        right[i] = w * (0.4 * bandB + sumR);
    }
    finish(zone, ctx, left, right, 25.0);
}

} // namespace orrery::dsp::detail::textures
