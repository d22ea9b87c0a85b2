#include "dsp/factory/PadRenderer.h"

#include "dsp/SinTable.h"
#include "dsp/factory/Finishing.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/BasicShapes.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/EvenedRoom.h"
#include "dsp/factory/kit/FastOsc.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/PeriodicRandom.h"
#include "dsp/factory/kit/ResonatorBanks.h"
#include "dsp/factory/kit/Reverb.h"
#include "dsp/factory/kit/Svf.h"
#include "dsp/filter/Vowels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace orrery::dsp::detail {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::int64_t kBlock = 16;          // control rate of drift, wobble, sweep and sparkle
constexpr std::int64_t kVowelBlock = 64;     // control rate of the formant morph
constexpr std::int64_t kTailSamples = 7200;  // 0.15 s rendered past the loop
constexpr std::int64_t kMaxLoop = 60 * 48000;
constexpr double kMaxCutoffHz = 21600.0;
constexpr double kMaxSparkleHz = 20160.0;
constexpr int kSparkleAttempts = 10;
constexpr std::int64_t kMaxReverbBlend = 19200;

// The vowels the formant stage morphs through over one loop: "a", then "o", then "u".
constexpr int kVowelSequence[3] = { 0, 3, 4 };

struct PadVoice {
    const float* frame = nullptr;   // null for a sine voice
    double phase = 0.0;             // base phase, cycles
    MipChoice mip;
    double frequency = 0.0;
    double leftGain = 0.0, rightGain = 0.0, gain = 0.0;
    PeriodicRandom drift, wobble;
};

struct Buffers {
    std::vector<double> left, right;
};

const float* frameOf(int shape)
{
    const BasicShapes& s = shapes();
    if (shape == kPadSaw)
        return s.sawWave.data();
    if (shape == kPadSquare)
        return s.squareWave.data();
    return s.triangleWave.data();
}

std::vector<PadVoice> makeVoices(const PadParams& p, double f1, std::int64_t loop, Rng& rng)
{
    std::vector<PadVoice> voices;
    for (const PadLayer& layer : p.padLayers) {
        if (layer.shape == kPadNoise || layer.unison < 1)
            continue;
        const int unison = layer.unison;
        for (int u = 0; u < unison; ++u) {
            PadVoice v;
            const double s = unison == 1 ? 0.0 : 2.0 * u / (unison - 1) - 1.0;
            const double cents = layer.detuneCents * s + layer.detuneCents * 0.15 * (2.0 * rng.uniform() - 1.0);
            v.frequency = snapToLoop(f1 * layer.ratio * std::exp2(cents / 1200.0), loop);
            // The spread positions are symmetric already: voice u and its mirror sit at +s and
            // -s, so an ensemble is centred and two voices sit left and right.
            const double pan = std::clamp(0.5 + 0.5 * 0.9 * p.width * s + 0.05 * (2.0 * rng.uniform() - 1.0), 0.0, 1.0);
            const double angle = pan * std::numbers::pi / 2.0;
            v.leftGain = std::cos(angle);
            v.rightGain = std::sin(angle);
            v.gain = layer.gain / std::sqrt(static_cast<double>(unison));
            v.drift = PeriodicRandom(loop, 6, rng);
            v.wobble = PeriodicRandom(loop, 5, rng);
            v.frame = layer.shape == kPadSine ? nullptr : frameOf(layer.shape);
            v.phase = rng.uniform();
            if (v.frame != nullptr)
                v.mip = chooseMipLevel(v.frequency / kFactoryRate * 1.01);
            voices.push_back(std::move(v));
        }
    }
    return voices;
}

// Drift moves the phase (not the frequency) by a periodic amount, so every voice still makes
// its whole number of cycles per loop.
void renderVoice(const PadVoice& v, const PadParams& p, std::int64_t loop, Buffers& out)
{
    const auto total = static_cast<std::int64_t>(out.left.size());
    const double increment = v.frequency / kFactoryRate;
    const double depth = (std::exp2(p.driftCents / 1200.0) - 1.0) * v.frequency * static_cast<double>(loop) / 576000.0;
    double base = v.phase;
    // Each block's end values are the next block's start values: one curve read per block.
    double d1 = depth * v.drift.at(0);
    double a1 = v.gain * (1.0 + p.ampWobble * v.wobble.at(0));
    for (std::int64_t i = 0; i < total; i += kBlock) {
        const double d0 = d1;
        const double a0 = a1;
        d1 = depth * v.drift.at(i + kBlock);
        a1 = v.gain * (1.0 + p.ampWobble * v.wobble.at(i + kBlock));
        const std::int64_t count = std::min(kBlock, total - i);
        for (std::int64_t k = 0; k < count; ++k) {
            const double frac = static_cast<double>(k) / static_cast<double>(kBlock);
            const double drift = d0 + (d1 - d0) * frac;
            const double amp = a0 + (a1 - a0) * frac;
            const double phase = wrapPhase(base + drift);
            const double value = v.frame == nullptr ? fastSinCycles(phase) : readMip(v.frame, v.mip, phase);
            base += increment;
            if (base >= 1.0)
                base -= 1.0;
            const auto j = static_cast<std::size_t>(i + k);
            out.left[j] += v.leftGain * amp * value;
            out.right[j] += v.rightGain * amp * value;
        }
    }
}

