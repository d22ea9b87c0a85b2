// The sample stage of a layer: playback pitch from the zone's root and fine tuning, loops and
// one-shot ends, the four-source zone morph and the sample ring modulation, measured on rendered
// audio from in-memory sources.
#include "tests/engine/voice/SampleVoiceRig.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orrery::test {
namespace {

constexpr int kChunk = kVoiceChunk;

// Starts the layer's plain players on its sources as a note start would.
void startPlayers(SampleVoiceRig& rig, int key, const dsp::SamplePlayParams& params = {})
{
    // The layer's sources, voice count and morph flag must be set before this call, because they
    // decide which players are started.
    Voice::Layer& layer = rig.layer();
    for (int i = 0; i < layer.numOscVoices; ++i) {
        // Fixed seeds, different for each voice, keep every run the same.
        layer.players[i].start(layer.sources[0], key, 100, params, 1234u + static_cast<std::uint32_t>(i));
        // The first block of players belongs to source 0 and has one per oscillator voice. Sources
        // 1 to 3 follow in blocks of kPlayersPerMorphZone, so only the first few voices take part
        // in the morph. Voice 1 on source 3 is player kPlayersPerZone0 + 2 x kPlayersPerMorphZone
        // + 1.
        if (layer.zoneMorph && i < kPlayersPerMorphZone)
            for (int z = 1; z < kLayerZones; ++z)
                layer.players[kPlayersPerZone0 + (z - 1) * kPlayersPerMorphZone + i].start(
                    layer.sources[z], key, 100, params, 1234u + static_cast<std::uint32_t>(i + z));
    }
}

struct Render {
    std::vector<float> left, right;
    int endedAt = -1;  // sample index of the chunk whose call reported the end, -1 while playing
};

// Runs only the sample stage, without envelope or filter, until the length is reached or the stage
// reports its end. After an end the rest of both buffers stays at zero.
Render renderSamples(SampleVoiceRig& rig, int total)
{
    Render r;
    r.left.assign(static_cast<std::size_t>(total), 0.0f);
    r.right.assign(static_cast<std::size_t>(total), 0.0f);
    for (int at = 0; at < total; at += kChunk) {
        // The last chunk may be shorter, so the buffers are never overrun.
        const int n = std::min(kChunk, total - at);
        if (!rig.voice->renderSamples(SampleVoiceRig::kLayer, rig.ctx, rig.frame, r.left.data() + at,
                                      r.right.data() + at, n)) {
            r.endedAt = at;
            break;
        }
    }
    return r;
}

std::vector<float> tail(const std::vector<float>& x, std::size_t from)
{
    return { x.begin() + static_cast<long>(from), x.end() };
}

// Tracked, pitched sources sound at totalPitch. Otherwise the zone keeps its recorded pitch, root
// plus fine / 100, and is moved only by totalPitch - layerPitch.
struct PitchCase {
    const char* name;
    int rootNote;
    float fineCents;
    double zoneRate;
    bool keyTrack;     // "Sample Keytrack"
    bool pitched;      // the source follows the keyboard
    double layerPitch; // the glided pitch field (the key when "Keytrack" is on)
    double totalPitch; // P: the key plus bend, tuning and modulation
    double expectHz;
};

// For the row that follows the bend, root 72 with -20 cents is 71.8, and the bend adds 62 - 60 =
// 2, so 73.8. The unpitched row ignores key 67 and stays at 60 + 0.5 = 60.5.
const PitchCase kPitchCases[] = {
    { "follows the key", 60, 0.0f, 48000.0, true, true, 69.0, 69.0, 440.0 },
    { "root and fine do not shift a tracked key", 57, 35.0f, 48000.0, true, true, 64.0, 64.0, noteHz(64.0) },
    { "zone rate is converted", 57, 35.0f, 44100.0, true, true, 64.0, 64.0, noteHz(64.0) },
    { "untracked plays the recorded pitch", 57, 35.0f, 48000.0, false, true, 64.0, 64.0, noteHz(57.35) },
    { "untracked follows bend", 72, -20.0f, 48000.0, false, true, 60.0, 62.0, noteHz(73.8) },
    { "unpitched source keeps its pitch", 60, 50.0f, 44100.0, true, false, 67.0, 67.0, noteHz(60.5) },
};

TEST(VoiceSample, PlaysTheZoneAtThePitchOfItsRootAndFineTuning)
{
    for (const PitchCase& c : kPitchCases) {
        SCOPED_TRACE(c.name);
        SampleVoiceRig rig;
        const auto source = sourceOf(sineZone(c.rootNote, c.fineCents, 1.0, c.zoneRate), c.pitched);
        rig.set("SmpKeyTrack", c.keyTrack ? 1.0f : 0.0f);
        rig.set("SmpLoop", 2.0f);
        rig.layer().pitch = static_cast<float>(c.layerPitch);
        rig.setPitch(c.totalPitch);
        rig.layer().sources[0] = source.get();
        // All rows start on key 60, although they expect different pitches: the pitch comes from
        // the layer and the frame, not from the start key.
        startPlayers(rig, 60);

        const Render r = renderSamples(rig, 24000);
        // The one second zone must outlast the render. The fastest row plays 9 semitones up, about
        // 1.68 times speed, and uses some 0.84 s of it in half a second.
        ASSERT_EQ(r.endedAt, -1);
        // Leaves the beginning out, so that the start of the players does not disturb the
        // measurement.
        const double hz = measureHz(tail(r.left, 2400));
        EXPECT_NEAR(1200.0 * std::log2(hz / c.expectHz), 0.0, 0.5) << hz << " Hz";
        EXPECT_EQ(r.left, r.right);  // a mono zone plays on both sides
    }
}

// The zone's loop flag matters in automatic mode: without it the zone plays once, with it the loop
// points are used. Whole-zone mode loops even though the flag is off.
struct LoopCase {
    const char* name;
    int loopMode;
    bool zoneLoop;
    float xfade;
    bool ends;
};

const LoopCase kLoopCases[] = {
    { "one-shot", dsp::SamplePlayParams::kLoopOneShot, false, 0.1f, true },
    { "auto without a zone loop", dsp::SamplePlayParams::kLoopAuto, false, 0.1f, true },
    { "auto with the zone loop", dsp::SamplePlayParams::kLoopAuto, true, 0.3f, false },
    { "whole zone with crossfade", dsp::SamplePlayParams::kLoopWhole, false, 0.5f, false },
};

TEST(VoiceSample, LoopsKeepPlayingAndOneShotsEndTheLayer)
{
    constexpr double kZoneSeconds = 0.1;
    for (const LoopCase& c : kLoopCases) {
        SCOPED_TRACE(c.name);
        SampleVoiceRig rig;
        dsp::SampleZone zone = sineZone(60, 0.0f, kZoneSeconds);
        zone.loop = c.zoneLoop;
        // The loop points are set in every case; only the flag differs.
        zone.loopStart = 1200;
        zone.loopEnd = 3600;
        const auto source = sourceOf(std::move(zone));
        rig.layer().sources[0] = source.get();
        // The loop settings go to the players at their start here, not through the layer
        // parameters.
        dsp::SamplePlayParams params;
        params.loopMode = c.loopMode;
        params.loopXfade = c.xfade;
        startPlayers(rig, 60, params);

        const Render r = renderSamples(rig, 24000);
        if (c.ends) {
            ASSERT_GE(r.endedAt, 0);
            // Root and key are both 60, so the zone plays at its own speed and lasts its recorded
            // length.
            const int played = static_cast<int>(kZoneSeconds * kRigRate);
            // The end is known only to the chunk, so it may be reported up to one chunk before the
            // computed sample or two after it.
            EXPECT_GE(r.endedAt, played - kChunk);
            EXPECT_LE(r.endedAt, played + 2 * kChunk);
            EXPECT_FALSE(rig.layer().active);  // a one-shot ends the layer, whatever the envelope
        } else {
            EXPECT_EQ(r.endedAt, -1);
            EXPECT_TRUE(rig.layer().active);
            // Far beyond the zone's own length, so everything measured here comes from the loop.
            const std::vector<float> late = tail(r.left, 12000);
            // A sine of amplitude 0.5 has an rms of 0.5 / sqrt(2), about 0.354. A crossfade that
            // lost level would pull it down.
            EXPECT_NEAR(rms(late), 0.5 / std::numbers::sqrt2, 0.05);
            // The loop seams are crossfaded: no step much larger than the sine's own.
            float largestStep = 0.0f;
            for (std::size_t i = 1; i < late.size(); ++i)
                largestStep = std::max(largestStep, std::fabs(late[i] - late[i - 1]));
            // The steepest step of a sine is amplitude x 2 pi f / rate, about 0.017 for this tone
            // at 48 kHz. A hard cut at the seam could jump by up to 1.0.
            const double sineStep = 0.5 * 2.0 * std::numbers::pi * noteHz(60.0) / kRigRate;
            EXPECT_LT(largestStep, 4.0 * sineStep);
        }
    }
}

// The weights are bilinear: (1-x)(1-y), x(1-y), (1-x)y and xy for sources 0 to 3. At x 0.25 and y
// 0.5 that is 0.375, 0.125, 0.375 and 0.125.
struct MorphCase {
    float x, y;
    unsigned missing;  // bit z: source z is not set (z = 1..3)
    double weight[kLayerZones];
};

// A missing source's weight is shared out by dividing by what remains: 0.25 / 0.75 = 1/3. If
// nothing remains, as at corner 1,1 without source 3, source 0 takes over. Positions outside 0 to
// 1 are clamped first, so 1.5, -0.5 counts as 1, 0.
const MorphCase kMorphCases[] = {
    { 0.0f, 0.0f, 0u, { 1.0, 0.0, 0.0, 0.0 } },
    { 1.0f, 1.0f, 0u, { 0.0, 0.0, 0.0, 1.0 } },
    { 1.0f, 0.0f, 0u, { 0.0, 1.0, 0.0, 0.0 } },
    { 0.5f, 0.5f, 0u, { 0.25, 0.25, 0.25, 0.25 } },
    { 0.25f, 0.5f, 0u, { 0.375, 0.125, 0.375, 0.125 } },
    { 0.5f, 0.5f, 1u << 3, { 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0, 0.0 } },  // renormalised
    { 0.5f, 0.0f, 1u << 1, { 1.0, 0.0, 0.0, 0.0 } },
    { 1.0f, 1.0f, 1u << 3, { 1.0, 0.0, 0.0, 0.0 } },  // nothing left: the own source
    { 1.5f, -0.5f, 0u, { 0.0, 1.0, 0.0, 0.0 } },      // clamped to the square
};

TEST(VoiceSample, ZoneMorphWeighsTheFourSourcesByPosition)
{
    // Each source holds its own tone (whole cycles in the measured window), so the amplitude of
    // each tone in the output is that source's weight.
    constexpr double kToneHz[kLayerZones] = { 500.0, 700.0, 1100.0, 1300.0 };
    // The layers hold raw pointers to these, so they are kept alive across all cases.
    std::shared_ptr<dsp::SoundSource> sources[kLayerZones];
    for (int z = 0; z < kLayerZones; ++z)
        sources[z] = sourceOf(sineZone(60, 0.0f, 0.5, kRigRate, kToneHz[z], 0.5f));

    for (const MorphCase& c : kMorphCases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y << " missing " << c.missing);
        SampleVoiceRig rig;
        rig.set("QzX", c.x);
        rig.set("QzY", c.y);
        rig.layer().zoneMorph = true;
        rig.layer().numOscVoices = 2;
        rig.frame.gainLeft[1] = rig.frame.gainRight[1] = 0.0f;  // the second voice adds nothing audible
        // Must come before startPlayers, which hands the layer's sources to the players.
        for (int z = 0; z < kLayerZones; ++z)
            rig.layer().sources[z] = (c.missing >> z & 1u) != 0 ? nullptr : sources[z].get();
        startPlayers(rig, 60);

        const Render r = renderSamples(rig, 4800);
        // Dividing by the tone's recorded amplitude of 0.5 leaves the weight.
        for (int z = 0; z < kLayerZones; ++z)
            EXPECT_NEAR(toneAmplitude(r.left, kToneHz[z]) / 0.5, c.weight[z], 0.01) << "zone " << z;
    }
}

