#include "dsp/factory/kit/WaveguideString.h"

#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/KitMath.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace orrery::dsp::detail {

namespace {

// The loop's DC blocker has its corner at 0.3 % of the fundamental. Its phase lead falls off as
// 1/f, so the line can be tuned against it at one partial only: a corner fixed in hertz would leave
// the upper partials of low strings several cents flat of harmonic, which a real string never is.
// At 0.3 % every partial stays within 0.8 cents, and the blocker still damps the loop's slow
// sub-sonic mode (a lower corner lets that mode ring on under the note). A corner this low does
// not drain, every period, the offset a buzzing string's one-sided bridge contact (tension)
// rectifies out of the fundamental, so the fundamental rings close to its decay while the buzz
// keeps its upper partials.
constexpr double kDcCornerShare = 0.003;
constexpr double kMaxLoopGain = 0.99999;
constexpr int kMaxStages = 8;
constexpr double kMaxBurstSamples = 10.0 * kFactoryRate;   // a burst longer than this is never a pluck

double tunableHz(double f0) noexcept
{
    if (!(f0 >= 1.0))
        return 1.0;
    return f0 > 23520.0 ? 23520.0 : f0;
}

// The magnitude at w (radians per sample) of the four-point Lagrange read of a line at `delay`
// samples (weights for the fraction h between the samples written trunc(delay) - 1 .. + 2 ago).
double lagrangeMagnitude(double w, double delay) noexcept
{
    const double h = delay - std::floor(delay);
    const double weights[4] = { -h * (h - 1.0) * (h - 2.0) / 6.0, (h + 1.0) * (h - 1.0) * (h - 2.0) / 2.0,
                                -(h + 1.0) * h * (h - 2.0) / 2.0, (h + 1.0) * h * (h - 1.0) / 6.0 };
    std::complex<double> sum;
    for (int j = 0; j < 4; ++j)
        sum += weights[j] * std::polar(1.0, -w * j);
    return std::abs(sum);
}

// The coefficient c of the one-pole low-pass (1 - c) / (1 - c z^-1) that passes `magnitude` at w:
// from |H|^2 = (1 - c)^2 / (1 - 2c cos w + c^2), c = b - sqrt(b^2 - 1) with
// b = (1 - m^2 cos w) / (1 - m^2); 0 (no loss) when the magnitude asked for is 1 or more.
double onePoleFor(double magnitude, double w) noexcept
{
    if (!(magnitude < 1.0))
        return 0.0;
    const double m2 = magnitude * magnitude;
    const double b = (1.0 - m2 * std::cos(w)) / (1.0 - m2);
    return b - std::sqrt(b * b - 1.0);
}

} // namespace

void WaveguideString::init(double f0, const StringParams& p)
{
    using C = std::complex<double>;
    f0 = tunableHz(f0);
    const double c = p.brightness < 0.0 ? 0.78 : 0.78 - 0.765 * std::min(p.brightness, 1.0);
    lossCoefficient = std::isfinite(c) ? c : 0.78;

    const double w = 2.0 * std::numbers::pi * f0 / kFactoryRate;
    const C z = std::polar(1.0, -w);
    auto lossAt = [&z](double coefficient) { return (1.0 - coefficient) / (1.0 - coefficient * z); };
    dcPole = 1.0 - kDcCornerShare * w;
    const double dcPeak = 2.0 / (1.0 + dcPole);   // the blocker's gain at Nyquist, its largest
    const C dc = (1.0 - z) / (1.0 - dcPole * z);

    const double d = std::isfinite(p.dispersion) ? p.dispersion : 0.0;
    allpassCoefficient = -std::clamp(d, 0.0, 0.85);
    double tau = 0.0;
    if (p.stages > 0) {
        double phi = std::arg((allpassCoefficient + z) / (1.0 + allpassCoefficient * z));
        if (phi > 0.0)
            phi -= 2.0 * std::numbers::pi;
        tau = -phi / w;
    }
    // The line holds one period less the phase delays of the loss filter, the DC blocker and the
    // all-passes; stages are dropped while that leaves less than three samples.
    auto tune = [&](const C& loss) {
        int n = std::clamp(p.stages, 0, kMaxStages);
        const double base = kFactoryRate / f0 + std::arg(loss) / w + std::arg(dc) / w;
        auto lineDelay = [&](int k) { return base - k * tau; };
        while (n > 0 && lineDelay(n) < 3.0)
            --n;
        stageCount = n;
        delay = std::max(lineDelay(n), 2.0);
    };
    C loss = lossAt(lossCoefficient);
    tune(loss);

    // The gain stays below kMaxLoopGain over the DC blocker's peak: the loss filter passes at most
    // 1 (at DC) and the fractional read at most 1, so the whole loop stays below 1 at every
    // frequency, where the blocker lifts the partials between its corner and Nyquist a little
    // above 1 and the loss filter of a bright string hardly falls.
    const double maxGain = kMaxLoopGain / dcPeak;
    const double decay = p.decay >= 0.01 ? p.decay : 0.01;
    const double perPeriod = std::pow(10.0, -3.0 / (f0 * decay));   // the fundamental's fall per loop
    gain = perPeriod / (std::abs(loss) * std::abs(dc));
    if (gain > maxGain) {
        // The loss filter damps the fundamental more than a period of the decay allows (a high
        // note, a dull string, a very long decay): the loop gain cannot make that up without
        // passing 1 elsewhere, below the fundamental where the loss filter passes nearly
        // everything, or above it where the blocker lifts. So the loss filter opens until the
        // fundamental loses no more per loop than the decay asks for, with everything else in the
        // loop at the fundamental (the DC blocker, the fractional read) counted too.
        gain = maxGain;
        for (int pass = 0; pass < 2; ++pass) {   // the loss filter's phase moves the read
            const double passed = perPeriod / (gain * std::abs(dc) * lagrangeMagnitude(w, delay));
            lossCoefficient = std::min(lossCoefficient, onePoleFor(passed, w));
            loss = lossAt(lossCoefficient);
            tune(loss);
        }
        gain = std::min(perPeriod / (std::abs(loss) * std::abs(dc) * lagrangeMagnitude(w, delay)), gain);
    }

    tension = std::isfinite(p.tension) ? p.tension : 0.0;
    glide = p.glideCents != 0.0 && std::isfinite(p.glideCents) ? std::exp2(p.glideCents / 1200.0) - 1.0 : 0.0;
    glideFactor = std::exp(-1.0 / ((p.glideMs >= 1.0 ? p.glideMs : 1.0) * 0.001 * kFactoryRate));

    // A string that starts flat reads further back than its tuned delay: the line holds the
    // longest delay the glide asks for, so the read never wraps onto fresh samples.
    maxReadDelay = glide < 0.0 ? delay / (1.0 + glide) : delay;
    int size = 16;
    while (size < static_cast<int>(maxReadDelay) + 24)
        size *= 2;
    line.assign(static_cast<std::size_t>(size), 0.0);
    mask = size - 1;
    maxReadDelay = static_cast<double>(size - 4);
    writeIndex = 0;
    lossState = 0.0;
    dcIn = dcOut = 0.0;
    apIn.fill(0.0);
    apOut.fill(0.0);
    lastOutput = 0.0;
    readDelay = -1.0;
}