// Noise from a table of one loop's length through band-passes at the first `partials`
// harmonics of ratio x f1 (those up to 21.6 kHz), left then right with fresh draws. A channel
// without any band in range gets nothing, but its table is still drawn.
void noiseBand(double ratio, double gain, double q, int partials, double f1, std::int64_t loop, Rng& rng, Buffers& out)
{
    for (std::vector<double>* channel : { &out.left, &out.right }) {
        std::vector<float> table(static_cast<std::size_t>(loop));
        for (float& x : table)
            x = static_cast<float>(2.0 * rng.uniform() - 1.0);
        std::vector<Biquad> bands;
        for (int k = 1; k <= partials; ++k) {
            const double f = ratio * f1 * k;
            if (f > kMaxCutoffHz)
                break;
            bands.push_back(Biquad::bandPass(f, q));
        }
        if (bands.empty())
            continue;
        const double scale = 0.5 * std::sqrt(q) * gain;
        std::int64_t t = 0;
        for (double& y : *channel) {
            const double x = table[static_cast<std::size_t>(t)];
            double sum = 0.0;
            for (std::size_t k = 0; k < bands.size(); ++k)
                sum += bands[k].process(x) / (1.0 + 0.6 * static_cast<double>(k));
            y += scale * sum;
            if (++t == loop)
                t = 0;
        }
    }
}

// Up to ten high partials (harmonics 3 to 16 of f1, up to 20.16 kHz), each with its own
// periodic swell and fixed pan.
void sparkle(const PadParams& p, double f1, std::int64_t loop, Rng& rng, Buffers& out)
{
    const auto total = static_cast<std::int64_t>(out.left.size());
    for (int attempt = 0; attempt < kSparkleAttempts; ++attempt) {
        const int h = 3 + static_cast<int>(14.0 * rng.uniform());
        const double f = snapToLoop(f1 * h, loop);
        if (f > kMaxSparkleHz)
            continue;
        const int points = 7 + static_cast<int>(6.0 * rng.uniform());
        const PeriodicRandom swell(loop, points, rng);
        const double theta = rng.uniform() * std::numbers::pi / 2.0;
        double phase = rng.uniform();
        const double increment = f / kFactoryRate;
        const double level = p.sparkle * 0.25 / std::sqrt(static_cast<double>(h));
        const double cl = std::cos(theta), cr = std::sin(theta);
        double env = 0.0;
        for (std::int64_t i = 0; i < total; ++i) {
            if (i % kBlock == 0) {
                const double c = std::max(0.0, static_cast<double>(swell.at(i)));
                env = c * c;
            }
            const double y = fastSinCycles(phase) * env * level;
            phase += increment;
            if (phase >= 1.0)
                phase -= 1.0;
            out.left[static_cast<std::size_t>(i)] += y * cl;
            out.right[static_cast<std::size_t>(i)] += y * cr;
        }
    }
}

Vowel morphVowel(const Vowel& a, const Vowel& b, double w)
{
    Vowel v {};
    for (int k = 0; k < 5; ++k) {
        v.freq[k] = a.freq[k] * std::pow(b.freq[k] / a.freq[k], w);
        v.gainDb[k] = a.gainDb[k] + (b.gainDb[k] - a.gainDb[k]) * w;
        v.bandwidth[k] = a.bandwidth[k] + (b.bandwidth[k] - a.bandwidth[k]) * w;
    }
    return v;
}