TEST(VoiceSample, WithoutMorphOnlyTheOwnSourcePlays)
{
    SampleVoiceRig rig;
    const auto own = sourceOf(sineZone(60, 0.0f, 0.5, kRigRate, 500.0));
    const auto other = sourceOf(sineZone(60, 0.0f, 0.5, kRigRate, 700.0));
    // This position would give source 1 the full weight if the morph were on. The layer's morph
    // flag stays off, so it must have no effect.
    rig.set("QzX", 1.0f);
    rig.layer().sources[0] = own.get();
    rig.layer().sources[1] = other.get();
    startPlayers(rig, 60);
    // startPlayers skips the morph players while the morph is off. This one is started by hand, so
    // the 700 Hz tone would be heard if the stage mixed it in.
    rig.layer().players[kPlayersPerZone0].start(other.get(), 60, 100, {}, 3u);
    const Render r = renderSamples(rig, 4800);
    EXPECT_NEAR(toneAmplitude(r.left, 500.0), 0.5, 0.005);
    EXPECT_LT(toneAmplitude(r.left, 700.0), 1e-4);
}

// Each voice goes to one side only, so its pitch and its gain can be read without the other voice.
TEST(VoiceSample, EveryOscillatorVoicePlaysAtItsOffsetAndGains)
{
    SampleVoiceRig rig;
    const auto source = sourceOf(sineZone(60, 0.0f, 0.5, kRigRate, 500.0));
    rig.layer().sources[0] = source.get();
    rig.layer().numOscVoices = 2;
    rig.frame.offset[1] = 12.0f;  // an octave up: the zone's 500 Hz tone sounds at 1000 Hz
    rig.frame.gainLeft[0] = 1.0f;
    rig.frame.gainRight[0] = 0.0f;
    rig.frame.gainLeft[1] = 0.0f;
    rig.frame.gainRight[1] = 0.5f;
    startPlayers(rig, 60);
    const Render r = renderSamples(rig, 4800);
    EXPECT_NEAR(toneAmplitude(r.left, 500.0), 0.5, 0.005);
    EXPECT_LT(toneAmplitude(r.left, 1000.0), 1e-3);
    // Zone amplitude 0.5 times the right gain 0.5.
    EXPECT_NEAR(toneAmplitude(r.right, 1000.0), 0.25, 0.005);
    EXPECT_LT(toneAmplitude(r.right, 500.0), 1e-3);
}

