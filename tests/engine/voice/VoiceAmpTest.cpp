/*
 * Runs the filter and amp stage of one voice layer on constant, sine or silent buffers and checks
 * gains, filter routing, cutoff, fades and finite output. AmpRig starts a note with neutral
 * parameters; a test then overrides values and calls run, which feeds copies of the input through
 * applyFiltersAndAmp chunk by chunk. dcGain and gainDb reduce that output to numbers, while other
 * tests read the cutoff, resonance or previousGain the stage leaves in the layer. The rig keeps
 * its filter and gain state between runs, so the table-driven tests build a new rig per case, and
 * a rig is reused only where the carry-over matters.
 */
#include "tests/engine/voice/VoiceTestKit.h"

#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace orrery;
using namespace orrery::test::stages;
using orrery::test::AllocScope;
namespace lp = orrery::layerparam;
namespace fp = orrery::filterparam;
namespace pp = orrery::patchparam;

namespace {

// Used both to prepare the rig and to generate the sines; the two must agree or the test tones
// would land at other frequencies than the filters expect.
constexpr double kRate = 48000.0;
constexpr int kOff = 0, kLp12 = 2, kHp12 = 6;  // filter type rows "off", "Classic LP 12", "Classic HP 12"
constexpr float kSqrt2 = std::numbers::sqrt2_v<float>;

// The filter and amp stage of layer 0 alone, at unity gain unless a test changes it: level 0 dB,
// no velocity sensitivity, both filters off, note 60 (no key tracking offset).
struct AmpRig : StageRig {
    AmpRig() : StageRig(kRate)
    {
        param(0, lp::level) = 0.0f;
        param(0, lp::velSens) = 0.0f;
        param(0, lp::filterBase[0] + fp::type) = kOff;
        param(0, lp::filterBase[1] + fp::type) = kOff;
        start(0, 60);
        // Key tracking reads this frame pitch and not the note number, so it has to be set as well
        // as the note. The cutoff cases below change only this field.
        frameOf.pitch = 60.0f;
    }

    // f counts from 0, so 0 is filter 1 and 1 is filter 2. The values are only stored here; the
    // stage picks them up at the next run.
    void setFilter(int f, int type, float cutoff)
    {
        param(0, lp::filterBase[f] + fp::type) = static_cast<float>(type);
        param(0, lp::filterBase[f] + fp::cutoff) = cutoff;
    }

    // Runs the stage over `input` in chunks; returns left (right into `rightOut` when given).
    std::vector<float> run(const std::vector<float>& input, std::vector<float>* rightOut = nullptr)
    {
        // The stage works in place, so it gets copies and the caller can still compare the result
        // with its input. Both channels start out identical, which makes any left/right difference
        // the work of the stage.
        std::vector<float> left = input, right = input;
        for (std::size_t pos = 0; pos < input.size(); pos += kVoiceChunk) {
            // The last chunk may be shorter than kVoiceChunk; passing the full length there would
            // run past the end of the vectors.
            const int n = static_cast<int>(std::min<std::size_t>(kVoiceChunk, input.size() - pos));
            voice->applyFiltersAndAmp(0, ctx, frameOf, left.data() + pos, right.data() + pos, n);
        }
        if (rightOut != nullptr)
            *rightOut = right;
        return left;
    }

    // Steady-state gain (left, right) of a constant input of 1 after two chunks.
    std::pair<float, float> dcGain()
    {
        // The first chunk may still ramp from the previous gain. The second is already flat, so
        // its last sample is the settled gain.
        std::vector<float> right;
        const std::vector<float> left = run(std::vector<float>(2 * kVoiceChunk, 1.0f), &right);
        return { left.back(), right.back() };
    }

    LayerFrame frameOf;
};

std::vector<float> sine(double hz, double seconds, float amplitude = 0.5f)
{
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t k = 0; k < x.size(); ++k)
        x[k] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(k) / kRate));
    return x;
}

