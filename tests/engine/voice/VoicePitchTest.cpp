/*
 * Checks the pitch stage of a voice layer: how note, tuning, glide, bends, scale, vibrato, unison,
 * harmony and drift become the LayerFrame of one chunk. The tests build a rig, write parameters
 * and context values, start a layer and then pull frames, comparing the frequency, the per-voice
 * offsets or the left and right gains with values worked out by hand. Glide and auto-bend state
 * lives on the layer and moves on with the frames pulled, so these tests write it after the start
 * and before the first frame. Expected pitches are mostly note numbers, with 69 at the reference
 * frequency.
 */
#include "tests/engine/voice/VoiceTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orrery;
using namespace orrery::test::stages;
namespace lp = orrery::layerparam;
namespace pp = orrery::patchparam;

namespace {

constexpr double kRate = 48000.0;
// Turns durations into chunk counts: 32 samples at 48 kHz last 2/3 ms, so one second is 1500
// chunks.
constexpr double kChunkSeconds = kVoiceChunk / kRate;

// Inverts the equal-tempered formula, so a frequency can be compared as a note number: 220 Hz
// against 440 gives 69 + 12 x (-1) = 57.
double semisOf(const LayerFrame& f, float reference = 440.0f)
{
    return 69.0 + 12.0 * std::log2(f.frequency / reference);
}

// Runs the pitch stage of layer 0 for `seconds` (in 32-sample chunks); returns the last frame.
LayerFrame runFor(StageRig& rig, double seconds)
{
    LayerFrame f;
    // Rounded rather than truncated, because 0.1 s divided by the chunk length may come out just
    // below 150 and would then lose a chunk.
    const long chunks = std::lround(seconds / kChunkSeconds);
    for (long c = 0; c < chunks; ++c)
        f = rig.frame(0);
    return f;
}

// Octave counts in 12 semitones, coarse and transpose in semitones, fine in cents. They add up
// before the conversion to Hz: note 57 with octave 1 is 69, so 440 Hz.
struct TuneCase {
    int note;
    float reference, octave, coarse, fine, transpose, keyTrack;
    double expectHz;
};

TEST(VoicePitch, FrequencyFollowsNoteTuningAndOffsets)
{
    const TuneCase cases[] = {
        { 69, 440.0f, 0, 0, 0, 0, 1, 440.0 },
        { 57, 440.0f, 0, 0, 0, 0, 1, 220.0 },
        { 69, 432.0f, 0, 0, 0, 0, 1, 432.0 },
        { 57, 440.0f, 1, 0, 0, 0, 1, 440.0 },
        { 69, 440.0f, 0, 7, 0, 0, 1, 440.0 * std::exp2(7.0 / 12.0) },
        { 69, 440.0f, 0, 0, 50, 0, 1, 440.0 * std::exp2(0.5 / 12.0) },
        { 69, 440.0f, 0, 0, 0, -12, 1, 220.0 },
        // Keytrack off: every key plays at the pitch of note 60.
        { 81, 440.0f, 0, 0, 0, 0, 0, 440.0 * std::exp2(-9.0 / 12.0) },
        { 30, 440.0f, 0, 0, 0, 0, 0, 440.0 * std::exp2(-9.0 / 12.0) },
    };
    for (const TuneCase& c : cases) {
        StageRig rig(kRate);
        rig.ctx.referenceFrequency = c.reference;
        rig.ctx.transpose = c.transpose;
        rig.param(0, lp::octave) = c.octave;
        rig.param(0, lp::coarse) = c.coarse;
        rig.param(0, lp::fine) = c.fine;
        // With tracking at 0 the note drops out of the sum. Keys 81 and 30 both give 440 x
        // 2^(-9/12), about 261.63 Hz.
        rig.param(0, lp::keyTrack) = c.keyTrack;
        rig.start(0, c.note);
        const LayerFrame f = rig.frame(0);
        // The tolerance is relative, so it is the same musical error at every pitch: 1e-5 is about
        // 0.017 cents.
        EXPECT_NEAR(f.frequency, c.expectHz, c.expectHz * 1e-5) << "note " << c.note;
    }
}

// One note whose transpose and unison spread move between chunks: each chunk's frequency and
// voice pans follow, returns to earlier values included.
TEST(VoicePitch, PitchAndUnisonPanChangesMidNoteApplyFromTheNextChunk)
{
    StageRig rig(kRate);
    rig.param(0, lp::uniOn) = 1.0f;
    rig.param(0, lp::uniMix) = 1.0f;
    // The last two arguments are the harmony and unison voice counts. Two unison voices are the
    // smallest layout in which spread can show.
    rig.start(0, 69, 1.0f, 1, 2);
    // Both lists change together and come back to their first values at index 3, so a value kept
    // from an earlier chunk would show up there.
    const float kTransposes[] = { 0, 12, -12, 0, 7 };
    const float kSpreads[] = { 0, 1, 0.5f, 0, 1 };
    for (int i = 0; i < 5; ++i) {
        rig.ctx.transpose = kTransposes[i];
        rig.param(0, lp::uniSpread) = kSpreads[i];
        const LayerFrame f = rig.frame(0);
        // Transpose counts in semitones from note 69: 7 gives 440 x 2^(7/12), about 659.26 Hz.
        const double expectHz = 440.0 * std::exp2(kTransposes[i] / 12.0);
        EXPECT_NEAR(f.frequency, expectHz, expectHz * 1e-5) << "transpose " << kTransposes[i];
        // Two voices at unison positions -1 and +1: the spread moves them apart symmetrically,
        // and at spread 0 both sit in the centre.
        const float sideA = f.gainLeft[0] - f.gainRight[0];
        const float sideB = f.gainLeft[1] - f.gainRight[1];
        EXPECT_NEAR(sideA, -sideB, 1e-5f) << "spread " << kSpreads[i];
        // Comparing two booleans checks both directions: spread 0 must centre the voice, and any
        // other spread must move it off centre.
        EXPECT_EQ(kSpreads[i] == 0.0f, std::fabs(sideA) < 1e-6f) << "spread " << kSpreads[i];
    }
}

struct GlideCase {
    int mode;  // Linear, Exponential, Constant Rate, S-Curve
    double time;
    float from, to;
    double after;  // seconds
    double expectPitch;
    // Tighter than one chunk of a 12 semitone, one second glide, which moves 12 / 1500 = 0.008
    // semitones. A glide running one chunk early or late therefore fails.
    double tolerance = 2e-3;
};

// Each row is one glide read at one moment. In Constant Rate the time is per 12 semitones, so 60
// to 62 at 1 s has moved 1.2 semitones after 0.1 s, arrives after about 0.167 s and has to stay at
// 62 from then on.
TEST(VoicePitch, GlideModesReachTheirPitchesOnTime)
{
    const GlideCase cases[] = {
        { 0, 1.0, 60, 72, 0.5, 66.0 },
        { 0, 1.0, 60, 72, 1.0, 72.0 },
        { 0, 1.0, 72, 60, 0.25, 69.0 },
        // Constant Rate covers 12 semitones per glide time whatever the interval.
        { 2, 1.0, 60, 62, 0.1, 61.2 },
        { 2, 1.0, 60, 62, 0.2, 62.0 },
        { 2, 1.0, 60, 84, 1.5, 78.0, 1e-2 },  // a float pitch stepped 2250 times
        { 2, 0.5, 72, 60, 0.25, 66.0 },
        // Exponential: time constant 0.3 x glide time; the glide time does not end it.
        { 1, 1.0, 60, 72, 0.3, 72.0 - 12.0 * std::exp(-1.0) },
        { 1, 1.0, 60, 72, 1.0, 72.0 - 12.0 * std::exp(-1.0 / 0.3) },
        { 1, 1.0, 60, 72, 3.0, 72.0 },
        // S-Curve: smoothstep of the elapsed fraction.
        { 3, 1.0, 60, 72, 0.25, 60.0 + 12.0 * 0.15625 },
        { 3, 1.0, 60, 72, 0.5, 66.0 },
        { 3, 1.0, 60, 72, 1.0, 72.0 },
    };
    for (const GlideCase& c : cases) {
        StageRig rig(kRate);
        rig.param(0, lp::glideMode) = static_cast<float>(c.mode);
        rig.start(0, static_cast<int>(c.to));
        Voice::Layer& y = rig.layer(0);
        // The layer is started on the target note and the glide is then laid over it by hand: the
        // current pitch and the glide's origin both go to the starting note before the first
        // frame.
        y.pitch = y.glideStart = c.from;
        y.glideTarget = c.to;
        y.glideTime = c.time;
        // The last of N frames already includes its own chunk's movement: 750 frames of the first
        // row give 66.0, not the value one step earlier.
        const LayerFrame f = runFor(rig, c.after);
        EXPECT_NEAR(semisOf(f), c.expectPitch, c.tolerance) << "mode " << c.mode << " after " << c.after;
    }
}

// An exponential curve only approaches its target, so the stage has to set the pitch to the target
// itself once the rest is 0.001 semitones or less.
TEST(VoicePitch, ExponentialGlideLandsExactlyOnceWithinATenthOfACent)
{
    StageRig rig(kRate);
    rig.param(0, lp::glideMode) = 1.0f;
    rig.start(0, 72);
    Voice::Layer& y = rig.layer(0);
    y.pitch = y.glideStart = 60.0f;
    // The time constant is 0.3 x 0.5 = 0.15 s. The remaining distance 12 x exp(-t / 0.15) falls to
    // 0.001 after about 1.41 s, some 2110 chunks, so the limit of 3000 chunks (2 s) leaves room.
    y.glideTime = 0.5;
    bool landed = false;
    for (int c = 0; c < 3000 && !landed; ++c) {
        rig.frame(0);
        // Compared exactly on purpose: a pitch that is merely close has not landed.
        landed = y.pitch == 72.0f;
        if (!landed) {
            // While not landed, the pitch must still be more than a tenth of a cent away. This
            // catches a stage that comes within the limit and goes on creeping; the 1e-6 is slack
            // for rounding.
            EXPECT_GT(72.0f - y.pitch, 0.001f - 1e-6f);
        }
    }
    EXPECT_TRUE(landed);
}

TEST(VoicePitch, GlissandoGlidesInWholeSemitones)
{
    StageRig rig(kRate);
    rig.param(0, lp::gliss) = 1.0f;
    rig.start(0, 72);
    Voice::Layer& y = rig.layer(0);
    y.pitch = y.glideStart = 60.0f;
    y.glideTime = 1.0;
    std::vector<int> visited;
    // The glide takes 1500 chunks. The extra 100 make sure that the last step to 72 is seen.
    for (int c = 0; c < 1600; ++c) {
        const double p = semisOf(rig.frame(0));
        // The glide itself runs continuously, but each frame must sound at a whole semitone. An
        // assert stops at the first bad chunk instead of reporting hundreds.
        ASSERT_NEAR(p, std::round(p), 1e-3) << "chunk " << c;
        const int semis = static_cast<int>(std::lround(p));
        // Only changes are stored. A step back to an earlier semitone would add an entry, so the
        // count below also shows that the glide never reverses.
        if (visited.empty() || visited.back() != semis)
            visited.push_back(semis);
    }
    // 60 to 72 inclusive are 13 notes. The assert also keeps the loop below from reading past the
    // end of the list.
    ASSERT_EQ(visited.size(), 13u);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(visited[static_cast<std::size_t>(i)], 60 + i);
}

TEST(VoicePitch, AutoBendSlidesLinearlyIntoTheNote)
{
    StageRig rig(kRate);
    rig.param(0, lp::autoBendTime) = 0.2f;
    rig.start(0, 69);
    rig.layer(0).autoBend = 12.0f;
    // The first frame still shows the full bend, 69 + 12 = 81: the bend is read before it moves
    // on.
    EXPECT_NEAR(semisOf(rig.frame(0)), 81.0, 1e-4);
    // Since that first frame showed the bend unmoved, the last of these 150 frames lies exactly
    // 0.1 s into the 0.2 s slide, halfway: 69 + 6 = 75.
    EXPECT_NEAR(semisOf(runFor(rig, 0.1)), 75.0, 1e-3);
    // Another 165 chunks pass the end of the slide at 0.2 s. The bend must stop at zero and not
    // run on below the note.
    EXPECT_NEAR(semisOf(runFor(rig, 0.11)), 69.0, 1e-4);
}

// The sign of the bend picks the range: 0.5 with an up range of 7 gives 3.5 semitones, -0.25 with
// a down range of 48 gives -12.
struct BendCase {
    float bend, up, down;
    double expectSemis;
};

TEST(VoicePitch, PitchBendUsesSeparateUpAndDownRanges)
{
    const BendCase cases[] = {
        { 1.0f, 2, 2, 2.0 }, { -1.0f, 2, 12, -12.0 }, { 0.5f, 7, 2, 3.5 }, { -0.25f, 2, 48, -12.0 }, { 1.0f, 0, 12, 0.0 },
    };
    for (const BendCase& c : cases) {
        StageRig rig(kRate);
        rig.param(0, lp::bendUp) = c.up;
        rig.param(0, lp::bendDown) = c.down;
        rig.ctx.pitchBend = c.bend;
        rig.start(0, 69);
        EXPECT_NEAR(semisOf(rig.frame(0)) - 69.0, c.expectSemis, 1e-4) << "bend " << c.bend;
    }
}

// The expected offset is the note's bend times the range in force: 0.5 x 24 = 12 for the patch
// range, -0.25 x 96 = -24 for the global one.
struct MpeCase {
    float globalRange, patchRange, noteBend;
    double expectSemis;
};

TEST(VoicePitch, MpeBendUsesThePatchRangeWhileTheGlobalRangeIsAtItsDefault)
{
    const MpeCase cases[] = {
        { 48.0f, 24.0f, 0.5f, 12.0 },   // default global range: the patch's range
        { 48.2f, 12.0f, 1.0f, 12.0 },   // within 0.25 of 48 still counts as the default
        { 47.7f, 12.0f, 1.0f, 47.7 },   // beyond: the global range
        { 96.0f, 24.0f, -0.25f, -24.0 },
        { 2.0f, 48.0f, 1.0f, 2.0 },
    };
    for (const MpeCase& c : cases) {
        StageRig rig(kRate);
        rig.ctx.mpeBendRange = c.globalRange;
        rig.ctx.patchValues[pp::mpeBend] = c.patchRange;
        rig.start(0, 60);
        // This bend belongs to the single note, so it is set on the voice and not in the part
        // context like the ranges.
        rig.voice->mpeBend = c.noteBend;
        EXPECT_NEAR(semisOf(rig.frame(0)) - 60.0, c.expectSemis, 1e-3) << "global " << c.globalRange;
    }
}

// The scale is an index into the tuning table, and offsets repeat every octave: notes 64 and 76
// are the same pitch class and both get -50 cents in scale 7.
struct ScaleCase {
    float scale;
    int note;
    double expectCents;
};

TEST(VoicePitch, TuningScalesOffsetPitchClasses)
{
    const ScaleCase cases[] = {
        { 7, 64, -50.0 },  // "Arabic Rast": E and B a quarter tone low
        { 7, 71, -50.0 }, { 7, 76, -50.0 }, { 7, 60, 0.0 }, { 7, 67, 0.0 },
        { 0, 64, 0.0 },     // "Equal Temp" changes nothing
        { 1, 64, -13.7 },   // "Just Major" major third
        { 12, 64, 0.0 },    // outside the table: no offset
    };
    for (const ScaleCase& c : cases) {
        StageRig rig(kRate);
        rig.ctx.patchValues[pp::scale] = c.scale;
        rig.start(0, c.note);
        // The equal-tempered pitch is the baseline, so the measured cents are the scale's offset
        // alone. A just major third is about 386.3 cents against 400, which gives the -13.7 above.
        const double equal = 440.0 * std::exp2((c.note - 69) / 12.0);
        EXPECT_NEAR(cents(rig.frame(0).frequency, equal), c.expectCents, 0.01) << "scale " << c.scale << " note " << c.note;
    }
}

// Vibrato deviation (semitones) of each chunk of layer `l` over `seconds`.
std::vector<double> vibratoTrace(StageRig& rig, double seconds, bool alsoLayerA)
{
    std::vector<double> trace;
    const long chunks = std::lround(seconds / kChunkSeconds);
    for (long c = 0; c < chunks; ++c) {
        LayerFrame a, b;
        if (alsoLayerA)
            rig.voice->computeFrame(0, rig.ctx, kVoiceChunk, a);
        // Layer 0, when it runs, is computed first within the chunk. Without it, layer 1 has to
        // produce the same vibrato on its own.
        rig.voice->computeFrame(1, rig.ctx, kVoiceChunk, b);
        if (alsoLayerA) {
            EXPECT_FLOAT_EQ(a.pitch - 69.0f, b.pitch - 69.0f);  // one vibrato for all layers
        }
        trace.push_back(b.pitch - 69.0);
        // Moved on once per chunk after both layers, so both see the same age.
        rig.voice->age += kChunkSeconds;
    }
    return trace;
}

// Largest deviation in the half-open window [from, to), with entry i at time i x chunk length. An
// empty window gives 0, which would satisfy an upper limit without testing anything.
double maxAbs(const std::vector<double>& x, double from, double to)
{
    double m = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) * kChunkSeconds;
        if (t >= from && t < to)
            m = std::max(m, std::fabs(x[i]));
    }
    return m;
}

