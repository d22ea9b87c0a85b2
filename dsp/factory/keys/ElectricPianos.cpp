#include "dsp/factory/keys/ElectricPianos.h"

#include "dsp/SinTable.h"
#include "dsp/factory/Finishing.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/DcBlocker.h"
#include "dsp/factory/kit/Decimate.h"
#include "dsp/factory/kit/KitMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace orrery::dsp::detail {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A phase in cycles at a fixed frequency of the 96 kHz render.
struct Phase {
    double value = 0.0;
    double increment = 0.0;

    explicit Phase(double hz) : increment(hz / kEpRate) {}

    // Every increment is below one cycle (all partials lie below the 96 kHz rate), so one
    // subtraction brings the phase back into [0, 1).
    void advance() noexcept
    {
        value += increment;
        if (value >= 1.0)
            value -= 1.0;
    }
};

double sine(double phase) noexcept { return fastSinCycles(phase); }

// sin(2 pi phase + index m): a carrier at `phase` frequency-modulated by m in [-1, 1].
double fmSine(double phase, double index, double m) noexcept { return fastSinCycles(phase + index * m / kTwoPi); }

std::int64_t lengthAt96k(double seconds) { return static_cast<std::int64_t>(seconds * kEpRate); }

// The render halved to the zone rate, as a mono one-shot.
void finishEp(SampleZone& zone, const std::vector<double>& buffer)
{
    zone.left = decimate2(buffer);
    zone.right.clear();
    finishOneShot(zone, 30.0);
}

// Per-sample multipliers of the envelopes with fixed time constants (exp(-1 / (tau 96000))).
constexpr double kIndexEnvelope = 0.9999627983110476;      // 280 ms
constexpr double kBellIndexEnvelope = 0.9997685453082895;  // 45 ms
constexpr double kThirdEnvelope = 0.999979166883679;       // 500 ms
constexpr double kClickEnvelope = 0.99869876400936;        // 8 ms
constexpr double kTineAttack = 0.9852292218149133;         // 0.7 ms
constexpr double kClickLowPass = 0.01944344385374308;      // one-pole at 300 Hz
constexpr int kClickSamples = 2880;                        // the first 30 ms

} // namespace