// The ring multiplier is (1 - depth) + depth x wave. The fundamentals are the first Fourier terms
// of the full-scale waves: 1 for the sine, 8/pi^2 for the triangle, 2/pi for the saw and 4/pi for
// the square.
struct RingCase {
    const char* name;
    float wave;
    float depth;
    float ratio;
    double fundamental;  // amplitude of the ring wave's fundamental
};

const RingCase kRingCases[] = {
    { "sine", 0.0f, 1.0f, 0.5f, 1.0 },
    { "triangle", 1.0f, 1.0f, 1.0f, 8.0 / (std::numbers::pi * std::numbers::pi) },
    { "saw at half depth", 2.0f, 0.5f, 2.0f, 2.0 / std::numbers::pi },
    { "square", 3.0f, 1.0f, 1.0f, 4.0 / std::numbers::pi },
    { "depth 0", 3.0f, 0.0f, 1.0f, 4.0 / std::numbers::pi },
};

TEST(VoiceSample, RingModulatesAtTheLayerFrequencyTimesRatio)
{
    for (const RingCase& c : kRingCases) {
        SCOPED_TRACE(c.name);
        SampleVoiceRig rig;
        dsp::SampleZone zone;
        // A constant sounds the same at any playback speed, so the zone's pitch does not enter the
        // result.
        zone.left.assign(48000, 0.5f);  // DC: the output is 0.5 x the ring multiplier
        const auto source = sourceOf(std::move(zone));
        rig.layer().sources[0] = source.get();
        rig.set("RingOn", 1.0f);
        rig.set("RingWave", c.wave);
        rig.set("RingDepth", c.depth);
        rig.set("RingRatio", c.ratio);
        rig.setPitch(69.0);  // F = 440 Hz
        startPlayers(rig, 60);
        const Render r = renderSamples(rig, 4800);
        const double ringHz = 440.0 * c.ratio;
        // Saw at half depth: 0.5 x 0.5 x 2/pi, about 0.159 at 880 Hz. At depth 0 there must be
        // nothing at the ring frequency.
        EXPECT_NEAR(toneAmplitude(r.left, ringHz), 0.5 * c.depth * c.fundamental, 0.01);
        double mean = 0.0;
        for (float v : r.left)
            mean += v;
        // The unmodulated share remains as DC: 0.25 at half depth, 0 at full depth and 0.5 at
        // depth 0.
        EXPECT_NEAR(mean / 4800.0, 0.5 * (1.0 - c.depth), 0.01);  // every ring wave has zero mean
    }
}

