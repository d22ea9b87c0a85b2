// The seven synthetic spaces besides the cathedral, measured: where their resonances sit on each
// side, how bright they are, when the rubber bounces land and how they fade, the frozen lake's
// chirp period, the reverse cloud's swell and the granular dust's scatter. Expected values are
// worked out here from each space's modes, delays, feedbacks and envelopes, stated above each
// test; none is read from the generator.
#include "fx/reverb/ImpulseResponse.h"

#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace orrery::fx::test {
namespace {

using detail::generateIr;

constexpr float kRate = 48000.0f;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

enum Space { kMetalPipe = 1, kGlassSphere = 2, kTinCan = 3, kRubberBounce = 4, kFrozenLake = 5, kReverseCloud = 6, kGranularDust = 7 };

std::vector<float> ir(int space, int channel, float rate = kRate)
{
    std::vector<float> out;
    generateIr(space, channel, rate, out);
    return out;
}

// |X(f)| of the whole response by a direct sum (double precision).
double magnitudeAt(const std::vector<float>& x, double hz, double rate = kRate)
{
    const double w = kTwoPi * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (float v : x) {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0));
}

// The frequency of the largest |X| between lo and hi, in steps of `step` Hz.
double peakBetween(const std::vector<float>& x, double lo, double hi, double step, double rate = kRate)
{
    double best = lo, bestMag = -1.0;
    for (double f = lo; f <= hi; f += step) {
        const double m = magnitudeAt(x, f, rate);
        if (m > bestMag) {
            bestMag = m;
            best = f;
        }
    }
    return best;
}

double energy(const std::vector<float>& x, int from, int to)
{
    double e = 0.0;
    for (int i = std::max(from, 0); i < std::min(to, static_cast<int>(x.size())); ++i)
        e += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
    return e;
}

double db(double ratio) { return 10.0 * std::log10(ratio); }

// Power spectrum of the first 65536 samples, in 0.73 Hz bins.
std::vector<double> powerSpectrum(const std::vector<float>& x)
{
    const auto* fft = dsp::detail::FFT::get(65536);
    std::vector<std::complex<double>> bins(static_cast<std::size_t>(fft->size()));
    for (std::size_t i = 0; i < bins.size() && i < x.size(); ++i)
        bins[i] = x[i];
    fft->transform(bins.data(), false);
    std::vector<double> p(bins.size() / 2);
    for (std::size_t k = 0; k < p.size(); ++k)
        p[k] = std::norm(bins[k]);
    return p;
}

double bandShare(const std::vector<double>& p, double lo, double hi)
{
    const double binHz = kRate / (2.0 * static_cast<double>(p.size()));
    double in = 0.0, all = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        all += p[k];
        const double f = k * binHz;
        if (f >= lo && f < hi)
            in += p[k];
    }
    return in / all;
}

// Metal Pipe: six inharmonic modes over a 310 Hz fundamental on the left and 317 Hz on the right,
// summed into a comb of 4.3 ms with feedback 0.55. With the comb's known colour taken out, each
// mode is a peak at its frequency (and not at the other side's), far above the spectrum halfway
// to the next mode.
TEST(ImpulseRecipes, MetalPipeRingsAtItsModesOnEachSide)
{
    const int combDelay = static_cast<int>(kRate * 0.0043);
    auto modal = [&](const std::vector<float>& x, double f) {
        return magnitudeAt(x, f) * std::abs(1.0 - 0.55 * std::polar(1.0, -kTwoPi * f * combDelay / kRate));
    };
    const double kRatios[] = { 1.0, 2.756, 5.404, 8.933, 13.344, 18.64 };
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<float> x = ir(kMetalPipe, ch);
        const double f0 = ch == 0 ? 310.0 : 317.0, other = ch == 0 ? 317.0 : 310.0;
        for (std::size_t m = 0; m < std::size(kRatios); ++m) {
            SCOPED_TRACE(std::string(ch == 0 ? "left" : "right") + " mode " + std::to_string(m));
            const double f = f0 * kRatios[m];
            double best = 0.0, bestMag = -1.0;
            for (double g = f * 0.97; g <= f * 1.03; g += f * 0.0005) {
                const double mag = modal(x, g);
                if (mag > bestMag) {
                    bestMag = mag;
                    best = g;
                }
            }
            // Nearer its own mode than half the way to the other side's.
            EXPECT_LT(std::fabs(best - f), 0.5 * std::fabs(other - f0) * kRatios[m]) << "peak at " << best;
            const double next = m + 1 < std::size(kRatios) ? f0 * kRatios[m + 1] : 1.3 * f;
            EXPECT_GT(20.0 * std::log10(modal(x, f) / modal(x, std::sqrt(f * next))), 10.0);
        }
    }
}

