// The Organ sources (tonewheel, pipe, reed and combo organs): source indices 76 to 84.
//
// All nine come from one additive renderer, renderOrgan, over a list of sine partials. Every
// partial and every modulation rate is moved to a whole number of cycles per loop (the zone's
// fineCents corrects the fundamental), so the loop repeats exactly. On top of the partials sit
// a decaying percussion tone, a key click, a pipe chiff and breath noise, an optional soft
// clip, and per source a two-rotor rotary speaker and a reverb made periodic over the loop.
#include "dsp/SinTable.h"
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/Finishing.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/DcBlocker.h"
#include "dsp/factory/kit/EvenedRoom.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/Reverb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace orrery::dsp::detail {

namespace {

constexpr double kMaxPartialHz = 21600.0;
constexpr std::int64_t kOrganTail = 9600;   // rendered past the loop for the 0.2 s tail

struct Partial {
    double ratio = 1.0;   // frequency over the zone's fundamental
    double amp = 0.0;
};

struct OrganDef {
    int lowRoot = 36;
    int highRoot = 96;
    int rootStep = 12;
    std::vector<Partial> partials;
    double click = 0.0;                // key click
    double chiff = 0.0;                // pipe chiff
    double breath = 0.0;               // continuous wind noise
    double percussion = 0.0;           // decaying percussion tone; 0: none
    double percussionHarmonic = 3.0;   // its frequency over the fundamental
    double percussionDecay = 0.6;      // seconds to fall by 60 dB
    double drive = 0.0;                // soft-clip drive; 0: none
    int rotary = 0;                    // 0 none, 1 slow rotors, above 1 fast rotors
    double vibratoRate = 0.0;          // Hz; 0: none
    double vibratoCents = 0.0;
    double tremoloRate = 0.0;          // Hz; 0: none
    double tremoloDepth = 0.0;
    double leakage = 0.0;              // largest level of the random tonewheel-leakage partials
    double reverbMix = 0.0;            // 0: no reverb
    double reverbDecay = 2.0;
    // Each zone's loop takes its own blend of the still and the evened room (EvenedRoom.h): a
    // pipe of so few partials, mono before its room, leans wherever a still room happens to
    // answer them.
    bool evenRoom = false;
    double attack = 0.01;              // seconds
    double loopSeconds = 2.0;
    double minLoopStart = 0.5;         // seconds
    double rolloffHz = 9000.0;         // corner of the roll-off 1 / (1 + (f / rolloffHz)^2)
    // Whole-numbered partials sit at whole multiples of the snapped fundamental, so a wave built
    // of harmonics keeps its shape (and its crest factor) through the loop. Otherwise each
    // partial snaps to the loop grid on its own and the harmonics drift in phase against each
    // other: a square turns peaky in some zones and not in others, and peak normalisation then
    // leaves those zones quieter.
    bool harmonicsLocked = false;
};

// One rank of pipes: `count` harmonics of baseRatio (detuned by detuneCents) falling as
// k^-1.4, the octave 1.4 times above that law.
std::vector<Partial> pipeRank(double baseRatio, double amp, int count, double detuneCents)
{
    const double c = std::exp2(detuneCents / 1200.0);
    std::vector<Partial> rank;
    rank.push_back({ c * baseRatio, amp });
    rank.push_back({ 2.0 * c * baseRatio, amp * 0.37892914162759955 * 1.4 });
    for (int k = 3; k <= count; ++k)
        rank.push_back({ k * c * baseRatio, amp * std::pow(static_cast<double>(k), -1.4) });
    // A rank of fewer than three pipes is the first `count` of them.
    rank.resize(static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(rank.size()))));
    return rank;
}

void append(std::vector<Partial>& dst, const std::vector<Partial>& src)
{
    dst.insert(dst.end(), src.begin(), src.end());
}

struct Oscillator {
    double inc = 0.0;     // cycles per sample
    double amp = 0.0;
    double phase = 0.0;   // cycles, in [0, 1)
};