// Dividing by the input's own amplitude cancels the 0.5 of the test sine, so 0 dB means unchanged.
// Of the 14400 samples, 4800 (0.1 s) are allowed for the filter to settle; the other 9600 hold
// whole cycles of the tones used here, 20 at 100 Hz and 2400 at 12 kHz.
double gainDb(AmpRig& rig, double hz)
{
    const std::vector<float> in = sine(hz, 0.3);
    const std::vector<float> out = rig.run(in);
    const std::size_t settle = 4800;
    return 20.0 * std::log10(toneAmplitude(out, kRate, hz, settle) / toneAmplitude(in, kRate, hz, settle));
}

// A filter that is off hands on its input. In parallel at balance 0.5 the sum is therefore half
// the dry signal plus half the dry signal, which must come back to exactly the input level.
TEST(VoiceAmp, FiltersOffPassTheDrySignalInEitherRouting)
{
    for (float routing : { 0.0f, 1.0f }) {
        AmpRig rig;
        rig.param(0, lp::filterRouting) = routing;
        rig.param(0, lp::filterBalance) = 0.5f;
        const std::vector<float> in = sine(1000.0, 0.05);
        std::vector<float> right;
        const std::vector<float> out = rig.run(in, &right);
        for (std::size_t k = 0; k < in.size(); ++k) {
            ASSERT_NEAR(out[k], in[k], 1e-6f) << "routing " << routing << " sample " << k;
            ASSERT_NEAR(right[k], in[k], 1e-6f);
        }
    }
}

// In series the balance normally fades from filter 1's output to the full chain. With filter 1
// off, that would let dry signal through at balance 0, so the balance has to be ignored here and
// the result must match a bare filter 2.
TEST(VoiceAmp, SeriesWithFilterOneOffPlaysOnlyFilterTwoWhateverTheBalance)
{
    const std::vector<float> in = sine(3000.0, 0.05);
    dsp::VoiceFilter reference;
    reference.prepare(kRate);
    reference.setType(kHp12);
    // The cutoff must equal the one given to setFilter below, and the other arguments must match
    // what the stage passes for a filter whose remaining parameters are at their defaults, or the
    // sample-by-sample comparison fails.
    reference.setParams(5000.0f, 0.0f, 0.0f, 0.5f);
    std::vector<float> expectL = in, expectR = in;
    // Only whole chunks are processed here, so the length of the input, 2400 samples, has to be a
    // multiple of kVoiceChunk.
    for (std::size_t pos = 0; pos < in.size(); pos += kVoiceChunk)
        reference.process(expectL.data() + pos, expectR.data() + pos, kVoiceChunk);

    for (float balance : { 0.0f, 0.5f, 1.0f }) {
        AmpRig rig;
        rig.setFilter(1, kHp12, 5000.0f);
        rig.param(0, lp::filterBalance) = balance;
        const std::vector<float> out = rig.run(in);
        for (std::size_t k = 0; k < in.size(); ++k)
            ASSERT_NEAR(out[k], expectL[k], 1e-5f) << "balance " << balance << " sample " << k;
    }
}

struct RoutingCase {
    float routing;  // 0 series, 1 parallel
    int type1, type2;
    float balance;
    double hz, expectDb, toleranceDb;
};

