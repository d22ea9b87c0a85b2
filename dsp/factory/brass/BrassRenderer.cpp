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
#include "dsp/factory/kit/SectionTuning.h"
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
    // The designed loop: the period of every player's vibrato and wobble, and the loop itself
    // unless a section needs a finer grid for its detunes (a whole number of these).
    const std::int64_t designedLoop = nearest(def.loopLength * kFactoryRate) / 64 * 64;
    const std::int64_t designedTotal = def.oneShot ? kStabLength : loopStart + designedLoop + kTailSamples;

    const double f0 = noteHz(root);
    double f = f0;
    zone.fineCents = 0.0;
    if (!def.oneShot) {
        f = snapToLoop(f0, designedLoop);
        zone.fineCents = centsAbove(f, f0);
    }

    const bool stereo = def.room > 0.0 || def.players > 1;
    const int players = std::max(def.players, 1);
    const double playerGain = 1.0 / std::sqrt(static_cast<double>(players));
    const float* saw = shapes().sawWave.data();

    // Every player's draws first, in the order a player takes them, so the sustained players'
    // frequencies can be placed on the loop's grid together.
    struct Player {
        double y = 0.0;                // -1 .. 1 across the section
        double detuneCents = 0.0;      // its designed detune (sustained)
        double hz = 0.0;
        double rate = 0.0, vibrato = 1.0, scoop = 1.0;
        std::int64_t offset = 0;
        PeriodicRandom wobble;
        double phase = 0.0;
        double centre = 0.0;
        std::vector<double> breath;    // one signed draw per sample of its first 0.25 s
    };
    std::vector<Player> section(static_cast<std::size_t>(players));
    const auto breathSamples = static_cast<std::int64_t>(kBreathSeconds * kFactoryRate);
    for (int j = 0; j < players; ++j) {
        Player& p = section[static_cast<std::size_t>(j)];
        p.y = players >= 2 ? 2.0 * j / (players - 1) - 1.0 : 0.0;
        if (def.oneShot)
            p.hz = f * std::exp2(p.y * def.detuneSpread / 1200.0);
        else
            p.detuneCents = p.y * def.detuneSpread + signedDraw(rng);
        p.rate = snapToLoop(def.vibratoRate * (1.0 + 0.07 * signedDraw(rng)), designedLoop);
        p.vibrato = std::exp2(def.vibratoDepth * (1.0 + 0.2 * signedDraw(rng)) / 1200.0);
        p.scoop = std::exp2(def.scoopCents * (1.0 + 0.3 * signedDraw(rng)) / 1200.0);
        p.offset = j == 0 ? 0 : nearest(rng.uniform() * kMaxStartSeconds * kFactoryRate);
        p.wobble = PeriodicRandom(designedLoop, 6, rng);
        p.phase = rng.uniform();
        p.centre = std::clamp(def.formantHz * (1.0 + 0.05 * signedDraw(rng)), 1.0, 23520.0);
        for (std::int64_t k = 0; k < std::min(breathSamples, designedTotal - p.offset); ++k)
            p.breath.push_back(signedDraw(rng));
    }
    // A sustained player makes whole cycles per loop. A section's players each take their own
    // line of the loop's grid, near their detunes from the note, on a loop long enough for the
    // grid to hold the design (tuneSection); the zone declares where they centre. A lone player
    // takes the line nearest its pitch from the snapped note.
    std::int64_t loopLength = designedLoop;
    if (!def.oneShot) {
        if (players == 1) {
            section[0].hz = snapToLoop(f * std::exp2(section[0].detuneCents / 1200.0), designedLoop);
        } else {
            std::vector<double> detunes;
            for (const Player& p : section)
                detunes.push_back(p.detuneCents);
            const SectionTuning tuning = tuneSection(f0, detunes, 2.0 * def.detuneSpread, designedLoop);
            loopLength = tuning.loopLength;
            for (std::size_t j = 0; j < section.size(); ++j)
                section[j].hz = tuning.hz[j];
            zone.fineCents = tuning.centreCents;
        }
    }
    const std::int64_t total = def.oneShot ? kStabLength : loopStart + loopLength + kTailSamples;
    const auto size = static_cast<std::size_t>(total);
    std::vector<double> left(size, 0.0), right(size, 0.0);

    for (const Player& p : section) {
        const double y = p.y;
        const double fj = p.hz;
        const double rate = p.rate, vibrato = p.vibrato, scoop = p.scoop;
        const std::int64_t offset = p.offset;
        double phase = p.phase;
        const double inc = fj / kFactoryRate;
        // One mip level for the whole note, rich enough for the vibrato's highest pitch.
        const MipChoice mip = chooseMipLevel(inc * vibrato * 1.01);
        Biquad formant = Biquad::peaking(p.centre, def.formantQ, def.formantGain);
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
                const double level = std::min(env, 1.4) * (1.0 + 0.06 * p.wobble.at(i));
                const double corner = std::min(fj * (def.cutoffBase + def.cutoffDynamic * level * level), kMaxCornerHz);
                lowPass.setCutoff(corner, damping);
            }

            const double s = readMip(saw, mip, phase);
            phase += inc * m;
            if (phase >= 1.0)
                phase -= 1.0;
            double x = lowPass.process(s).low;
            if (i - offset < static_cast<std::int64_t>(p.breath.size()))
                x += 8.0 * def.breath * std::exp(-t / 0.05) * breath.process(p.breath[static_cast<std::size_t>(i - offset)]);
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