// The swept low-pass (left and right sweeps 0.9 rad apart), the optional vowel morph a - o - u
// over each loop, and the fade-in. Every control is a function of the index modulo the loop.
void filterStage(const PadParams& p, double f0, std::int64_t lead, std::int64_t loop, Rng& rng, Buffers& buf)
{
    const double phi = rng.uniform() * kTwoPi;
    const double k = 1.0 / std::max(p.resonance, 0.05);
    const bool formants = p.vowelSet >= 0;
    const int set = std::min(p.vowelSet, kNumVowelVoices - 1);
    const double attack = std::max(0.01, std::min(p.attackSec, static_cast<double>(lead) / kFactoryRate - 0.1));
    const double loopLength = static_cast<double>(loop);
    // Past the fade-in the envelope is exactly 1.
    const auto fadeEnd = static_cast<std::int64_t>(std::ceil(attack * kFactoryRate)) + 1;

    Svf svfL, svfR;
    FormantFilter formantL, formantR;
    const auto total = static_cast<std::int64_t>(buf.left.size());
    for (std::int64_t i = 0; i < total; ++i) {
        if (i % kBlock == 0) {
            const double t = static_cast<double>(i % loop);
            const double sweep = kTwoPi * p.sweepCycles * t / loopLength;
            const double cutL = f0 * p.cutoffRatio * std::exp2(p.sweepOctaves * std::sin(phi + sweep));
            const double cutR = f0 * p.cutoffRatio * std::exp2(p.sweepOctaves * std::sin(phi + 0.9 + sweep));
            svfL.set(Svf::gainFor(std::min(cutL, kMaxCutoffHz)), k);
            svfR.set(Svf::gainFor(std::min(cutR, kMaxCutoffHz)), k);
            if (formants && i % kVowelBlock == 0) {
                const double m = 2.0 * clamp01(0.5 + 0.5 * std::sin(kTwoPi * t / loopLength));
                const int j = std::min(static_cast<int>(m), 1);
                const double w = smoothstep(m - j);
                const Vowel v = morphVowel(kVowels[set][kVowelSequence[j]], kVowels[set][kVowelSequence[j + 1]], w);
                formantL.set(v, 1.0, 1.4);
                formantR.set(v, 1.04, 1.4);
            }
        }
        const double env = i < fadeEnd ? smoothstep(std::min(1.0, (static_cast<double>(i) / kFactoryRate) / attack)) : 1.0;
        const auto j = static_cast<std::size_t>(i);
        const double lpL = svfL.process(buf.left[j]).low;
        const double lpR = svfR.process(buf.right[j]).low;
        const double yL = formants ? 2.2 * formantL.process(lpL) + 0.35 * lpL : lpL;
        const double yR = formants ? 2.2 * formantR.process(lpR) + 0.35 * lpR : lpR;
        buf.left[j] = yL * env;
        buf.right[j] = yR * env;
    }
}

void lowCut(double hz, std::vector<double>& x)
{
    Biquad hp = Biquad::highPass(hz, 0.7);
    for (double& y : x)
        y = hp.process(y);
}

// The reverb's answer to the loop played a second time is one period of its steady state:
// from the loop start on, the wet signal repeats it, and the lead-in blends into it.
template <typename Room>
void reverb(const PadParams& p, std::int64_t lead, std::int64_t loop, Room& room, Buffers& buf)
{
    const double dry = 1.0 - 0.5 * p.reverbMix;
    const auto total = static_cast<std::int64_t>(buf.left.size());
    // The blend reads the last `blend` samples of the period, so it never reaches further back
    // than one period.
    const std::int64_t blend = std::min({ kMaxReverbBlend, lead, loop });
    const std::int64_t tail = std::min(total - (lead + loop), loop);

    // Pass A: the wet signal is kept only for the lead-in; from the loop start on, pass B's is used.
    std::vector<double> aL(static_cast<std::size_t>(lead)), aR(static_cast<std::size_t>(lead));
    double unusedL = 0.0, unusedR = 0.0;
    for (std::int64_t i = 0; i < lead + loop; ++i) {
        const auto j = static_cast<std::size_t>(i);
        if (i < lead)
            room.process(buf.left[j], buf.right[j], aL[j], aR[j]);
        else
            room.process(buf.left[j], buf.right[j], unusedL, unusedR);
    }

    // Pass B mixes the loop in place as it goes (each dry sample has been fed by then). Its
    // first samples serve the tail after the loop again, its last ones the lead-in blend.
    std::vector<double> headL(static_cast<std::size_t>(tail)), headR(static_cast<std::size_t>(tail));
    std::vector<double> endL(static_cast<std::size_t>(blend)), endR(static_cast<std::size_t>(blend));
    for (std::int64_t i = 0; i < loop; ++i) {
        const auto j = static_cast<std::size_t>(lead + i);
        double wetL, wetR;
        room.process(buf.left[j], buf.right[j], wetL, wetR);
        if (i < tail) {
            headL[static_cast<std::size_t>(i)] = wetL;
            headR[static_cast<std::size_t>(i)] = wetR;
        }
        if (i >= loop - blend) {
            endL[static_cast<std::size_t>(i - (loop - blend))] = wetL;
            endR[static_cast<std::size_t>(i - (loop - blend))] = wetR;
        }
        buf.left[j] = p.reverbMix * wetL + dry * buf.left[j];
        buf.right[j] = p.reverbMix * wetR + dry * buf.right[j];
    }

    for (std::int64_t i = 0; i < lead; ++i) {
        const auto j = static_cast<std::size_t>(i);
        double wetL = aL[j], wetR = aR[j];
        if (i >= lead - blend) {
            const double t = static_cast<double>(i - lead + blend) / static_cast<double>(blend);
            const auto b = static_cast<std::size_t>(i - (lead - blend));   // period sample loop - lead + i
            wetL = (1.0 - t) * aL[j] + t * endL[b];
            wetR = (1.0 - t) * aR[j] + t * endR[b];
        }
        buf.left[j] = p.reverbMix * wetL + dry * buf.left[j];
        buf.right[j] = p.reverbMix * wetR + dry * buf.right[j];
    }
    for (std::int64_t i = lead + loop; i < total; ++i) {
        const auto j = static_cast<std::size_t>(i);
        const auto b = static_cast<std::size_t>((i - lead - loop) % tail);   // period sample (i - lead) mod loop
        buf.left[j] = p.reverbMix * headL[b] + dry * buf.left[j];
        buf.right[j] = p.reverbMix * headR[b] + dry * buf.right[j];
    }
}

} // namespace

