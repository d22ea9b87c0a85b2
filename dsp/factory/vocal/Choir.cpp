#include "dsp/factory/vocal/Choir.h"

#include "dsp/SinTable.h"
#include "dsp/factory/Finishing.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/BasicShapes.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/FastOsc.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/PeriodicRandom.h"
#include "dsp/factory/kit/ResonatorBanks.h"
#include "dsp/factory/kit/Reverb.h"
#include "dsp/factory/kit/SectionTuning.h"
#include "dsp/factory/kit/VowelBlend.h"
#include "dsp/filter/Vowels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::int64_t kControlBlock = 16;   // vibrato, jitter and level curves
constexpr std::int64_t kFormantBlock = 64;   // vowel morph updates
constexpr std::int64_t kWhistleBlock = 32;   // whistle melody updates
constexpr std::int64_t kTailSamples = 9600;  // 0.2 s rendered past the loop
constexpr std::int64_t kMaxLoopSamples = 60 * 48000;
constexpr int kJitterPoints = 40;
constexpr int kLevelPoints = 7;
constexpr double kMaxFormantHz = 21600.0;

// Harmonic numbers of the whistled melody, one per eighth of the loop.
constexpr int kWhistleMelody[8] = { 8, 9, 10, 12, 10, 9, 8, 6 };

// The whisper's alto vowel walk a, e, o, a over three thirds of its loop.
constexpr int kWhisperVowels[4] = { 0, 1, 3, 0 };
constexpr int kAltoVoice = 2;
constexpr std::int64_t kWhisperLoopStart = 19200;    // 0.4 s
constexpr std::int64_t kWhisperLoopLength = 192000;  // 4 s
constexpr double kWhisperFadeSamples = 12000.0;      // 0.25 s

double bipolar(Rng& rng) { return 2.0 * rng.uniform() - 1.0; }

using Channel = std::vector<double>;

// The vowel a voice type sings at sample n: fixed, or half a raised cosine from `from` to `to`
// and back over each loop.
struct VowelCourse {
    const Vowel* from = nullptr;
    const Vowel* to = nullptr;
    std::int64_t loopLength = 1;

    bool moves() const noexcept { return from != to; }

    Vowel at(std::int64_t n) const noexcept
    {
        if (!moves())
            return *from;
        const double m = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(n % loopLength) / static_cast<double>(loopLength));
        return blendVowels(*from, *to, m);
    }
};

// A fresh formant filter following the course: set at the start and, when the vowel moves,
// again every 64 samples.
class FormantTrack {
public:
    FormantTrack(const VowelCourse& vowels, double freqScale, double bandwidthScale)
        : course(vowels), fScale(freqScale), bwScale(bandwidthScale)
    {
        filter.set(course.at(0), fScale, bwScale);
    }

    double process(double x, std::int64_t n) noexcept
    {
        if (course.moves() && n % kFormantBlock == 0)
            filter.set(course.at(n), fScale, bwScale);
        return filter.process(x);
    }

private:
    VowelCourse course;
    double fScale, bwScale;
    FormantFilter filter;
};

struct VoiceSettings {
    double detuneCents = 0.0;       // designed detune from the note
    double frequency = 0.0;         // loop-locked, Hz
    double vibratoHz = 0.0;         // loop-locked
    double vibratoDepth = 0.0;      // 2^(cents / 1200) - 1
    double vibratoPhase = 0.0;      // cycles
    PeriodicRandom jitter, level;   // over the loop
    std::int64_t onset = 0;         // samples
    double phase = 0.0;             // cycles
    double leftGain = 0.0, rightGain = 0.0;
};

// The voice's 53 draws, in order. Its frequency is the nearest whole number of cycles per loop to
// its detune from fq; a section retunes its voices together afterwards (tuneVoices).
VoiceSettings drawVoice(const ChoirDef& def, int v, double fq, std::int64_t loopLength, Rng& rng)
{
    VoiceSettings s;
    const double spread = def.voices >= 2 ? 2.0 * v / (def.voices - 1) - 1.0 : 0.0;
    s.detuneCents = def.detuneCents * spread + 0.2 * def.detuneCents * bipolar(rng);
    s.frequency = snapToLoop(fq * std::exp2(s.detuneCents / 1200.0), loopLength);
    s.vibratoHz = snapToLoop(def.vibratoRate * (1.0 + 0.08 * bipolar(rng)), loopLength);
    s.vibratoDepth = std::exp2(def.vibratoCents * (1.0 + 0.2 * bipolar(rng)) / 1200.0) - 1.0;
    s.vibratoPhase = rng.uniform();
    s.jitter = PeriodicRandom(loopLength, kJitterPoints, rng);
    s.level = PeriodicRandom(loopLength, kLevelPoints, rng);
    s.onset = nearest(rng.uniform() * 0.08 * kFactoryRate);
    s.phase = rng.uniform();
    const double theta = choirVoicePan(v, def.voices) * std::numbers::pi / 2.0;
    s.leftGain = std::cos(theta);
    s.rightGain = std::sin(theta);
    return s;
}

