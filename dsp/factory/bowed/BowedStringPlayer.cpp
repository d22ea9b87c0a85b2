#include "dsp/factory/bowed/BowedStringPlayer.h"

#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/PeriodicRandom.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <limits>
#include <numbers>

namespace orrery::dsp::detail {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kLossPole = 0.658125;
constexpr double kLossGain = 0.95;
constexpr std::int64_t kWobblePeriod = 81600;   // 1.7 s: the bow's slow unsteadiness
constexpr std::int64_t kWobbleLag = 9000;       // force wobbles out of step with velocity
constexpr std::int64_t kMeasureFrom = 28800;    // the pitch is read from 0.6 s ...
constexpr std::int64_t kMeasureTo = 36000;      // ... to 0.75 s, when the string has settled
constexpr double kRepeatsEveryPeriod = 0.8;
constexpr std::int64_t kJudgeWindow = 9600;     // the settled note is judged 0.2 s at a time
constexpr double kOctaveMarginDb = 4.0;         // a Helmholtz string's octave sits 6 dB down
constexpr double kMinBridgeDelay = 4.0;

double signedDraw(Rng& rng) { return 2.0 * rng.uniform() - 1.0; }

// One side of the string: a power-of-two line read at a fixed fractional delay by third-order
// Lagrange interpolation (weights worked out once).
struct DelayLine {
    std::vector<double> data;
    int mask = 0;
    int writeIndex = 0;
    double delay = 2.0;
    int taps[4] {};      // delays of the four points read
    double weights[4] {};

    void init(double delaySamples)
    {
        delay = delaySamples;
        const int needed = static_cast<int>(delaySamples) + 24;
        int size = 16;
        while (size < needed)
            size *= 2;
        data.assign(static_cast<std::size_t>(size), 0.0);
        mask = size - 1;
        writeIndex = 0;

        const double d = std::max(delay, 1.0);
        const int m = static_cast<int>(d);
        const double f = d - m;
        taps[0] = std::max(m, 2) - 1;
        taps[1] = m;
        taps[2] = m + 1;
        taps[3] = m + 2;
        weights[0] = -f * (f - 1.0) * (f - 2.0) / 6.0;
        weights[1] = (f + 1.0) * (f - 1.0) * (f - 2.0) / 2.0;
        weights[2] = -(f + 1.0) * f * (f - 2.0) / 2.0;
        weights[3] = (f + 1.0) * f * (f - 1.0) / 6.0;
    }

    // The value written k samples ago.
    double tap(int k) const noexcept { return data[static_cast<std::size_t>((writeIndex - k) & mask)]; }

    double read() const noexcept
    {
        return weights[0] * tap(taps[0]) + weights[1] * tap(taps[1]) + weights[2] * tap(taps[2]) + weights[3] * tap(taps[3]);
    }

