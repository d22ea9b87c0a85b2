#include "dsp/factory/brass/BrassRenderer.h"

#include "dsp/SinTable.h"
#include "dsp/factory/Finishing.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/BasicShapes.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/FastOsc.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/PeriodicRandom.h"
#include "dsp/factory/kit/Reverb.h"
#include "dsp/factory/kit/Svf.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail {

namespace {

constexpr std::int64_t kStabLength = 52800;   // 1.1 s
constexpr std::int64_t kTailSamples = 9600;   // rendered past a sustained loop
constexpr std::int64_t kControlBlock = 8;     // the low-pass follows the envelope every 8 samples
constexpr double kBreathSeconds = 0.25;
constexpr double kMaxCornerHz = 21600.0;
constexpr double kMaxStartSeconds = 0.03;     // players after the first start up to 30 ms late

double signedDraw(Rng& rng) { return 2.0 * rng.uniform() - 1.0; }

// The envelope at t seconds into a player's note: a smooth rise with the blat's overshoot; the
// stab holds 0.18 s and then dies away.
double envelopeAt(const BrassDef& d, double t)
{
    if (d.oneShot)
        return smoothstep(t / 0.02) * (t < 0.18 ? 1.0 : std::exp(-(t - 0.18) / 0.22)) * (1.0 + d.blat * std::exp(-t / 0.05));
    return smoothstep(t / d.attack) * (1.0 + d.blat * std::exp(-t / 0.12) * smoothstep(t / (0.7 * d.attack)));
}

} // namespace

void renderBrass(SampleZone& zone, int root, Rng& rng, const BrassDef& def)
{
    const std::int64_t loopStart =
        nearest(std::max({ def.loopStartMin, def.vibratoDelay + 0.45, def.attack + 0.5 }) * kFactoryRate);
    const std::int64_t loopLength = nearest(def.loopLength * kFactoryRate) / 64 * 64;
    const std::int64_t total = def.oneShot ? kStabLength : loopStart + loopLength + kTailSamples;

    const double f0 = noteHz(root);
    double f = f0;
    zone.fineCents = 0.0;
    if (!def.oneShot) {
        f = snapToLoop(f0, loopLength);
        zone.fineCents = centsAbove(f, f0);
    }

    const bool stereo = def.room > 0.0 || def.players > 1;
    const int players = std::max(def.players, 1);
    const double playerGain = 1.0 / std::sqrt(static_cast<double>(players));
    const auto size = static_cast<std::size_t>(total);
    std::vector<double> left(size, 0.0), right(size, 0.0);
    const float* saw = shapes().sawWave.data();

    for (int j = 0; j < players; ++j) {
        const double y = players >= 2 ? 2.0 * j / (players - 1) - 1.0 : 0.0;
        double fj = 0.0;
        if (def.oneShot) {
            fj = f * std::exp2(y * def.detuneSpread / 1200.0);
        } else {
            const double r = signedDraw(rng);
            fj = snapToLoop(f * std::exp2((y * def.detuneSpread + r) / 1200.0), loopLength);
        }
        const double rate = snapToLoop(def.vibratoRate * (1.0 + 0.07 * signedDraw(rng)), loopLength);
        const double vibrato = std::exp2(def.vibratoDepth * (1.0 + 0.2 * signedDraw(rng)) / 1200.0);
        const double scoop = std::exp2(def.scoopCents * (1.0 + 0.3 * signedDraw(rng)) / 1200.0);
        const std::int64_t offset = j == 0 ? 0 : nearest(rng.uniform() * kMaxStartSeconds * kFactoryRate);
        const PeriodicRandom wobble(loopLength, 6, rng);
        double phase = rng.uniform();
        const double inc = fj / kFactoryRate;
        // One mip level for the whole note, rich enough for the vibrato's highest pitch.
        const MipChoice mip = chooseMipLevel(inc * vibrato * 1.01);
        const double centre = std::clamp(def.formantHz * (1.0 + 0.05 * signedDraw(rng)), 1.0, 23520.0);
        Biquad formant = Biquad::peaking(centre, def.formantQ, def.formantGain);
        Biquad lowCut = Biquad::highPass(def.highpassHz, 0.7);
        Biquad breath = Biquad::bandPass(std::min(4.0 * fj, 8000.0), 2.0);
        double gl = 1.0, gr = 0.0;
        if (stereo) {
            const double angle = std::clamp(0.5 + 0.4 * y, 0.0, 1.0) * std::numbers::pi / 2.0;
            gl = std::cos(angle);
            gr = std::sin(angle);
        }
        gl *= playerGain;
        gr *= playerGain;

        Svf lowPass;
        const double damping = 1.0 / std::max(def.resonance, 0.05);
        for (std::int64_t i = offset; i < total; ++i) {
            const double t = static_cast<double>(i - offset) / kFactoryRate;
            const double env = envelopeAt(def, t);

            // The vibrato's phase runs on the zone's clock, so it repeats with the loop.
            double m = 1.0 + (vibrato - 1.0) * smoothstep((t - def.vibratoDelay) / 0.4)
                                 * fastSinCycles(rate * static_cast<double>(i) / kFactoryRate);
            if (t < 2.0 * def.scoopTime)
                m += (scoop - 1.0) * (1.0 - smoothstep(t / def.scoopTime));
            if (def.oneShot && t > 0.5)
                m *= std::exp2(-150.0 * smoothstep(2.0 * (t - 0.5)) / 1200.0);

            if (i % kControlBlock == 0) {
                const double level = std::min(env, 1.4) * (1.0 + 0.06 * wobble.at(i % loopLength));
                const double corner = std::min(fj * (def.cutoffBase + def.cutoffDynamic * level * level), kMaxCornerHz);
                lowPass.setCutoff(corner, damping);
            }

            const double s = readMip(saw, mip, phase);
            phase += inc * m;
            if (phase >= 1.0)
                phase -= 1.0;
            double x = lowPass.process(s).low;
            if (t < kBreathSeconds)
                x += 8.0 * def.breath * std::exp(-t / 0.05) * breath.process(signedDraw(rng));
            x = lowCut.process(formant.process(x));
            const auto k = static_cast<std::size_t>(i);
            left[k] += env * x * gl;
            right[k] += env * x * gr;
        }
    }

    if (def.room > 0.0) {
        Reverb room(1.6, 0.9, 6000.0, rng.next());
        auto wet = [&room, send = def.room](double inL, double inR, std::int64_t, double& outL, double& outR) {
            double wl = 0.0, wr = 0.0;
            room.process(inL, inR, wl, wr);
            outL = inL + send * wl;
            outR = inR + send * wr;
        };
        if (def.oneShot) {
            for (std::size_t i = 0; i < size; ++i)
                wet(left[i], right[i], 0, left[i], right[i]);
        } else {
            periodicProcessStereo(left, right, { loopStart, loopLength }, wet);
        }
    }

    zone.left.assign(left.begin(), left.end());
    if (stereo)
        zone.right.assign(right.begin(), right.end());
    else
        zone.right.clear();

    if (def.oneShot)
        finishOneShot(zone, 30.0);
    else
        finishLoop(zone, loopStart, loopStart + loopLength, 256, false, 0.2);
}

} // namespace orrery::dsp::detail