// Ring modulation is on as well, so it must not make a sound of its own when there is nothing to
// modulate.
TEST(VoiceSample, WithoutASourceTheStageAddsNothingAndTheLayerGoesOn)
{
    SampleVoiceRig rig;
    rig.set("RingOn", 1.0f);
    const Render r = renderSamples(rig, 256);
    EXPECT_EQ(r.endedAt, -1);
    EXPECT_TRUE(rig.layer().active);
    EXPECT_TRUE(std::all_of(r.left.begin(), r.left.end(), [](float v) { return v == 0.0f; }));
}

TEST(VoiceSample, ASourceStillLoadingStartsItsPlayersOnceThePartPublishesIt)
{
    SampleVoiceRig rig;
    const auto source = sourceOf(sineZone(60, 0.0f, 1.0));
    rig.set("Mode", 1.0f);
    rig.set("SmpLoop", 2.0f);
    // The voice is set up by hand and startPlayers is not called: starting the players is left to
    // the stage.
    rig.voice->note = 69;
    rig.setPitch(69.0);

    // Not yet published: nothing plays, the layer goes on.
    Render before = renderSamples(rig, 4800);
    EXPECT_EQ(before.endedAt, -1);
    EXPECT_EQ(rms(before.left), 0.0);
    // The layer's pointer stays null until the stage takes the source over from the context.
    EXPECT_EQ(rig.layer().sources[0], nullptr);

    // Published mid-note: the players start from their start points at once.
    rig.ctx.sources[SampleVoiceRig::kLayer][0] = source.get();
    const Render after = renderSamples(rig, 9600);
    EXPECT_EQ(rig.layer().sources[0], source.get());
    EXPECT_EQ(after.endedAt, -1);
    // Sample 8 lies in the first chunk after publication, so a start delayed by a chunk would
    // fail.
    EXPECT_GT(std::fabs(after.left[8]), 0.0f);
    EXPECT_NEAR(measureHz(after.left), 440.0, 0.2);
}

