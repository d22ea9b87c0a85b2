// The noise-grain, wood and metal sounds: claps in a small room, crunching snow, shaker and
// cabasa grains, a struck woodblock, the two-square cowbell, triangle and cymbals as banks of
// struck modes, and the six-square hi-hat.
#include "dsp/factory/percussion/PercussionRenderers.h"

#include "dsp/factory/Finishing.h"
#include "dsp/factory/kit/BasicShapes.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/FastOsc.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/Modal.h"
#include "dsp/factory/kit/Reverb.h"
#include "dsp/factory/percussion/PercussionKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orrery::dsp::detail::percussion {

namespace {

constexpr double kNoBand = 0.0;   // addNoise without a band-pass (its Q is then unused)
constexpr double kNoHighPass = 0.0;

double bipolar(Rng& rng) noexcept { return 2.0 * rng.uniform() - 1.0; }

void finishMono(SampleZone& zone, std::vector<double>& buffer, double fadeMs)
{
    dcBlock(buffer);
    monoOutput(zone, buffer);
    finishOneShot(zone, fadeMs);
}

void finishStereo(SampleZone& zone, std::vector<double>& left, std::vector<double>& right)
{
    dcBlock(left);
    dcBlock(right);
    stereoOutput(zone, left, right);
    finishOneShot(zone, 15.0);
}

// One clap burst: where it starts and on which side.
struct ClapBurst {
    bool right;
    std::int64_t start;   // samples
    double decay;         // s
    double level;
};

// Four hands 9, 19 and 31 ms apart, each heard first on the left and 0.7 ms later on the
// right; the last one rings on.
constexpr ClapBurst kClapBursts[] = {
    { false, 0, 0.006, 0.8 },     { true, 34, 0.006, 0.8 },    { false, 432, 0.006, 0.8 },
    { true, 466, 0.006, 0.8 },    { false, 912, 0.006, 0.8 },  { true, 946, 0.006, 0.8 },
    { false, 1488, 0.12, 0.9 },   { true, 1522, 0.12, 0.9 },
};

const std::vector<Mode> kWoodblockModes { { 1.0, 1.0, 0.07, 0 }, { 2.48, 0.4, 0.04, 0 }, { 4.1, 0.15, 0.025, 0 } };
constexpr Strike kWoodblockStrike { .brightness = 9000, .attackMs = 0.15, .noise = 0.2, .noiseDecayMs = 1.5,
                                    .noiseFreq = 3000, .noiseQ = 0.8 };
constexpr Strike kTriangleStrike { .brightness = 15000, .attackMs = 0.1, .noise = 0.1, .noiseDecayMs = 1.0,
                                   .noiseFreq = 8000, .noiseQ = 0.8 };
// No noise burst: the cymbals' noise comes from their wash and sizzle layers.
constexpr Strike kCymbalStrike { .brightness = 14000, .attackMs = 0.1, .noise = 0, .noiseDecayMs = 4,
                                 .noiseFreq = 3000, .noiseQ = 0.8 };
const std::vector<Mode> kRideBellModes { { 1.0, 0.6, 2.5, 0 }, { 2.1, 0.3, 1.8, 0 }, { 3.2, 0.2, 1.2, 0 } };

// The six square oscillators of the hi-hat (Hz), each played 1.7 times higher.
constexpr std::array<double, 6> kHatHz { 205.3, 304.4, 369.6, 522.7, 540, 800 };
constexpr double kHatScale = 1.7;

struct CymbalSettings {
    std::int64_t length;
    double modeDecayScale;   // s: a mode at ratio r rings scale / (0.6 + 0.3 r)
    bool bell;
    double washDecay;        // s, time constant
    double washLevel;
    double washHighPassHz;
};
constexpr CymbalSettings kCrash { 168000, 1.8, false, 0.45, 0.5, 2500 };
constexpr CymbalSettings kRide { 192000, 2.5, true, 0.6, 0.15, 3500 };

} // namespace

void clap(SampleZone& zone, Rng& rng)
{
    constexpr std::size_t kLength = 43200;
    std::vector<double> left(kLength, 0.0), right(kLength, 0.0);
    for (const ClapBurst& b : kClapBursts)
        addNoise(b.right ? right : left, rng, b.start, b.decay, b.level, b.right ? 1250 : 1150, 1.4, kNoHighPass,
                 0.3);
    // The small room.
    Reverb room(0.6, 0.6, 7000, rng.next());
    for (std::size_t i = 0; i < kLength; ++i) {
        double wl = 0.0, wr = 0.0;
        room.process(left[i], right[i], wl, wr);
        left[i] += 0.25 * wl;
        right[i] += 0.25 * wr;
    }
    finishStereo(zone, left, right);
}