// A section's voices on distinct lines of a loop long enough for their detunes from the note
// (tuneSection); the loop and where the voices centre are returned.
SectionTuning tuneVoices(std::vector<VoiceSettings>& voices, const ChoirDef& def, double f0, std::int64_t designedLoop)
{
    std::vector<double> detunes;
    for (const VoiceSettings& s : voices)
        detunes.push_back(s.detuneCents);
    const SectionTuning tuning = tuneSection(f0, detunes, 2.0 * def.detuneCents, designedLoop);
    for (std::size_t v = 0; v < voices.size(); ++v)
        voices[v].frequency = tuning.hz[v];
    return tuning;
}

// One voice added into both channels: its tone low-pass follows its frequency. Curves are read
// once per 16-sample block and interpolated inside it; they, like the pitch jitter's size, are
// set by the designed loop (`loopLength`), which divides the zone's loop.
void singVoice(const VoiceSettings& s, const ChoirDef& def, std::int64_t loopLength, Channel& left, Channel& right)
{
    const auto total = static_cast<std::int64_t>(left.size());
    const double cutoff = std::max(std::min(s.frequency * def.brightness, 6000.0), 1.0);
    const double toneCoefficient = 1.0 - std::exp(-kTwoPi * cutoff / kFactoryRate);
    const float* saw = shapes().sawWave.data();
    const MipChoice mip = chooseMipLevel(s.frequency / kFactoryRate * (s.vibratoDepth + 1.0) * 1.01);
    const double increment = s.frequency / kFactoryRate;
    const double jitterAmount = s.frequency * 0.0015 * static_cast<double>(loopLength) / 1920000.0;
    const double norm = 1.0 / std::sqrt(static_cast<double>(def.voices));
    const double attack = std::max(def.attack, 1.0 / kFactoryRate);
    double phase = s.phase;
    double y = 0.0;
    bool settled = false;   // past the attack: the envelope stays 1
    // Each block's end values are the next block's start values: one curve read per block.
    double j1 = jitterAmount * s.jitter.at(0);
    double a1 = 1.0 + 0.12 * s.level.at(0);
    for (std::int64_t block = 0; block < total; block += kControlBlock) {
        const double j0 = j1;
        const double a0 = a1;
        j1 = jitterAmount * s.jitter.at(block + kControlBlock);
        a1 = 1.0 + 0.12 * s.level.at(block + kControlBlock);
        const std::int64_t count = std::min(kControlBlock, total - block);
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t n = block + k;
            const double f = static_cast<double>(k) / static_cast<double>(kControlBlock);
            const double w = fastSinCycles(s.vibratoPhase + s.vibratoHz * static_cast<double>(n) / kFactoryRate);
            const double x = readMip(saw, mip, wrapPhase(phase + j0 + f * (j1 - j0)));
            y += toneCoefficient * (x - y);
            phase += increment * (1.0 + s.vibratoDepth * w);
            if (phase >= 1.0)
                phase -= 1.0;
            double env = 1.0;
            if (!settled) {
                const double t = static_cast<double>(n - s.onset) / kFactoryRate;
                settled = t >= attack;
                env = settled ? 1.0 : smoothstep(t / attack);
            }
            const double out = (a0 + f * (a1 - a0)) * y * env * norm;
            left[static_cast<std::size_t>(n)] += s.leftGain * out;
            right[static_cast<std::size_t>(n)] += s.rightGain * out;
        }
    }
}

void shapeFormants(Channel& x, const VowelCourse& vowels, double freqScale)
{
    FormantTrack formants(vowels, freqScale, 1.0);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = formants.process(x[n], static_cast<std::int64_t>(n));
}