// Counts crossings between positive and not positive, so an exact zero belongs to the negative
// side. A sine of f Hz gives about 2f per second.
int signChanges(const std::vector<double>& x, double from, double to)
{
    int changes = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double t = static_cast<double>(i) * kChunkSeconds;
        if (t >= from && t < to && (x[i] > 0.0) != (x[i - 1] > 0.0))
            ++changes;
    }
    return changes;
}

TEST(VoicePitch, VibratoFadesInOverSixHundredMillisecondsWithOrWithoutLayerA)
{
    for (bool layerAOn : { true, false }) {
        StageRig rig(kRate);
        rig.ctx.patchValues[pp::vibrato] = 1.0f;   // 0.6 semitones at full depth
        rig.ctx.patchValues[pp::vibRate] = 0.45f;  // 8 x 0.45 + 2 = 5.6 Hz
        rig.start(1, 69);
        if (layerAOn)
            rig.start(0, 69);
        const std::vector<double> trace = vibratoTrace(rig, 2.0, layerAOn);

        EXPECT_EQ(trace.front(), 0.0);
        // The depth grows by 0.6 / 0.6 = 1 semitone per second, so after 0.05 s it has reached
        // 0.05 at most.
        EXPECT_LT(maxAbs(trace, 0.0, 0.05), 0.05);
        // The 0.1 s window is longer than half a vibrato cycle (about 89 ms at 5.6 Hz), so it must
        // contain a peak wherever the phase stands.
        const double early = maxAbs(trace, 0.2, 0.3);   // depth 0.2 to 0.3 semitones there
        EXPECT_GT(early, 0.15);
        EXPECT_LT(early, 0.31);
        EXPECT_NEAR(maxAbs(trace, 0.6, 2.0), 0.6, 0.01);
        // 5.6 Hz: about 11.2 sign changes per second.
        const int changes = signChanges(trace, 1.0, 2.0);
        // A one second window holds 11 or 12 crossings depending on phase; 10 leaves one to spare.
        EXPECT_GE(changes, 10) << (layerAOn ? "with" : "without") << " layer A";
        EXPECT_LE(changes, 12) << (layerAOn ? "with" : "without") << " layer A";
    }
}

