// The resonator textures: an excitation that repeats exactly with the loop (sparse grains, noise
// drops, low-passed or gusting noise) rings tuned filters or strings. The resonators keep
// state across the loop point, so the processing runs through periodicProcessStereo: the
// loop is processed a second time from the state the first pass left, and that steady period
// becomes the loop. Each channel is one mono pass, left then right, each with fresh draws and
// its resonators detuned by the pass's ratio; where one body of air drives both channels (the
// drone's rumble, the wires' wind), its swell and part of its turbulence are shared.
#include "dsp/factory/textures/TextureRenderers.h"

#include "dsp/factory/Finishing.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/PeriodicRandom.h"
#include "dsp/factory/kit/WaveguideString.h"
#include "dsp/factory/textures/TextureUnit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace orrery::dsp::detail::textures {

namespace {

constexpr double kMaxResonatorHz = 21600.0;

// One pass: a channel's excitation and the per-sample process of its resonators.
struct Pass {
    std::vector<double> excitation;
    MonoProcess process;
};

// Makes the pass of detune ratio rho, drawing its excitation from the zone's generator.
using MakePass = std::function<Pass(double rho)>;

// Left pass, then right pass (their draws in that order), then both processed together: each
// channel's resonators see exactly what they would see alone.
void twoPasses(SampleZone& zone, const Ctx& ctx, double leftRatio, double rightRatio, const MakePass& makePass)
{
    Pass left = makePass(leftRatio);
    Pass right = makePass(rightRatio);
    periodicProcessStereo(left.excitation, right.excitation, { ctx.loopStart, ctx.loopLength },
                          [&](double inL, double inR, std::int64_t i, double& outL, double& outR) {
                              outL = left.process(inL, i);
                              outR = right.process(inR, i);
                          });
    finish(zone, ctx, left.excitation, right.excitation, 40.0);
}

// L draws into one loop of noise, exact in single precision.
std::vector<float> noiseCycle(const Ctx& ctx, Rng& rng)
{
    std::vector<float> noise(static_cast<std::size_t>(ctx.loopLength));
    for (float& w : noise)
        w = static_cast<float>(signedDraw(rng));
    return noise;
}

// The air that drives both channels of a texture blowing through one body of air: its slow swell
// (the wires' gusts, the drone's rumble) and half the amplitude of its turbulence are common to
// both, so the channels swell alike and never turn against each other (with a swell of its own,
// each channel would be louder than the other for as long as its gust lasts; with turbulence
// only of their own, the channels would as often turn against each other as not), while each
// still hears turbulence of its own. The left pass draws its noise and then the swell, the right
// pass only its own noise.
class SharedAir {
public:
    explicit SharedAir(int swellPoints) : points(swellPoints) {}

    struct Draw {
        std::vector<float> noise;
        const PeriodicRandom& swell;
    };

    Draw draw(const Ctx& ctx, Rng& rng)
    {
        std::vector<float> noise = noiseCycle(ctx, rng);
        if (!swell) {
            common = noise;
            swell.emplace(ctx.loopLength, points, rng);
        } else {
            for (std::size_t i = 0; i < noise.size(); ++i)
                noise[i] = static_cast<float>(kCommon * common[i] + kOwn * noise[i]);
        }
        return { std::move(noise), *swell };
    }

private:
    static constexpr double kCommon = 0.5;
    static constexpr double kOwn = 0.8660254037844386;   // sqrt(1 - 0.5^2): the same power as alone

    int points;
    std::optional<PeriodicRandom> swell;
    std::vector<float> common;
};

} // namespace

void tonalSand(SampleZone& zone, int root, Rng& rng)
{
    const Ctx ctx = pitchedCtx(zone, root, 1.0, 4.0);
    twoPasses(zone, ctx, 1.0, 1.0004, [&](double rho) {
        // Sparse grains: about 6 % of the samples carry a random impulse.
        std::vector<double> x = cycleBuffer(ctx);
        for (double& g : x) {
            if (rng.uniform() < 0.06) {
                const double s = signedDraw(rng);
                g = s * (0.3 + 0.7 * rng.uniform());
            }
        }
        tile(ctx, x, 14400.0);

        // Narrow band-passes (Q 90) on the first ten harmonics, the upper ones softer.
        std::vector<Biquad> bands;
        std::vector<double> gains;
        for (int k = 1; k <= 10; ++k) {
            const double f = rho * ctx.loopHz * k;
            if (f > kMaxResonatorHz)
                break;
            bands.push_back(Biquad::bandPass(f, 90.0));
            gains.push_back(1.0 / std::sqrt(static_cast<double>(k)));
        }
        return Pass { std::move(x), [bands = std::move(bands), gains = std::move(gains),
                                     hiss = Biquad::highPass(3000.0, 0.7)](double in, std::int64_t) mutable {
                          double sum = 0.0;
                          for (std::size_t k = 0; k < bands.size(); ++k)
                              sum += gains[k] * bands[k].process(in);
                          return 0.03 * hiss.process(in) + 3.0 * sum;
                      } };
    });
}

