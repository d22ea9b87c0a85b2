// The Noise sources (coloured noise and noise scenes): source indices 119 to 127. Each is one
// unpitched, seamlessly looping stereo zone: a pre-roll, a loop whose length is the period of
// the source's noise (a multiple of 64 samples) and 0.2 s of tail.
//
// Every renderer follows one frame. Event buffers (crackles, drops) are drawn first and summed
// into one loop-length buffer per channel. Then each channel draws one period of white noise,
// tiles it over the whole zone and draws its slow modulators; the two channels' per-sample
// processes then run through periodicProcessStereo, so filter memories wrap with the loop
// too. A 150 ms smoothstep brings the bed in and finishLoop bakes a 256-sample crossfade and
// the tail. Since the noise, the modulators and the events all repeat with the loop, the loop
// is seamless by construction.
// The order of draws is part of each source's sound: change it and the source renders anew.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/kit/Kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace orrery::dsp::detail {

namespace {

constexpr std::int64_t kTailSamples = 9600;   // 0.2 s after the loop end
constexpr double kFadeInSamples = 7200.0;     // 150 ms

// The layout of one zone: loop [start, start + period), `total` samples in all.
struct NoiseLayout {
    std::int64_t start;
    std::int64_t period;   // a multiple of 64: also the period of the noise, events and modulators
    std::int64_t total;
};

NoiseLayout layoutOf(double startSeconds, double periodSeconds)
{
    const std::int64_t s = nearest(startSeconds * kFactoryRate);
    const std::int64_t p = nearest(periodSeconds * kFactoryRate) / 64 * 64;
    return { s, p, s + p + kTailSamples };
}

double bipolar(Rng& rng) { return 2.0 * rng.uniform() - 1.0; }

// The two event buffers of a source with crackles or drops; all zero for the others.
struct Events {
    std::vector<double> left, right;
    explicit Events(std::int64_t period)
        : left(static_cast<std::size_t>(period), 0.0), right(static_cast<std::size_t>(period), 0.0)
    {
    }
};

// Makes the per-sample process of one channel (0 left, 1 right), drawing its modulators from
// the generator right after the channel's noise; without one the noise stays as it is.
using ChannelProcess = std::function<MonoProcess(int channel, Rng& rng)>;

void renderBed(SampleZone& zone, Rng& rng, const NoiseLayout& layout, const ChannelProcess& makeProcess)
{
    const std::int64_t p = layout.period;
    const auto t = static_cast<std::size_t>(layout.total);
    std::vector<double> channels[2];
    MonoProcess processes[2];
    std::vector<float> noise(static_cast<std::size_t>(p));
    for (int c = 0; c < 2; ++c) {
        for (float& w : noise)
            w = static_cast<float>(bipolar(rng));
        std::vector<double>& x = channels[c];
        x.resize(t);
        for (std::size_t i = 0; i < t; ++i)
            x[i] = noise[i % static_cast<std::size_t>(p)];
        if (makeProcess)
            processes[c] = makeProcess(c, rng);
    }
    // Both channels in one periodic pass: each channel's process sees exactly what it would see
    // alone.
    if (processes[0] && processes[1]) {
        periodicProcessStereo(channels[0], channels[1], { layout.start, p },
                              [&processes](double inL, double inR, std::int64_t i, double& outL, double& outR) {
                                  outL = processes[0](inL, i);
                                  outR = processes[1](inR, i);
                              });
    }

    for (std::vector<double>& x : channels)
        for (std::size_t i = 0; i < t && i < static_cast<std::size_t>(kFadeInSamples); ++i)
            x[i] *= smoothstep(static_cast<double>(i) / kFadeInSamples);

    zone.left.assign(channels[0].begin(), channels[0].end());
    zone.right.assign(channels[1].begin(), channels[1].end());
    finishLoop(zone, layout.start, layout.start + p, 256, false, 0.2);
}

// ---- the renderers ---------------------------------------------------------------------------

void white(SampleZone& zone, Rng& rng)
{
    renderBed(zone, rng, layoutOf(0.2, 4.0), {});
}

void pink(SampleZone& zone, Rng& rng)
{
    renderBed(zone, rng, layoutOf(0.5, 4.0), [](int, Rng&) -> MonoProcess {
        // Seven first-order terms whose sum falls by 3 dB per octave across the audio band.
        return [b = std::array<double, 7> {}](double x, std::int64_t) mutable {
            b[0] = 0.99886 * b[0] + 0.0555179 * x;
            b[1] = 0.99332 * b[1] + 0.0750759 * x;
            b[2] = 0.969 * b[2] + 0.153852 * x;
            b[3] = 0.8665 * b[3] + 0.3104856 * x;
            b[4] = 0.55 * b[4] + 0.5329522 * x;
            b[5] = -0.7616 * b[5] - 0.016898 * x;
            const double y = 0.11 * (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362 * x);
            b[6] = 0.115926 * x;
            return y;
        };
    });
}

void brown(SampleZone& zone, Rng& rng)
{
    renderBed(zone, rng, layoutOf(0.6, 4.0), [](int, Rng&) -> MonoProcess {
        // A leaky integrator, its offset and sub-audio drift taken out below 18 Hz.
        return [v = 0.0, cut = Biquad::highPass(18.0, 0.7)](double x, std::int64_t) mutable {
            v = 0.997 * v + 0.06 * x;
            return cut.process(v);
        };
    });
}

void vinyl(SampleZone& zone, Rng& rng)
{
    const NoiseLayout layout = layoutOf(0.5, 5.4);
    const std::int64_t p = layout.period;
    Events events(p);
    const std::int64_t count = p * 35 / 48000;   // 35 crackles a second
    std::vector<double> click;
    for (std::int64_t e = 0; e < count; ++e) {
        const double position = rng.uniform();
        const double u2 = rng.uniform();
        const double amplitude = u2 * u2 * u2;
        const double loudness = rng.uniform() < 0.03 ? 4.0 : 1.0;   // now and then a pop
        const auto n = static_cast<int>(40.0 * rng.uniform()) + 8;
        click.resize(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j)
            click[static_cast<std::size_t>(j)] = std::exp(-j / (n / 4.0)) * ((amplitude * loudness) * bipolar(rng));
        const double pan = rng.uniform();
        const auto at = static_cast<std::int64_t>(position * static_cast<double>(p));
        addWrapped(events.left, at, click, (1.0 - pan) * 0.4 + 0.6);
        addWrapped(events.right, at, click, pan * 0.4 + 0.6);
    }
    // The platter's once-a-turn thump, moved to a whole number of turns per loop.
    const double platterHz = snapToLoop(0.5556, p);

    renderBed(zone, rng, layout, [&events, platterHz, p](int channel, Rng&) -> MonoProcess {
        const std::vector<double>& crackles = channel == 0 ? events.left : events.right;
        return [&crackles, platterHz, p, hiss = Biquad::highPass(3000.0, 0.7), rumble = Biquad::lowPass(35.0, 0.7),
                crackle = Biquad::bandPass(2500.0, 0.6)](double x, std::int64_t i) mutable {
            const double h = hiss.process(x);
            const double r = rumble.process(x);
            const double c = crackle.process(crackles[static_cast<std::size_t>(i % p)]);
            const double thump = 0.05 * fastSinCycles(platterHz * static_cast<double>(i) / kFactoryRate);
            return 1.2 * c + ((0.05 * h + 0.6 * r) + 0.2 * thump);
        };
    });
}

void wind(SampleZone& zone, Rng& rng)
{
    const NoiseLayout layout = layoutOf(0.8, 8.0);
    renderBed(zone, rng, layout, [p = layout.period](int, Rng& r) -> MonoProcess {
        PeriodicRandom gust(p, 7, r);
        PeriodicRandom whistle(p, 5, r);
        // A: the broad body of the wind, opening with each gust; B: the narrow whistle.
        constexpr double kBody = 1.1111111111111112;      // Q 0.9
        constexpr double kWhistle = 0.05555555555555555;  // Q 18
        return [gust = std::move(gust), whistle = std::move(whistle), air = Biquad::lowPass(2500.0, 0.7), body = Svf {},
                whistling = Svf {}](double x, std::int64_t i) mutable {
            const double t = 0.5 * gust.at(i) + 0.5;
            if (i % 16 == 0) {
                body.setCutoff(250.0 + 900.0 * t * t, kBody);
                whistling.setCutoff(700.0 + 500.0 * whistle.at(i), kWhistle);
            }
            const double q = air.process(x);
            const double a = body.process(q).band;
            const double b = whistling.process(q).band;
            return 1.5 * (a * (0.9 * t + 0.3) + t * (t * (0.12 * b)));
        };
    });
}

void ocean(SampleZone& zone, Rng& rng)
{
    const NoiseLayout layout = layoutOf(0.8, 8.0);
    renderBed(zone, rng, layout, [p = layout.period](int channel, Rng& r) -> MonoProcess {
        PeriodicRandom swell(p, 6, r);
        // The right channel's waves break 0.18 of a cycle earlier than the left's.
        const double offset = channel == 0 ? 0.0 : 0.18;
        constexpr double kDamping = 1.6666666666666667;   // Q 0.6
        return [swell = std::move(swell), offset, svf = Svf {}, spray = Biquad::highPass(4000.0, 0.7)](
                   double x, std::int64_t i) mutable {
            const double c = wrapPhase(0.125 * static_cast<double>(i) / kFactoryRate + offset);   // one wave per 8 s
            // The wave builds for 65 % of the cycle, then crashes and washes out.
            double e = c < 0.65 ? (c / 0.65) * (c / 0.65) : std::exp(-7.0 * (c - 0.65));
            e *= 0.15 * swell.at(i) + 0.85;
            const double v = std::clamp(e, 0.0, 1.2);
            if (i % 16 == 0)
                svf.setCutoff(200.0 + 3500.0 * v * v, kDamping);
            const double low = svf.process(x).low;
            const double h = spray.process(x);
            return low * (v + 0.15) + v * (v * (0.08 * h));
        };
    });
}

void rain(SampleZone& zone, Rng& rng)
{
    const NoiseLayout layout = layoutOf(0.4, 5.0);
    const std::int64_t p = layout.period;
    Events events(p);
    const std::int64_t count = p * 500 / 48000;   // 500 drops a second
    std::vector<double> drop;
    for (std::int64_t d = 0; d < count; ++d) {
        const double hz = 1500.0 + 4500.0 * rng.uniform();
        const auto n = static_cast<int>(200.0 * rng.uniform()) + 60;
        const double u3 = rng.uniform();
        const double loudness = rng.uniform() < 0.02 ? 3.0 : 1.0;
        const double amplitude = u3 * u3 * loudness;
        drop.resize(static_cast<std::size_t>(n));
        // A decaying sine whose pitch rises by 60 % over the drop.
        double phase = 0.0;
        for (int j = 0; j < n; ++j) {
            drop[static_cast<std::size_t>(j)] = (amplitude * std::exp(-j / (0.2 * n))) * fastSinCycles(phase);
            phase += hz * (0.6 * j / n + 1.0) / kFactoryRate;
        }
        const auto at = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(p));
        const double pan = rng.uniform();
        addWrapped(events.left, at, drop, 1.0 - 0.7 * pan);
        addWrapped(events.right, at, drop, 0.3 + 0.7 * pan);
    }