// Sum of squared gains over both sides. One centred voice at unit gain gives 1 + 1 = 2, the value
// every layout is held to.
double gainEnergy(const LayerFrame& f, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += f.gainLeft[i] * f.gainLeft[i] + f.gainRight[i] * f.gainRight[i];
    return sum;
}

struct SpreadCase {
    int harmonyVoices, unison;
    float mix, spread, level2, level3, level4;
};

TEST(VoicePitch, UnisonAndHarmonyGainsKeepTheLayerLoudness)
{
    const SpreadCase cases[] = {
        { 1, 1, 1, 0.7f, 0, 0, 0 }, { 1, 2, 1, 1, 0, 0, 0 }, { 1, 2, 0, 1, 0, 0, 0 }, { 1, 3, 0.3f, 0.5f, 0, 0, 0 },
        { 1, 8, 1, 1, 0, 0, 0 },    { 2, 8, 0.5f, 0.7f, 0.7f, 0, 0 }, { 3, 8, 1, 1, 0.5f, 0.25f, 0 },
        { 4, 4, 0.8f, 0.2f, 1, 1, 1 },  { 4, 1, 1, 1, 0.1f, 0.9f, 0.5f },
    };
    for (const SpreadCase& c : cases) {
        StageRig rig(kRate);
        rig.param(0, lp::uniOn) = 1.0f;
        rig.param(0, lp::uniMix) = c.mix;
        rig.param(0, lp::uniSpread) = c.spread;
        rig.param(0, lp::harmOn) = c.harmonyVoices > 1 ? 1.0f : 0.0f;
        // The level parameters of harmony voices 2, 3 and 4 lie at consecutive offsets.
        rig.param(0, lp::harmLvl1) = c.level2;
        rig.param(0, lp::harmLvl1 + 1) = c.level3;
        rig.param(0, lp::harmLvl1 + 2) = c.level4;
        rig.start(0, 60, 1.0f, c.harmonyVoices, c.unison);
        const LayerFrame f = rig.frame(0);
        // The voice count is read from the layer instead of multiplied from the case, so the sum
        // covers just the voices that were laid out.
        EXPECT_NEAR(gainEnergy(f, rig.layer(0).numOscVoices), 2.0, 1e-5)
            << c.harmonyVoices << " x " << c.unison << " mix " << c.mix;
    }
}