    void write(double x) noexcept
    {
        data[static_cast<std::size_t>(writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }
};

// How far the settled tone's period says it lies above `frequency`: the lag of the strongest
// normalised autocorrelation within -14 % .. +17 % of the nominal period, refined by a parabola.
double measureCents(const std::vector<double>& out, double frequency)
{
    const double period = kFactoryRate / frequency;
    const int minLag = std::max(static_cast<int>(0.86 * period), 2);
    const int maxLag = static_cast<int>(1.17 * period);
    const auto length = static_cast<std::int64_t>(out.size());
    if (!(kMeasureTo + maxLag + 2 < length))
        return 0.0;

    std::vector<float> x(out.begin(), out.begin() + (kMeasureTo + maxLag + 3));
    double energy = 0.0;
    for (std::int64_t j = kMeasureFrom; j < kMeasureTo; ++j)
        energy += double(x[static_cast<std::size_t>(j)]) * x[static_cast<std::size_t>(j)];
    const int firstLag = minLag - 1;
    std::vector<double> c(static_cast<std::size_t>(maxLag + 3 - firstLag + 1), 0.0);
    for (int lag = firstLag; lag <= maxLag + 3; ++lag) {
        double cross = 0.0, shifted = 0.0;
        for (std::int64_t j = kMeasureFrom; j < kMeasureTo; ++j) {
            const double a = x[static_cast<std::size_t>(j)];
            const double b = x[static_cast<std::size_t>(j + lag)];
            cross += a * b;
            shifted += b * b;
        }
        c[static_cast<std::size_t>(lag - firstLag)] = cross / std::sqrt(energy * shifted + 1e-20);
    }
    auto at = [&](int lag) { return c[static_cast<std::size_t>(lag - firstLag)]; };
    int best = minLag;
    for (int lag = minLag; lag <= maxLag + 2; ++lag)
        if (at(lag) > at(best))
            best = lag;
    const double den = at(best - 1) - 2.0 * at(best) + at(best + 1);
    double delta = std::abs(den) > 1e-12 ? 0.5 * (at(best - 1) - at(best + 1)) / den : 0.0;
    delta = std::clamp(delta, -0.5, 0.5);
    return 1200.0 * std::log2(kFactoryRate / (best + delta) / frequency);
}

// One player's string and bow, run sample by sample; a note can be bowed in pieces.
class BowedString {
public:
    // Draws the bow position and the wobble points. bowScale scales the bow velocity and
    // positionScale the bow's distance from the bridge.
    BowedString(const BowDef& d, double frequency, double bowScale, double positionScale, Rng& rng)
        : def(d),
          bowVelocity(d.bowVelocity * bowScale),
          hiss(Biquad::highPass(3000.0, 0.7))
    {
        // The bow sits a little differently each note.
        const double beta = def.bowPosition * (1.0 + 0.05 * signedDraw(rng)) * positionScale;

        // Split one period between the two lines, less the loss filter's phase delay, so the
        // loop as a whole lasts one period of the note. The bow keeps kMinBridgeDelay samples
        // from the bridge: closer, the stick-slip loop cannot sustain itself.
        const double w = kTwoPi * frequency / kFactoryRate;
        const std::complex<double> loss = (1.0 - kLossPole) / (1.0 - kLossPole * std::polar(1.0, -w));
        const double loopDelay = kFactoryRate / frequency + std::arg(loss) / w;
        bridge.init(std::max(beta * loopDelay, kMinBridgeDelay));
        neck.init(std::max(loopDelay - bridge.delay, 2.0));

        wobble = PeriodicRandom(kWobblePeriod, 7, rng);

        const double cornerHz = std::min(frequency * def.brightness, 16000.0);
        outputCoefficient = 1.0 - std::exp(-kTwoPi * (cornerHz < 1.0 ? 1.0 : cornerHz) / kFactoryRate);
    }

    // Samples [from, to) of the note into out: the velocity arriving at the bridge, low-passed,
    // with the bow's hiss (one draw per sample).
    void run(std::vector<double>& out, std::int64_t from, std::int64_t to, Rng& rng)
    {
        for (std::int64_t i = from; i < to; ++i) {
            const double env = smoothstep(static_cast<double>(i) / kFactoryRate / def.attack);
            const double a = wobble.at(i);   // the curve repeats every kWobblePeriod samples
            const double b = wobble.at(i + kWobbleLag);
            const double bowVel = bowVelocity * env * (1.0 + 0.04 * a);
            const double bowForce = std::clamp(def.bowForce * (1.0 + 0.05 * b), 0.0, 1.0);

            const double fromBridge = bridge.read();
            const double fromNeck = neck.read();
            lossState = kLossPole * lossState + kLossGain * (1.0 - kLossPole) * fromBridge;

            // Stick-slip at the bow: the string follows the bow while their velocities are
            // close and slips as the difference grows; more force holds on longer.
            const double stringVel = -fromNeck - lossState;
            const double diff = bowVel - stringVel;
            const double slope = 5.0 - 4.0 * bowForce;
            const double u = std::abs(slope * diff) + 0.75;
            const double grip = std::min(1.0 / ((u * u) * (u * u)), 1.0);   // (|slope diff| + 0.75)^-4
            const double newVel = diff * grip;
            neck.write(newVel - lossState);
            bridge.write(newVel - fromNeck);

            y += outputCoefficient * (fromBridge - y);
            out[static_cast<std::size_t>(i)] = y + env * def.bowNoise * hiss.process(signedDraw(rng));
        }
    }

private:
    const BowDef& def;
    double bowVelocity;
    DelayLine neck, bridge;
    double lossState = 0.0;
    PeriodicRandom wobble;
    double outputCoefficient = 0.0;
    Biquad hiss;
    double y = 0.0;
};

// How well a stretch of the string speaks at its pitch, in dB: how far its fundamental stands
// above its octave (a Helmholtz string, one slip per period, reads about 6 dB), or -infinity
// when the stretch does not repeat every period (within 3 %). A string that slips twice per
// period sounds its octave or a weak fundamental, whatever its odd harmonics do, and a string
// that does not speak at all is only bow noise and repeats at no period. Both partials are read
// at the period the string repeats at (its own pitch lies up to a few cents off the note's).
// Reads [from, to) and up to 1.03 periods past it.
double speakingMargin(const std::vector<double>& out, double frequency, std::int64_t from, std::int64_t to)
{
    const double period = kFactoryRate / frequency;
    const auto shortest = std::max<std::int64_t>(static_cast<std::int64_t>(0.97 * period), 2);
    const auto longest = static_cast<std::int64_t>(std::ceil(1.03 * period)) + 1;
    std::vector<double> c(static_cast<std::size_t>(longest - shortest + 1));
    for (std::int64_t lag = shortest; lag <= longest; ++lag) {
        double cross = 0.0, a2 = 0.0, b2 = 0.0;
        for (std::int64_t j = from; j < to; ++j) {
            const double a = out[static_cast<std::size_t>(j)], b = out[static_cast<std::size_t>(j + lag)];
            cross += a * b;
            a2 += a * a;
            b2 += b * b;
        }
        c[static_cast<std::size_t>(lag - shortest)] = cross / std::sqrt(a2 * b2 + 1e-20);
    }
    const auto best = static_cast<std::size_t>(std::max_element(c.begin(), c.end()) - c.begin());
    if (!(c[best] > kRepeatsEveryPeriod))
        return -std::numeric_limits<double>::infinity();
    double lag = static_cast<double>(shortest) + static_cast<double>(best);
    if (best > 0 && best + 1 < c.size()) {
        const double den = c[best - 1] - 2.0 * c[best] + c[best + 1];
        if (std::abs(den) > 1e-12)
            lag += std::clamp(0.5 * (c[best - 1] - c[best + 1]) / den, -0.5, 0.5);
    }

    // The fundamental and the octave under one Hann window.
    const double n = static_cast<double>(to - from);
    const std::complex<double> step1 = std::polar(1.0, -kTwoPi / lag), step2 = step1 * step1;
    std::complex<double> first, second, turn1 = 1.0, turn2 = 1.0;
    for (std::int64_t j = from; j < to; ++j) {
        const double w = 0.5 - 0.5 * std::cos(kTwoPi * (static_cast<double>(j - from) + 0.5) / n);
        const double x = w * out[static_cast<std::size_t>(j)];
        first += x * turn1;
        second += x * turn2;
        turn1 *= step1;
        turn2 *= step2;
    }
    return 10.0 * std::log10((std::norm(first) + 1e-30) / (std::norm(second) + 1e-30));
}

// The ways a player bows a note again when it does not speak: more slowly, nearer the bridge,
// or both, as a player finds the bow speed and contact point where the string holds its
// Helmholtz motion. The first is the source's own bow speed and contact point, unchanged.
struct Bowing {
    double velocityScale;
    double positionScale;
};
constexpr Bowing kBowings[] = { { 1.0, 1.0 },  { 0.5, 1.0 },  { 0.5, 0.8 },  { 0.5, 0.6 },
                                { 0.25, 0.8 }, { 0.25, 0.6 }, { 0.25, 0.45 } };

// One bowing of the note, judged as it goes: the string runs to the end of each judging window
// and stops at the first window that does not speak. Returns the worst window's margin
// (-infinity when one does not repeat; +infinity when the note is too short to judge).
double bowAndJudge(const BowDef& def, double frequency, const Bowing& bowing, std::vector<double>& out, Rng& rng,
                   bool stopEarly)
{
    const auto length = static_cast<std::int64_t>(out.size());
    BowedString string(def, frequency, bowing.velocityScale, bowing.positionScale, rng);
    const auto reach = static_cast<std::int64_t>(std::ceil(1.03 * kFactoryRate / frequency)) + 2;
    double worst = std::numeric_limits<double>::infinity();
    std::int64_t done = 0;
    for (std::int64_t from = kMeasureFrom; from + kJudgeWindow + reach <= length; from += kJudgeWindow) {
        const std::int64_t to = from + kJudgeWindow;
        string.run(out, done, to + reach, rng);
        done = to + reach;
        worst = std::min(worst, speakingMargin(out, frequency, from, to));
        if (stopEarly && !(worst >= kOctaveMarginDb))
            return worst;
    }
    string.run(out, done, length, rng);
    return worst;
}

} // namespace

std::vector<double> renderPlayer(const BowDef& def, double frequency, std::int64_t length, Rng& rng,
                                 double& measuredCents, bool measure)
{
    BowedPlayerBuffers buffers;
    renderPlayer(def, frequency, length, rng, measuredCents, measure, buffers);
    return std::move(buffers.note);
}

const std::vector<double>& renderPlayer(const BowDef& def, double frequency, std::int64_t length, Rng& rng,
                                        double& measuredCents, bool measure, BowedPlayerBuffers& buffers)
{
    length = std::max<std::int64_t>(length, 0);
    std::vector<double>& out = buffers.string;
    out.resize(static_cast<std::size_t>(length));   // every sample is written below

    // The note is bowed first at the source's own bow speed and contact point (kBowings[0]) and
    // judged window by window once it has settled; at the first window that does not speak it is
    // bowed again, from the same draws, the next way. Every way takes the same draws, so what
    // follows does not depend on how many were tried. When none speaks throughout, the way that
    // came closest (the best margin in the window where it stopped) is played.
    const Rng start = rng;
    double bestMargin = -std::numeric_limits<double>::infinity();
    const Bowing* best = &kBowings[0];
    for (const Bowing& bowing : kBowings) {
        Rng trial = start;
        const double margin = bowAndJudge(def, frequency, bowing, out, trial, true);
        if (margin >= kOctaveMarginDb) {
            rng = trial;
            best = nullptr;
            break;
        }
        if (margin > bestMargin) {
            bestMargin = margin;
            best = &bowing;
        }
    }
    if (best != nullptr) {
        rng = start;
        bowAndJudge(def, frequency, *best, out, rng, false);
    }

    if (measure)
        measuredCents = measureCents(out, frequency);

    BodyResonator body;
    body.init(def.body, def.bodyMix);
    double z = 0.0, previous = 0.0;
    for (double& x : out) {
        const double r = body.process(x);
        z = 0.9995 * z + (r - previous);
        previous = r;
        x = z;
    }

    // Vibrato and scoop by resampling the finished note.
    const double rate = def.vibratoRate * (1.0 + 0.06 * signedDraw(rng));
    const double depth = def.vibratoDepth * (1.0 + 0.15 * signedDraw(rng));
    const double phase0 = kTwoPi * rng.uniform();
    auto offsetCents = [&](double t) {
        double cents = depth * std::sin(kTwoPi * rate * t + phase0) * smoothstep((t - def.vibratoDelay) / 0.4);
        if (def.scoopCents != 0.0)
            cents += def.scoopCents * (1.0 - smoothstep(t / def.scoopTime));
        return cents;
    };
    std::vector<double>& result = buffers.note;
    result.assign(static_cast<std::size_t>(length), 0.0);
    double q = 0.0;
    for (std::int64_t i = 0; i < length; ++i) {
        const auto k = static_cast<std::int64_t>(std::floor(q));
        if (k + 2 >= length)
            break;
        const auto at = [&](std::int64_t j) { return static_cast<float>(out[static_cast<std::size_t>(j)]); };
        result[static_cast<std::size_t>(i)] =
            catmullRom(at(k == 0 ? 0 : k - 1), at(k), at(k + 1), at(k + 2), static_cast<float>(q - static_cast<double>(k)));
        q += std::exp2(offsetCents(static_cast<double>(i) / kFactoryRate) / 1200.0);
    }
    return result;
}

} // namespace orrery::dsp::detail
