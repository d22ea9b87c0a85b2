// The scattered-event textures: a fixed number of short events (sine pings, chime strikes,
// vowel grains, ice cracks and groans), each mixed into one loop cycle per channel at a random
// place, wrapping at the loop end. The cycle is then tiled over the zone, so the loop is
// seamless by construction: nothing with state runs across the loop point.
#include "dsp/factory/textures/TextureRenderers.h"

#include "dsp/SinTable.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/LoopBuffer.h"
#include "dsp/factory/kit/ResonatorBanks.h"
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
constexpr double kMaxPingHz = 20160.0;
constexpr double kQuickAttack = 0.9591894571091382;   // exp(-1/24): a 24-sample attack
constexpr double kSoftAttack = 0.9793821813312401;    // exp(-1/48)

// The two loop cycles events are mixed into.
struct Cycles {
    std::vector<double> left, right;
    explicit Cycles(const Ctx& ctx) : left(cycleBuffer(ctx)), right(cycleBuffer(ctx)) {}
};

// A decaying sine ping of frequency hz and amplitude a, falling by 60 dB in decaySamples, with an
// exponential attack (attack^j fades out) and a glide that raises the pitch by glide x t (t in
// seconds), trunc(1.2 decaySamples) + 1 samples long, added into both loop cycles from position
// p on at angle theta. Pings go straight into the cycles: a buffer of their own per event would
// cost more (in memory first touched) than the ping itself. A steady ping (no glide) runs as a
// decaying complex phasor, a gliding one reads the table sine.
void addPing(Cycles& cycles, std::int64_t p, double theta, double hz, double a, double decaySamples, double attack,
             double glide)
{
    const auto n = static_cast<std::int64_t>(1.2 * decaySamples) + 1;
    const double r = std::exp(-6.907755 / decaySamples);
    const double toLeft = std::cos(theta), toRight = std::sin(theta);
    const auto size = static_cast<std::int64_t>(cycles.left.size());
    std::int64_t k = p % size;
    auto add = [&](double s) {
        cycles.left[static_cast<std::size_t>(k)] += s * toLeft;
        cycles.right[static_cast<std::size_t>(k)] += s * toRight;
        if (++k == size)
            k = 0;
    };
    double rise = 1.0;   // attack^j
    if (glide == 0.0) {
        const double w = 2.0 * std::numbers::pi * hz / kFactoryRate;
        const double tr = r * std::cos(w), ti = r * std::sin(w);
        double zr = a, zi = 0.0;   // a r^j e^(i w j): its imaginary part is the ping
        for (std::int64_t j = 0; j < n; ++j) {
            add(zi * (1.0 - rise));
            const double nr = zr * tr - zi * ti;
            zi = zr * ti + zi * tr;
            zr = nr;
            rise *= attack;
        }
        return;
    }
    double envelope = a;   // a r^j
    double phase = 0.0;
    for (std::int64_t j = 0; j < n; ++j) {
        add(envelope * (1.0 - rise) * fastSinCycles(phase));
        envelope *= r;
        rise *= attack;
        phase += hz * (1.0 + glide * static_cast<double>(j) / kFactoryRate) / kFactoryRate;
    }
}

std::int64_t positionIn(const Ctx& ctx, Rng& rng)
{
    return static_cast<std::int64_t>(rng.uniform() * static_cast<double>(ctx.loopLength));
}

void tileAndFinish(SampleZone& zone, const Ctx& ctx, Cycles& cycles, double fadeSamples, double highPassHz)
{
    tile(ctx, cycles.left, fadeSamples);
    tile(ctx, cycles.right, fadeSamples);
    finish(zone, ctx, cycles.left, cycles.right, highPassHz);
}

} // namespace

void crystalDust(SampleZone& zone, int root, Rng& rng)
{
    static constexpr std::array<int, 8> kHarmonics { 8, 10, 12, 15, 16, 20, 24, 18 };
    const Ctx ctx = pitchedCtx(zone, root, 0.5, 5.0);
    Cycles cycles(ctx);
    const std::int64_t count = 12 * ctx.loopLength / 48000;
    for (std::int64_t e = 0; e < count; ++e) {
        const double f = ctx.loopHz * kHarmonics[static_cast<std::size_t>(static_cast<int>(8.0 * rng.uniform()) % 8)];
        if (f > kMaxPingHz)
            continue;   // too high to sound: this ping takes no further draws
        const double decay = (0.25 + 0.3 * rng.uniform()) * kFactoryRate;
        const double a = 0.2 + 0.4 * rng.uniform();
        const std::int64_t p = positionIn(ctx, rng);
        const double theta = rng.uniform() * kHalfPi;
        addPing(cycles, p, theta, f, a, decay, kQuickAttack, 0.0);
    }
    tile(ctx, cycles.left, 14400.0);
    tile(ctx, cycles.right, 14400.0);
    std::vector<double>& left = cycles.left;
    std::vector<double>& right = cycles.right;

    // A whisper of the fundamental under the sparkle, in the middle.
    const double step = ctx.loopHz / kFactoryRate;
    double phase = 0.0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const double w = fadeIn(static_cast<std::int64_t>(i), 19200.0) * 0.08 * fastSinCycles(phase);
        left[i] += w;
        right[i] += w;
        phase = wrapPhase(phase + step);
    }
    finish(zone, ctx, left, right, 40.0);
}