    renderBed(zone, rng, layout, [&events, p](int channel, Rng&) -> MonoProcess {
        const std::vector<double>& drops = channel == 0 ? events.left : events.right;
        return [&drops, p, hiss = Biquad::bandPass(5000.0, 0.5), bed = Biquad::lowPass(400.0, 0.7)](
                   double x, std::int64_t i) mutable {
            return 0.5 * drops[static_cast<std::size_t>(i % p)] + (0.25 * hiss.process(x) + 0.1 * bed.process(x));
        };
    });
}

void fire(SampleZone& zone, Rng& rng)
{
    const NoiseLayout layout = layoutOf(0.5, 5.0);
    const std::int64_t p = layout.period;
    Events events(p);
    const std::int64_t count = p * 25 / 48000;   // 25 crackles a second
    std::vector<double> crackle;
    for (std::int64_t e = 0; e < count; ++e) {
        const auto n = static_cast<int>(300.0 * rng.uniform()) + 30;
        const double amplitude = std::pow(rng.uniform(), 2.5);
        Biquad ring = Biquad::bandPass(800.0 + 4000.0 * rng.uniform(), 3.0);
        crackle.resize(static_cast<std::size_t>(n));
        // A sharp snap (the first three samples) ringing in a band.
        for (int j = 0; j < n; ++j) {
            const double b = bipolar(rng);
            const double y = ring.process(j < 3 ? 4.0 * b : 0.3 * b);
            crackle[static_cast<std::size_t>(j)] = std::exp(-j / (n / 4.0)) * (2.0 * amplitude * y);
        }
        const auto at = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(p));
        const double pan = rng.uniform();
        addWrapped(events.left, at, crackle, 1.0 - 0.6 * pan);
        addWrapped(events.right, at, crackle, 0.4 + 0.6 * pan);
    }

    renderBed(zone, rng, layout, [&events, p](int channel, Rng& r) -> MonoProcess {
        const std::vector<double>& crackles = channel == 0 ? events.left : events.right;
        PeriodicRandom flicker(p, 60, r);   // twelve control points a second
        return [&crackles, p, flicker = std::move(flicker), roar = Biquad::lowPass(320.0, 0.8)](
                   double x, std::int64_t i) mutable {
            return (0.9 * roar.process(x)) * (0.4 * flicker.at(i) + 0.6) + crackles[static_cast<std::size_t>(i % p)];
        };
    });
}