// In parallel, balance b gives (1 - b) of filter 1 plus b of filter 2; in series it fades from
// filter 1's output to the chained output. At b = 0.5 a tone that only one filter passes keeps
// half its amplitude: 20 log10(0.5) = -6.02 dB.
TEST(VoiceAmp, RoutingAndBalanceMixTheTwoFilters)
{
    // Filter 1: low-pass at 500 Hz; filter 2: high-pass at 5 kHz.
    const RoutingCase cases[] = {
        { 1, kLp12, kHp12, 0.0f, 100.0, 0.0, 0.5 },     // parallel, balance 0: filter 1 alone
        { 1, kLp12, kHp12, 0.0f, 12000.0, -56.5, 2.0 },
        { 1, kLp12, kHp12, 1.0f, 12000.0, 0.0, 0.5 },   // balance 1: filter 2 alone
        { 1, kLp12, kHp12, 1.0f, 100.0, -72.0, 2.0 },
        { 1, kLp12, kHp12, 0.5f, 100.0, -6.0, 0.5 },    // half of each
        { 1, kLp12, kHp12, 0.5f, 12000.0, -6.0, 0.5 },
        { 1, kLp12, kOff, 0.5f, 12000.0, -6.0, 0.5 },   // filter 2 off passes the dry signal
        { 0, kLp12, kHp12, 1.0f, 100.0, -72.0, 2.0 },  // series: low-pass into high-pass
        { 0, kLp12, kHp12, 1.0f, 12000.0, -56.5, 2.0 },
        { 0, kLp12, kHp12, 0.0f, 100.0, 0.0, 0.5 },     // balance 0: filter 1's output
        { 0, kLp12, kOff, 1.0f, 12000.0, -56.5, 2.0 },
    };
    for (const RoutingCase& c : cases) {
        // A new rig per case keeps the ringing and the coefficients of the previous case out of
        // the measurement.
        AmpRig rig;
        rig.param(0, lp::filterRouting) = c.routing;
        rig.setFilter(0, c.type1, 500.0f);
        rig.setFilter(1, c.type2, 5000.0f);
        rig.param(0, lp::filterBalance) = c.balance;
        EXPECT_NEAR(gainDb(rig, c.hz), c.expectDb, c.toleranceDb)
            << (c.routing > 0.5f ? "parallel" : "series") << " balance " << c.balance << " at " << c.hz << " Hz";
    }
}

struct CutoffCase {
    float cutoff, keyTrack, pitch;
    float envAmount, filterEnv, envVelocity, velocity;
    float filterMacro, tone, globalOn, globalEnv;
    float expectHz;
};

// The sources shift the cutoff in octaves, and the result is then limited. Key tracking counts
// from pitch 60: pitch 84 at 0.5 gives 0.5 x 24 / 12 = 1 octave, so 1000 Hz becomes 2000. An
// envelope of 1 at amount 1 gives 7 octaves, 100 x 128 = 12800 Hz; with envelope velocity 1 and
// velocity 0.5 only 3.5 octaves remain.
TEST(VoiceAmp, CutoffFollowsKeyEnvelopeAndMacros)
{
    const CutoffCase cases[] = {
        { 1000, 1, 72, 0, 0, 0, 1, 0, 0, 1, 0, 2000 },    // key track 1, an octave up: doubled
        { 1000, 1, 48, 0, 0, 0, 1, 0, 0, 1, 0, 500 },
        { 1000, 0.5f, 84, 0, 0, 0, 1, 0, 0, 1, 0, 2000 },
        { 12000, 1, 127, 0, 0, 0, 1, 0, 0, 1, 0, 20000 }, // never above 20 kHz
        { 100, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 20 },        // never below 20 Hz
        { 100, 0, 60, 1, 1, 0, 1, 0, 0, 1, 0, 12800 },    // full envelope: 7 octaves
        { 100, 0, 60, 1, 1, 1, 0.5f, 0, 0, 1, 0, 100 * std::exp2(3.5f) },  // envelope velocity
        { 100, 0, 60, 0, 1, 0, 1, 0, 0, 1, 0.5f, 100 * std::exp2(3.5f) },  // global env offset
        { 100, 0, 60, 0, 1, 0, 1, 0, 0, 0, 0.5f, 100 },   // ...only while the global filter is on
        { 1000, 0, 60, 0, 0, 0, 1, 1, 0, 1, 0, 8000 },    // Filter macro: 3 octaves
        { 1000, 0, 60, 0, 0, 0, 1, 1, 0, 0, 0, 1000 },
        { 1000, 0, 60, 0, 0, 0, 1, 0, 1, 0, 0, 1000 * kSqrt2 },  // Tone: half an octave, always
    };
    for (const CutoffCase& c : cases) {
        AmpRig rig;
        rig.setFilter(0, kLp12, c.cutoff);
        rig.param(0, lp::filterBase[0] + fp::keyTrack) = c.keyTrack;
        rig.param(0, lp::filterBase[0] + fp::envAmount) = c.envAmount;
        rig.param(0, lp::filterBase[0] + fp::envVelocity) = c.envVelocity;
        rig.voice->velocity = c.velocity;
        // Slot 1 is the filter envelope and slot 0 the amp envelope. The stage is called on its
        // own, so the value written here stands in for a running envelope.
        rig.layer(0).envOut[1] = c.filterEnv;
        rig.ctx.patchValues[pp::filterMacro] = c.filterMacro;
        rig.ctx.patchValues[pp::tone] = c.tone;
        rig.ctx.patchValues[pp::gFilterOn] = c.globalOn;
        rig.ctx.patchValues[pp::gFilterEnv] = c.globalEnv;
        rig.frameOf.pitch = c.pitch;
        // One silent chunk is enough, because the test reads the cutoff the stage has worked out
        // and not the sound.
        rig.run(std::vector<float>(kVoiceChunk, 0.0f));
        // The tolerance is relative, 0.01 % of the target, so 20 Hz and 20 kHz are checked equally
        // strictly.
        EXPECT_NEAR(rig.layer(0).filter1.impl->cutoff, c.expectHz, c.expectHz * 1e-4f)
            << "cutoff " << c.cutoff << " pitch " << c.pitch;
    }
}

