#include "tests/engine/voice/VoiceTestKit.h"

#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orrery;
using namespace orrery::test::stages;
using orrery::test::AllocScope;
namespace lp = orrery::layerparam;

namespace {

constexpr double kRate = 48000.0;

// Renders `seconds` of the oscillator stage alone for layer 0 with a fixed frame: every laid-out
// voice at frequency x 2^(offset/12), gains 1 left and right.
struct OscRig : StageRig {
    explicit OscRig(const char* wave = "analog/sine") : StageRig(kRate)
    {
        ctx.wavetables[0] = waveTable(wave);
        start(0, 69);
    }

    std::vector<float> run(double seconds, float hz, std::initializer_list<float> offsets = { 0.0f })
    {
        LayerFrame f;
        f.frequency = hz;
        int i = 0;
        for (float o : offsets) {
            f.offset[i] = o;
            f.gainLeft[i] = f.gainRight[i] = 1.0f;
            ++i;
        }
        layer(0).numOscVoices = i;
        const auto total = static_cast<std::size_t>(seconds * kRate);
        std::vector<float> left(total, 0.0f), right(total, 0.0f);
        for (std::size_t pos = 0; pos < total; pos += kVoiceChunk) {
            const int n = static_cast<int>(std::min<std::size_t>(kVoiceChunk, total - pos));
            voice->renderOscillator(0, ctx, f, left.data() + pos, right.data() + pos, n);
        }
        return left;
    }
};

TEST(VoiceOscillator, InitPatchAtNote69Renders440Hz)
{
    const std::pair<double, int> setups[] = { { 48000.0, 32 }, { 44100.0, 32 }, { 96000.0, 17 }, { 192000.0, 32 },
                                              { 48000.0, 1 } };
    for (const auto& [rate, chunk] : setups) {
        StageRig rig(rate);
        rig.ctx.wavetables[0] = waveTable(static_cast<int>(rig.param(0, lp::wave)));
        rig.start(0, 69, 0.8f);
        std::vector<float> left, right;
        rig.render(0.6, left, right, chunk);
        const auto settle = static_cast<std::size_t>(0.1 * rate);  // skip the filter's first 100 ms
        EXPECT_NEAR(cents(peakFrequency(left, rate, 430.0, 450.0, settle), 440.0), 0.0, 1.0) << rate << " Hz";
        EXPECT_NEAR(cents(peakFrequency(right, rate, 430.0, 450.0, settle), 440.0), 0.0, 1.0) << rate << " Hz";
        EXPECT_GT(toneAmplitude(left, rate, 440.0, settle), 0.05) << rate << " Hz";
    }
}

TEST(VoiceOscillator, AVoiceAtNyquistFallsSilentAlone)
{
    // 3520 Hz: +36 semitones is 28160 Hz, above Nyquist; +24 (14080 Hz) is below.
    OscRig alone("analog/saw");
    const std::vector<float> reference = alone.run(0.1, 3520.0f, { 0.0f });

    OscRig withHigh("analog/saw");
    const std::vector<float> out = withHigh.run(0.1, 3520.0f, { 0.0f, 36.0f });
    EXPECT_EQ(out, reference);
    EXPECT_EQ(withHigh.layer(0).phase[1], 0.0);  // its phase did not move

    OscRig withAudible("analog/saw");
    const std::vector<float> audible = withAudible.run(0.1, 3520.0f, { 0.0f, 24.0f });
    EXPECT_GT(toneAmplitude(audible, kRate, 14080.0), 0.1);
}

struct SyncCase {
    float syncOn, semis;
    double hz;           // a frequency to probe
    double expectAmp;    // relative to the unsynced sine
    double tolerance;
};

TEST(VoiceOscillator, HardSyncRestartsTheSlaveEveryMasterCycle)
{
    OscRig plain;
    const std::vector<float> dry = plain.run(0.5, 440.0f);
    const double dryAmp = toneAmplitude(dry, kRate, 440.0);
    ASSERT_GT(dryAmp, 0.5);

    const SyncCase cases[] = {
        { 1, 0, 440.0, 1.0, 0.01 },    // sync 0 sounds like sync off
        { 1, 12, 880.0, 1.0, 0.01 },   // an octave up, phase-continuous at every reset
        { 1, 12, 440.0, 0.0, 0.01 },
        { 1, 7, 660.0, 0.0, 0.02 },    // the reset keeps the period of the master: no 660 Hz line
    };
    for (const SyncCase& c : cases) {
        OscRig rig;
        rig.param(0, lp::syncOn) = c.syncOn;
        rig.param(0, lp::sync) = c.semis;
        const std::vector<float> out = rig.run(0.5, 440.0f);
        EXPECT_NEAR(toneAmplitude(out, kRate, c.hz) / dryAmp, c.expectAmp, c.tolerance)
            << "sync " << c.semis << " at " << c.hz << " Hz";
    }
}

TEST(VoiceOscillator, FmDepthSetsThePhaseDeviation)
{
    // Carrier 1 kHz, modulator ratio 0.125 (125 Hz). Depth d gives a deviation of 1.5 d^2
    // cycles, i.e. a modulation index of 2 pi x 1.5 d^2 radians; at the first zero of J0
    // (2.4048) the carrier line vanishes and the first sidebands carry J1 = 0.5191.
    OscRig off;
    const std::vector<float> dry = off.run(0.5, 1000.0f);
    const double carrier = toneAmplitude(dry, kRate, 1000.0);

    OscRig zero;
    zero.param(0, lp::fmOn) = 1.0f;
    zero.param(0, lp::fmDepth) = 0.0f;
    zero.param(0, lp::fmRatio) = 0.125f;
    EXPECT_EQ(zero.run(0.5, 1000.0f), dry);  // depth 0 leaves the phase untouched

    OscRig fm;
    const double depth = std::sqrt(2.404826 / (2.0 * std::numbers::pi) / 1.5);
    fm.param(0, lp::fmOn) = 1.0f;
    fm.param(0, lp::fmDepth) = static_cast<float>(depth);
    fm.param(0, lp::fmRatio) = 0.125f;
    const std::vector<float> out = fm.run(0.5, 1000.0f);
    EXPECT_LT(toneAmplitude(out, kRate, 1000.0) / carrier, 0.01);
    EXPECT_NEAR(toneAmplitude(out, kRate, 875.0) / carrier, 0.5191, 0.01);
    EXPECT_NEAR(toneAmplitude(out, kRate, 1125.0) / carrier, 0.5191, 0.01);
}

TEST(VoiceOscillator, SymmetryMovesThePivotOfTheCycle)
{
    // A sine read through the warped phase is positive for the first q of each cycle.
    const std::pair<float, double> cases[] = { { 0.0f, 0.5 }, { 1.0f, 0.95 }, { -1.0f, 0.05 }, { 0.5f, 0.725 } };
    for (const auto& [symmetry, fraction] : cases) {
        OscRig rig;
        rig.param(0, lp::symmetry) = symmetry;
        const std::vector<float> out = rig.run(1.0, 440.0f);
        std::size_t positive = 0;
        for (float x : out)
            positive += x > 0.0f ? 1u : 0u;
        EXPECT_NEAR(static_cast<double>(positive) / static_cast<double>(out.size()), fraction, 0.01)
            << "symmetry " << symmetry;
    }
}

TEST(VoiceOscillator, RingDepthOneWithASquareFlipsTheSignEveryHalfRingCycle)
{
    OscRig plain;
    const std::vector<float> dry = plain.run(1.0, 440.0f);

    OscRig zero;
    zero.param(0, lp::ringOn) = 1.0f;
    zero.param(0, lp::ringDepth) = 0.0f;
    EXPECT_EQ(zero.run(1.0, 440.0f), dry);

    OscRig ring;
    ring.param(0, lp::ringOn) = 1.0f;
    ring.param(0, lp::ringDepth) = 1.0f;
    ring.param(0, lp::ringRatio) = 1.0f;
    ring.param(0, lp::ringWave) = 3.0f;  // "Square"
    const std::vector<float> out = ring.run(1.0, 440.0f);
    int flips = 0;
    float lastSign = 1.0f;
    for (std::size_t k = 0; k < out.size(); ++k) {
        ASSERT_EQ(std::fabs(out[k]), std::fabs(dry[k])) << k;
        if (dry[k] == 0.0f)
            continue;
        const float sign = out[k] / dry[k];
        flips += sign != lastSign ? 1 : 0;
        lastSign = sign;
    }
    EXPECT_NEAR(flips, 880, 2);
    // A sine times a square of the same rate has no line at the fundamental.
    EXPECT_LT(toneAmplitude(out, kRate, 440.0), 0.01 * toneAmplitude(dry, kRate, 440.0));
}

TEST(VoiceOscillator, WithoutABuiltTableTheOscillatorAddsNothing)
{
    OscRig rig;
    rig.ctx.wavetables[0] = nullptr;
    const std::vector<float> out = rig.run(0.01, 440.0f);
    for (float x : out)
        ASSERT_EQ(x, 0.0f);
}

// Extreme settings through the whole layer: output stays finite and nothing allocates.
TEST(VoiceOscillator, ExtremeSettingsStayFiniteAndAllocateNothing)
{
    struct Setting {
        int offset;
        float value;
    };
    const std::vector<std::vector<Setting>> cases = {
        { { lp::fmOn, 1 }, { lp::fmDepth, 1 }, { lp::fmRatio, 16 }, { lp::fmFine, 1 }, { lp::fmFb, 1 }, { lp::fmWave, 3 } },
        { { lp::syncOn, 1 }, { lp::sync, 48 }, { lp::symmetry, 1 }, { lp::ringOn, 1 }, { lp::ringRatio, 16 } },
        { { lp::octave, 3 }, { lp::coarse, 24 }, { lp::fine, 100 }, { lp::uniOn, 1 }, { lp::uniDetune, 100 } },
        { { lp::octave, -3 }, { lp::coarse, -24 }, { lp::symmetry, -1 }, { lp::fmOn, 1 }, { lp::fmDepth, 1 } },
        { { lp::fmWave, 1e9f }, { lp::ringWave, -5 }, { lp::ringOn, 1 }, { lp::level, 6 }, { lp::filterBase[0], 500 } },
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        StageRig rig(kRate);
        rig.ctx.wavetables[0] = waveTable("analog/saw");
        for (const Setting& s : cases[c])
            rig.param(0, s.offset) = s.value;
        rig.ctx.pitchBend = 1.0f;
        rig.param(0, lp::bendUp) = 48.0f;
        rig.start(0, 127, 1.0f, 4, 8);
        rig.voice->modSums[0] = 1e6f;  // pitch modulation far out of range
        std::vector<float> left, right;
        rig.render(0.01, left, right);  // warm-up outside the counted scope
        AllocScope scope;
        float l[kVoiceChunk], r[kVoiceChunk];
        bool finite = true;
        for (int k = 0; k < 200; ++k) {
            std::fill(l, l + kVoiceChunk, 0.0f);
            std::fill(r, r + kVoiceChunk, 0.0f);
            rig.renderChunk(l, r, kVoiceChunk);
            for (int i = 0; i < kVoiceChunk; ++i)
                finite = finite && std::isfinite(l[i]) && std::isfinite(r[i]);
            rig.voice->modSums[0] = k % 2 == 0 ? -1e6f : 0.3f;
        }
        EXPECT_EQ(scope.count(), 0u) << "case " << c;
        EXPECT_TRUE(finite) << "case " << c;
    }
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

} // namespace
