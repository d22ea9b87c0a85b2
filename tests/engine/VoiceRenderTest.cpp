/*
 * Renders voice layers on a bench rig and checks two properties: a layer whose amp envelope has
 * ended goes silent and inactive, and identical settings and seeds give identical samples.
 * Wavetables and parameters are put in place before the layers start, then the output is inspected
 * or hashed.
 */
#include "tests/engine/VoiceTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace orrery;
using namespace orrery::test;
namespace lp = orrery::layerparam;

namespace {

constexpr double kRate = 48000.0;

// FNV-1a style hash taken over whole 32-bit sample patterns, left channel first, so a change in
// one bit or in sample order alters the result.
std::uint64_t hashOf(const std::vector<float>& left, const std::vector<float>& right)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const std::vector<float>* channel : { &left, &right })
        for (float x : *channel) {
            std::uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    return h;
}

TEST(VoiceRender, AFinishedAmpEnvelopeEndsTheLayerSilently)
{
    for (int stage : { Idle, Done }) {
        VoiceRig rig(kRate);
        rig.ctx.wavetables[0] = waveTable("analog/saw");
        rig.start(0, 60);
        // The stage is overwritten after the start, so the layer is still active when rendering
        // finds its envelope finished.
        rig.layer(0).env[0].stage = stage;
        float left[kVoiceChunk] {}, right[kVoiceChunk] {};
        rig.voice->renderLayer(0, rig.ctx, left, right, kVoiceChunk);
        EXPECT_FALSE(rig.layer(0).active);
        for (int k = 0; k < kVoiceChunk; ++k)
            ASSERT_TRUE(left[k] == 0.0f && right[k] == 0.0f);
    }
}

TEST(VoiceRender, ASeededRenderRepeatsBitForBit)
{
    std::uint64_t hashes[2] {};
    // Each pass builds its own rig, so no voice state carries over.
    for (std::uint64_t& h : hashes) {
        VoiceRig rig(kRate);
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
    // Two fresh renders are compared, not a stored value, so a deliberate change of sound does not
    // fail here.
    EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