// The offset is added to the filter's own 0.5 and the sum limited to 0..1: 0.5 + 0.3 = 0.8, while
// 1.3 stops at 1 and -0.3 at 0.
TEST(VoiceAmp, GlobalResonanceOffsetIsAddedAndClamped)
{
    const std::pair<float, float> cases[] = { { 0.3f, 0.8f }, { 0.8f, 1.0f }, { -0.8f, 0.0f } };
    for (const auto& [offset, expect] : cases) {
        AmpRig rig;
        rig.setFilter(0, kLp12, 1000.0f);
        rig.param(0, lp::filterBase[0] + fp::resonance) = 0.5f;
        rig.ctx.patchValues[pp::gFilterRes] = offset;
        rig.run(std::vector<float>(kVoiceChunk, 0.0f));
        EXPECT_FLOAT_EQ(rig.layer(0).filter1.impl->resonance, expect);
    }
}

struct ZoneCase {
    float mode, fader;
    int note;
    float velocity;
    float corners[4];  // In, Full, End, Out
    float expectGain;
};

// The gain rises from In to Full, stays at 1 until End and falls to 0 at Out. Fader 100 between
// End 80 and Out 120 gives (120 - 100) / 40 = 0.5; note 45 between 40 and 50 gives 5 / 10 = 0.5.
// With all four corners on 64 both ramps have zero width, and the note must still play at full
// gain.
TEST(VoiceAmp, ZoneMixFadesByFaderNoteOrVelocity)
{
    const ZoneCase cases[] = {
        { 2, 0, 60, 32.0f / 127.0f, { 0, 64, 127, 127 }, 0.5f },  // velocity 32 of a 0..64 ramp
        { 2, 0, 60, 1.0f, { 0, 64, 127, 127 }, 1.0f },
        { 0, 100, 60, 1.0f, { 0, 0, 80, 120 }, 0.5f },     // fader on the falling ramp
        { 0, 121, 60, 1.0f, { 0, 0, 80, 120 }, 0.0f },     // beyond Out
        { 1, 0, 30, 1.0f, { 40, 50, 127, 127 }, 0.0f },    // note below In
        { 1, 0, 45, 1.0f, { 40, 50, 127, 127 }, 0.5f },
        { 1, 0, 64, 1.0f, { 64, 64, 64, 64 }, 1.0f },      // a single note at full gain
    };
    for (const ZoneCase& c : cases) {
        AmpRig rig;
        rig.ctx.patchValues[pp::qzOn] = 1.0f;
        rig.ctx.patchValues[pp::qzMode] = c.mode;
        rig.ctx.patchValues[pp::qzFader] = c.fader;
        // Note mode follows the played note and not the frame pitch, which stays at 60: note 30
        // must be silent although 60 would lie in the full-gain range.
        rig.voice->note = c.note;
        rig.voice->velocity = c.velocity;
        // A layer holds four corners per mode, one mode after the other, so those of mode 2 begin
        // at qzCorners + 8.
        const int mode = static_cast<int>(c.mode);
        for (int k = 0; k < 4; ++k)
            rig.param(0, lp::qzCorners + 4 * mode + k) = c.corners[k];
        EXPECT_NEAR(rig.dcGain().first, c.expectGain, 1e-5f) << "mode " << c.mode;
    }
    AmpRig off;  // zone mix off: the corners do not matter
    // This is the In corner of velocity mode. Velocity 0.1 is 12.7 on the 0..127 scale, far below
    // 100, so an active zone mix in that mode would silence the layer.
    off.param(0, lp::qzCorners + 8) = 100.0f;
    off.voice->velocity = 0.1f;
    EXPECT_NEAR(off.dcGain().first, 1.0f, 1e-5f);
}