// Tin Can: excitation and body decay together (0.12 s and 0.38 s to -60 dB, so about 0.091 s for
// the product) through a comb of 1.7 ms on the left and 1.9 ms on the right with feedback 0.82,
// whose period shows as the strongest repetition of the response, and four modes at 930, 1710,
// 2620 and 3870 Hz, 3 % higher on the right.
TEST(ImpulseRecipes, TinCanCombsAtItsDelayAndDecaysFast)
{
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch == 0 ? "left" : "right");
        const std::vector<float> x = ir(kTinCan, ch);
        const int expectLag = static_cast<int>(kRate * (ch == 0 ? 0.0017 : 0.0019));
        int bestLag = 0;
        double best = -1e300;
        for (int lag = 40; lag <= 200; ++lag) {
            double s = 0.0;
            for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < x.size(); ++i)
                s += static_cast<double>(x[i]) * x[i + static_cast<std::size_t>(lag)];
            if (s > best) {
                best = s;
                bestLag = lag;
            }
        }
        EXPECT_EQ(bestLag, expectLag);

        // Decay: least-squares slope of the energy in 5 ms windows from 40 to 200 ms.
        std::vector<double> t, level;
        for (double at = 0.04; at < 0.2; at += 0.005) {
            const int a = static_cast<int>(at * kRate);
            t.push_back(at);
            level.push_back(db(energy(x, a, a + 240)));
        }
        double mt = 0.0, ml = 0.0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            mt += t[i];
            ml += level[i];
        }
        mt /= static_cast<double>(t.size());
        ml /= static_cast<double>(t.size());
        double num = 0.0, den = 0.0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            num += (t[i] - mt) * (level[i] - ml);
            den += (t[i] - mt) * (t[i] - mt);
        }
        const double expectSlope = -60.0 * (1.0 / 0.38 + 1.0 / 0.12); // dB per second
        EXPECT_NEAR(num / den, expectSlope, 0.1 * std::fabs(expectSlope));

        // The modes, with the comb's colour taken out and averaged over +-2 % (the excitation is
        // noise, so single bins scatter): each stands above the spectrum halfway to the next.
        const double m = ch == 0 ? 1.0 : 1.03;
        const double kModes[] = { 930.0 * m, 1710.0 * m, 2620.0 * m, 3870.0 * m, 5000.0 * m };
        auto modal = [&](double f) {
            double sum = 0.0;
            for (int i = -20; i <= 20; ++i) {
                const double g = f * (1.0 + 0.001 * i);
                sum += std::norm(magnitudeAt(x, g) * (1.0 - 0.82 * std::polar(1.0, -kTwoPi * g * expectLag / kRate)));
            }
            return sum;
        };
        for (int k = 0; k < 4; ++k)
            EXPECT_GT(db(modal(kModes[k]) / modal(std::sqrt(kModes[k] * kModes[k + 1]))), 3.0) << "mode " << k;
    }
}

// Glass Sphere: noise high-passed at 1200 Hz and fading over 1.8 s, and 24 partials between 1500
// and 9000 Hz: almost no energy below 1 kHz; the two sides draw different partials.
TEST(ImpulseRecipes, GlassSphereIsBrightWithPartialsInItsBand)
{
    const std::vector<double> left = powerSpectrum(ir(kGlassSphere, 0));
    const std::vector<double> right = powerSpectrum(ir(kGlassSphere, 1));
    for (const auto* p : { &left, &right }) {
        EXPECT_LT(bandShare(*p, 0.0, 1000.0), 0.01);
        EXPECT_GT(bandShare(*p, 1200.0, 24000.0), 0.98);
    }
    // The strongest narrow lines are the partials: find the largest bins of each side.
    auto strongest = [](const std::vector<double>& p) {
        std::vector<std::size_t> idx(p.size());
        for (std::size_t k = 0; k < idx.size(); ++k)
            idx[k] = k;
        std::partial_sort(idx.begin(), idx.begin() + 5, idx.end(), [&](std::size_t a, std::size_t b) { return p[a] > p[b]; });
        idx.resize(5);
        return idx;
    };
    const double binHz = kRate / 65536.0;
    int shared = 0;
    for (std::size_t k : strongest(left)) {
        EXPECT_GE(k * binHz, 1490.0);
        EXPECT_LE(k * binHz, 9010.0);
        for (std::size_t j : strongest(right))
            shared += (k > j ? k - j : j - k) < 4 ? 1 : 0;
    }
    EXPECT_LT(shared, 3) << "the two sides should ring at different partials";

    // Above 10 kHz only the hiss sounds, and it falls 60 dB in 1.8 s: 33.3 dB from 0.2 s to 1.2 s.
    const auto* fft = dsp::detail::FFT::get(4096);
    auto highBand = [&](const std::vector<float>& x, double at) {
        std::vector<std::complex<double>> bins(4096);
        const int start = static_cast<int>(at * kRate) - 2048;
        for (int i = 0; i < 4096; ++i)
            bins[static_cast<std::size_t>(i)] = (0.5 - 0.5 * std::cos(kTwoPi * i / 4096.0)) * x[static_cast<std::size_t>(start + i)];
        fft->transform(bins.data(), false);
        double e = 0.0;
        for (int k = static_cast<int>(10000.0 / kRate * 4096.0); k < 2048; ++k)
            e += std::norm(bins[static_cast<std::size_t>(k)]);
        return e;
    };
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<float> x = ir(kGlassSphere, ch);
        EXPECT_NEAR(db(highBand(x, 1.2) / highBand(x, 0.2)), -60.0 * 1.0 / 1.8, 1.0) << (ch == 0 ? "left" : "right");
    }
}