// The rotary speaker: an 800 Hz crossover splits the organ into a horn and a drum, each
// heard through two short delay lines whose delay and level swing with the rotor, the right
// voice of each rotor 0.6 pi behind the left. A rotor is loudest where it is nearest (its delay
// shortest), the turning point between approach and retreat, so its Doppler swing rises and
// falls equally about the loudest moment and the note's pitch stays centred.
//
// A still share of the sound (0.15) reaches both microphones beside the turning rotors: each band
// as its rotor gives it standing at its centre, so it arrives together with the rotors' sound.
// Undelayed, it would arrive 14 samples (drum) and 26 (horn) ahead of them and, around 1 kHz,
// cancel part of what the two microphones hear in common, down to opposite phase in the top
// zones.
class Rotary {
public:
    Rotary(int speed, std::int64_t loopLength)
    {
        horn.init(snapToLoop(speed == 1 ? 0.83 : 6.8, loopLength), 0.0);
        drum.init(snapToLoop(speed == 1 ? 0.67 : 5.9, loopLength), 1.3);
        crossoverCoefficient = 1.0 - std::exp(-2.0 * std::numbers::pi * std::min(0.49 * kFactoryRate, 800.0) / kFactoryRate);
        for (DelayLine& line : lines) {
            line.buffer.assign(kSlots, 0.0);
            line.mask = kSlots - 1;
            line.writeIndex = 0;
        }
    }

    void process(double x, double& left, double& right) noexcept
    {
        lowState += crossoverCoefficient * (x - lowState);
        const double high = x - lowState;
        lines[kHornLeft].write(high);
        lines[kHornRight].write(high);
        lines[kDrumLeft].write(lowState);
        lines[kDrumRight].write(lowState);

        horn.advance(time);
        drum.advance(time);
        ++time;
        const double hornL = voice(lines[kHornLeft], horn.sin, kHorn);
        const double hornR = voice(lines[kHornRight], horn.sinLagging(), kHorn);
        const double drumL = voice(lines[kDrumLeft], drum.sin, kDrum);
        const double drumR = voice(lines[kDrumRight], drum.sinLagging(), kDrum);
        const double still = voice(lines[kDrumLeft], 0.0, kDrum) + voice(lines[kHornLeft], 0.0, kHorn);
        left = 0.7 * drumL + 0.6 * hornL + 0.15 * still;
        right = 0.7 * drumR + 0.6 * hornR + 0.15 * still;
    }

private:
    static constexpr int kSlots = 256;
    static constexpr double kLagCos = -0.30901699437494734;   // cos(0.6 pi)
    static constexpr double kLagSin = 0.95105651629515364;    // sin(0.6 pi)
    static constexpr std::int64_t kResync = 4096;             // samples between exact evaluations
    enum { kHornLeft, kHornRight, kDrumLeft, kDrumRight };

    // How a rotor's voice swings: delay swing * sin + centre samples, level 1 - am * sin.
    struct RotorVoice {
        double swing, centre, am;
    };
    static constexpr RotorVoice kHorn { 20.0, 26.0, 0.45 };
    static constexpr RotorVoice kDrum { 8.0, 14.0, 0.25 };

    struct DelayLine {
        std::vector<double> buffer;
        int mask = 0;
        int writeIndex = 0;

        void write(double x) noexcept
        {
            buffer[static_cast<std::size_t>(writeIndex)] = x;
            writeIndex = (writeIndex + 1) & mask;
        }

        // The sample written `ago` samples before the latest one.
        double before(int ago) const noexcept
        {
            return buffer[static_cast<std::size_t>((writeIndex - 1 - ago) & mask)];
        }
    };

    // The sine and cosine of a rotor's angle 2 pi rate n / 48000 + offset at sample n, turned
    // on by one step's rotation each sample and evaluated exactly every 4096 samples, so the
    // rounding of the recursion never builds up. The right voice lags 0.6 pi behind.
    struct RotorAngle {
        double rate = 0.0;
        double offset = 0.0;
        double stepSin = 0.0, stepCos = 1.0;
        double sin = 0.0, cos = 1.0;

        void init(double hz, double angleOffset)
        {
            rate = hz;
            offset = angleOffset;
            const double step = 2.0 * std::numbers::pi * rate / kFactoryRate;
            stepSin = std::sin(step);
            stepCos = std::cos(step);
        }

        void advance(std::int64_t n) noexcept
        {
            if (n % kResync == 0) {
                const double angle = 2.0 * std::numbers::pi * rate * static_cast<double>(n) / kFactoryRate + offset;
                sin = std::sin(angle);
                cos = std::cos(angle);
            } else {
                const double s = sin * stepCos + cos * stepSin;
                cos = cos * stepCos - sin * stepSin;
                sin = s;
            }
        }