struct GainCase {
    float levelDb, amplitudeMod, pan, velocity, velSens, ampEnv;
    float expectLeft, expectRight;
};

// The factors multiply: level 10^(dB/20) with -60 dB taken as zero, 1 + amplitude modulation, 1 -
// velSens x (1 - velocity), the envelope and the pan. Sensitivity 0.5 at velocity 0.5 gives 1 -
// 0.25 = 0.75. Modulation of -3 stops at 0 and does not invert the signal. Pan is 1 on both sides
// at the centre and sqrt 2 on one side at the extremes.
TEST(VoiceAmp, LevelAmplitudeVelocityEnvelopeAndPanSetTheGains)
{
    const GainCase cases[] = {
        { -60, 0, 0, 1, 0, 1, 0, 0 },                  // -60 dB is silence
        { 6, 0, 0, 1, 0, 1, 1.99526f, 1.99526f },      // +6 dB is about 2
        { -12, 0, 0, 1, 0, 1, 0.251189f, 0.251189f },
        { 0, -1, 0, 1, 0, 1, 0, 0 },                   // amplitude modulation -1 silences
        { 0, -3, 0, 1, 0, 1, 0, 0 },
        { 0, 1, 0, 1, 0, 1, 2, 2 },                    // +1 doubles
        { 0, 0, -1, 1, 0, 1, kSqrt2, 0 },              // hard left: sqrt 2 x G, nothing right
        { 0, 0, 1, 1, 0, 1, 0, kSqrt2 },
        { 0, 0, 0, 0.5f, 1, 1, 0.5f, 0.5f },           // full velocity sensitivity
        { 0, 0, 0, 0.5f, 0.5f, 1, 0.75f, 0.75f },
        { 0, 0, 0, 1, 0, 0.25f, 0.25f, 0.25f },        // the amp envelope output
    };
    for (const GainCase& c : cases) {
        AmpRig rig;
        rig.param(0, lp::level) = c.levelDb;
        rig.param(0, lp::pan) = c.pan;
        rig.param(0, lp::velSens) = c.velSens;
        rig.voice->velocity = c.velocity;
        // Slot 2 of the modulation sums is the amplitude offset.
        rig.voice->modSums[2] = c.amplitudeMod;
        rig.layer(0).envOut[0] = c.ampEnv;
        const auto [left, right] = rig.dcGain();
        EXPECT_NEAR(left, c.expectLeft, 1e-5f) << "level " << c.levelDb << " pan " << c.pan;
        EXPECT_NEAR(right, c.expectRight, 1e-5f) << "level " << c.levelDb << " pan " << c.pan;
    }
}