// Rubber Bounce: 6 ms bursts from 20 ms (30 ms on the right), each gap and amplitude 0.8 of the
// last, starting with a 0.26 s gap, until the gap falls below 12 ms.
TEST(ImpulseRecipes, RubberBounceLandsOnItsBounces)
{
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch == 0 ? "left" : "right");
        const std::vector<float> x = ir(kRubberBounce, ch);
        std::vector<double> onsets;
        double tau = 0.02 + 0.01 * ch, gap = 0.26, a = 1.0;
        while (tau < 1.8 - 0.05 && a > 0.01) {
            onsets.push_back(tau);
            tau += gap;
            gap *= 0.8;
            a *= 0.8;
            if (gap < 0.012)
                break;
        }
        ASSERT_EQ(onsets.size(), 14u);
        const int w = static_cast<int>(0.006 * kRate);
        std::vector<double> burstDb;
        for (std::size_t k = 0; k < onsets.size(); ++k) {
            const int s = static_cast<int>(kRate * onsets[k]);
            const double burst = energy(x, s, s + w);
            const double before = energy(x, s - w / 2, s - 24); // the half burst width before, up to 0.5 ms
            EXPECT_GT(db(burst / std::max(before, 1e-30)), 15.0) << "bounce " << k << " at " << onsets[k] << " s";
            burstDb.push_back(db(burst));
        }
        // Each burst is random noise, so single energies scatter; their trend over the first ten
        // falls by the amplitude step, 0.8 (-1.94 dB) per bounce.
        double mk = 0.0, ml = 0.0;
        for (int k = 0; k < 10; ++k) {
            mk += k / 10.0;
            ml += burstDb[static_cast<std::size_t>(k)] / 10.0;
        }
        double num = 0.0, den = 0.0;
        for (int k = 0; k < 10; ++k) {
            num += (k - mk) * (burstDb[static_cast<std::size_t>(k)] - ml);
            den += (k - mk) * (k - mk);
        }
        EXPECT_NEAR(num / den, 20.0 * std::log10(0.8), 0.5);
        const double firstEnergy = std::pow(10.0, burstDb.front() / 10.0);
        // After the last bounce only the faint hiss remains.
        const int last = static_cast<int>(kRate * onsets.back()) + w + static_cast<int>(0.005 * kRate);
        EXPECT_LT(db(energy(x, last, last + w) / firstEnergy), -35.0);
    }
}

// Frozen Lake: a falling chirp restarts every 89 ms on the left and 97 ms on the right; the
// envelope therefore repeats with that period.
TEST(ImpulseRecipes, FrozenLakeChirpsRepeatAtEachSidesPeriod)
{
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<float> x = ir(kFrozenLake, ch);
        // Envelope: |x| averaged over 1 ms, from 0.3 s (after the thump) to 1.3 s.
        const int hop = 48, from = static_cast<int>(0.3 * kRate), to = static_cast<int>(1.3 * kRate);
        std::vector<double> env;
        for (int i = from; i + hop <= to; i += hop) {
            double s = 0.0;
            for (int j = i; j < i + hop; ++j)
                s += std::fabs(x[static_cast<std::size_t>(j)]);
            env.push_back(s);
        }
        double mean = 0.0;
        for (double v : env)
            mean += v;
        mean /= static_cast<double>(env.size());
        int bestLag = 0;
        double best = -1e300;
        for (int lag = 60; lag <= 130; ++lag) {
            double s = 0.0;
            for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < env.size(); ++i)
                s += (env[i] - mean) * (env[i + static_cast<std::size_t>(lag)] - mean);
            if (s > best) {
                best = s;
                bestLag = lag;
            }
        }
        EXPECT_NEAR(bestLag, ch == 0 ? 89 : 97, 1) << (ch == 0 ? "left" : "right");
    }
    // The low thump at 55 Hz rules the first 0.2 s.
    const std::vector<float> x = ir(kFrozenLake, 0);
    const std::vector<float> head(x.begin(), x.begin() + static_cast<int>(0.2 * kRate));
    EXPECT_GT(magnitudeAt(head, 55.0), 5.0 * magnitudeAt(head, 110.0));
}