// Breath: a loop of noise through a high-pass, the formants widened by 1.6 and a low-pass,
// faded in over the attack.
void addBreath(Channel& x, const VowelCourse& vowels, double freqScale, const ChoirDef& def, std::int64_t loopLength,
               std::vector<float>& noise, Rng& rng)
{
    noise.resize(static_cast<std::size_t>(std::max<std::int64_t>(loopLength, 1)));
    for (float& v : noise)
        v = static_cast<float>(bipolar(rng));
    Biquad highPass = Biquad::highPass(900.0, 0.7);
    Biquad lowPass = Biquad::lowPass(6500.0, 0.6);
    FormantTrack formants(vowels, freqScale, 1.6);
    const double level = def.breath * 2.5;
    const double attack = std::max(def.attack, 1.0 / kFactoryRate);
    for (std::size_t n = 0; n < x.size(); ++n) {
        const auto i = static_cast<std::int64_t>(n);
        const double v = lowPass.process(formants.process(highPass.process(noise[static_cast<std::size_t>(i % loopLength)]), i));
        x[n] += smoothstep(static_cast<double>(i) / kFactoryRate / attack) * level * v;
    }
}

// Closed-mouth colour: the mouth's low-pass and a nasal resonance at 260 Hz.
void hum(Channel& x, double f0)
{
    Biquad lowPass = Biquad::lowPass(std::max(2.5 * f0, 700.0), 0.7);
    Biquad nasal = Biquad::peaking(260.0, 3.0, 8.0);
    for (double& v : x)
        v = nasal.process(lowPass.process(v));
}

// The whistled melody: a narrow band-pass that holds each melody harmonic for three quarters
// of its eighth of the loop and glides to the next in the last quarter; fq is the sung pitch.
void whistle(Channel& x, double fq, double amount, std::int64_t loopLength)
{
    Biquad band;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const auto i = static_cast<std::int64_t>(n);
        if (i % kWhistleBlock == 0) {
            const double q = static_cast<double>(i % loopLength) / static_cast<double>(loopLength);
            const int k = std::min(static_cast<int>(8.0 * q), 7);
            const double g = smoothstep(4.0 * (8.0 * q - k) - 3.0);
            const double h = kWhistleMelody[k] + g * (kWhistleMelody[(k + 1) % 8] - kWhistleMelody[k]);
            band.setCoefficients(Biquad::bandPass(std::min(fq * h, kMaxFormantHz), 45.0));
        }
        x[n] += 6.0 * amount * band.process(x[n]);
    }
}

void highPass(Channel& x, double hz)
{
    Biquad filter = Biquad::highPass(hz, 0.7);
    for (double& v : x)
        v = filter.process(v);
}

