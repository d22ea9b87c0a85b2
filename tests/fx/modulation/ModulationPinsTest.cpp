// Modulated delays and rotors measured from outside: where the Ensemble's and the Multi Chorus's
// voices tap their delay lines at given moments, the Flanger's feedback sign and limit, and the
// rotary speaker's rotor speeds and inertia. Expected values come from each unit's voice layout,
// sweep speeds, rotor speeds and time constants, written out below.
#include "tests/fx/FxProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orrery::fx::test {
namespace {

constexpr double kRate = 48000.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

void render(FxProbe& probe, std::vector<float>& l, std::vector<float>& r, int from = 0, int to = -1)
{
    if (to < 0)
        to = static_cast<int>(l.size());
    for (int pos = from; pos < to; pos += 256) {
        const int n = std::min(256, to - pos);
        probe.process(l.data() + pos, r.data() + pos, n);
    }
}

// ---------------------------------------------------------------------------------------------
// Taps: short impulses at chosen moments; each voice returns the impulse once, at the delay its
// sweep gives at the moment of reading. The peaks of the response are compared with those delays.

// Positions (samples) of the distinct peaks of |y| in [from, to) that reach a quarter of the
// largest; peaks closer than 6 samples count as one.
std::vector<int> peaksOf(const std::vector<float>& y, int from, int to)
{
    float top = 0.0f;
    for (int i = from; i < to; ++i)
        top = std::max(top, std::fabs(y[static_cast<std::size_t>(i)]));
    std::vector<int> peaks;
    for (int i = from + 1; i < to - 1; ++i) {
        const float v = std::fabs(y[static_cast<std::size_t>(i)]);
        if (v < 0.25f * top || v < std::fabs(y[static_cast<std::size_t>(i - 1)]) || v < std::fabs(y[static_cast<std::size_t>(i + 1)]))
            continue;
        if (!peaks.empty() && i - peaks.back() < 6) {
            if (v > std::fabs(y[static_cast<std::size_t>(peaks.back())]))
                peaks.back() = i;
            continue;
        }
        peaks.push_back(i);
    }
    return peaks;
}

// The output sample at which an impulse written at `at` comes back through a voice whose delay
// (ms) at the reading time t (s) is delayMs(t): the t solving t - at = delay(t).
template <typename Delay>
double readTime(int at, Delay delayMs)
{
    double t = at / kRate;
    for (int k = 0; k < 50; ++k)
        t = at / kRate + delayMs(t) * 0.001;
    return t * kRate;
}

double fastSine(double phase) { return std::sin(kTwoPi * phase); } // the units' approximation is within 0.001

struct TapCase {
    const char* what;
    const char* id;
    std::vector<Setting> settings;
    // delay (ms) of voice k on channel c at time t (s)
    double (*delay)(int c, int k, double t);
    int voices;
    double tapArea; // each voice's share of the impulse
};

TEST(ModulationPins, EnsembleAndMultiChorusVoicesTapWhereTheirSweepsAre)
{
    const TapCase kCases[] = {
        // Three voices a third of a cycle apart around 5.5 ms, +-2.6 ms at full depth; the right
        // channel a sixth of a cycle later at full width. 0.62 per voice.
        { "ensemble sweep", "ensemble",
          { { "Rate", 0.1f }, { "Depth", 100 }, { "Vib Depth", 0 }, { "Tone", 100 }, { "Width", 100 }, { "Mix", 100 } },
          [](int c, int k, double t) { return 5.5 + 2.6 * fastSine(0.1 * t + c / 6.0 + k / 3.0); }, 3, 0.62 },
        // The vibrato sweep alone: 0.45 ms at full depth, at its own rate.
        { "ensemble vibrato", "ensemble",
          { { "Rate", 0.1f }, { "Depth", 0 }, { "Vib Rate", 2 }, { "Vib Depth", 100 }, { "Tone", 100 }, { "Width", 50 },
            { "Mix", 100 } },
          [](int c, int k, double t) { return 5.5 + 0.45 * fastSine(2.0 * t + c / 12.0 + k / 3.0); }, 3, 0.62 },
        // First character: two voices at 3.5 ms and 3.5 x 1.15 ms, swept over 0.9 ms x Depth at
        // 0.32 Hz x Speed, a quarter cycle apart, a further quarter on the right at full width;
        // wet gain 1 / sqrt 2.
        { "multi chorus first character", "multi_chorus",
          { { "Morph", 0 }, { "Speed", 100 }, { "Depth", 200 }, { "Width", 100 }, { "Tone", 50 }, { "Mix", 100 } },
          [](int c, int k, double t) {
              return 3.5 * (k == 0 ? 1.0 : 1.15) + 1.8 * (0.5 + 0.5 * fastSine(0.32 * t + 0.25 * c + 0.25 * k));
          },
          2, 1.0 / std::sqrt(2.0) },
        { "multi chorus at double speed", "multi_chorus",
          { { "Morph", 0 }, { "Speed", 200 }, { "Depth", 100 }, { "Width", 0 }, { "Tone", 50 }, { "Mix", 100 } },
          [](int, int k, double t) {
              return 3.5 * (k == 0 ? 1.0 : 1.15) + 0.9 * (0.5 + 0.5 * fastSine(0.64 * t + 0.25 * k));
          },
          2, 1.0 / std::sqrt(2.0) },
    };
    const double kMoments[] = { 0.5, 1.3, 2.2, 3.05 };
    const float amplitude = 1e-3f; // keeps the ensemble's soft saturation on its tangent
    for (const TapCase& c : kCases) {
        SCOPED_TRACE(c.what);
        FxProbe probe(c.id, {});
        for (const Setting& s : c.settings)
            probe.set(s.name, s.value);
        const int n = static_cast<int>(3.2 * kRate);
        std::vector<float> l(static_cast<std::size_t>(n), 0.0f), r = l;
        std::vector<int> impulses;
        for (double m : kMoments) {
            const int at = static_cast<int>(m * kRate);
            if (at + 960 > n)
                continue;
            impulses.push_back(at);
            l[static_cast<std::size_t>(at)] = r[static_cast<std::size_t>(at)] = amplitude;
        }
        render(probe, l, r);
        int compared = 0;
        for (int at : impulses) {
            for (int ch = 0; ch < 2; ++ch) {
                const std::vector<float>& y = ch == 0 ? l : r;
                std::vector<double> expect;
                for (int k = 0; k < c.voices; ++k)
                    expect.push_back(readTime(at, [&](double t) { return c.delay(ch, k, t); }));
                std::sort(expect.begin(), expect.end());
                // Voices that meet within 0.25 ms cannot be told apart: such moments are skipped.
                bool apart = true;
                for (std::size_t k = 1; k < expect.size(); ++k)
                    apart = apart && expect[k] - expect[k - 1] > 0.25e-3 * kRate;
                if (!apart)
                    continue;
                const std::vector<int> peaks = peaksOf(y, at + 48, at + 960);
                ASSERT_EQ(peaks.size(), expect.size()) << "impulse at " << at << " channel " << ch;
                for (std::size_t k = 0; k < peaks.size(); ++k) {
                    // The tone low-passes and the interpolation move a peak by about a sample.
                    EXPECT_NEAR(peaks[k], expect[k], 1.6) << "impulse at " << at << " channel " << ch << " voice " << k;
                    // Area of the tap over the slow tail the ensemble's 60 Hz high-pass leaves
                    // after earlier taps (a straight line through the samples beside the tap).
                    auto value = [&](int i) { return static_cast<double>(y[static_cast<std::size_t>(i)]); };
                    const double before = (value(peaks[k] - 8) + value(peaks[k] - 7)) / 2.0;
                    const double after = (value(peaks[k] + 7) + value(peaks[k] + 8)) / 2.0;
                    double area = 0.0;
                    for (int i = peaks[k] - 4; i <= peaks[k] + 4; ++i)
                        area += value(i) - (before + (after - before) * (i - peaks[k] + 7.5) / 15.0);
                    EXPECT_NEAR(area / amplitude, c.tapArea, 0.05 * c.tapArea) << "impulse at " << at << " voice " << k;
                }
                ++compared;
            }
        }
        EXPECT_GE(compared, 4);
    }
}

// ---------------------------------------------------------------------------------------------
// Flanger: with the sweep still, an impulse returns every 2.5 ms; each return is the previous
// one times the feedback (damped, then through the soft limiter, linear for a small signal).
// Negative feedback alternates the sign; the amount cannot pass 95 %.
TEST(ModulationPins, FlangerFeedbackSignAndLimit)
{
    struct Case {
        float feedbackPercent;
        double expectFactor;
    };
    constexpr Case kCases[] = { { 50, 0.5 }, { -50, -0.5 }, { 95, 0.95 }, { -95, -0.95 }, { 120, 0.95 }, { -200, -0.95 }, { 0, 0.0 } };
    const int period = 120; // 2.5 ms at 48 kHz
    const float amplitude = 1e-3f;
    for (const Case& c : kCases) {
        FxProbe probe("flanger", { { "Depth", 0 }, { "Delay", 2.5f }, { "Mix", 100 }, { "Stereo", 0 } });
        probe.set("Feedback", c.feedbackPercent);
        std::vector<float> l(static_cast<std::size_t>(period * 8), 0.0f), r = l;
        l[0] = r[0] = amplitude;
        render(probe, l, r);
        for (int k = 1; k <= 6; ++k) {
            double area = 0.0;
            for (int i = k * period - 20; i < k * period + 20; ++i)
                area += l[static_cast<std::size_t>(i)];
            const double expect = amplitude * std::pow(c.expectFactor, k - 1);
            EXPECT_NEAR(area, expect, 0.01 * amplitude * std::pow(std::fabs(c.expectFactor), k - 1) + 1e-9)
                << "feedback " << c.feedbackPercent << " return " << k;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rotary speaker: with Doppler off, each rotor is heard as a level that turns with it. The horn
// alone (Balance +100 %) is fed a 4 kHz tone, the drum alone (-100 %) a 200 Hz tone; the level
// envelope then repeats once per rotation.

struct Envelope {
    std::vector<double> level; // RMS per hop
    int hop;
};

Envelope envelopeOf(const std::vector<float>& y, int from, int window, int hop)
{
    Envelope e { {}, hop };
    for (int start = from; start + window <= static_cast<int>(y.size()); start += hop) {
        double s = 0.0;
        for (int i = start; i < start + window; ++i)
            s += static_cast<double>(y[static_cast<std::size_t>(i)]) * y[static_cast<std::size_t>(i)];
        e.level.push_back(std::sqrt(s / window));
    }
    return e;
}

// Times (s, from the envelope's start) of its maxima, refined by a parabola through three hops.
std::vector<double> maximaOf(const Envelope& e)
{
    const auto& v = e.level;
    const double top = *std::max_element(v.begin(), v.end()), bottom = *std::min_element(v.begin(), v.end());
    const double mid = 0.5 * (top + bottom);
    std::vector<double> times;
    // One maximum per excursion above the middle level.
    std::size_t i = 0;
    while (i < v.size()) {
        if (v[i] <= mid) {
            ++i;
            continue;
        }
        std::size_t best = i;
        while (i < v.size() && v[i] > mid) {
            if (v[i] > v[best])
                best = i;
            ++i;
        }
        if (best == 0 || best + 1 >= v.size() || i >= v.size())
            continue; // cut off by an edge
        const double a = v[best - 1], b = v[best], c = v[best + 1];
        const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
        times.push_back((static_cast<double>(best) + shift) * e.hop / kRate);
    }
    return times;
}

struct Rotor {
    float balance;
    double toneHz;
    int window;
    double slow, fast;                                 // rotations per second
    double upSeconds, downSeconds;                     // time constants at Accel 50 %
};

constexpr Rotor kHorn { 100.0f, 4000.0, 192, 0.83, 6.7, 0.6, 1.1 };
constexpr Rotor kDrum { -100.0f, 200.0, 480, 0.67, 5.8, 3.5, 4.5 };

std::vector<float> rotorRun(const Rotor& rotor, float speedBefore, float speedAfter, float accel, double switchAt,
                            double seconds)
{
    FxProbe probe("rotary_speaker", { { "Speed", speedBefore }, { "Accel", accel }, { "Drive", 0 }, { "Balance", rotor.balance },
                                      { "Spread", 0 }, { "Doppler", 0 }, { "Mix", 100 } });
    const int n = static_cast<int>(seconds * kRate), at = static_cast<int>(switchAt * kRate);
    std::vector<float> l(static_cast<std::size_t>(n)), r;
    for (int i = 0; i < n; ++i)
        l[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(kTwoPi * rotor.toneHz * i / kRate));
    r = l;
    render(probe, l, r, 0, at);
    probe.set("Speed", speedAfter);
    render(probe, l, r, at, n);
    return l;
}

double targetOf(const Rotor& rotor, float speed) { return speed == 0 ? rotor.slow : speed == 1 ? rotor.fast : 0.0; }

TEST(ModulationPins, RotorsTurnAtTheirSpeeds)
{
    struct Case {
        const char* what;
        const Rotor* rotor;
        float speed;
    };
    const Case kCases[] = { { "horn slow", &kHorn, 0 }, { "horn fast", &kHorn, 1 }, { "drum slow", &kDrum, 0 }, { "drum fast", &kDrum, 1 } };
    for (const Case& c : kCases) {
        const std::vector<float> y = rotorRun(*c.rotor, c.speed, c.speed, 50.0f, 0.0, 8.0);
        const std::vector<double> t = maximaOf(envelopeOf(y, 4800, c.rotor->window, 48));
        ASSERT_GE(t.size(), 4u) << c.what;
        const double measured = (t.size() - 1) / (t.back() - t.front());
        EXPECT_NEAR(measured, targetOf(*c.rotor, c.speed), 0.005 * targetOf(*c.rotor, c.speed)) << c.what;
    }
}

// After a speed change each rotation takes the time in which the gliding speed
// v(t) = v1 + (v0 - v1) exp(-t / tau) integrates to one turn.
TEST(ModulationPins, RotorsGlideToANewSpeedWithTheirInertia)
{
    struct Case {
        const char* what;
        const Rotor* rotor;
        float from, to, accel;
        double tau;
    };
    const Case kCases[] = {
        { "horn speeds up", &kHorn, 0, 1, 50, kHorn.upSeconds },
        { "horn slows down", &kHorn, 1, 0, 50, kHorn.downSeconds },
        { "horn stops", &kHorn, 1, 2, 50, kHorn.downSeconds },
        { "horn speeds up at full accel", &kHorn, 0, 1, 100, kHorn.upSeconds * 0.25 },
        { "horn speeds up at no accel", &kHorn, 0, 1, 0, kHorn.upSeconds * 4.0 },
        { "drum speeds up", &kDrum, 0, 1, 50, kDrum.upSeconds },
        { "drum slows down at full accel", &kDrum, 1, 0, 100, kDrum.downSeconds * 0.25 },
    };
    const double switchAt = 2.0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const double v0 = targetOf(*c.rotor, c.from), v1 = targetOf(*c.rotor, c.to);
        const std::vector<float> y = rotorRun(*c.rotor, c.from, c.to, c.accel, switchAt, switchAt + 6.0);
        const int start = static_cast<int>(0.1 * kRate);
        const std::vector<double> times = maximaOf(envelopeOf(y, start, c.rotor->window, 48));
        // Turns covered between two moments after the switch.
        auto turns = [&](double a, double b) {
            a -= switchAt;
            b -= switchAt;
            auto integral = [&](double t) {
                if (t <= 0.0)
                    return v0 * t;
                return v1 * t + (v0 - v1) * c.tau * (1.0 - std::exp(-t / c.tau));
            };
            return integral(b) - integral(a);
        };
        int checked = 0;
        for (std::size_t k = 1; k < times.size(); ++k) {
            const double a = times[k - 1] + start / kRate, b = times[k] + start / kRate;
            if (b < switchAt + 0.05)
                continue;
            // A turn that takes over a second has its envelope maximum too flat to time well.
            if (b - a > 1.0)
                continue;
            EXPECT_NEAR(turns(a, b), 1.0, 0.03) << "turn ending " << b - switchAt << " s after the change";
            ++checked;
        }
        EXPECT_GE(checked, 4);
    }
}

} // namespace
} // namespace orrery::fx::test