double WaveguideString::tick(double x) noexcept
{
    double d = delay;
    if (glide != 0.0) {
        d = delay / (1.0 + glide);
        glide *= glideFactor;
    }
    if (tension > 0.0)
        d -= 0.04 * tension * delay * std::clamp(3.0 * lastOutput, 0.0, 1.0);
    d = std::clamp(d, 2.0, maxReadDelay);

    // The interpolation weights change only with the delay: a string without glide or tension
    // reuses them.
    if (d != readDelay) {
        readDelay = d;
        readWhole = static_cast<int>(d);
        const double h = d - readWhole;
        lagrange[0] = -h * (h - 1.0) * (h - 2.0) / 6.0;
        lagrange[1] = (h + 1.0) * (h - 1.0) * (h - 2.0) / 2.0;
        lagrange[2] = -(h + 1.0) * h * (h - 2.0) / 2.0;
        lagrange[3] = (h + 1.0) * h * (h - 1.0) / 6.0;
    }
    const int k = readWhole;
    auto at = [this](int i) { return line[static_cast<std::size_t>(i & mask)]; };
    const int w = writeIndex;
    const double v = lagrange[0] * at(w - k + 1) + lagrange[1] * at(w - k) + lagrange[2] * at(w - k - 1)
                   + lagrange[3] * at(w - k - 2);

    lossState = (1.0 - lossCoefficient) * v + lossCoefficient * lossState;
    const double u = gain * lossState;
    double y = u - dcIn + dcPole * dcOut;
    dcIn = u;
    dcOut = y;
    for (int s = 0; s < stageCount; ++s) {
        const auto j = static_cast<std::size_t>(s);
        const double out = allpassCoefficient * y + apIn[j] - allpassCoefficient * apOut[j];
        apIn[j] = y;
        apOut[j] = out;
        y = out;
    }
    lastOutput = y;
    line[static_cast<std::size_t>(w)] = x + y;
    writeIndex = (w + 1) & mask;
    return y;
}

std::vector<double> pluckExcitation(double f0, double brightness, double position, Rng& rng, double lengthPeriods,
                                    double noise)
{
    const double period = kFactoryRate / tunableHz(f0);
    const double wanted = period * lengthPeriods;
    const int length = wanted >= 8.0 ? static_cast<int>(std::min(wanted, kMaxBurstSamples)) : 8;
    const double pos = std::isfinite(position) ? std::clamp(position, 0.02, 0.5) : 0.5;
    const int comb = std::max(static_cast<int>(nearest(period * pos)), 1);

    std::vector<double> buffer(static_cast<std::size_t>(length + comb), 0.0);
    const double pulse = 1.0 - noise;
    for (int k = 0; k < length; ++k) {
        const double v = 2.0 * rng.uniform() - 1.0;
        const double s = std::sin((k + 0.5) * std::numbers::pi / length);
        buffer[static_cast<std::size_t>(k)] = s * s * (noise * v + (k < length / 2 ? pulse : -pulse));
    }

    const double f1 = brightness < 0.0 ? 600.0 : 600.0 + 13400.0 * std::min(brightness, 1.0);
    auto coefficient = [](double hz) {
        const double f = hz >= 1.0 ? std::min(hz, 23520.0) : 1.0;
        return 1.0 - std::exp(-2.0 * std::numbers::pi * f / kFactoryRate);
    };
    const double alpha1 = coefficient(f1);
    const double alpha2 = coefficient(1.5 * f1);
    double u = 0.0, s = 0.0;
    for (double& x : buffer) {
        u += alpha1 * (x - u);
        s += alpha2 * (u - s);
        x = s;
    }

    std::vector<double> out(buffer.size());
    for (std::size_t k = 0; k < buffer.size(); ++k)
        out[k] = buffer[k] - (k >= static_cast<std::size_t>(comb) ? buffer[k - static_cast<std::size_t>(comb)] : 0.0);
    return out;
}

} // namespace orrery::dsp::detail