        double sinLagging() const noexcept { return sin * kLagCos + cos * kLagSin; }
    };

    // A voice reads its line at a delay of swing sin + centre samples of its rotor angle
    // (4-point Lagrange, between the samples written k - 1 and k before the latest) and scales
    // it by 1 - am sin: loudest at the shortest delay. At sin 0 it is the rotor standing still.
    static double voice(const DelayLine& line, double s, const RotorVoice& rotor) noexcept
    {
        const double d = std::max(1.0, rotor.swing * s + rotor.centre);
        const int k = static_cast<int>(d);
        const double f = d - static_cast<double>(k);
        const double tap = -f * (f - 1.0) * (f - 2.0) / 6.0 * line.before(k - 2)
                           + (f + 1.0) * (f - 1.0) * (f - 2.0) / 2.0 * line.before(k - 1)
                           - (f + 1.0) * f * (f - 2.0) / 2.0 * line.before(k)
                           + (f + 1.0) * f * (f - 1.0) / 6.0 * line.before(k + 1);
        return tap * (1.0 - rotor.am * s);
    }

    std::array<DelayLine, 4> lines;
    double crossoverCoefficient = 0.0;
    double lowState = 0.0;
    RotorAngle horn, drum;
    std::int64_t time = 0;   // samples processed
};

// fastSinCycles for a phase already in [0, 1): the same table read, bit for bit, without the
// wrap (the oscillators keep their phases wrapped).
inline float sinOfWrapped(const float* table, double phase) noexcept
{
    int k = static_cast<int>(phase * 4096.0);
    if (k > kSinTableSize - 1)
        k = kSinTableSize - 1;
    const float d = static_cast<float>(phase * 4096.0 - static_cast<double>(k));
    return table[k] + d * (table[k + 1] - table[k]);
}

// Adds the sines of `count` oscillators (1 to 4) to sum, in list order at every sample; running
// several at once lets their phase updates overlap. `pitch` (may be null: no vibrato) scales
// every increment per sample.
template <int count>
void addOscillatorGroup(Oscillator* o, const double* pitch, std::vector<double>& sum)
{
    const float* table = sinTable();
    double phase[count], inc[count], amp[count];
    for (int j = 0; j < count; ++j) {
        phase[j] = o[j].phase;
        inc[j] = o[j].inc;
        amp[j] = o[j].amp;
    }
    const std::size_t n = sum.size();
    for (std::size_t i = 0; i < n; ++i) {
        double s = sum[i];
        for (int j = 0; j < count; ++j) {
            s += amp[j] * sinOfWrapped(table, phase[j]);
            phase[j] += pitch == nullptr ? inc[j] : inc[j] * pitch[i];
            if (phase[j] >= 1.0)
                phase[j] -= 1.0;
        }
        sum[i] = s;
    }
    for (int j = 0; j < count; ++j)
        o[j].phase = phase[j];
}

void addOscillators(std::vector<Oscillator>& oscillators, const std::vector<double>& pitch, std::vector<double>& sum)
{
    const double* p = pitch.empty() ? nullptr : pitch.data();
    std::size_t k = 0;
    for (; k + 4 <= oscillators.size(); k += 4)
        addOscillatorGroup<4>(&oscillators[k], p, sum);
    switch (oscillators.size() - k) {
    case 3: addOscillatorGroup<3>(&oscillators[k], p, sum); break;
    case 2: addOscillatorGroup<2>(&oscillators[k], p, sum); break;
    case 1: addOscillatorGroup<1>(&oscillators[k], p, sum); break;
    default: break;
    }
}