// One note whose level, pan and cutoff move between chunks: every chunk plays the values it was
// given, returns to earlier values included. (The ramp's last sample carries the chunk's gain.)
TEST(VoiceAmp, LevelPanAndCutoffChangesMidNoteApplyFromTheNextChunk)
{
    // The steps return to values already used, such as 0 dB and 1000 Hz, so a gain or cutoff kept
    // from an earlier chunk would show up. In the fourth, -12 dB at hard right gives 0.251189 x
    // 1.41421 = 0.35524 on the right only.
    struct Step { float levelDb, pan, filterMacro, expectLeft, expectRight, expectHz; };
    const Step kSteps[] = {
        { 0, 0, 0, 1, 1, 1000 },
        { 6, 0, 1, 1.99526f, 1.99526f, 8000 },
        { 6, -1, 1, 1.99526f * kSqrt2, 0, 8000 },
        { -12, 1, 0, 0, 0.251189f * kSqrt2, 1000 },
        { -60, 1, 0, 0, 0, 1000 },
        { 0, 0, 1, 1, 1, 8000 },
    };
    AmpRig gains;   // filters off: the output is the input times the gains
    AmpRig cutoff;  // filter 1 on, its cutoff under the Filter macro
    cutoff.setFilter(0, kLp12, 1000.0f);
    cutoff.param(0, lp::filterBase[0] + fp::keyTrack) = 0.0f;
    // The Filter macro moves the cutoff only while the global filter is on; without this the
    // cutoff would stay at 1000 Hz throughout.
    cutoff.ctx.patchValues[pp::gFilterOn] = 1.0f;
    for (const Step& s : kSteps) {
        gains.param(0, lp::level) = s.levelDb;
        gains.param(0, lp::pan) = s.pan;
        std::vector<float> right;
        const std::vector<float> left = gains.run(std::vector<float>(kVoiceChunk, 1.0f), &right);
        EXPECT_NEAR(left.back(), s.expectLeft, 1e-5f) << "level " << s.levelDb << " pan " << s.pan;
        EXPECT_NEAR(right.back(), s.expectRight, 1e-5f) << "level " << s.levelDb << " pan " << s.pan;

        cutoff.ctx.patchValues[pp::filterMacro] = s.filterMacro;
        cutoff.run(std::vector<float>(kVoiceChunk, 0.0f));
        EXPECT_NEAR(cutoff.layer(0).filter1.impl->cutoff, s.expectHz, s.expectHz * 1e-4f) << "macro " << s.filterMacro;
    }
}

// Sample k of a chunk of n gets gain (k + 1) / n on the way from 0 to 1: with n = 7 the first is
// 1/7 and the last exactly 1. The ramp spans the length actually passed, so a chunk of one sample
// goes straight to its target.
TEST(VoiceAmp, GainRampsAcrossTheChunkFromThePreviousGain)
{
    for (int n : { 1, 7, 32 }) {
        AmpRig rig;
        rig.layer(0).previousGain = 0.0f;  // as after a non-legato start
        std::vector<float> left(static_cast<std::size_t>(n), 1.0f), right = left;
        rig.voice->applyFiltersAndAmp(0, rig.ctx, rig.frameOf, left.data(), right.data(), n);
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(left[static_cast<std::size_t>(k)], static_cast<float>(k + 1) / static_cast<float>(n), 1e-6f);
        // Compared exactly: the next chunk ramps from this value, so it must be the target itself
        // and not a sum with rounding error.
        EXPECT_EQ(rig.layer(0).previousGain, 1.0f);
    }
}