void toZone(SampleZone& zone, const Channel& left, const Channel& right)
{
    const std::size_t n = std::min(left.size(), right.size());
    zone.left.assign(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n));
    zone.right.assign(right.begin(), right.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace

double choirVoicePan(int v, int voices) noexcept
{
    if (voices < 2)
        return 0.5;
    const double spread = 2.0 * v / (voices - 1) - 1.0;
    // Neighbouring voices alternate sides so detune and place do not line up; a voice and its
    // mirror (voices - 1 - v, of opposite spread) flip alike, so they keep opposite sides and
    // the choir stays centred.
    const bool flip = std::min(v, voices - 1 - v) % 2 == 1;
    const double p = 0.5 + 0.42 * (flip ? -spread : spread);
    return std::clamp(p, 0.0, 1.0);
}

void renderChoir(SampleZone& zone, int root, Rng& rng, const ChoirDef& def)
{
    const std::int64_t loopStart = std::clamp<std::int64_t>(nearest(def.loopStartSeconds * kFactoryRate), 0, kMaxLoopSamples);
    // The designed loop: the period of the vibrato, the curves, the vowel morph, the breath noise
    // and the whistled melody, and the loop itself unless a section's detunes need a finer grid
    // (a whole number of designed loops).
    std::int64_t designedLoop = std::clamp<std::int64_t>(nearest(def.loopSeconds * kFactoryRate), 0, kMaxLoopSamples);
    designedLoop = std::max<std::int64_t>(designedLoop - designedLoop % 64, 64);

    const double f0 = noteHz(root);
    const double fq = snapToLoop(f0, designedLoop);
    zone.fineCents = static_cast<float>(centsAbove(fq, f0));

    const int voiceType = std::clamp(root < def.midSplit ? def.lowVoice : (root < def.highSplit ? def.midVoice : def.highVoice),
                                     0, kNumVowelVoices - 1);

    std::vector<VoiceSettings> voices;
    for (int v = 0; v < def.voices; ++v)
        voices.push_back(drawVoice(def, v, fq, designedLoop, rng));
    // The pitch the voices centre on: the snapped note of a lone voice, a section's own centre.
    double sungHz = fq;
    std::int64_t loopLength = designedLoop;
    if (def.voices > 1) {
        const SectionTuning tuning = tuneVoices(voices, def, f0, designedLoop);
        loopLength = tuning.loopLength;
        sungHz = f0 * std::exp2(tuning.centreCents / 1200.0);
        zone.fineCents = static_cast<float>(tuning.centreCents);
    }
    const std::int64_t total = loopStart + loopLength + kTailSamples;

    Channel left(static_cast<std::size_t>(total), 0.0), right(static_cast<std::size_t>(total), 0.0);
    for (const VoiceSettings& s : voices)
        singVoice(s, def, designedLoop, left, right);

    const Vowel* from = &kVowels[voiceType][std::clamp(def.vowelFrom, 0, kNumVowels - 1)];
    const Vowel* to = &kVowels[voiceType][std::clamp(def.vowelTo, 0, kNumVowels - 1)];
    const VowelCourse vowels { from, to, designedLoop };
    shapeFormants(left, vowels, 0.985);
    shapeFormants(right, vowels, 1.03);

    if (def.breath > 0.0) {
        std::vector<float> noise;   // one designed loop of noise, drawn afresh for each channel
        addBreath(left, vowels, 1.0, def, designedLoop, noise, rng);
        addBreath(right, vowels, 1.03, def, designedLoop, noise, rng);
    }
    if (def.hum) {
        hum(left, f0);
        hum(right, f0);
    }
    if (def.whistle > 0.0) {
        whistle(left, sungHz, def.whistle, designedLoop);
        whistle(right, sungHz, def.whistle, designedLoop);
    }
    highPass(left, 70.0);
    highPass(right, 70.0);

    if (def.reverbMix > 0.0) {
        Reverb room(2.2, 1.0, 6500.0, rng.next());
        const double mix = def.reverbMix;
        periodicProcessStereo(left, right, LoopPlan { loopStart, loopLength },
                              [&room, mix](double l, double r, std::int64_t, double& outL, double& outR) {
                                  double wetL = 0.0, wetR = 0.0;
                                  room.process(l, r, wetL, wetR);
                                  outL = l + mix * wetL;
                                  outR = r + mix * wetR;
                              });
    }

    toZone(zone, left, right);
    finishLoop(zone, loopStart, loopStart + loopLength, 256, false, 0.2);
}

void renderWhisper(SampleZone& zone, Rng& rng)
{
    const std::int64_t total = kWhisperLoopStart + kWhisperLoopLength + kTailSamples;
    Channel left(static_cast<std::size_t>(total)), right(static_cast<std::size_t>(total));
    const double factors[2] = { 1.0, 1.04 };
    Channel* channels[2] = { &left, &right };
    for (int c = 0; c < 2; ++c) {
        std::vector<float> noise(static_cast<std::size_t>(kWhisperLoopLength));
        for (float& v : noise)
            v = static_cast<float>(bipolar(rng));
        const PeriodicRandom level(kWhisperLoopLength, 6, rng);

        FormantFilter formants;
        Biquad air = Biquad::highPass(500.0, 0.7);
        Channel& x = *channels[c];
        for (std::int64_t n = 0; n < total; ++n) {
            const std::int64_t m = n % kWhisperLoopLength;
            if (n % kFormantBlock == 0) {
                const double q = 3.0 * clamp01(static_cast<double>(m) / static_cast<double>(kWhisperLoopLength));
                const int k = std::min(static_cast<int>(q), 2);
                const Vowel v = blendVowels(kVowels[kAltoVoice][kWhisperVowels[k]], kVowels[kAltoVoice][kWhisperVowels[k + 1]],
                                            smoothstep(q - k));
                formants.set(v, factors[c], 2.2);
            }
            const double y = formants.process(air.process(noise[static_cast<std::size_t>(m)]));
            x[static_cast<std::size_t>(n)] =
                smoothstep(static_cast<double>(n) / kWhisperFadeSamples) * y * (0.8 + 0.2 * level.at(n));
        }
    }
    toZone(zone, left, right);
    finishLoop(zone, kWhisperLoopStart, kWhisperLoopStart + kWhisperLoopLength, 256, false, 0.2);
}

} // namespace orrery::dsp::detail
