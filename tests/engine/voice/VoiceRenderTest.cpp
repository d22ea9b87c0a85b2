/*
 * Renders complete layers and checks when they sound, when they end and whether they repeat. Tests
 * point the part context at wavetables or sample sources, start a layer or a whole note, and
 * render in chunks. The render path itself clears the layer's active flag, either when the amp
 * envelope has finished or when a one-shot sample runs out, so the tests read that flag after
 * rendering. The context holds raw pointers, so a sample source has to outlive the rendering.
 */
#include "tests/engine/voice/VoiceTestKit.h"

#include "tests/engine/voice/SampleVoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace orrery;
using namespace orrery::test::stages;
namespace lp = orrery::layerparam;

namespace {

constexpr double kRate = 48000.0;

// Folds the bit pattern of each sample into the hash, the whole left channel first and then the
// right. Order counts, so swapped channels or shifted samples change the result.
std::uint64_t hashOf(const std::vector<float>& left, const std::vector<float>& right)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const std::vector<float>* channel : { &left, &right })
        for (float x : *channel) {
            std::uint32_t bits;
            // Copies the bits, since reading a float through an integer pointer is undefined. Bits
            // are stricter than ==: 0.0 and -0.0 hash differently.
            std::memcpy(&bits, &x, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    return h;
}

TEST(VoiceRender, AFinishedAmpEnvelopeEndsTheLayerSilently)
{
    for (int stage : { Idle, Done }) {
        StageRig rig(kRate);
        rig.ctx.wavetables[0] = waveTable("analog/saw");
        rig.start(0, 60);
        // Forced after the start, so that the very first render call meets an envelope that is
        // already over.
        rig.layer(0).env[0].stage = stage;
        float left[kVoiceChunk] {}, right[kVoiceChunk] {};
        rig.voice->renderLayer(0, rig.ctx, left, right, kVoiceChunk);
        EXPECT_FALSE(rig.layer(0).active);
        for (int k = 0; k < kVoiceChunk; ++k)
            ASSERT_TRUE(left[k] == 0.0f && right[k] == 0.0f);
    }
}

TEST(VoiceRender, ANoteFadesInSoundsAndEndsWithItsRelease)
{
    StageRig rig(kRate);
    rig.ctx.wavetables[0] = waveTable(static_cast<int>(rig.param(0, lp::wave)));
    // Lets startNote start layer 0. Layer 1 is not enabled and has to stay inactive.
    rig.ctx.layerActive[0] = true;
    rig.startNote(69, 0.8f);
    ASSERT_TRUE(rig.layer(0).active);
    EXPECT_FALSE(rig.layer(1).active);

    std::vector<float> left, right;
    rig.render(0.5, left, right);
    EXPECT_LT(std::fabs(left[0]), 0.01f);  // the first chunk ramps up from silence
    // A unison-off layer keeps an analog share of 0.2: up to 1.6 cents of fixed random detune
    // plus a slow drift of about a cent.
    EXPECT_NEAR(cents(peakFrequency(left, kRate, 400.0, 480.0, 4800), 440.0), 0.0, 3.0);

    // Release 0.25 s (init patch): the amp envelope finishes and the layer ends itself.
    rig.voice->release();
    std::vector<float> tail, tailRight;
    rig.render(0.25, tail, tailRight);
    // The tone must still be present during the release: the layer may not be cut when the key is
    // let go.
    EXPECT_GT(toneAmplitude(tail, kRate, 440.0, 0), 0.01);
    float chunkLeft[kVoiceChunk] {}, chunkRight[kVoiceChunk] {};
    rig.renderChunk(chunkLeft, chunkRight, kVoiceChunk);
    // The 0.25 s above are exactly 375 chunks. Two more let the envelope finish and the layer
    // notice it.
    rig.renderChunk(chunkLeft, chunkRight, kVoiceChunk);
    EXPECT_FALSE(rig.layer(0).active);
    std::fill(chunkLeft, chunkLeft + kVoiceChunk, 0.0f);
    // Rendering an ended layer must leave the cleared buffer untouched.
    rig.voice->renderLayer(0, rig.ctx, chunkLeft, chunkRight, kVoiceChunk);
    for (float x : chunkLeft)
        ASSERT_EQ(x, 0.0f);
}

TEST(VoiceRender, AOneShotSampleEndsTheLayerWhileTheAmpEnvelopeSustains)
{
    StageRig rig(kRate);
    const auto source = orrery::test::sourceOf(orrery::test::sineZone(69, 0.0f, 0.1));
    rig.ctx.sources[0][0] = source.get();
    rig.ctx.layerActive[0] = true;
    rig.param(0, lp::mode) = 1.0f;     // "Sample"
    rig.param(0, lp::smpLoop) = 2.0f;  // "One-Shot"
    rig.startNote(69, 1.0f);

    std::vector<float> left, right;
    // Stops before the 0.1 s zone is used up, so the layer must still be active.
    rig.render(0.08, left, right);
    EXPECT_TRUE(rig.layer(0).active);
    EXPECT_NEAR(peakFrequency(left, kRate, 430.0, 450.0, 960), 440.0, 2.0);

    rig.render(0.1, left, right);  // the zone runs out
    EXPECT_FALSE(rig.layer(0).active);
    EXPECT_FALSE(rig.layer(0).env[0].finished());  // still in its decay
}

TEST(VoiceRender, WithoutABuiltWavetableTheLayerStillPlaysItsNoise)
{
    // The run without noise must be exactly silent, which shows that the energy in the other run
    // comes from the noise alone.
    for (float noise : { 0.0f, 0.5f }) {
        StageRig rig(kRate);
        rig.ctx.wavetables[0] = nullptr;  // still building
        rig.param(0, lp::noise) = noise;
        rig.start(0, 60);
        std::vector<float> left, right;
        rig.render(0.05, left, right);
        double energy = 0.0;
        for (float x : left)
            energy += static_cast<double>(x) * x;
        if (noise > 0.0f) {
            EXPECT_GT(energy / static_cast<double>(left.size()), 1e-4);
        } else {
            EXPECT_EQ(energy, 0.0);
        }
        // A missing table does not end the note.
        EXPECT_TRUE(rig.layer(0).active);
    }
}

TEST(VoiceRender, ASeededRenderRepeatsBitForBit)
{
    std::uint64_t hashes[2] {};
    for (std::uint64_t& h : hashes) {
        // Each pass builds a fresh rig with the same settings, so a difference can only come from
        // unseeded randomness or state left over between renders.
        StageRig rig(kRate);
        rig.ctx.wavetables[0] = waveTable("analog/saw");
        rig.ctx.wavetables[1] = waveTable("analog/square");
        rig.param(0, lp::uniOn) = 1.0f;
        rig.param(0, lp::fmOn) = 1.0f;
        rig.param(1, lp::harmOn) = 1.0f;
        rig.param(1, lp::syncOn) = 1.0f;
        rig.param(1, lp::sync) = 7.0f;
        rig.ctx.patchValues[patchparam::vibrato] = 0.5f;
        rig.start(0, 48, 0.7f, 1, 5);
        rig.start(1, 60, 0.7f, 2, 3);
        std::vector<float> left, right;
        rig.render(0.2, left, right);
        h = hashOf(left, right);
    }
    // The two runs are compared with each other and not with a stored hash, so a deliberate change
    // of the sound does not break this test.
    EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