void tapeHiss(SampleZone& zone, Rng& rng)
{
    renderBed(zone, rng, layoutOf(0.3, 4.0), [](int, Rng&) -> MonoProcess {
        return [cut = Biquad::highPass(1200.0, 0.6), presence = Biquad::peaking(6000.0, 0.8, 6.0),
                top = Biquad::lowPass(14000.0, 0.7)](double x, std::int64_t i) mutable {
            const double r = top.process(presence.process(cut.process(x)));
            // One slow wow cycle per 4 s loop.
            return r * (1.0 + 0.06 * fastSinCycles(0.25 * static_cast<double>(i) / kFactoryRate));
        };
    });
}

using NoiseRenderer = void (*)(SampleZone&, Rng&);

struct NoiseRow {
    const char* shortId;
    const char* name;
    const char* description;
    NoiseRenderer render;
};

constexpr NoiseRow kNoiseRows[] = {
    { "noise/white", "White Noise", "Flat-spectrum stereo white noise, seamless loop.", white },
    { "noise/pink", "Pink Noise", "Equal energy per octave: soft, natural hiss.", pink },
    { "noise/brown", "Brown Noise", "Deep rumbling Brownian noise.", brown },
    { "noise/vinyl", "Vinyl Crackle", "Dusty record: crackles, pops, hiss and platter rumble.", vinyl },
    { "noise/wind", "Wind", "Gusting wind with an eerie whistle.", wind },
    { "noise/ocean", "Ocean Waves", "Waves building, crashing and washing out (stereo).", ocean },
    { "noise/rain", "Rain", "Steady rain: thousands of droplets over a soft bed.", rain },
    { "noise/fire", "Campfire", "Crackling fire with a soft roaring body.", fire },
    { "noise/tape_hiss", "Tape Hiss", "Analogue tape hiss with subtle wow.", tapeHiss },
};

// One zone over all keys and velocities; the renderer needs neither the root nor the layer.
void add(std::vector<FactoryDef>& defs, const NoiseRow& row)
{
    ZoneRenderer render = [f = row.render](SampleZone& zone, int, int, Rng& rng) { f(zone, rng); };
    defs.push_back(makePlannedDef({ .shortId = row.shortId, .name = row.name, .plan = kSingleZone,
                                    .description = row.description },
                                  "Noise", std::move(render)));
}

} // namespace

void registerNoise(std::vector<FactoryDef>& defs)
{
    for (const NoiseRow& row : kNoiseRows)
        add(defs, row);
}

} // namespace orrery::dsp::detail