void bubbles(SampleZone& zone, int, Rng& rng)
{
    const Ctx ctx = unpitchedCtx(zone, 0.3, 4.0);
    Cycles cycles(ctx);
    const std::int64_t count = 15 * ctx.loopLength / 48000;
    for (std::int64_t e = 0; e < count; ++e) {
        const double f = 350.0 * std::pow(7.0, rng.uniform());   // 350 .. 2450 Hz
        const double decay = (0.03 + 0.05 * rng.uniform()) * kFactoryRate;
        const double a = 0.3 + 0.7 * rng.uniform();
        const double glide = 8.0 + 10.0 * rng.uniform();   // the pitch rises as the bubble goes up
        const std::int64_t p = positionIn(ctx, rng);
        const double theta = rng.uniform() * kHalfPi;
        addPing(cycles, p, theta, f, a, decay, kSoftAttack, glide);
    }
    tileAndFinish(zone, ctx, cycles, 4800.0, 120.0);
}

void windChimes(SampleZone& zone, int root, Rng& rng)
{
    static constexpr std::array<int, 6> kScale { 0, 2, 4, 7, 9, 12 };   // pentatonic, semitones
    const Ctx ctx = pitchedCtx(zone, root, 0.5, 8.0);
    Cycles cycles(ctx);
    const std::int64_t count = static_cast<std::int64_t>(2.5 * static_cast<double>(ctx.loopLength) / 48000.0);
    for (std::int64_t e = 0; e < count; ++e) {
        const int degree = static_cast<int>(6.0 * rng.uniform()) % 6;
        const double base = ctx.loopHz * std::exp2(kScale[static_cast<std::size_t>(degree)] / 12.0);
        const double v = 0.3 + 0.7 * rng.uniform();
        const std::int64_t p = positionIn(ctx, rng);
        // Each chime hangs in its own place: the lowest on the left, the octave on the right.
        const double theta = (0.15 + 0.7 * degree / 5.0) * kHalfPi;
        // An aluminium tube: the fundamental and two inharmonic partials, the higher ones shorter.
        addPing(cycles, p, theta, base, v, 3.5 * kFactoryRate, kQuickAttack, 0.0);
        addPing(cycles, p, theta, 2.76 * base, 0.35 * v, 1.4 * kFactoryRate, kQuickAttack, 0.0);
        addPing(cycles, p, theta, 5.4 * base, 0.15 * v, 0.7 * kFactoryRate, kQuickAttack, 0.0);
    }
    tileAndFinish(zone, ctx, cycles, 9600.0, 40.0);
}

void granularBreath(SampleZone& zone, int, Rng& rng)
{
    const Ctx ctx = unpitchedCtx(zone, 0.4, 4.0);
    Cycles cycles(ctx);
    const std::int64_t count = 30 * ctx.loopLength / 48000;
    std::vector<double> grain;
    for (std::int64_t e = 0; e < count; ++e) {
        const auto t = static_cast<std::size_t>(nearest((0.06 + 0.2 * rng.uniform()) * kFactoryRate));
        FormantFilter vowel;   // a fresh grain starts with a silent filter
        const int v = std::clamp(static_cast<int>(5.0 * rng.uniform()) % 5, 0, 4);
        vowel.set(kVowels[2][v], 0.9 + 0.3 * rng.uniform(), 2.0);   // alto vowels, breathy bands
        grain.resize(t);
        for (std::size_t i = 0; i < t; ++i) {
            const double s = std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(t));
            grain[i] = s * s * vowel.process(signedDraw(rng));
        }
        const std::int64_t p = positionIn(ctx, rng);
        const double theta = rng.uniform() * kHalfPi;
        const double level = 0.4 + 0.6 * rng.uniform();
        addPanned(cycles.left, cycles.right, p, grain, level, theta);
    }
    tileAndFinish(zone, ctx, cycles, 9600.0, 150.0);
}

void iceField(SampleZone& zone, int, Rng& rng)
{
    const Ctx ctx = unpitchedCtx(zone, 0.4, 6.0);
    Cycles cycles(ctx);
    const std::int64_t count = 5 * ctx.loopLength / 48000;
    std::vector<double> crack;
    for (std::int64_t e = 0; e < count; ++e) {
        const auto n = static_cast<std::size_t>(nearest((0.05 + 0.08 * rng.uniform()) * kFactoryRate));
        const double f0 = 4000.0 + 4000.0 * rng.uniform();
        const double f1 = 200.0 + 300.0 * rng.uniform();
        // A dispersive zip: the pitch falls fast at first and slower later.
        crack.resize(n);
        double phase = 0.0;
        const double dn = static_cast<double>(n);
        for (std::size_t j = 0; j < n; ++j) {
            const double dj = static_cast<double>(j);
            crack[j] = std::exp(-4.0 * dj / dn) * (1.0 - std::exp(-dj / 20.0)) * fastSinCycles(phase);
            phase += f0 * std::pow(f1 / f0, std::sqrt(dj / dn)) / kFactoryRate;
        }
        const std::int64_t p = positionIn(ctx, rng);
        const double theta = rng.uniform() * kHalfPi;
        const double u = rng.uniform();
        addPanned(cycles.left, cycles.right, p, crack, 0.2 + 0.8 * u * u, theta);
    }

    // Two deep groans of the ice sheet, in the middle.
    constexpr std::size_t kGroan = 57600;   // 1.2 s
    std::vector<double> groan(kGroan);
    for (int g = 0; g < 2; ++g) {
        Biquad band = Biquad::bandPass(90.0 + 60.0 * rng.uniform(), 3.0);
        for (std::size_t j = 0; j < kGroan; ++j) {
            const double x = signedDraw(rng);
            groan[j] = 2.0 * std::sin(std::numbers::pi * static_cast<double>(j) / static_cast<double>(kGroan))
                     * band.process(x);
        }
        const std::int64_t p = positionIn(ctx, rng);
        addWrapped(cycles.left, p, groan, 0.8);
        addWrapped(cycles.right, p, groan, 0.8);
    }
    tileAndFinish(zone, ctx, cycles, 9600.0, 30.0);
}

} // namespace orrery::dsp::detail::textures