TEST(VoiceSample, ThroughRenderLayerAOneShotEndsTheLayerWhileTheAmpEnvelopeSustains)
{
    SampleVoiceRig rig;
    const auto source = sourceOf(sineZone(60, 0.0f, 0.1));
    rig.ctx.sources[SampleVoiceRig::kLayer][0] = source.get();
    rig.set("Mode", 1.0f);
    rig.set("SmpLoop", 2.0f);
    rig.startNote(60);
    ASSERT_TRUE(rig.layer().active);

    std::vector<float> left, right;
    // Goes through the full layer render, so the end reported by the sample stage has to pass
    // through it and clear the active flag.
    rig.renderLayer(left, right, 24000);
    EXPECT_FALSE(rig.layer().active);
    EXPECT_FALSE(rig.layer().env[0].finished());  // the amp envelope did not end it: still at full level
    EXPECT_GT(rig.layer().env[0].level, 0.99f);
    // Looks at the inside of the 0.1 s zone, clear of both its start and its end.
    EXPECT_GT(rms(std::vector<float>(left.begin() + 480, left.begin() + 4320)), 0.05);
    // From two chunks past the zone's end the output must be exactly zero.
    EXPECT_EQ(rms(left, 4800 + 2 * kChunk), 0.0);
}

TEST(VoiceSample, ThroughRenderLayerALoadingSourceLeavesTheNoiseAudibleUntilPublished)
{
    SampleVoiceRig rig;
    const auto source = sourceOf(sineZone(60, 0.0f, 1.0, kRigRate, 1000.0));
    rig.set("Mode", 1.0f);
    rig.set("Noise", 0.05f);
    rig.set("NoiseColor", -1.0f);  // dark noise: little energy near the 1 kHz tone
    rig.startNote(60);

    std::vector<float> left, right;
    rig.renderLayer(left, right, 9600);
    EXPECT_TRUE(rig.layer().active);
    EXPECT_GT(rms(left, 4800), 1e-4);  // the noise plays while the source loads
    // What the noise alone contributes at 1 kHz, as the baseline for the comparison below.
    const double quietTone = toneAmplitude(std::vector<float>(left.begin() + 4800, left.end()), 1000.0);

    rig.ctx.sources[SampleVoiceRig::kLayer][0] = source.get();
    rig.renderLayer(left, right, 9600);
    const double tone = toneAmplitude(std::vector<float>(left.begin() + 4800, left.end()), 1000.0);
    EXPECT_GT(tone, 0.05);
    // The fixed limit shows that the tone is there; the ratio shows that it is not just the
    // noise's own share at that frequency.
    EXPECT_GT(tone, 20.0 * quietTone);
}

