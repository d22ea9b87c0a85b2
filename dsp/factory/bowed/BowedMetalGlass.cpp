#include "dsp/factory/bowed/BowedMetalGlass.h"

#include "dsp/SinTable.h"
#include "dsp/factory/Finishing.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/BasicShapes.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/FastOsc.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/PeriodicRandom.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail {

namespace {

constexpr std::int64_t kLoopEnd = kBowedLoopStart + kBowedLoopLength;
constexpr std::int64_t kSeamCrossfade = 256;
constexpr double kTailSeconds = 0.2;
constexpr double kHighestPartialHz = 21600.0;

// The plate's left and right resonators sit this far (a fraction of the mode's frequency) below
// and above each mode, so the two channels ring apart, but never further than a third of the
// mode's bandwidth: the bow drives each mode at its own frequency, and resonators further off it
// answer that drive turned against each other (beyond half a bandwidth each, the two channels
// cancel in a mono sum). Within a third, the channels stay less than 70 degrees apart there.
constexpr double kPlateDetune = 0.002;
constexpr double kMaxDetuneBandwidths = 1.0 / 3.0;

// The -3 dB bandwidth in Hz of a resonator that falls by 60 dB in decaySeconds.
double resonanceBandwidthHz(double decaySeconds) { return 6.907755 / (std::numbers::pi * decaySeconds); }

std::vector<double> noiseTable(Rng& rng)
{
    std::vector<double> table(static_cast<std::size_t>(kBowedLoopLength));
    for (double& x : table)
        x = 2.0 * rng.uniform() - 1.0;
    return table;
}

// The zone's pitch locked to whole cycles per loop; fineCents keeps the difference.
double loopLockedNote(SampleZone& zone, int root)
{
    const double f0 = noteHz(root);
    const double f = snapToLoop(f0, kBowedLoopLength);
    zone.fineCents = centsAbove(f, f0);
    return f;
}

void store(SampleZone& zone, const std::vector<double>& left, const std::vector<double>& right)
{
    const std::size_t n = std::min(left.size(), right.size());
    zone.left.assign(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n));
    zone.right.assign(right.begin(), right.begin() + static_cast<std::ptrdiff_t>(n));
    finishLoop(zone, kBowedLoopStart, kLoopEnd, kSeamCrossfade, false, kTailSeconds);
}

} // namespace

void renderBowedMetal(SampleZone& zone, int root, Rng& rng)
{
    static constexpr std::array<double, 8> kRatios { 1.0, 1.58, 2.31, 3.12, 3.94, 4.83, 6.1, 7.3 };
    static constexpr std::array<double, 8> kGains { 1.0, 0.7, 0.55, 0.45, 0.35, 0.3, 0.22, 0.15 };
    constexpr double kFrictionPole = 0.32476809334422274;   // one pole at 3 kHz

    const double f = loopLockedNote(zone, root);
    const std::vector<double> noise = noiseTable(rng);
    const PeriodicRandom pressure(kBowedLoopLength, 9, rng);

    // The bow: a saw at the note and friction noise, swelling in over 0.9 s with a slowly
    // changing pressure.
    FastOsc saw { .table = shapes().sawWave.data() };
    const auto size = static_cast<std::size_t>(kBowedRenderLength);
    std::vector<double> left(size), right(size);
    double lp = 0.0;
    for (std::int64_t i = 0; i < kBowedRenderLength; ++i) {
        const std::int64_t k = i % kBowedLoopLength;
        lp += kFrictionPole * (noise[static_cast<std::size_t>(k)] - lp);
        const double env = smoothstep(static_cast<double>(i) / kFactoryRate / 0.9);
        const double s = saw.tick(f / kFactoryRate);
        left[static_cast<std::size_t>(i)] = (0.25 * s + 0.6 * lp) * env * (0.7 + 0.3 * pressure.at(k));
    }
    // Both channels start from the same excitation; their modes differ.
    right = left;

    struct ModePair {
        Biquad left, right;
        double gain;
    };
    std::vector<ModePair> modes;
    for (std::size_t j = 0; j < kRatios.size(); ++j) {
        const double hz = f * kRatios[j];
        if (hz > kHighestPartialHz)
            break;
        const double decay = std::max(3.0 / (1.0 + 0.2 * static_cast<double>(j)), 0.001);
        const double detune = std::min(kPlateDetune, kMaxDetuneBandwidths * resonanceBandwidthHz(decay) / hz);
        modes.push_back({ Biquad::resonator(hz * (1.0 - detune), decay), Biquad::resonator(hz * (1.0 + detune), decay),
                          kGains[j] });
    }
    periodicProcessStereo(left, right, { kBowedLoopStart, kBowedLoopLength },
                          [&modes](double inL, double inR, std::int64_t, double& outL, double& outR) {
                              double l = 0.0, r = 0.0;
                              for (ModePair& m : modes) {
                                  l += m.gain * m.left.process(inL);
                                  r += m.gain * m.right.process(inR);
                              }
                              outL = l;
                              outR = r;
                          });
    store(zone, left, right);
}

void renderBowedGlass(SampleZone& zone, int root, Rng& rng)
{
    static constexpr std::array<double, 5> kRatios { 1.0, 2.0, 2.71, 3.0, 5.2 };
    static constexpr std::array<double, 5> kGains { 1.0, 0.08, 0.12, 0.04, 0.05 };

    const double f = loopLockedNote(zone, root);
    struct Partial {
        double hz;
        double gain;
        double phase;
        PeriodicRandom wobble;
    };
    std::vector<Partial> partials;
    for (std::size_t k = 0; k < kRatios.size(); ++k) {
        const double hz = snapToLoop(f * kRatios[k], kBowedLoopLength);
        if (hz > kHighestPartialHz)
            continue;
        const double phase = rng.uniform();
        partials.push_back({ hz, kGains[k], phase, PeriodicRandom(kBowedLoopLength, 6 + 2 * static_cast<int>(k), rng) });
    }
    const double beatHz = snapToLoop(1.3, kBowedLoopLength);   // 4/3 Hz
    const std::vector<double> noiseL = noiseTable(rng);
    const std::vector<double> noiseR = noiseTable(rng);
    Biquad airL = Biquad::bandPass(f, 12.0);
    Biquad airR = Biquad::bandPass(f * 1.003, 12.0);

    const auto size = static_cast<std::size_t>(kBowedRenderLength);
    std::vector<double> left(size), right(size);
    for (std::int64_t i = 0; i < kBowedRenderLength; ++i) {
        const double t = static_cast<double>(i) / kFactoryRate;
        const std::int64_t k = i % kBowedLoopLength;
        double l = 0.0, r = 0.0;
        for (const Partial& p : partials) {
            const double ph = p.phase + p.hz * t;
            const double a = fastSinCycles(ph);
            const double b = fastSinCycles(ph + beatHz * t + 0.25);
            const double g = p.gain * (1.0 + 0.25 * p.wobble.at(k));
            l += g * (0.7 * a + 0.3 * b);
            r += g * (0.3 * a + 0.7 * b);
        }
        const double yl = airL.process(noiseL[static_cast<std::size_t>(k)]);
        const double yr = airR.process(noiseR[static_cast<std::size_t>(k)]);
        const double env = smoothstep(t);
        left[static_cast<std::size_t>(i)] = env * (l + 0.6 * yl);
        right[static_cast<std::size_t>(i)] = env * (r + 0.6 * yr);
    }
    store(zone, left, right);
}

} // namespace orrery::dsp::detail