TEST(VoiceAmp, ANewNoteStartsOnItsOwnFilterCoefficients)
{
    std::vector<float> chunk = sine(3000.0, 0.001);
    // Only the first chunk is compared, since that is where leftover 100 Hz coefficients would
    // dull the 3 kHz tone.
    chunk.resize(kVoiceChunk);

    AmpRig reused;  // a voice that played a dark note, then starts a bright one
    reused.setFilter(0, kLp12, 100.0f);
    reused.run(sine(3000.0, 0.01));
    // These two lines put the layer in the state of a newly started note: the filter memory is
    // empty and the gain ramps up from silence.
    reused.layer(0).filter1.reset();
    reused.layer(0).previousGain = 0.0f;
    reused.setFilter(0, kLp12, 10000.0f);
    const std::vector<float> out = reused.run(chunk);

    AmpRig fresh;
    fresh.setFilter(0, kLp12, 10000.0f);
    // The same fade-in as the reused rig, which leaves the filter coefficients as the only
    // possible difference.
    fresh.layer(0).previousGain = 0.0f;
    const std::vector<float> expect = fresh.run(chunk);
    for (int k = 0; k < kVoiceChunk; ++k)
        EXPECT_NEAR(out[static_cast<std::size_t>(k)], expect[static_cast<std::size_t>(k)], 1e-6f) << k;
}

TEST(VoiceAmp, NonFiniteControlValuesNeverReachTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Poison {
        int modSlot;       // -1 none
        int patchOffset;   // -1 none
        float value;
    };
    const Poison cases[] = {
        { 0, -1, nan }, { 1, -1, inf }, { 2, -1, nan }, { 2, -1, inf }, { -1, pp::tone, nan },
        { -1, pp::filterMacro, inf }, { -1, pp::vibrato, nan }, { -1, pp::qzFader, nan }, { -1, pp::gFilterRes, nan },
    };
    for (const Poison& c : cases) {
        // The full voice is rendered here and not just the amp stage, because some of these values
        // act earlier in the chain.
        StageRig rig(kRate);
        rig.ctx.wavetables[0] = waveTable("analog/saw");
        // Parallel routing, a running filter 2 and the zone mix are switched on so that the
        // poisoned values are really read; with the zone mix off, for example, the fader would not
        // matter.
        rig.param(0, lp::filterRouting) = 1.0f;
        rig.param(0, lp::filterBase[1] + fp::type) = static_cast<float>(kHp12);
        rig.ctx.patchValues[pp::qzOn] = 1.0f;
        rig.start(0, 60);
        if (c.modSlot >= 0)
            rig.voice->modSums[c.modSlot] = c.value;
        if (c.patchOffset >= 0)
            rig.ctx.patchValues[c.patchOffset] = c.value;
        std::vector<float> left, right;
        rig.render(0.05, left, right);
        for (std::size_t k = 0; k < left.size(); ++k) {
            ASSERT_TRUE(std::isfinite(left[k]) && std::isfinite(right[k]))
                << "slot " << c.modSlot << " patch " << c.patchOffset << " sample " << k;
        }
    }
}

TEST(VoiceAmp, SwitchingFilterTypesEveryChunkAllocatesNothing)
{
    // Where allocations are not counted, a count of zero would prove nothing.
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    AmpRig rig;
    rig.param(0, lp::filterRouting) = 1.0f;
    const std::vector<float> in = sine(440.0, 0.01);
    // Anything set up on first use happens before the scope opens, so only the type switches are
    // counted.
    rig.run(in);
    AllocScope scope;
    // Plain arrays, because the vectors inside run would themselves allocate and be counted.
    float l[kVoiceChunk], r[kVoiceChunk];
    // Two full rounds through indices 0 to 68. As 7 and 69 share no factor, the second filter also
    // visits all of them, in another order, so the pairings vary.
    for (int k = 0; k < 69 * 2; ++k) {
        rig.param(0, lp::filterBase[0] + fp::type) = static_cast<float>(k % 69);
        rig.param(0, lp::filterBase[1] + fp::type) = static_cast<float>((k * 7) % 69);
        std::copy(in.begin(), in.begin() + kVoiceChunk, l);
        std::copy(in.begin(), in.begin() + kVoiceChunk, r);
        rig.voice->applyFiltersAndAmp(0, rig.ctx, rig.frameOf, l, r, kVoiceChunk);
    }
    EXPECT_EQ(scope.count(), 0u);
    // The last pass has k = 137, and 137 % 69 = 68; this shows that the switches really took
    // effect.
    EXPECT_EQ(rig.layer(0).filterType[0], (69 * 2 - 1) % 69);
}

} // namespace