// Three layouts with known answers: a single voice, a symmetric pair, and five voices driven only
// by the patch macros.
TEST(VoicePitch, UnisonVoicesDetuneAndPanSymmetrically)
{
    // One voice: no offset, centred at unit gain.
    {
        StageRig rig(kRate);
        // Drift and analog at 0 remove the random part of the offset, which allows the tight
        // tolerances below.
        rig.param(0, lp::drift) = 0.0f;
        rig.param(0, lp::uniOn) = 1.0f;
        rig.param(0, lp::uniAnalog) = 0.0f;
        rig.start(0, 60, 1.0f, 1, 1);
        const LayerFrame f = rig.frame(0);
        EXPECT_FLOAT_EQ(f.offset[0], 0.0f);
        EXPECT_NEAR(f.gainLeft[0], 1.0f, 1e-6f);
        EXPECT_NEAR(f.gainRight[0], 1.0f, 1e-6f);
    }
    // Two voices, detune 20 cents, spread 1: -T and +T cents, hard left and right.
    {
        StageRig rig(kRate);
        rig.param(0, lp::drift) = 0.0f;
        rig.param(0, lp::uniOn) = 1.0f;
        rig.param(0, lp::uniAnalog) = 0.0f;
        rig.param(0, lp::uniDetune) = 20.0f;
        rig.param(0, lp::uniSpread) = 1.0f;
        rig.param(0, lp::uniMix) = 0.5f;
        rig.start(0, 60, 1.0f, 1, 2);
        const LayerFrame f = rig.frame(0);
        // Offsets are in semitones, so 20 cents is 0.2.
        EXPECT_NEAR(f.offset[0], -0.2f, 1e-6f);
        EXPECT_NEAR(f.offset[1], 0.2f, 1e-6f);
        EXPECT_NEAR(f.gainLeft[0], 1.0f, 1e-5f);
        EXPECT_NEAR(f.gainRight[0], 0.0f, 1e-5f);
        EXPECT_NEAR(f.gainLeft[1], 0.0f, 1e-5f);
        EXPECT_NEAR(f.gainRight[1], 1.0f, 1e-5f);
    }
    // Unison off, Unison macro 1 and macro detune 0.5: five voices (laid out at start),
    // detune (1 + 1) x 15 x 2 = 60 cents at the outer voices, spread 0.9.
    {
        StageRig rig(kRate);
        rig.param(0, lp::drift) = 0.0f;
        rig.ctx.patchValues[pp::unison] = 1.0f;
        rig.ctx.patchValues[pp::uniDetune] = 0.5f;
        rig.start(0, 60, 1.0f, 1, 5);
        const LayerFrame f = rig.frame(0);
        // The fixed analog share of 0.2 lets the drift wander by a fraction of a cent.
        EXPECT_NEAR(f.offset[0], -0.6f, 0.01f);
        // The middle one of five voices sits at unison position 0 and gets no detune.
        EXPECT_NEAR(f.offset[2], 0.0f, 0.01f);
        EXPECT_NEAR(f.offset[4], 0.6f, 0.01f);
        // Equal-power panning: position p maps to the angle (p + 1) x pi/4, with the cosine on the
        // left and the sine on the right. Dividing right by left cancels the common loudness
        // factor, so only the pan is tested; at 0.9 the ratio is about 12.7.
        const float theta = (0.9f + 1.0f) * std::numbers::pi_v<float> / 4.0f;
        EXPECT_NEAR(f.gainRight[4] / f.gainLeft[4], std::tan(theta), 1e-4f);
    }
}