void renderPad(SampleZone& zone, int root, const PadParams& p, Rng& rng, Room inRoom)
{
    // A loop of whole 64-sample blocks (at least one), so every control block repeats with it.
    const double loopSeconds = std::isfinite(p.loopSec) ? p.loopSec : 0.0;
    std::int64_t loop = std::clamp<std::int64_t>(nearest(std::clamp(loopSeconds, 0.0, 3600.0) * kFactoryRate), 0, kMaxLoop);
    loop = std::max<std::int64_t>(loop - loop % 64, 64);
    const double leadSeconds = std::isfinite(p.leadSec) ? std::clamp(p.leadSec, 0.0, 60.0) : 0.0;
    const std::int64_t lead = nearest(leadSeconds * kFactoryRate);
    const std::int64_t total = lead + loop + kTailSamples;

    const double f0 = noteHz(root);
    const double f1 = snapToLoop(f0, loop);
    zone.fineCents = static_cast<float>(centsAbove(f1, f0));

    Buffers buf;
    buf.left.assign(static_cast<std::size_t>(total), 0.0);
    buf.right.assign(static_cast<std::size_t>(total), 0.0);

    const std::vector<PadVoice> voices = makeVoices(p, f1, loop, rng);
    for (const PadVoice& v : voices)
        renderVoice(v, p, loop, buf);

    for (const PadLayer& layer : p.padLayers)
        if (layer.shape == kPadNoise)
            noiseBand(layer.ratio, layer.gain, 30.0, 6, f1, loop, rng, buf);
    if (p.noiseLevel > 0.0)
        noiseBand(1.0, p.noiseLevel, 6.0, 3, f1, loop, rng, buf);

    if (p.sparkle > 0.0)
        sparkle(p, f1, loop, rng, buf);

    filterStage(p, f0, lead, loop, rng, buf);
    lowCut(p.lowCutHz, buf.left);
    lowCut(p.lowCutHz, buf.right);
    if (p.reverbMix > 0.0) {
        Reverb room(p.reverbDecay, 1.0, 7000.0, rng.next());
        if (inRoom == Room::chosen && p.evenRoom) {
            HeldRoom held(buf.left, buf.right, lead, loop, 1.0 - 0.5 * p.reverbMix, p.reverbMix, std::move(room));
            reverb(p, lead, loop, held, buf);
        } else {
            if (inRoom == Room::none)
                room.blendOutputs({});
            reverb(p, lead, loop, room, buf);
        }
    }

    zone.left.assign(buf.left.begin(), buf.left.end());
    zone.right.assign(buf.right.begin(), buf.right.end());
    std::vector<double>().swap(buf.left);
    std::vector<double>().swap(buf.right);
    finishLoop(zone, lead, lead + loop, 256, false, 0.15);
}

} // namespace orrery::dsp::detail