void renderOrgan(SampleZone& zone, int root, Rng& rng, const OrganDef& def, Room room = Room::chosen)
{
    const double startSeconds = std::max({ def.percussion > 0.0 ? 1.4 * def.percussionDecay : 0.0, def.minLoopStart,
                                           def.attack + 0.2 });
    const std::int64_t loopStart = nearest(startSeconds * kFactoryRate);
    std::int64_t loopLength = nearest(def.loopSeconds * kFactoryRate);
    loopLength = std::max<std::int64_t>(loopLength - loopLength % 64, 64);
    const std::int64_t total = loopStart + loopLength + kOrganTail;
    const auto count = static_cast<std::size_t>(total);
    const auto snap = [loopLength](double hz) { return snapToLoop(hz, loopLength); };

    const double f0 = noteHz(root);
    zone.fineCents = static_cast<float>(centsAbove(snap(f0), f0));
    const auto rolledOff = [&def](double amp, double hz) { return amp / (1.0 + (hz / def.rolloffHz) * (hz / def.rolloffHz)); };

    // The starting phases are all 0; the draw each oscillator takes keeps the order of draws.
    std::vector<Oscillator> oscillators;
    for (const Partial& p : def.partials) {
        if (p.amp <= 0.0)
            continue;
        const bool harmonic = def.harmonicsLocked && p.ratio == std::floor(p.ratio) && p.ratio >= 1.0;
        const double f = harmonic ? p.ratio * snap(f0) : snap(f0 * p.ratio);
        if (f > kMaxPartialHz)
            continue;
        rng.next();
        oscillators.push_back({ f / kFactoryRate, rolledOff(p.amp, f), 0.0 });
    }
    if (def.leakage > 0.0) {
        // Neighbouring tonewheels bleeding in: harmonics 2 .. 10, every third one an octave low.
        for (int k = 2; k <= 10; ++k) {
            const double level = def.leakage * rng.uniform();
            if (level <= 0.0)
                continue;
            const double f = snap(f0 * k * (k % 3 == 0 ? 0.5 : 1.0));
            if (f > kMaxPartialHz)
                continue;
            rng.next();
            oscillators.push_back({ f / kFactoryRate, rolledOff(level, f), 0.0 });
        }
    }

    const double percussionFactor = decayFactor(std::max(def.percussionDecay, 0.05));
    const double percussionIncrement = snap(f0 * def.percussionHarmonic) / kFactoryRate;
    const double vibratoHz = def.vibratoRate > 0.0 ? snap(def.vibratoRate) : 0.0;
    const double vibratoRatio = std::exp2(def.vibratoCents / 1200.0);
    const double tremoloHz = def.tremoloRate > 0.0 ? snap(def.tremoloRate) : 0.0;

    std::vector<float> noise(static_cast<std::size_t>(std::max<std::int64_t>(loopLength, 1)));
    for (float& x : noise)
        x = static_cast<float>(2.0 * rng.uniform() - 1.0);

    Biquad clickFilter = Biquad::bandPass(2500.0, 0.7);
    Biquad breathFilter = Biquad::bandPass(std::min(2.0 * f0, 4000.0), 0.8);
    Biquad chiffFilter = Biquad::bandPass(std::min(3.0 * f0, 9000.0), 3.0);

    std::vector<double> pitch;
    if (def.vibratoRate > 0.0) {
        pitch.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            pitch[i] = 1.0 + (vibratoRatio - 1.0) * fastSinCycles(vibratoHz * (static_cast<double>(i) / kFactoryRate));
    }
    std::vector<double> mono(count, 0.0);
    addOscillators(oscillators, pitch, mono);

    const double driveNorm = def.drive > 3.0 ? 1.0 : softClip(def.drive);
    double percussionEnv = 1.0;
    double percussionPhase = 0.0;
    DcBlocker dc;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kFactoryRate;
        const double env = t >= def.attack ? 1.0 : smoothstep(t / def.attack);
        double s = mono[i];
        if (def.percussion > 0.0 && percussionEnv > 1e-7) {
            s += percussionEnv * def.percussion * fastSinCycles(percussionPhase);
            percussionPhase = wrapPhase(percussionPhase + percussionIncrement);
            percussionEnv *= percussionFactor;
        }
        if (def.drive > 0.0)
            s = softClip(s * def.drive) / driveNorm;
        s *= env;
        if (def.tremoloRate > 0.0)
            s *= 1.0 + def.tremoloDepth * fastSinCycles(tremoloHz * t);
        if (t < 0.02 && def.click > 0.0) {
            const double x = 2.0 * rng.uniform() - 1.0;
            s += std::exp(-t / 0.003) * def.click * clickFilter.process(x) * 4.0;
        }
        if (t < 0.2 && def.chiff > 0.0) {
            const double x = 2.0 * rng.uniform() - 1.0;
            s += std::exp(-t / 0.035) * def.chiff * chiffFilter.process(x) * 4.0;
        }
        if (def.breath > 0.0) {
            const double x = noise[i % noise.size()];
            s += env * def.breath * breathFilter.process(x) * 3.0;
        }
        mono[i] = dc.process(s);
    }

    if (def.rotary <= 0 && def.reverbMix <= 0.0) {
        zone.left.assign(mono.begin(), mono.end());   // double to float
        zone.right.clear();
    } else {
        std::vector<double> left = mono, right = std::move(mono);
        if (def.rotary >= 1) {
            Rotary rotary(def.rotary, loopLength);
            for (std::size_t i = 0; i < count; ++i)
                rotary.process(right[i], left[i], right[i]);
        }
        if (def.reverbMix > 0.0) {
            Reverb reverb(def.reverbDecay, 1.3, 5000.0, rng.next());
            const double mix = def.reverbMix;
            auto inRoom = [&](auto& wet) {
                periodicProcessStereo(left, right, { .start = loopStart, .length = loopLength },
                                      [&wet, mix](double inL, double inR, std::int64_t, double& outL, double& outR) {
                                          double wetL = 0.0, wetR = 0.0;
                                          wet.process(inL, inR, wetL, wetR);
                                          outL = inL * (1.0 - 0.3 * mix) + mix * wetL;
                                          outR = inR * (1.0 - 0.3 * mix) + mix * wetR;
                                      });
            };
            if (room == Room::chosen && def.evenRoom) {
                HeldRoom held(left, right, loopStart, loopLength, 1.0 - 0.3 * mix, mix, std::move(reverb));
                inRoom(held);
            } else {
                if (room == Room::none)
                    reverb.blendOutputs({});
                inRoom(reverb);
            }
        }
        const std::size_t n = std::min(left.size(), right.size());
        zone.left.assign(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n));
        zone.right.assign(right.begin(), right.begin() + static_cast<std::ptrdiff_t>(n));
    }
    finishLoop(zone, loopStart, loopStart + loopLength, 256, false, 0.2);
}