void rainOnMetal(SampleZone& zone, int root, Rng& rng)
{
    static constexpr std::array<double, 7> kModes { 1.0, 1.47, 2.09, 2.56, 3.37, 4.2, 5.1 };
    const Ctx ctx = pitchedCtx(zone, root, 1.5, 5.0);
    twoPasses(zone, ctx, 1.0, 1.003, [&](double rho) {
        // 40 drops a second: short noise bursts of 24 samples.
        std::vector<double> x = cycleBuffer(ctx);
        const std::int64_t count = 40 * ctx.loopLength / 48000;
        for (std::int64_t d = 0; d < count; ++d) {
            const auto p = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(ctx.loopLength));
            const double w = rng.uniform();
            const double a = w * w;
            for (int j = 0; j < 24; ++j) {
                const double s = signedDraw(rng);
                x[static_cast<std::size_t>((p + j) % ctx.loopLength)] += a * s * std::exp(-j / 6.0);
            }
        }
        tile(ctx, x, 24000.0);

        // The sheet's modes, the higher ones ringing shorter and softer.
        std::vector<Biquad> modes;
        for (double m : kModes) {
            const double f = rho * m * ctx.loopHz;
            if (f > kMaxResonatorHz)
                break;
            modes.push_back(Biquad::resonator(f, std::max(1.6 / std::sqrt(m), 0.001)));
        }
        return Pass { std::move(x), [modes = std::move(modes), ping = Biquad::highPass(5000.0, 0.7)](
                                         double in, std::int64_t) mutable {
                          double sum = 0.0;
                          for (std::size_t k = 0; k < modes.size(); ++k)
                              sum += 2.0 * modes[k].process(in) / (1.0 + 0.3 * static_cast<double>(k));
                          return 0.15 * ping.process(in) + sum;
                      } };
    });
}

void metallicDrone(SampleZone& zone, int root, Rng& rng)
{
    static constexpr std::array<double, 8> kModes { 1.0, 1.58, 2.31, 2.98, 3.62, 4.47, 5.9, 7.2 };
    const Ctx ctx = pitchedCtx(zone, root, 1.5, 6.0);
    // The rumbling air: noise through a one-pole low-pass at three times the fundamental.
    const double cornerHz = 3.0 * ctx.loopHz;
    const double c = 1.0 - std::exp(-2.0 * std::numbers::pi * (cornerHz >= 1.0 ? std::min(cornerHz, 23520.0) : 1.0)
                                    / kFactoryRate);
    SharedAir air(5);
    twoPasses(zone, ctx, 0.999, 1.001, [&](double rho) {
        const auto [noise, swell] = air.draw(ctx, rng);
        std::vector<double> x(static_cast<std::size_t>(ctx.totalLength));
        double lp = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            lp += c * (noise[i % noise.size()] - lp);
            const auto at = static_cast<std::int64_t>(i);
            x[i] = fadeIn(at, 48000.0) * lp * (0.6 + 0.4 * swell.at(at));
        }

        // Long-ringing metal modes (3 s each) and no direct noise.
        std::vector<Biquad> modes;
        for (double m : kModes) {
            const double f = rho * m * ctx.loopHz;
            if (f > kMaxResonatorHz)
                break;
            modes.push_back(Biquad::resonator(f, 3.0));
        }
        return Pass { std::move(x), [modes = std::move(modes)](double in, std::int64_t) mutable {
                          double sum = 0.0;
                          for (std::size_t k = 0; k < modes.size(); ++k)
                              sum += modes[k].process(in) / (1.0 + 0.4 * static_cast<double>(k));
                          return sum;
                      } };
    });
}

void singingWires(SampleZone& zone, int root, Rng& rng)
{
    const Ctx ctx = pitchedCtx(zone, root, 1.5, 6.0);
    SharedAir wind(7);
    twoPasses(zone, ctx, 1.0, 1.0008, [&](double rho) {
        const auto [noise, gusts] = wind.draw(ctx, rng);
        // Wind: noise low-passed at 2500 Hz, swelling and dying with the gusts.
        constexpr double kAir = 0.2790959537047836;   // 1 - exp(-2 pi 2500 / 48000)
        std::vector<double> x(static_cast<std::size_t>(ctx.totalLength));
        double lp = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            lp += kAir * (noise[i % noise.size()] - lp);
            const auto at = static_cast<std::int64_t>(i);
            const double gust = std::max(0.5 + 0.5 * gusts.at(at), 0.0);
            x[i] = fadeIn(at, 48000.0) * 0.02 * gust * gust * lp;
        }

        // Four wires at the fundamental, the fifth above, the octave and the twelfth.
        const StringParams params { .decay = 4.0, .brightness = 0.6, .dispersion = 0.0, .stages = 0, .tension = 0.0,
                                    .glideCents = 0.0, .glideMs = 80.0 };
        std::array<WaveguideString, 4> wires;
        const double ratios[4] = { 1.0, 1.5, 2.0, 3.0 };
        for (std::size_t k = 0; k < wires.size(); ++k)
            wires[k].init(rho * ctx.loopHz * ratios[k], params);
        return Pass { std::move(x), [wires = std::move(wires)](double in, std::int64_t) mutable {
                          const double a = wires[0].tick(in);
                          const double b = wires[1].tick(in);
                          const double c = wires[2].tick(in);
                          const double d = wires[3].tick(in);
                          return a + b / 1.5 + c * 0.5 + d / 2.5;
                      } };
    });
}

} // namespace orrery::dsp::detail::textures