TEST(VoicePitch, HarmonyVoicesTakeTheirIntervalsLevelsDetuneAndSides)
{
    StageRig rig(kRate);
    rig.param(0, lp::drift) = 0.0f;
    rig.param(0, lp::uniOn) = 1.0f;
    rig.param(0, lp::uniAnalog) = 0.0f;
    rig.param(0, lp::harmOn) = 1.0f;
    rig.param(0, lp::harmInt1) = 7.0f;
    rig.param(0, lp::harmInt1 + 1) = 12.0f;
    rig.param(0, lp::harmLvl1) = 0.5f;
    rig.param(0, lp::harmLvl1 + 1) = 0.25f;
    rig.param(0, lp::harmDetune) = 10.0f;
    rig.param(0, lp::harmSpread) = 0.5f;
    rig.start(0, 60, 1.0f, 3, 1);
    const LayerFrame f = rig.frame(0);
    EXPECT_NEAR(f.offset[0], 0.0f, 1e-6f);
    // 7 semitones plus 10 cents.
    EXPECT_NEAR(f.offset[1], 7.1f, 1e-5f);   // odd harmony voices detune up
    EXPECT_NEAR(f.offset[2], 11.9f, 1e-5f);  // even ones down
    // The two gains are the sides of a right triangle, so their hypotenuse is the voice's level
    // whatever its pan. Dividing by voice 0 cancels the loudness normalisation.
    const auto level = [&](int i) { return std::hypot(f.gainLeft[i], f.gainRight[i]); };
    EXPECT_NEAR(level(1) / level(0), 0.5f, 1e-5f);
    EXPECT_NEAR(level(2) / level(0), 0.25f, 1e-5f);
    // Voice 2 leans left by 0.7 x spread, voice 3 right.
    const auto panOf = [&](int i) { return 4.0f / std::numbers::pi_v<float> * std::atan2(f.gainRight[i], f.gainLeft[i]) - 1.0f; };
    // panOf undoes the equal-power law: equal gains give 0, hard left -1, hard right +1. Here 0.7
    // x 0.5 = 0.35.
    EXPECT_NEAR(panOf(1), -0.35f, 1e-4f);
    EXPECT_NEAR(panOf(2), 0.35f, 1e-4f);
}