void add(std::vector<FactoryDef>& defs, const char* shortId, const char* name, const char* description, OrganDef def)
{
    const ZonePlan plan { .rootLo = def.lowRoot, .rootHi = def.highRoot, .rootStep = def.rootStep, .layers = 1 };
    if (def.evenRoom) {
        defs.push_back(makeRoomDef({ .shortId = shortId, .name = name, .plan = plan, .description = description }, "Organ",
                                   [def = std::move(def)](SampleZone& zone, int root, int, Rng& rng, Room room) {
                                       renderOrgan(zone, root, rng, def, room);
                                   }));
        return;
    }
    defs.push_back(makeDef(shortId, name, "Organ", description, true,
                           planBuild(plan, [def = std::move(def)](SampleZone& zone, int root, int, Rng& rng) {
                               renderOrgan(zone, root, rng, def);
                           }),
                           plan));
}

std::vector<Partial> tonewheels(std::initializer_list<double> ratios)
{
    std::vector<Partial> p;
    for (double r : ratios)
        p.push_back({ r, 0.4 });
    return p;
}

// Principal chorus 8' 4' 2' and a mixture.
std::vector<Partial> pipeChorus()
{
    std::vector<Partial> p = pipeRank(1.0, 1.0, 16, 0.0);
    append(p, pipeRank(2.0, 0.6, 10, 1.2));
    append(p, pipeRank(4.0, 0.35, 6, -0.8));
    append(p, { { 3.0, 0.2 }, { 6.0, 0.15 }, { 8.0, 0.15 }, { 12.0, 0.08 }, { 16.0, 0.06 } });
    return p;
}

// Two reed ranks, the second 6 cents sharp, with a body bump around the sixth harmonic;
// main and celeste alternate.
std::vector<Partial> reedRanks()
{
    std::vector<Partial> p;
    for (int k = 1; k <= 40; ++k) {
        const double kk = k;
        const double bump = 1.0 + 1.5 * std::exp(-((kk - 6.0) / 3.0) * ((kk - 6.0) / 3.0));
        p.push_back({ kk, 0.5 * std::pow(kk, -0.9) * bump });
        p.push_back({ kk * std::exp2(6.0 / 1200.0), 0.35 * std::pow(kk, -0.9) * bump });
    }
    return p;
}

