#include "dsp/factory/keys/StringKeys.h"

#include "dsp/factory/Finishing.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/ResonatorBanks.h"
#include "dsp/factory/kit/WaveguideString.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail {

namespace {

// None of these strings glides or buzzes.
StringParams stringParams(double decay, double brightness, double dispersion, int stages)
{
    return { .decay = decay, .brightness = brightness, .dispersion = dispersion, .stages = stages,
             .tension = 0.0, .glideCents = 0.0, .glideMs = 80.0 };
}

Biquad section(double b0, double b1, double b2, double a1, double a2)
{
    return { .b0 = b0, .b1 = b1, .b2 = b2, .a1 = a1, .a2 = a2 };
}

// Sample i of a burst, zero once it is over.
double burstAt(const std::vector<double>& burst, std::int64_t i)
{
    return i < static_cast<std::int64_t>(burst.size()) ? burst[static_cast<std::size_t>(i)] : 0.0;
}

std::int64_t samplesOf(double seconds) { return std::max<std::int64_t>(nearest(seconds * kFactoryRate), 0); }

void finishMono(SampleZone& zone, const std::vector<double>& out, double fadeMs)
{
    zone.left.assign(out.begin(), out.end());
    zone.right.clear();
    finishOneShot(zone, fadeMs);
}

} // namespace

void renderClav(SampleZone& zone, int root, Rng& rng)
{
    const double f0 = noteHz(root);
    const double kt = clamp01((root - 36) / 48.0);
    WaveguideString string;
    string.init(f0, stringParams(2.2 - 1.3 * kt, 0.82, 0.0, 0));
    const std::vector<double> burst = pluckExcitation(f0, 0.95, 0.1, rng, 0.6, 0.3);

    const std::int64_t n = samplesOf(2.6 - 1.4 * kt);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = string.tick(burstAt(burst, i));

    // Two pickups 0.16 of a period apart, one subtracted: the comb that hollows the clav out.
    const auto comb = static_cast<std::size_t>(nearest(0.16 * kFactoryRate / f0));
    // Then the honk (a +6 dB peak at 1400 Hz, Q 1.2) and a 90 Hz high-pass (Q 0.7).
    Biquad honk = section(1.0507714496451297, -1.8661919867988601, 0.8472022827437684, -1.8661919867988601,
                          0.8979737323888982);
    Biquad highPass = section(0.9916210241898015, -1.983242048379603, 0.9916210241898015, -1.9831732325963471,
                              0.983310864162859);
    std::vector<double> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double u = x[i] - (i >= comb ? 0.75 * x[i - comb] : 0.0);
        out[i] = highPass.process(honk.process(u));
    }
    finishMono(zone, out, 15.0);
}

void renderHarpsichord(SampleZone& zone, int root, Rng& rng)
{
    const double f0 = noteHz(root);
    const double kt = clamp01((root - 29) / 60.0);
    const double decay = 6.0 - 4.2 * kt;
    WaveguideString eight, four;
    eight.init(f0, stringParams(decay, 0.86, 0.08, 1));
    // The 4' string sits 1.5 cents above the octave, its burst at the octave itself.
    four.init(2.0 * f0 * 1.000866809438047, stringParams(0.8 * decay, 0.86, 0.08, 1));
    const std::vector<double> burst8 = pluckExcitation(f0, 0.98, 0.07, rng, 0.35, 0.2);
    const std::vector<double> burst4 = pluckExcitation(2.0 * f0, 0.98, 0.08, rng, 0.35, 0.2);

    BodyResonator body;
    body.init({ { 180, 6, 0.25 }, { 420, 5, 0.2 }, { 1100, 4, 0.15 }, { 2400, 3, 0.12 } }, 1.0);
    // The jack's click: noise through a 1800 Hz high-pass (Q 0.7), dying in 4 ms, for 30 ms.
    Biquad clickFilter = section(0.8452434191121, -1.6904868382242, 0.8452434191121, -1.6668055371539638,
                                 0.7141681392944358);
    constexpr std::int64_t kClickSamples = 1440;

    const std::int64_t n = samplesOf(4.5 - 2.7 * kt);
    std::vector<double> out(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        double s = eight.tick(burstAt(burst8, i)) + 0.42 * four.tick(burstAt(burst4, i));
        if (i < kClickSamples) {
            const double w = 2.0 * rng.uniform() - 1.0;
            const double y = clickFilter.process(w);
            s += 0.25 * y * std::exp(-(static_cast<double>(i) / kFactoryRate) / 0.004);
        }
        out[static_cast<std::size_t>(i)] = body.process(s);
    }
    finishMono(zone, out, 20.0);
}

