// The motion recorder: arming, recording a drag at 30 points a second, committing it to the
// path and playing it back through the engine.
#include "engine/part/Part.h"
#include "params/ParamLayout.h"
#include "tests/ui/pages/vortex/VortexTestKit.h"

#include <cmath>
#include <numbers>

namespace orrery::test {
namespace {

constexpr int kX = 1, kY = 2, kPlay = 5, kPathLength = 6, kPath = 55;

class VortexRecorder : public VortexFixture {
protected:
    void clickRecord() { Mouse(*page->recordButton).click(5.0f, 5.0f); }

    // Records a drag along the given points, one per tick, and lets go with the pointer at rest.
    void recordDrag(const std::vector<juce::Point<float>>& points)
    {
        clickRecord();
        Mouse mouse(page->pad);
        mouse.press(px(points[0].x, points[0].y).x, px(points[0].x, points[0].y).y);
        for (std::size_t i = 1; i < points.size(); ++i) {
            now += 1.0 / 30.0;
            mouse.drag(px(points[i].x, points[i].y).x, px(points[i].x, points[i].y).y);
            page->tick();
        }
        // The hand rests a moment before it lets go (no fling); the tick after the release
        // samples the rest, then ends the recording.
        now += 0.09;
        mouse.release(px(points.back().x, points.back().y).x, px(points.back().x, points.back().y).y);
        page->tick();
    }

    static int sourceIndex(const char* name)
    {
        const auto& names = ParamLayout::get().modSourceNames;
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    }
};

TEST_F(VortexRecorder, RecordRecordsTheNextDragAndTheButtonTellsTheState)
{
    EXPECT_EQ(page->recordButton->label, "RECORD");
    EXPECT_FALSE(page->recordButton->hasColour);
    clickRecord();
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::armed);
    EXPECT_EQ(page->recordButton->label, "REC ARMED");
    EXPECT_TRUE(page->recordButton->hasColour);
    tick(9);
    EXPECT_EQ(page->pad.blinkCounter, 9);
    clickRecord();
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::idle);
    EXPECT_EQ(page->recordButton->label, "RECORD");

    clickRecord();
    Mouse(page->pad).press(px(0.2f, 0.2f).x, px(0.2f, 0.2f).y);
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::recording);
    EXPECT_EQ(page->recordButton->label, "STOP REC");
    ASSERT_EQ(page->pad.recorded.size(), 1u);
    EXPECT_NEAR(page->pad.recorded[0].x, 0.2f, 1e-4f);
    tick(3);
    EXPECT_EQ(page->pad.recorded.size(), 4u);
    clickRecord();  // STOP REC commits
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::idle);
    EXPECT_EQ(value(vx(kPathLength)), 4.0f);
    EXPECT_EQ(value(vx(kPlay)), 1.0f);
}

