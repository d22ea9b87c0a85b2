/*
 * Renders one plucked or bowed string zone. renderPluckedZone turns the root into a frequency, a
 * position in the key range and a length, then calls renderString once for a mono zone or once per
 * player for a stereo section, and finishes the zone as a one-shot. renderString drives pairs of
 * waveguide strings with one excitation, adds the sympathetic halo sample by sample, then runs the
 * whole buffer through comb, body, thump and DC blocker in that order. A single Rng runs through
 * all of it, so adding, removing or moving a draw changes the random values that come after it.
 */
#include "dsp/factory/plucked/PluckedString.h"

#include "dsp/factory/Finishing.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/BasicShapes.h"
#include "dsp/factory/kit/DcBlocker.h"
#include "dsp/factory/kit/FastOsc.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/WaveguideString.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {

namespace {

constexpr std::int64_t kBowSamples = 15360;          // 0.32 s stroke
constexpr double kBowNoiseCoefficient = 0.2790959537047836;   // one-pole low-pass at 2500 Hz
constexpr std::int64_t kThumpSamples = 3840;         // 80 ms
constexpr double kThumpTimeConstant = 576.0;         // 12 ms, in samples
constexpr double kSympatheticFeed = 0.004;           // how much of the strings' sum the halo hears
constexpr double kPickupCombDepth = 0.8;
constexpr double kOneShotFadeMs = 25.0;
constexpr double kMaxPlayerDetuneCents = 6.0;

// Semitones above the played note of sympathetic string k (k mod 12).
constexpr int kSympatheticIntervals[12] = { 12, 7, 19, 24, 4, 16, 0, 9, 14, 2, 21, 5 };

const StringParams kSympatheticString { .decay = 4.0, .brightness = 0.7, .dispersion = 0.0, .stages = 0,
                                        .tension = 0.0, .glideCents = 0.0, .glideMs = 80.0 };

double bipolar(Rng& rng) { return 2.0 * rng.uniform() - 1.0; }

// The coefficient of a one-pole low-pass at hz (used within 1 .. 23520 Hz).
double onePoleCoefficient(double hz)
{
    // The test is arranged so that NaN falls to 1 Hz as well; the upper limit stays just under
    // half of the 48 kHz rate.
    const double f = hz >= 1.0 ? std::min(hz, 23520.0) : 1.0;
    return 1.0 - std::exp(-2.0 * std::numbers::pi * f / kFactoryRate);
}

struct WeightedString {
    WaveguideString string;
    double weight = 0.0;
};

// A short bow stroke: a band-limited saw at the note under a swelling and dying window, with a
// little low-passed bow noise.
std::vector<double> bowStroke(double freq, Rng& rng)
{
    std::vector<double> e(static_cast<std::size_t>(kBowSamples));
    FastOsc saw { .table = shapes().sawWave.data() };
    const double increment = freq / kFactoryRate;
    double noise = 0.0;
    for (std::int64_t i = 0; i < kBowSamples; ++i) {
        const double s = saw.tick(increment);
        // The exponent 0.6 makes the stroke swell faster than it dies: the sine peaks where (i /
        // N)^0.6 = 0.5, at about 0.315 of the stroke, or 0.1 s in.
        const double w = std::sin(std::numbers::pi * std::pow(static_cast<double>(i) / static_cast<double>(kBowSamples), 0.6));
        noise += kBowNoiseCoefficient * (bipolar(rng) - noise);
        e[static_cast<std::size_t>(i)] = w * (0.012 * s + 0.006 * noise);
    }
    return e;
}

} // namespace