TEST(VoiceSample, DamagedZoneAndNonFinitePitchStayFinite)
{
    // The bad pitch values are not a number, infinite and negative. The zone is damaged in each
    // case too, so both faults meet in one render.
    for (const float hz : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f }) {
        SampleVoiceRig rig;
        dsp::SampleZone zone = sineZone(60, 0.0f, 0.2);
        // 97 is odd, so the damaged positions alternate between even and odd: NaN at 0, infinity
        // at 97, NaN at 194.
        for (std::size_t i = 0; i < zone.left.size(); i += 97)
            zone.left[i]
                = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        const auto source = sourceOf(std::move(zone));
        rig.layer().sources[0] = source.get();
        // The ring modulator runs at the layer frequency, so the bad value reaches its phase as
        // well as the playback speed.
        rig.set("RingOn", 1.0f);
        rig.set("SmpKeyTrack", 0.0f);
        rig.frame.frequency = hz;
        rig.frame.pitch = hz;
        startPlayers(rig, 60);
        const Render r = renderSamples(rig, 4800);
        EXPECT_TRUE(allFinite(r.left) && allFinite(r.right)) << hz;
    }
}

TEST(VoiceSample, RenderingAllocatesNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    SampleVoiceRig rig;
    std::shared_ptr<dsp::SoundSource> sources[kLayerZones];
    for (int z = 0; z < kLayerZones; ++z) {
        sources[z] = sourceOf(sineZone(60, 0.0f, 0.2));
        rig.layer().sources[z] = sources[z].get();
    }
    // Morph, several voices and ring modulation are all on, so that their paths are covered
    // together.
    rig.layer().zoneMorph = true;
    rig.layer().numOscVoices = 4;
    rig.set("QzX", 0.3f);
    rig.set("RingOn", 1.0f);
    startPlayers(rig, 60);
    // Plain arrays, so the test's own buffers cannot add to the count.
    float left[kChunk] {}, right[kChunk] {};
    // Opened after the setup, since building zones and sources allocates. Only the render calls
    // are counted.
    AllocScope scope;
    for (int k = 0; k < 100; ++k)
        rig.voice->renderSamples(SampleVoiceRig::kLayer, rig.ctx, rig.frame, left, right, kChunk);
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace orrery::test