TEST_F(VortexRecorder, ARecordedMotionPlaysBackAndMovesTheVortexAxesTheEngineReads)
{
    // A circle of radius 0.6 in 40 ticks.
    std::vector<juce::Point<float>> circle;
    for (int i = 0; i <= 40; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 40.0;
        circle.push_back({ static_cast<float>(0.6 * std::cos(a)), static_cast<float>(0.6 * std::sin(a)) });
    }
    recordDrag(circle);

    // The press, one point per tick of the drag, and two for the 0.09 s of rest (30 a second).
    const int n = static_cast<int>(value(vx(kPathLength)));
    ASSERT_EQ(n, 43);
    EXPECT_EQ(value(vx(kPlay)), 1.0f);
    EXPECT_EQ(notices.strings.getLast(), "Recorded vortex motion: 43 points (1.4 s) - playing");
    std::vector<juce::Point<float>> path;
    for (int i = 0; i < n; ++i) {
        const auto& expected = circle[static_cast<std::size_t>(std::min(i, 40))];
        path.push_back({ value(vx(kPath + 2 * i)), value(vx(kPath + 2 * i + 1)) });
        EXPECT_NEAR(path.back().x, expected.x, 1e-4f) << i;
        EXPECT_NEAR(path.back().y, expected.y, 1e-4f) << i;
    }

    // The engine plays the loop at 30 points a second: after t seconds its point is near the
    // path at 30 t points, and its Vortex sources are that point.
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    proc->prepareToPlay(rate, block);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    const ui::VortexPad& pad = page->pad;
    const Part& part = *proc->multi.parts[0];
    const int sx = sourceIndex("Vortex X"), sy = sourceIndex("Vortex Y"), sr = sourceIndex("Vortex Radius");
    double minX = 1.0, maxX = -1.0;
    for (int b = 1; b <= 150; ++b) {
        proc->processBlock(buffer, midi);
        const double position = std::fmod(b * block / rate * 30.0, n);
        const int i = static_cast<int>(position);
        const int j = (i + 1) % n;
        const double f = position - i;
        const auto& p0 = path[static_cast<std::size_t>(i)];
        const auto& p1 = path[static_cast<std::size_t>(j)];
        const double tx = p0.x + (p1.x - p0.x) * f, ty = p0.y + (p1.y - p0.y) * f;
        if (b > 10) {  // past the 30 ms glide from the centre
            EXPECT_NEAR(part.vortexXY[0], tx, 0.1) << b;  // the engine glides 30 ms behind
            EXPECT_NEAR(part.vortexXY[1], ty, 0.1) << b;
        }
        EXPECT_EQ(part.context.partSources[sx], part.vortexXY[0]);
        EXPECT_EQ(part.context.partSources[sy], part.vortexXY[1]);
        EXPECT_NEAR(part.context.partSources[sr], std::hypot(part.vortexXY[0], part.vortexXY[1]), 1e-5);
        minX = std::min(minX, static_cast<double>(part.vortexXY[0]));
        maxX = std::max(maxX, static_cast<double>(part.vortexXY[0]));

        // The pad shows what the engine plays.
        tick();
        EXPECT_EQ(pad.shownX, part.vortexXY[0]);
        EXPECT_EQ(pad.shownY, part.vortexXY[1]);
    }
    EXPECT_LT(minX, -0.5);
    EXPECT_GT(maxX, 0.5);

    // A press on the pad takes the point back by hand.
    Mouse(page->pad).click(px(0.1f, 0.1f).x, px(0.1f, 0.1f).y);
    EXPECT_EQ(value(vx(kPlay)), 0.0f);
    EXPECT_EQ(notices.strings.getLast(), "Motion playback stopped - the vortex follows your hand");
}

TEST_F(VortexRecorder, AThrowKeepsRecordingAndTheEngineFollowsTheGlide)
{
    set(vx(3), 0.3f);  // Inertia: a glide of about 1.7 s
    clickRecord();
    Mouse mouse(page->pad);
    mouse.press(px(-0.5f, 0.0f).x, px(-0.5f, 0.0f).y);
    for (int i = 1; i <= 3; ++i) {
        now += 0.02;
        mouse.drag(px(-0.5f + 0.06f * i, 0.0f).x, px(0.0f, 0.0f).y);
    }
    mouse.release(px(-0.32f, 0.0f).x, px(0.0f, 0.0f).y);  // 3 units a second
    ASSERT_TRUE(page->pad.flinging);
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::recording);

    proc->prepareToPlay(48000.0, 1600);
    juce::AudioBuffer<float> buffer(2, 1600);
    juce::MidiBuffer midi;
    float last = -1.0f;
    int ticks = 0;
    while (page->pad.recordState == ui::VortexPad::recording && ticks < 200) {
        tick();
        ++ticks;
        proc->processBlock(buffer, midi);  // one tick's worth of audio
        const float x = value(vx(kX));
        if (page->pad.flinging) {
            EXPECT_GT(x, last) << "the throw keeps moving to the right";
            EXPECT_NEAR(proc->multi.parts[0]->vortexXY[0], x, 0.15f);
        }
        last = x;
    }
    // The recording took the whole glide (a point per tick) and ended with it.
    EXPECT_FALSE(page->pad.flinging);
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::idle);
    const int n = static_cast<int>(value(vx(kPathLength)));
    EXPECT_EQ(n, std::min(ticks + 1, 128));
    EXPECT_GT(n, 30);
    EXPECT_GT(value(vx(kPath + 2 * (n - 1))), value(vx(kPath + 2 * 5)));
}