std::vector<double> renderString(const PluckDef& def, double freq, double keyPos, int layer, std::int64_t length,
                                 Rng& rng)
{
    const std::int64_t n = std::max<std::int64_t>(length, 0);
    // Both flags stay false unless the definition has exactly two layers, so a single-layer sound
    // gets none of the offsets below.
    const bool loud = def.layers == 2 && layer == 1;
    const bool soft = def.layers == 2 && layer == 0;

    const double decay = def.decayLow + (def.decayHigh - def.decayLow) * keyPos;
    const double brightness = std::clamp(def.brightLow + (def.brightHigh - def.brightLow) * keyPos + (loud ? 0.15 : 0.0)
                                             - (soft ? 0.08 : 0.0),
                                         0.0, 1.0);
    const double glide = def.glideCents * (loud ? 1.5 : 1.0);

    // Main strings: a pair per course, the courses spread evenly over +-courseSpread cents.
    const int courses = std::max(def.courses, 1);
    std::vector<WeightedString> strings(static_cast<std::size_t>(2 * courses));
    for (int i = 0; i < courses; ++i) {
        // Three courses land at -1, 0 and +1 times courseSpread. A lone course is handled apart
        // because the formula would divide by zero.
        const double spread = courses < 2 ? 0.0 : (2.0 * i / (courses - 1) - 1.0) * def.courseSpread;
        StringParams params { .decay = decay, .brightness = brightness, .dispersion = def.dispersion,
                              .stages = def.dispersionStages, .tension = def.tension, .glideCents = glide,
                              .glideMs = def.glideMs };
        WeightedString& a = strings[static_cast<std::size_t>(2 * i)];
        // The random part, up to 0.15 cents either way, is drawn separately for each string, so
        // the two strings of a pair differ slightly even with pairDetune at 0.
        a.string.init(freq * std::exp2((spread + 0.15 * bipolar(rng)) / 1200.0), params);
        // The pair's weights add up to 1 / courses, so all weights sum to 1 and the number of
        // courses does not scale the mix.
        a.weight = (1.0 - def.pairMix) / courses;

        // params is reused for the second string, so this change has to follow the first init. The
        // shorter decay makes the pair fade at two rates, with the first string left to carry the
        // tail.
        params.decay = decay * 0.72;
        WeightedString& b = strings[static_cast<std::size_t>(2 * i + 1)];
        b.string.init(freq * std::exp2((spread + def.pairDetune + 0.15 * bipolar(rng)) / 1200.0), params);
        b.weight = def.pairMix / courses;
    }

    // Built once, after the strings have taken their detuning draws. The layer offsets shift
    // pluckBright only for a pluck; a bow stroke ignores them.
    const std::vector<double> excitation =
        def.bowed ? bowStroke(freq, rng)
                  : pluckExcitation(freq, std::clamp(def.pluckBright + (loud ? 0.3 : 0.0) - (soft ? 0.12 : 0.0), 0.0, 1.0),
                                    def.pluckPos, rng, def.pluckWidth, def.pluckNoise);

    // A negative count is treated as none, which also skips the halo in the loop below.
    std::vector<WaveguideString> sympathetic(static_cast<std::size_t>(std::max(def.sympathetic, 0)));
    for (std::size_t k = 0; k < sympathetic.size(); ++k) {
        const double interval = kSympatheticIntervals[k % 12] / 12.0;
        // The interval is in octaves: string 1 lies 7 semitones up, about 1.498 times freq, then
        // moves by its own draw of up to 3 cents. From the thirteenth string on the intervals
        // repeat, set apart only by that detuning.
        sympathetic[k].init(freq * std::exp2(interval) * std::exp2(3.0 * bipolar(rng) / 1200.0), kSympatheticString);
    }

    // The performance: every main string hears the same excitation; the sympathetic strings
    // hear a trace of the main strings' sum.
    std::vector<double> out(static_cast<std::size_t>(n));
    const auto burst = static_cast<std::int64_t>(excitation.size());
    for (std::int64_t i = 0; i < n; ++i) {
        // Once the burst is used up the strings get zeros and ring on by themselves; a note
        // shorter than the burst simply cuts it off.
        const double x = i < burst ? excitation[static_cast<std::size_t>(i)] : 0.0;
        double y = 0.0;
        for (WeightedString& s : strings)
            y += s.weight * s.string.tick(x);
        if (!sympathetic.empty()) {
            // The coupling runs one way: the halo is added to the output but never fed back into
            // the main strings, so it cannot change their decay.
            const double heard = kSympatheticFeed * y;
            double halo = 0.0;
            for (WaveguideString& s : sympathetic)
                halo += s.tick(heard);
            y += def.sympatheticMix * halo;
        }
        out[static_cast<std::size_t>(i)] = y;
    }

    // Pickup comb: the string as a pickup a fraction of the period from the bridge hears it.
    if (def.pickupComb > 0.0) {
        const std::int64_t d = nearest(kFactoryRate / freq * def.pickupComb);
        // Runs from the end backwards so that out[i - d] is still the unfiltered sample; going
        // forwards would subtract already combed samples and turn this into a feedback comb. At
        // 100 Hz a pickupComb of 0.25 gives d = 120 samples, and the first d samples pass
        // unchanged.
        for (std::int64_t i = n - 1; i >= d && d >= 0; --i)
            out[static_cast<std::size_t>(i)] -= kPickupCombDepth * out[static_cast<std::size_t>(i - d)];
    }

    // Without a body the resonator is skipped altogether, so bodyDry then has no effect.
    if (!def.body.empty()) {
        BodyResonator body;
        body.init(def.body, def.bodyDry);
        for (double& y : out)
            y = body.process(y);
    }

    // Added after comb and body, so neither colours the thump. By the end of its 80 ms the
    // envelope is down to about 0.0013, which makes the cut-off small.
    if (def.thump > 0.0) {
        const double c = onePoleCoefficient(def.thumpHz);
        const double level = def.thump * (loud ? 1.5 : 1.0);
        double v = 0.0;
        for (std::int64_t i = 0; i < std::min(kThumpSamples, n); ++i) {
            v += c * (bipolar(rng) - v);
            out[static_cast<std::size_t>(i)] += std::exp(-static_cast<double>(i) / kThumpTimeConstant) * level * v;
        }
    }

    // Runs last so that it also removes any offset the body and the low-passed thump noise bring
    // in.
    DcBlocker dc;
    for (double& y : out)
        y = dc.process(y);
    return out;
}