// The energy of noise through the spaces' low-pass state-variable filter (k = 1/Q) at f, per
// unit input variance: the sum of its squared impulse response, from the filter's trapezoidal
// equations written out here.
double lowpassNoiseGain(double f, double k)
{
    const double g = std::tan(std::numbers::pi * std::clamp(f, 5.0, 0.497 * kRate) / kRate);
    const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    double s1 = 0.0, s2 = 0.0, sum = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double x = i == 0 ? 1.0 : 0.0;
        const double v3 = x - s2, v1 = a1 * s1 + a2 * v3, v2 = s2 + a2 * s1 + a3 * v3;
        s1 = 2.0 * v1 - s1;
        s2 = 2.0 * v2 - s2;
        sum += v2 * v2;
    }
    return sum;
}

// Reverse Cloud: low-passed noise whose level rises as exp(4.5 (x - 1)) over the length while the
// low-pass opens from 600 Hz to 9600 Hz, ending with a 30 ms fade.
TEST(ImpulseRecipes, ReverseCloudSwellsAndOpensTowardsItsEnd)
{
    const double length = 1.4;
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<float> x = ir(kReverseCloud, ch);
        auto rmsAround = [&](double at) {
            const int c = static_cast<int>(at * length * kRate), half = static_cast<int>(0.05 * kRate);
            return std::sqrt(energy(x, c - half, c + half) / (2.0 * half));
        };
        auto expectedRms = [&](double at) {
            return std::exp(4.5 * (at - 1.0)) * std::sqrt(lowpassNoiseGain(9000.0 * at * at + 600.0, 1.4285715));
        };
        for (double at : { 0.3, 0.5, 0.7 }) {
            const double measured = db(rmsAround(at) / rmsAround(0.9));
            const double expect = db(expectedRms(at) / expectedRms(0.9));
            EXPECT_NEAR(measured, expect, 1.5) << "at " << at << " of the length";
        }
        // The fade: the last 30 ms fall to silence.
        const int n = static_cast<int>(x.size());
        EXPECT_LT(energy(x, n - 240, n), 0.02 * energy(x, n - 2400, n - 2160));
    }
}

// Granular Dust: 420 tone grains between 200 and 6000 Hz, crowded towards the start
// (position = length x u^1.6) and fading as exp over 2.4 s (60 dB). The energy of an early and a
// late stretch follows from the grain density and amplitude at those positions.
TEST(ImpulseRecipes, GranularDustScattersDecayingGrainsInItsBand)
{
    const double length = 2.6;
    // Expected energy density at p: density of positions x mean squared amplitude.
    auto density = [&](double p) {
        const double u = std::pow(p / length, 1.0 / 1.6);
        const double dudp = u / (1.6 * p);
        const double d = std::exp(-6.9077554 * p / 2.4);
        return dudp * d * d;
    };
    auto expected = [&](double a, double b) {
        double s = 0.0;
        for (int i = 0; i < 1000; ++i)
            s += density(a + (b - a) * (i + 0.5) / 1000.0);
        return s * (b - a) / 1000.0;
    };
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch == 0 ? "left" : "right");
        const std::vector<float> x = ir(kGranularDust, ch);
        const auto at = [](double s) { return static_cast<int>(s * kRate); };
        const double early = energy(x, at(0.05), at(0.45)), late = energy(x, at(1.0), at(1.4));
        EXPECT_NEAR(db(late / early), db(expected(1.0, 1.4) / expected(0.05, 0.45)), 4.0);
        const std::vector<double> p = powerSpectrum(x);
        EXPECT_GT(bandShare(p, 150.0, 7000.0), 0.97);
    }
}

// The recipes are tied to time, not to samples: at 44.1 kHz the bounces and the pipe's
// fundamental stay where they are.
TEST(ImpulseRecipes, RecipesKeepTheirTimesAndPitchesAtAnotherRate)
{
    const float rate = 44100.0f;
    const std::vector<float> bounce = ir(kRubberBounce, 0, rate);
    const int first = static_cast<int>(rate * 0.02f), second = static_cast<int>(rate * 0.28f);
    const int w = static_cast<int>(0.006 * rate);
    EXPECT_GT(db(energy(bounce, first, first + w) / std::max(energy(bounce, first - w / 2, first - 22), 1e-30)), 15.0);
    EXPECT_GT(db(energy(bounce, second, second + w) / std::max(energy(bounce, second - w / 2, second - 22), 1e-30)), 15.0);
    const std::vector<float> pipe = ir(kMetalPipe, 0, rate);
    EXPECT_NEAR(peakBetween(pipe, 300.0, 325.0, 0.25, rate), 310.0, 2.0);
}

} // namespace
} // namespace orrery::fx::test