TEST(VoicePitch, AnalogDriftWandersWithinItsBound)
{
    StageRig rig(kRate);
    rig.param(0, lp::drift) = 1.0f;
    rig.param(0, lp::uniOn) = 1.0f;
    rig.param(0, lp::uniAnalog) = 1.0f;
    rig.param(0, lp::uniDetune) = 0.0f;
    rig.start(0, 60, 1.0f, 1, 2);
    // In cents: 12 x 1.25 = 15.
    const float bound = 12.0f * (1.0f + 0.25f);
    float widest[2] {};
    for (int c = 0; c < 30000; ++c) {  // 20 s
        const LayerFrame f = rig.frame(0);
        for (int i = 0; i < 2; ++i) {
            // Detune is 0 and no harmony is on, so the whole offset is drift; times 100 turns
            // semitones into cents.
            const float driftCents = 100.0f * f.offset[i];
            ASSERT_LE(std::fabs(driftCents), bound + 1e-3f);
            widest[i] = std::max(widest[i], std::fabs(driftCents));
        }
    }
    // A drift stuck at zero would pass the bound above, so each voice must also have moved by more
    // than a cent.
    EXPECT_GT(widest[0], 1.0f);
    EXPECT_GT(widest[1], 1.0f);
    EXPECT_NE(rig.layer(0).driftCents[0], rig.layer(0).driftCents[1]);  // every voice its own walk
}

} // namespace