void snowCrunch(SampleZone& zone, Rng& rng)
{
    constexpr std::int64_t kLength = 48000;
    std::vector<double> left(kLength, 0.0), right(kLength, 0.0);
    // Micro-fractures: short resonant crackles at exponential waiting times, their rate
    // swelling within 30 ms and thinning out over the step; the phase of new grains ends
    // after 0.55 s.
    std::int64_t h = 0;
    while (h < 26400) {
        const double t = static_cast<double>(h) / kFactoryRate;
        const double rate = smoothstep(t / 0.03) * 2500.0 * std::exp(-t / 0.18) + 60.0;
        const double u1 = rng.uniform();
        const auto gap = static_cast<std::int64_t>(-std::log(std::max(u1, 1e-6)) / rate * kFactoryRate);
        const std::int64_t s = h + gap + 1;
        if (s >= kLength)
            break;
        const double g = std::exp(-4.0 * t) * (0.3 + 0.7 * rng.uniform());
        const double f = 1200.0 + 6000.0 * rng.uniform();
        const double q = 2.0 + 4.0 * rng.uniform();
        const std::int64_t m = nearest((0.0015 + 0.003 * rng.uniform()) * kFactoryRate);
        const double pan = rng.uniform();
        Biquad band = Biquad::bandPass(f, q);
        const double fallSamples = 0.3 * static_cast<double>(m);
        for (std::int64_t k = 0; k < m && s + k < kLength; ++k) {
            const double v = g * band.process(bipolar(rng)) * std::exp(-static_cast<double>(k) / fallSamples) * 2.5;
            left[static_cast<std::size_t>(s + k)] += v * (1.0 - 0.6 * pan);
            right[static_cast<std::size_t>(s + k)] += v * (0.4 + 0.6 * pan);
        }
        h = s;
    }
    // The low bed of compacting snow, the same on both sides.
    std::vector<double> bed(kLength, 0.0);
    addNoise(bed, rng, 0, 0.06, 0.6, 180, 0.7, kNoHighPass, 8);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kLength); ++i) {
        left[i] += bed[i];
        right[i] += bed[i];
    }
    finishStereo(zone, left, right);
}

void shaker(SampleZone& zone, Rng& rng)
{
    constexpr std::size_t kLength = 21600;
    std::vector<double> left(kLength, 0.0), right(kLength, 0.0);
    // Seeds hitting the gourd: sparse random impulses, densest about 30 ms in, each side
    // ringing through its own pair of gourd resonances.
    Biquad l1 = Biquad::bandPass(3200, 6), l2 = Biquad::bandPass(5700, 6);
    Biquad r1 = Biquad::bandPass(3400, 6), r2 = Biquad::bandPass(6100, 6);
    auto grain = [&rng](double e, double p) { return rng.uniform() < p ? e * bipolar(rng) : 0.0; };
    for (std::size_t i = 0; i < kLength; ++i) {
        const double t = static_cast<double>(i) / kFactoryRate;
        const double e = std::exp(-t / 0.09) * smoothstep(t / 0.03);
        const double p = 0.12 * e;
        const double xl = grain(e, p);
        const double xr = grain(e, p);
        left[i] = 4.0 * (l1.process(xl) + l2.process(xl));
        right[i] = 4.0 * (r1.process(xr) + r2.process(xr));
    }
    finishStereo(zone, left, right);
}

void cabasa(SampleZone& zone, Rng& rng)
{
    constexpr std::size_t kLength = 16800;
    std::vector<double> buffer(kLength, 0.0);
    // Bright scraped noise whose level jumps every 2.5 ms as the beads pass the ridges.
    Biquad highPass = Biquad::highPass(4000, 0.7);
    double c = 1.0;
    for (std::size_t i = 0; i < kLength; ++i) {
        const double t = static_cast<double>(i) / kFactoryRate;
        const double env = std::exp(-t / 0.07);
        if (i % 120 == 0)
            c = 0.3 + 0.7 * rng.uniform();
        const double r = smoothstep(t / 0.02);
        const double y = highPass.process(bipolar(rng));
        buffer[i] = env * r * c * y;
    }
    finishMono(zone, buffer, 10.0);
}

void woodblock(SampleZone& zone, Rng& rng)
{
    constexpr std::int64_t kLength = 16800;
    std::vector<double> buffer(static_cast<std::size_t>(kLength), 0.0);
    addModal(buffer.data(), kLength, 920, kWoodblockModes, kWoodblockStrike, rng, 1.0);
    finishMono(zone, buffer, 10.0);
}