TEST_F(VortexRecorder, ARecordingStopsAtOneHundredAndTwentyEightPointsEvenDuringTheDrag)
{
    clickRecord();
    Mouse mouse(page->pad);
    mouse.press(px(0.0f, 0.0f).x, px(0.0f, 0.0f).y);
    for (int i = 0; i < 140 && page->pad.recordState == ui::VortexPad::recording; ++i) {
        now += 1.0 / 30.0;
        mouse.drag(px(0.5f * std::sin(i * 0.1f), 0.0f).x, px(0.0f, 0.0f).y);
        page->tick();
    }
    EXPECT_TRUE(page->pad.dragging);
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::idle);
    EXPECT_EQ(value(vx(kPathLength)), 128.0f);
    EXPECT_EQ(notices.strings.getLast(), "Recorded vortex motion: 128 points (4.3 s) - playing");
    mouse.release(px(0.0f, 0.0f).x, px(0.0f, 0.0f).y);
}

TEST_F(VortexRecorder, AClickWithoutMovementIsTooShortAndChangesNothing)
{
    set(vx(kPathLength), 7.0f);
    set(vx(kPath), 0.25f);
    clickRecord();
    Mouse(page->pad).click(px(0.3f, 0.3f).x, px(0.3f, 0.3f).y);
    tick(1, 0.01);  // released before a second point was due
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::idle);
    EXPECT_EQ(notices.strings.getLast(), "Vortex recording too short - nothing recorded");
    EXPECT_EQ(value(vx(kPathLength)), 7.0f);
    EXPECT_EQ(value(vx(kPlay)), 0.0f);
    EXPECT_EQ(value(vx(kPath)), 0.25f);
}

TEST_F(VortexRecorder, HidingThePageDropsARecordingButKeepsTheRecorderArmed)
{
    page->setVisible(true);
    clickRecord();
    page->setVisible(false);
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::armed);
    page->setVisible(true);

    Mouse mouse(page->pad);
    mouse.press(px(0.0f, 0.0f).x, px(0.0f, 0.0f).y);
    now += 1.0 / 30.0;
    mouse.drag(px(0.3f, 0.0f).x, px(0.0f, 0.0f).y);
    tick(3);
    ASSERT_EQ(page->pad.recordState, ui::VortexPad::recording);
    page->setVisible(false);
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::idle);
    EXPECT_FALSE(page->pad.dragging);
    EXPECT_EQ(page->pad.trailLength, 0);
    EXPECT_EQ(value(vx(kPathLength)), 0.0f);
    EXPECT_EQ(page->recordButton->label, "RECORD");
}

TEST_F(VortexRecorder, ClearMotionStopsPlaybackAndForgetsTheLengthButNotThePoints)
{
    set(vx(kPathLength), 12.0f);
    set(vx(kPlay), 1.0f);
    set(vx(kPath + 4), -0.5f);
    clickRecord();
    Mouse(page->pad).press(px(0.0f, 0.0f).x, px(0.0f, 0.0f).y);  // recording, and playback off
    Mouse(*page->clearMotionButton).click(3.0f, 3.0f);
    EXPECT_EQ(page->pad.recordState, ui::VortexPad::idle);
    EXPECT_EQ(value(vx(kPlay)), 0.0f);
    EXPECT_EQ(value(vx(kPathLength)), 0.0f);
    EXPECT_EQ(value(vx(kPath + 4)), -0.5f);
    EXPECT_EQ(notices.strings.getLast(), "Vortex motion cleared");
}

} // namespace
} // namespace orrery::test