void renderFmEp(SampleZone& zone, int root, int layer, int layers, Rng& rng, const EpVoice& voice)
{
    const double f0 = noteHz(root);
    const double kt = clamp01((root - 28) / 72.0);
    const std::int64_t n = lengthAt96k(5.5 - 3.5 * kt);
    const double vel = layers == 1 ? 0.8 : (layer == 0 ? 0.5 : 1.0);

    // The bell and the third harmonic fade out as the bell modulator nears 40 kHz.
    const double bright = clamp01((40000.0 - voice.bellRatio * f0) / 15000.0);
    const double chorus = std::exp2(voice.chorusCents / 1200.0);
    const double decay = voice.decayLo + kt * (voice.decayHi - voice.decayLo);

    const double drive = (0.7 + 0.8 * vel) * voice.drive;
    const double norm = softClip(drive);

    Phase phi(f0), phi2(chorus * f0), phiBell(voice.bellRatio * f0), phi3(3.0 * f0);
    const double mainFactor = decayFactor(decay, kEpRate);
    const double bellFactor = decayFactor(0.45 * decay, kEpRate);
    double e1 = 1.0, e2 = 1.0, eI = 1.0, eB = 1.0, e3 = 1.0, eN = 1.0, a = 1.0;
    double click = 0.0;

    const double indexScale = (1.1 - 0.65 * kt) * vel * voice.fmIndex;
    const double bellGain = (0.4 + 0.6 * vel) * voice.bellLevel;
    std::vector<double> buffer(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    for (std::int64_t i = 0; i < n; ++i) {
        const double index = (0.22 + 0.78 * eI) * indexScale;
        const double carrier = sine(phi.value);   // also the modulator of y1 and the bell once it has gone
        const double y1 = fmSine(phi.value, index, carrier);
        const double y2 = fmSine(phi2.value, 0.7 * index, sine(phi2.value));
        const double bellIndex = eB * bright * vel * voice.bellIndex;
        const double bell = bellIndex > 0.0001 ? fmSine(phi.value, bellIndex, sine(phiBell.value)) : carrier;
        double x = e1 * (0.62 * y1 + 0.38 * y2) + bellGain * e2 * bell;
        if (voice.thirdLevel > 0.0)
            x += bright * vel * voice.thirdLevel * e3 * sine(phi3.value);
        double y = softClip(drive * x) / norm;
        if (i < kClickSamples) {
            const double w = 2.0 * rng.uniform() - 1.0;
            click += (w - click) * kClickLowPass;
            y += 0.05 * vel * eN * click;
        }
        buffer[static_cast<std::size_t>(i)] = (1.0 - a) * y;

        e1 *= mainFactor;
        e2 *= bellFactor;
        eI *= kIndexEnvelope;
        eB *= kBellIndexEnvelope;
        e3 *= kThirdEnvelope;
        eN *= kClickEnvelope;
        a *= kTineAttack;
        phi.advance();
        phi2.advance();
        phiBell.advance();
        phi3.advance();
    }

    DcBlocker dc { .coefficient = 0.9995 };
    for (double& s : buffer)
        s = dc.process(s);
    finishEp(zone, buffer);
}

void renderReedPiano(SampleZone& zone, int root, int layer, Rng& rng)
{
    const double f0 = noteHz(root);
    const double kt = clamp01((root - 33) / 63.0);
    const std::int64_t n = lengthAt96k(4.5 - 2.7 * kt);
    const bool hard = layer == 1;
    const double vel = hard ? 1.0 : 0.45;
    const double drive = hard ? 3.2 : 1.3;
    const double norm = softClip(drive);

    // The reed's phases start at 0 whatever the seed; the draw keeps the zone's generator in step.
    rng.uniform();

    // Output low-pass (Q 0.7) at 7000 Hz hard, 5075 Hz soft. At the 96 kHz render a corner at
    // f sits where f / 2 sits in the 48 kHz design.
    Biquad lowPass = Biquad::lowPass(std::min(3500.0 + 3500.0 * vel, 47040.0) / 2.0, 0.7);

    const double decay = 3.5 - 2.3 * kt;
    // Upper reed partials that would reach 30 kHz are left out.
    const double p2 = 6.267 * f0 < 30000.0 ? 0.16 : 0.0;
    const double p3 = 17.55 * f0 < 30000.0 ? 0.05 : 0.0;

    Phase phi1(f0), phi2(6.267 * f0), phi3(17.55 * f0);
    const double mainFactor = decayFactor(decay, kEpRate);
    constexpr double kSecondEnvelope = 0.9996528380524371;   // 30 ms
    constexpr double kThirdEnvelope = 0.9991323210956756;    // 12 ms
    constexpr double kAttack = 0.9827887246204291;           // 0.6 ms
    double e1 = 1.0, e2 = 1.0, e3 = 1.0, a = 1.0;

    DcBlocker dc { .coefficient = 0.9995 };
    std::vector<double> buffer(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    for (std::int64_t i = 0; i < n; ++i) {
        const double x = 0.9 * vel * (1.0 - a)
                       * (e1 * sine(phi1.value) + vel * p2 * e2 * sine(phi2.value) + vel * p3 * e3 * sine(phi3.value));
        // The square term makes the saturation asymmetric: the reed's even-harmonic bark.
        const double y = softClip(drive * (x + 0.45 * x * x)) / norm;
        buffer[static_cast<std::size_t>(i)] = lowPass.process(dc.process(y));

        e1 *= mainFactor;
        e2 *= kSecondEnvelope;
        e3 *= kThirdEnvelope;
        a *= kAttack;
        phi1.advance();
        phi2.advance();
        phi3.advance();
    }
    finishEp(zone, buffer);
}

void renderGlassEp(SampleZone& zone, int root)
{
    const double f0 = noteHz(root);
    const double kt = clamp01((root - 36) / 60.0);
    const std::int64_t n = lengthAt96k(4.5 - 2.5 * kt);
    const double decay = 6.0 - 4.0 * kt;

    const double fm = 3.5 * f0;
    // The sidebands fade out while three times the modulator rises from 20 to 40 kHz.
    const double bright = clamp01((40000.0 - 3.0 * fm) / 20000.0);

    Phase phi(f0), phiM(fm);
    const double mainFactor = decayFactor(decay, kEpRate);
    const double sineFactor = decayFactor(1.4 * decay, kEpRate);
    constexpr double kIndexDecay = 0.9999421313040873;   // 180 ms
    constexpr double kAttack = 0.9896373989149966;       // 1 ms
    double e1 = 1.0, e2 = 1.0, eI = 1.0, a = 1.0;

    std::vector<double> buffer(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    for (std::int64_t i = 0; i < n; ++i) {
        const double y1 = fmSine(phi.value, bright * (0.3 + 2.2 * eI), sine(phiM.value));
        buffer[static_cast<std::size_t>(i)] = (1.0 - a) * (0.55 * e1 * y1 + 0.45 * e2 * sine(phi.value));

        e1 *= mainFactor;
        e2 *= sineFactor;
        eI *= kIndexDecay;
        a *= kAttack;
        phi.advance();
        phiM.advance();
    }
    finishEp(zone, buffer);
}

} // namespace orrery::dsp::detail