// 8' reeds with softer even harmonics, and a 4' rank 4 cents sharp up to its 20th harmonic.
std::vector<Partial> harmoniumReeds()
{
    std::vector<Partial> p;
    for (int k = 1; k <= 40; ++k) {
        const double kk = k;
        const double a = std::pow(kk, -0.7) * (k % 2 == 0 ? 0.7 : 1.0);
        p.push_back({ kk, 0.4 * a });
        if (k <= 20)
            p.push_back({ 2.0 * kk * std::exp2(4.0 / 1200.0), 0.25 * a });
    }
    return p;
}

// A square-ish wave: strong odd harmonics, faint even ones.
std::vector<Partial> comboWave()
{
    std::vector<Partial> p;
    for (int k = 1; k <= 25; ++k)
        p.push_back({ static_cast<double>(k), (k % 2 == 1 ? 0.6 : 0.09) / k });
    return p;
}

} // namespace

void registerOrgan(std::vector<FactoryDef>& defs)
{
    add(defs, "organ/drawbar", "Drawbar Organ", "Tonewheel organ, 888000000, key click and slow rotary speaker.",
        { .partials = tonewheels({ 0.5, 1.5, 1.0 }), .click = 0.15, .rotary = 1, .leakage = 0.01 });
    add(defs, "organ/jazz_percussion", "Jazz Organ Percussion",
        "Tonewheel organ with the fast-decaying third-harmonic percussion.",
        { .partials = tonewheels({ 0.5, 1.5, 1.0 }), .click = 0.2, .percussion = 0.5, .percussionDecay = 0.7,
          .rotary = 1, .leakage = 0.008 });
    add(defs, "organ/rock_drawbar", "Overdriven Drawbars", "All drawbars out through a cranked tube amp and fast rotor.",
        { .partials = tonewheels({ 0.5, 1.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0 }), .click = 0.2, .drive = 2.5,
          .rotary = 2, .leakage = 0.02 });
    add(defs, "organ/pipe_organ", "Pipe Organ", "Principal chorus 8' 4' 2' with mixture, in a big stone cathedral.",
        { .lowRoot = 24, .partials = pipeChorus(), .chiff = 0.15, .breath = 0.02, .reverbMix = 0.45,
          .reverbDecay = 3.0, .attack = 0.06, .minLoopStart = 1.2 });
    add(defs, "organ/reed_organ", "Reed Organ", "Pump organ with two celeste-tuned reed ranks and bellows breath.",
        { .partials = reedRanks(), .breath = 0.03, .attack = 0.04, .rolloffHz = 5000 });
    add(defs, "organ/harmonium", "Harmonium",
        "Indian hand-pumped harmonium: bright 8' + 4' reeds, gently breathing bellows.",
        { .partials = harmoniumReeds(), .breath = 0.04, .tremoloRate = 0.5, .tremoloDepth = 0.05, .attack = 0.05,
          .rolloffHz = 4500, .harmonicsLocked = true });
    add(defs, "organ/church_flute", "Church Flute Pipes", "Stopped wooden flute pipes 8' + 4' with chiff and church air.",
        { .partials = { { 1.0, 1.0 }, { 3.0, 0.12 }, { 5.0, 0.04 }, { 2.0, 0.4 }, { 6.0, 0.05 } }, .chiff = 0.35,
          .breath = 0.03, .reverbMix = 0.35, .reverbDecay = 2.5, .evenRoom = true, .attack = 0.05,
          .minLoopStart = 1.0 });
    add(defs, "organ/combo", "Combo Organ", "Transistor combo organ: buzzy squares with a wobbly vibrato tab.",
        { .partials = comboWave(), .click = 0.05, .vibratoRate = 6.5, .vibratoCents = 18, .harmonicsLocked = true });
    const double r = 1.0104514464867638;   // 18 cents
    add(defs, "organ/calliope", "Steam Calliope", "Fairground steam whistles: breathy, wobbly, slightly out of tune.",
        { .partials = { { 1.0, 0.8 }, { 2.0, 0.08 }, { 3.0, 0.28 }, { 4.0, 0.04 }, { 5.0, 0.08 }, { r, 0.6 }, { 3.0 * r, 0.2 } },
          .chiff = 0.2, .breath = 0.12, .vibratoRate = 7.0, .vibratoCents = 10, .attack = 0.03 });
}

} // namespace orrery::dsp::detail