void renderFeltPiano(SampleZone& zone, int root, int layer, Rng& rng)
{
    const double f0 = noteHz(root);
    const double kt = clamp01((root - 24) / 72.0);
    const double decay = 9.0 - 6.8 * kt;
    const bool hard = layer == 1;
    const double brightness = hard ? 0.35 + 0.25 * kt : 0.2 + 0.22 * kt;
    const double hardness = hard ? 0.6 : 0.25;
    const double thockWeight = hard ? 1.4 : 1.0;
    // The felt leaves the string within one period of the note: the rounded force pulse's
    // spectrum has its first null near 1.75 of its length, so a longer contact (the soft
    // hammer from root 78 up, the hard one at the top) all but misses the fundamental and the
    // note is only a thock.
    const double contactMs = std::min(hard ? 2.2 - 1.3 * kt : 4.0 - 2.2 * kt, 1000.0 / f0);
    const double dispersion = 0.55 - 0.4 * kt;
    const int stages = root < 50 ? 4 : 2;
    const double unit = root < 34 ? 1.5 : 1.0;

    // Two strings below root 34, three from there up: flat, true and sharp.
    std::vector<WaveguideString> strings(root < 34 ? 2 : 3);
    strings[0].init(f0 * std::exp2(-0.9 * unit / 1200.0), stringParams(decay, brightness, dispersion, stages));
    strings[1].init(f0, stringParams(0.93 * decay, brightness, dispersion, stages));
    if (strings.size() == 3)
        strings[2].init(f0 * std::exp2(1.1 * unit / 1200.0), stringParams(0.86 * decay, brightness, dispersion, stages));

    // The felt's contact force: a rounded pulse with a little grain, softened by a low-pass
    // that opens with the hammer's hardness.
    const int m = std::max(static_cast<int>(contactMs * 0.001 * kFactoryRate), 4);
    const int pulseLength = m + 64;
    const double alpha = 1.0 - std::exp(-2.0 * std::numbers::pi * std::min(1500.0 + 10500.0 * hardness, 23520.0)
                                        / kFactoryRate);
    std::vector<double> pulse(static_cast<std::size_t>(pulseLength));
    double p = 0.0;
    for (int i = 0; i < pulseLength; ++i) {
        double v = 0.0;
        if (i < m)
            v = std::pow(std::sin(std::numbers::pi * i / m), 1.5) + 0.15 * hardness * (2.0 * rng.uniform() - 1.0);
        p += (v - p) * alpha;
        pulse[static_cast<std::size_t>(i)] = p;
    }
    // The strings take the force's derivative, comb-filtered at the strike point (1/8 of the string).
    std::vector<double> force(pulse.size(), 0.0);
    for (std::size_t i = 1; i < pulse.size(); ++i)
        force[i] = (pulse[i] - pulse[i - 1]) * m * 0.25;
    const auto strikeComb = static_cast<std::size_t>(nearest(0.125 * kFactoryRate / f0));
    std::vector<double> excitation(force.size() + strikeComb, 0.0);
    for (std::size_t i = 0; i < excitation.size(); ++i) {
        const double now = i < force.size() ? force[i] : 0.0;
        const double before = i >= strikeComb && i - strikeComb < force.size() ? force[i - strikeComb] : 0.0;
        excitation[i] = now - before;
    }

    BodyResonator body;
    body.init({ { 95, 3, 0.3 }, { 210, 4, 0.25 }, { 480, 3.5, 0.2 }, { 1150, 3, 0.12 }, { 2700, 2.5, 0.08 } }, 1.0);
    constexpr std::int64_t kThockSamples = 5760;   // 120 ms
    constexpr double kThockLowPass = 0.05349390745933258;   // one-pole at 420 Hz

    const std::int64_t n = samplesOf(6.0 - 3.6 * kt);
    std::vector<double> out(static_cast<std::size_t>(n));
    double thock = 0.0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double x = 0.5 * burstAt(excitation, i);
        double s = 0.0;
        for (WaveguideString& string : strings)
            s += string.tick(x);
        if (i < kThockSamples) {
            const double w = 2.0 * rng.uniform() - 1.0;
            thock += (w - thock) * kThockLowPass;
            s += thockWeight * std::exp(-(static_cast<double>(i) / kFactoryRate) / 0.025) * 0.12 * thock;
        }
        out[static_cast<std::size_t>(i)] = body.process(s);
    }
    finishMono(zone, out, 40.0);
}

} // namespace orrery::dsp::detail