void cowbell(SampleZone& zone, Rng& rng)
{
    constexpr std::size_t kLength = 38400;
    std::vector<double> buffer(kLength, 0.0);
    const float* square = shapes().squareWave.data();
    FastOsc a { .table = square, .phase = rng.uniform() };
    FastOsc b { .table = square, .phase = 0.0 };
    // Two detuned squares through a band-pass: a quick clank, then a slower ring.
    Biquad band = Biquad::bandPass(2600, 1.2);
    for (std::size_t i = 0; i < kLength; ++i) {
        const double t = static_cast<double>(i) / kFactoryRate;
        const double att = std::exp(-t / 0.0005);
        const float s = a.tick(540.0 / kFactoryRate) + b.tick(800.0 / kFactoryRate);
        const double y = band.process(s);
        buffer[i] = (1.0 - att) * (0.6 * std::exp(-t / 0.03) + 0.4 * std::exp(-4.0 * t)) * y;
    }
    finishMono(zone, buffer, 10.0);
}

void triangle(SampleZone& zone, Rng& rng)
{
    constexpr std::int64_t kLength = 168000;
    // Twelve inharmonic modes about half the fundamental apart, every third one beating.
    std::vector<Mode> modes(12);
    for (int i = 0; i < 12; ++i) {
        const double u1 = rng.uniform(), u2 = rng.uniform(), u3 = rng.uniform();
        modes[static_cast<std::size_t>(i)] = { .ratio = 1.0 + 0.53 * i + 0.3 * u1, .amp = 0.4 + 0.6 * u2,
                                               .decay = 2.2 + u3, .beat = i % 3 == 0 ? 1.1 : 0.0 };
    }
    std::vector<double> buffer(static_cast<std::size_t>(kLength), 0.0);
    addModal(buffer.data(), kLength, 1250, modes, kTriangleStrike, rng, 1.0);
    finishMono(zone, buffer, 10.0);
}

void hihat(SampleZone& zone, Rng& rng, double decay)
{
    const auto length = static_cast<std::size_t>(nearest((7.0 * decay + 0.05) * kFactoryRate));
    std::vector<double> buffer(length, 0.0);
    const float* square = shapes().squareWave.data();
    std::array<FastOsc, kHatHz.size()> osc {};
    for (FastOsc& o : osc)
        o = FastOsc { .table = square, .phase = rng.uniform() };
    std::array<double, kHatHz.size()> increment {};
    for (std::size_t k = 0; k < kHatHz.size(); ++k)
        increment[k] = kHatHz[k] * kHatScale / kFactoryRate;
    // The metallic cluster with some noise, kept only above about 7 kHz.
    Biquad band = Biquad::bandPass(10000, 1.0);
    Biquad highPass = Biquad::highPass(7000, 0.7);
    const double fall = std::exp(-1.0 / (decay * kFactoryRate));
    double env = 1.0;
    for (std::size_t i = 0; i < length; ++i) {
        double s = 0.0;
        for (std::size_t k = 0; k < osc.size(); ++k)
            s += osc[k].tick(increment[k]);
        const double v = 0.3 * s + 0.25 * bipolar(rng);
        const double y = highPass.process(band.process(v));
        buffer[i] = (1.0 - std::exp(-static_cast<double>(i) / 10.0)) * env * y;
        env *= fall;
    }
    finishMono(zone, buffer, 10.0);
}

void cymbal(SampleZone& zone, Rng& rng, bool ride)
{
    const CymbalSettings& c = ride ? kRide : kCrash;
    const auto length = static_cast<std::size_t>(c.length);
    std::vector<double> left(length, 0.0), right(length, 0.0);
    std::vector<Mode> modes(40);
    // Each side is its own draw of the same plate: forty modes spread log-evenly from half to
    // fifteen times 420 Hz, the high ones quieter and shorter.
    for (std::vector<double>* channel : { &left, &right }) {
        for (Mode& m : modes) {
            const double u1 = rng.uniform(), u2 = rng.uniform();
            const double ratio = std::exp(u1 * 3.4011973816621555 - 0.6931471805599453);
            m = { .ratio = ratio, .amp = (0.2 + 0.8 * u2) / std::sqrt(ratio),
                  .decay = c.modeDecayScale / (0.6 + 0.3 * ratio), .beat = 0.0 };
        }
        addModal(channel->data(), c.length, 420, modes, kCymbalStrike, rng, 0.5);
        if (c.bell)
            addModal(channel->data(), c.length, 620, kRideBellModes, kCymbalStrike, rng, 1.0);
        addNoise(*channel, rng, 0, c.washDecay, c.washLevel, kNoBand, 0.0, c.washHighPassHz, 0.5);   // wash
        addNoise(*channel, rng, 0, 0.02, 0.4, 6000, 0.8, kNoHighPass, 0.3);                        // sizzle
    }
    finishStereo(zone, left, right);
}

} // namespace orrery::dsp::detail::percussion