void renderPluckedZone(SampleZone& zone, int root, int layer, const PluckDef& def, Rng& rng)
{
    const double freq = noteHz(root);
    // Roots 40 to 76 put root 58 at 0.5. The lower bound of 1 on the divisor covers a range with a
    // single root.
    const double keyPos = clamp01(static_cast<double>(root - def.lowRoot) / std::max(def.highRoot - def.lowRoot, 1));
    const std::int64_t n = std::max<std::int64_t>(
        nearest((def.lengthLow + (def.lengthHigh - def.lengthLow) * keyPos) * kFactoryRate), 0);

    if (def.players <= 1) {
        const std::vector<double> x = renderString(def, freq, keyPos, layer, n, rng);
        zone.left.assign(x.begin(), x.end());
        zone.right.clear();
    } else {
        // Players enter a little apart, each slightly detuned, spread from left to right across
        // the section's places (sectionAngle); each later player is shorter by its delay, so all
        // end together.
        std::vector<double> left(static_cast<std::size_t>(n), 0.0), right(static_cast<std::size_t>(n), 0.0);
        for (int p = 0; p < def.players; ++p) {
            // The first player starts at once and takes no delay draw. The third (p = 2) enters 6
            // to 30 ms late, 288 to 1440 samples. Limiting d to n keeps the remaining length from
            // going negative.
            const std::int64_t d = p == 0 ? 0 : std::min(nearest((0.006 + 0.012 * p * rng.uniform()) * kFactoryRate), n);
            const double playerFreq = freq * std::exp2(kMaxPlayerDetuneCents * bipolar(rng) / 1200.0);
            const std::vector<double> x = renderString(def, playerFreq, keyPos, layer, n - d, rng);
            const double theta = sectionAngle(p, def.players);
            // Cosine and sine gains have squares that add up to 1, so a player's power is the same
            // at any place in the section.
            const double gl = std::cos(theta), gr = std::sin(theta);
            // x holds n - d samples, so d + k stays below n.
            for (std::size_t k = 0; k < x.size(); ++k) {
                left[static_cast<std::size_t>(d) + k] += x[k] * gl;
                right[static_cast<std::size_t>(d) + k] += x[k] * gr;
            }
        }
        zone.left.assign(left.begin(), left.end());
        zone.right.assign(right.begin(), right.end());
    }
    finishOneShot(zone, kOneShotFadeMs);
}

} // namespace orrery::dsp::detail
