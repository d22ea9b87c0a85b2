// The Winds sources (flutes, reeds and breath): source indices 60 to 69.
//
// Eight sustained instruments share one additive model (renderWind): a harmonic series shaped
// by a roll-off and an optional formant bump, breath noise tuned to the fundamental and the
// octave, high air noise, a chiff burst on the attack, a pitch scoop into the note and a
// delayed vibrato with tremolo. Everything that must stay in phase over the loop (the
// fundamental, the vibrato, the slow wobble curves and the noise table) repeats exactly every
// loop length, so the loop needs only a short crossfade. Two more sources have renderers of
// their own: a percussive tongue-slap one-shot and a stereo breath noise ringing in tuned
// resonators.
#include "dsp/SinTable.h"
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/Finishing.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/DcBlocker.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/PeriodicRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace orrery::dsp::detail {

namespace {

constexpr double kMaxPartialHz = 21600.0;
constexpr std::int64_t kWindTail = 9600;   // rendered past the loop for the 0.2 s tail

struct WindDef {
    int lowRoot = 60;
    int highRoot = 96;
    int rootStep = 6;
    std::vector<double> harmonics;   // relative amplitude of harmonic 1, 2, 3, ...
    double formantHz = 0.0;          // centre of a resonance bump in the spectrum
    double formantQ = 1.0;
    double formantGain = 0.0;        // height of the bump; 0: none
    double rolloffHz = 7000.0;       // corner of the spectral roll-off
    double breath = 0.0;             // noise tuned to the fundamental and the octave
    double breathQ = 1.0;
    double air = 0.0;                // high-passed air noise
    double vibratoRate = 5.0;        // Hz
    double vibratoCents = 0.0;
    double tremolo = 0.0;            // amplitude modulation that follows the vibrato
    double vibratoDelay = 0.2;       // seconds before the vibrato fades in
    double attack = 0.05;            // seconds
    double attackBrightness = 0.0;   // extra weight of the upper harmonics while the chiff sounds
    double chiffMs = 40.0;           // decay time constant of the chiff
    double chiff = 0.0;              // level of the onset noise burst
    double bendCents = 0.0;          // pitch offset at the note start; 0: none
    double bendTime = 0.1;           // seconds back to pitch
    double loopSeconds = 2.0;
    double minLoopStart = 0.6;       // earliest loop start, seconds
    // Neighbouring zones' gains matched after peak normalisation (ZonePlan::matchedLoudness).
    bool matchedLoudness = false;
};

void renderWind(SampleZone& zone, int root, Rng& rng, const WindDef& def)
{
    // The loop begins once the vibrato has faded in and the attack, the scoop and the chiff
    // are over.
    const double startSeconds = std::max({ def.vibratoDelay + 0.35, def.minLoopStart, def.attack + 0.1,
                                           1.5 * def.bendTime + 0.05, def.chiffMs * 0.0105 });
    const std::int64_t loopStart = nearest(startSeconds * kFactoryRate);
    std::int64_t loopLength = nearest(def.loopSeconds * kFactoryRate);
    loopLength = std::max<std::int64_t>(loopLength - loopLength % 64, 64);
    const std::int64_t total = loopStart + loopLength + kWindTail;

    const double f0 = noteHz(root);
    const double fq = snapToLoop(f0, loopLength);
    zone.fineCents = static_cast<float>(centsAbove(fq, f0));

    std::vector<double> amps;
    for (std::size_t h = 1; h <= def.harmonics.size(); ++h) {
        const double f = static_cast<double>(h) * fq;
        if (f > kMaxPartialHz)
            break;
        double a = def.harmonics[h - 1] / (1.0 + (f / def.rolloffHz) * (f / def.rolloffHz));
        if (def.formantGain > 0.0) {
            const double d = (f - def.formantHz) / (def.formantHz / def.formantQ);
            a *= 1.0 + def.formantGain / (1.0 + d * d);
        }
        amps.push_back(a);
    }

    const double vibratoDepth = std::exp2(def.vibratoCents / 1200.0) - 1.0;
    const double bendDepth = std::exp2(def.bendCents / 1200.0) - 1.0;
    const double vibratoHz = snapToLoop(def.vibratoRate, loopLength);

    const PeriodicRandom toneWobble(loopLength, 5, rng);
    const PeriodicRandom breathWobble(loopLength, 11, rng);
    std::vector<float> noise(static_cast<std::size_t>(loopLength));
    for (float& x : noise)
        x = static_cast<float>(2.0 * rng.uniform() - 1.0);

    const double breathQ = std::max(def.breathQ, 0.01);
    Biquad breathLow = Biquad::bandPass(fq, breathQ);
    Biquad breathHigh = Biquad::bandPass(std::min(2.0 * fq, kMaxPartialHz), breathQ);
    Biquad airFilter = Biquad::highPass(2500.0, 0.7);
    Biquad chiffFilter = Biquad::bandPass(std::min(3.0 * fq, 9000.0), 1.2);
    double chiffLevel = 1.0;
    const double chiffFactor = std::exp(-1.0 / (def.chiffMs * 0.001 * kFactoryRate));
    const double increment = fq / kFactoryRate;
    double phase = 0.0;

    // The DC blocker runs as the samples are made; the zone takes them as floats.
    DcBlocker dc;
    zone.left.resize(static_cast<std::size_t>(total));
    for (std::int64_t n = 0; n < total; ++n) {
        const double t = static_cast<double>(n) / kFactoryRate;
        const std::int64_t m = n % loopLength;
        const double env = t >= def.attack ? 1.0 : smoothstep(t / def.attack);
        const double vib = smoothstep((t - def.vibratoDelay) / 0.3) * fastSinCycles(vibratoHz * t);
        const double bend = def.bendCents != 0.0 && t < 1.5 * def.bendTime
                                ? bendDepth * (1.0 - smoothstep(t / def.bendTime))
                                : 0.0;

        double harmonicSum = 0.0;
        for (std::size_t k = 0; k < amps.size(); ++k) {
            const double h = static_cast<double>(k + 1);
            const double bright = 1.0 + 0.5 * (h - 1.0) * (1.0 - 0.5 * env) * chiffLevel * def.attackBrightness;
            harmonicSum += amps[k] * bright * fastSinCycles(h * phase);
        }
        const double toneGain = env * (1.0 + def.tremolo * vib + 0.03 * toneWobble.at(m));

        const double x = noise[static_cast<std::size_t>(m)];
        const double y1 = breathLow.process(x);
        const double y2 = breathHigh.process(x);
        const double yh = airFilter.process(x);
        const double wind = (env + 0.4 * (1.0 - env)) * (def.breath * (4.0 * y1 + 2.0 * y2) + def.air * yh)
                            * (1.0 + 0.3 * breathWobble.at(m)) * (1.0 + def.tremolo * vib);

        double sample = harmonicSum * toneGain + wind;
        if (chiffLevel > 0.0001) {
            const double r = 2.0 * rng.uniform() - 1.0;
            sample += 3.0 * def.chiff * chiffLevel * chiffFilter.process(r);
        }
        zone.left[static_cast<std::size_t>(n)] = static_cast<float>(dc.process(sample));
        chiffLevel *= chiffFactor;
        phase += increment * (1.0 + vibratoDepth * vib + bend);
        if (phase >= 1.0)
            phase -= 1.0;
    }

    zone.right.clear();
    finishLoop(zone, loopStart, loopStart + loopLength, 256, false, 0.2);
}

// A tongue ram: a pitched pop that starts 4 % sharp and settles in 20 ms, a click of noise
// around 1800 Hz and a puff of air tuned to the note. Two draws per sample.
void renderTongueSlap(SampleZone& zone, int root, Rng& rng)
{
    constexpr std::int64_t kLength = 33600;   // 0.7 s
    const double f0 = noteHz(root);
    Biquad tuned = Biquad::bandPass(f0, 8.0);
    Biquad click = Biquad::bandPass(1800.0, 1.0);
    double phase = 0.0;

    zone.left.resize(static_cast<std::size_t>(kLength));
    for (std::int64_t n = 0; n < kLength; ++n) {
        const double t = static_cast<double>(n) / kFactoryRate;
        const double onset = 1.0 - std::exp(-t / 0.0015);
        const double tone = std::exp(-t / 0.09) * onset
                            * (fastSinCycles(phase) + 0.18 * fastSinCycles(3.0 * phase) + 0.05 * fastSinCycles(5.0 * phase));
        const double p = click.process(2.0 * rng.uniform() - 1.0);
        const double q = tuned.process(2.0 * rng.uniform() - 1.0);
        const double sample = tone + 2.5 * std::exp(-t / 0.004) * p + 1.5 * onset * std::exp(-t / 0.12) * q;
        zone.left[static_cast<std::size_t>(n)] = static_cast<float>(sample);
        phase = wrapPhase(phase + (f0 / kFactoryRate) * (1.0 + 0.04 * std::exp(-t / 0.02)));
    }
    zone.right.clear();
    finishOneShot(zone, 20.0);
}

// Air with no tone, ringing in four narrow resonators at the harmonics of the note; the right
// channel's resonators sit 1.2 cents higher and hear their own noise, which makes the image.
void renderBreathTone(SampleZone& zone, int root, Rng& rng)
{
    constexpr std::int64_t kLoopStart = 24000;
    constexpr std::int64_t kLoopLength = 144000;
    constexpr std::int64_t kLength = 177600;
    constexpr double kFadeSamples = 14400.0;
    const double f0 = noteHz(root);
    zone.fineCents = 0.0f;

    for (const double factor : { 1.0, 1.0007 }) {
        std::vector<float> noise(static_cast<std::size_t>(kLoopLength));
        for (float& x : noise)
            x = static_cast<float>(2.0 * rng.uniform() - 1.0);
        std::vector<Biquad> resonators;
        std::vector<double> gains;
        for (int i = 1; i <= 4 && static_cast<double>(i) * f0 <= kMaxPartialHz; ++i) {
            resonators.push_back(Biquad::bandPass(static_cast<double>(i) * f0 * factor, 40.0));
            gains.push_back(1.0 / static_cast<double>(i * i));
        }
        Biquad air = Biquad::highPass(3000.0, 0.7);

        std::vector<float>& channel = factor == 1.0 ? zone.left : zone.right;
        channel.resize(static_cast<std::size_t>(kLength));
        for (std::int64_t n = 0; n < kLength; ++n) {
            const double x = noise[static_cast<std::size_t>(n % kLoopLength)];
            double ring = 0.0;
            for (std::size_t k = 0; k < resonators.size(); ++k)
                ring += gains[k] * resonators[k].process(x);
            const double y = 0.04 * air.process(x) + 4.0 * ring;
            channel[static_cast<std::size_t>(n)] = static_cast<float>(smoothstep(static_cast<double>(n) / kFadeSamples) * y);
        }
    }
    finishLoop(zone, kLoopStart, kLoopStart + kLoopLength, 256, false, 0.2);
}

ZonePlan planOf(int lowRoot, int highRoot, int rootStep)
{
    return { .rootLo = lowRoot, .rootHi = highRoot, .rootStep = rootStep, .layers = 1 };
}

void add(std::vector<FactoryDef>& defs, const char* id, const char* name, const char* description, WindDef def)
{
    ZonePlan plan = planOf(def.lowRoot, def.highRoot, def.rootStep);
    plan.matchedLoudness = def.matchedLoudness;
    defs.push_back(makePlannedDef({ .shortId = id, .name = name, .plan = plan, .description = description }, "Winds",
                                  [def = std::move(def)](SampleZone& zone, int root, int, Rng& rng) {
                                      renderWind(zone, root, rng, def);
                                  }));
}

// A sustained wind by its own renderer, registered directly.
void addDirect(std::vector<FactoryDef>& defs, const char* id, const char* name, const char* description,
               ZonePlan plan, void (*render)(SampleZone&, int, Rng&))
{
    defs.push_back(makeDef(id, name, "Winds", description, true,
                           planBuild(plan, [render](SampleZone& zone, int root, int, Rng& rng) { render(zone, root, rng); }),
                           plan));
}

std::vector<double> oboeHarmonics()
{
    std::vector<double> h;
    for (int k = 1; k <= 30; ++k)
        h.push_back(1.0 / std::sqrt(static_cast<double>(k)));
    return h;
}

} // namespace

void registerWinds(std::vector<FactoryDef>& defs)
{
    add(defs, "winds/flute", "Concert Flute",
        "Silver flute: pure tone, breathy edge, chiff on the attack and gentle vibrato.",
        { .lowRoot = 60, .highRoot = 96, .rootStep = 6,
          .harmonics = { 1.0, 0.32, 0.12, 0.06, 0.04, 0.025, 0.015, 0.01 },
          .rolloffHz = 7000, .breath = 0.05, .breathQ = 8, .air = 0.015,
          .vibratoRate = 5.0, .vibratoCents = 6, .tremolo = 0.12, .vibratoDelay = 0.2,
          .attack = 0.07, .attackBrightness = 1.2, .chiffMs = 40, .chiff = 0.3,
          .bendCents = -15, .bendTime = 0.08, .loopSeconds = 2.0, .minLoopStart = 0.6 });
    add(defs, "winds/pan_pipe", "Pan Pipe", "Stopped cane pipes: hollow, airy, with a breathy puff.",
        { .lowRoot = 55, .highRoot = 91, .rootStep = 6,
          .harmonics = { 1.0, 0.04, 0.22, 0.02, 0.07, 0.01, 0.03 },
          .rolloffHz = 7000, .breath = 0.12, .breathQ = 5, .air = 0.03,
          .vibratoRate = 4.5, .vibratoCents = 3, .tremolo = 0.05, .vibratoDelay = 0.2,
          .attack = 0.05, .attackBrightness = 2.0, .chiffMs = 30, .chiff = 0.6,
          .bendCents = -25, .bendTime = 0.06, .loopSeconds = 2.0, .minLoopStart = 0.6, .matchedLoudness = true });
    add(defs, "winds/ocarina", "Blown Ocarina", "Vessel flute: round Helmholtz tone, soft breath.",
        { .lowRoot = 48, .highRoot = 84, .rootStep = 6,
          .harmonics = { 1.0, 0.06, 0.03, 0.01 },
          .rolloffHz = 7000, .breath = 0.07, .breathQ = 4, .air = 0.01,
          .vibratoRate = 4.5, .vibratoCents = 5, .tremolo = 0.08, .vibratoDelay = 0.2,
          .attack = 0.12, .attackBrightness = 0.3, .chiffMs = 40, .chiff = 0.15,
          .bendCents = -30, .bendTime = 0.1, .loopSeconds = 2.0, .minLoopStart = 0.6 });
    addDirect(defs, "winds/tongue_slap_flute", "Tongue Slap Flute",
              "Percussive tongue-ram articulation on a flute: pitched pop with air.", planOf(48, 84, 6),
              renderTongueSlap);
    add(defs, "winds/shakuhachi", "Shakuhachi", "Japanese bamboo flute: strong breath, 'meri' pitch bend into the note.",
        { .lowRoot = 50, .highRoot = 86, .rootStep = 6,
          .harmonics = { 1.0, 0.35, 0.18, 0.08, 0.05, 0.03 },
          .rolloffHz = 7000, .breath = 0.22, .breathQ = 4, .air = 0.06,
          .vibratoRate = 4.8, .vibratoCents = 15, .tremolo = 0.15, .vibratoDelay = 0.3,
          .attack = 0.15, .attackBrightness = 1.5, .chiffMs = 60, .chiff = 0.5,
          .bendCents = -70, .bendTime = 0.25, .loopSeconds = 2.0, .minLoopStart = 0.7 });
    add(defs, "winds/clarinet", "Clarinet", "Woody single reed with the hollow odd-harmonic chalumeau colour.",
        { .lowRoot = 50, .highRoot = 89, .rootStep = 8,
          .harmonics = { 1.0, 0.04, 0.65, 0.03, 0.45, 0.04, 0.3, 0.03, 0.2, 0.03, 0.13, 0.02, 0.09, 0.02, 0.06, 0.01,
                         0.04, 0.01, 0.03 },
          .rolloffHz = 3500, .breath = 0.02, .breathQ = 6, .air = 0.005,
          .vibratoRate = 5.0, .vibratoCents = 0, .tremolo = 0, .vibratoDelay = 0.2,
          .attack = 0.04, .attackBrightness = 0.3, .chiffMs = 40, .chiff = 0.1,
          .bendCents = -8, .bendTime = 0.08, .loopSeconds = 2.0, .minLoopStart = 0.6 });
    add(defs, "winds/oboe", "Oboe", "Double reed: nasal, focused and singing.",
        { .lowRoot = 58, .highRoot = 91, .rootStep = 8,
          .harmonics = oboeHarmonics(),
          .formantHz = 1100, .formantQ = 1.5, .formantGain = 3,
          .rolloffHz = 5000, .breath = 0.015, .breathQ = 6, .air = 0.004,
          .vibratoRate = 5.5, .vibratoCents = 8, .tremolo = 0.05, .vibratoDelay = 0.2,
          .attack = 0.04, .attackBrightness = 0.2, .chiffMs = 40, .chiff = 0.1,
          .bendCents = -15, .bendTime = 0.08, .loopSeconds = 2.0, .minLoopStart = 0.6 });
    add(defs, "winds/recorder", "Recorder", "Wooden fipple flute: sweet, simple, with a quick chiff.",
        { .lowRoot = 60, .highRoot = 96, .rootStep = 6,
          .harmonics = { 1.0, 0.2, 0.08, 0.04, 0.02 },
          .rolloffHz = 7000, .breath = 0.04, .breathQ = 6, .air = 0.01,
          .vibratoRate = 5.0, .vibratoCents = 2, .tremolo = 0.03, .vibratoDelay = 0.2,
          .attack = 0.04, .attackBrightness = 1.5, .chiffMs = 25, .chiff = 0.3,
          .bendCents = -15, .bendTime = 0.08, .loopSeconds = 2.0, .minLoopStart = 0.6 });
    add(defs, "winds/bansuri", "Bansuri", "Indian bamboo flute: deep, breathy and expressive.",
        { .lowRoot = 52, .highRoot = 88, .rootStep = 6,
          .harmonics = { 1.0, 0.25, 0.1, 0.05, 0.03 },
          .rolloffHz = 7000, .breath = 0.14, .breathQ = 5, .air = 0.04,
          .vibratoRate = 5.2, .vibratoCents = 12, .tremolo = 0.12, .vibratoDelay = 0.35,
          .attack = 0.12, .attackBrightness = 0.8, .chiffMs = 40, .chiff = 0.3,
          .bendCents = -40, .bendTime = 0.2, .loopSeconds = 2.0, .minLoopStart = 0.6 });
    addDirect(defs, "winds/breath_tone", "Breath Tone", "Pitched air with no tone: breath resonating in a tube (stereo).",
              planOf(48, 84, 12), renderBreathTone);
}

} // namespace orrery::dsp::detail
