// The Vortex pad: grabbing the point, throwing it with inertia, the gestures the host sees and
// centring.
#include "tests/ui/pages/vortex/VortexTestKit.h"

#include <cmath>

namespace orrery::test {
namespace {

constexpr int kX = 1, kY = 2, kInertia = 3;

using VortexPad = VortexFixture;

TEST_F(VortexPad, APressWithinOneAndAQuarterRadiiPutsThePointThereOrOnTheRim)
{
    struct Case {
        float x, y;            // where the press lands, in Vortex units
        float expectX, expectY;
    };
    const Case cases[] = {
        { 0.3f, -0.4f, 0.3f, -0.4f },
        { 1.2f, 0.0f, 1.0f, 0.0f },           // between 1 and 1.25 radii: on the rim
        { -0.8f, 0.8f, -0.7071068f, 0.7071068f },  // 1.13 radii
        { 1.3f, 0.0f, -0.7071068f, 0.7071068f },  // beyond 1.25 radii: nothing happens
    };
    Mouse mouse(page->pad);
    for (const Case& c : cases) {
        mouse.click(px(c.x, c.y).x, px(c.x, c.y).y);
        EXPECT_NEAR(value(vx(kX)), c.expectX, 1e-4f) << c.x << " " << c.y;
        EXPECT_NEAR(value(vx(kY)), c.expectY, 1e-4f) << c.x << " " << c.y;
    }
}

TEST_F(VortexPad, AThrowFlingsAtMostSixUnitsASecondWithTheInertiaDecayAndLosesFourteenPercentAtTheRim)
{
    const int hostX = bindAutomation(0, vx(kX));
    const int hostY = bindAutomation(1, vx(kY));
    ASSERT_EQ(value(vx(kInertia)), 0.5f);

    // Ten units a second to the right.
    Mouse mouse(page->pad);
    mouse.press(px(0.0f, 0.0f).x, px(0.0f, 0.0f).y);
    for (int i = 1; i <= 5; ++i) {
        now += 0.01;
        mouse.drag(px(0.1f * i, 0.0f).x, px(0.1f * i, 0.0f).y);
    }
    mouse.release(px(0.5f, 0.0f).x, px(0.5f, 0.0f).y);
    ASSERT_TRUE(page->pad.flinging);
    EXPECT_NEAR(page->pad.velX, 6.0f, 1e-3f);
    EXPECT_NEAR(page->pad.velY, 0.0f, 1e-4f);
    EXPECT_EQ(host.count(HostEvent::end), 0) << "the gesture stays open through the fling";

    // Each tick moves by v dt, then v decays by exp(-dt / (0.08 + 3.2 w^2)), w = 0.5.
    const double dt = 1.0 / 30.0;
    const double decay = std::exp(-dt / 0.88);
    tick();
    EXPECT_NEAR(value(vx(kX)), 0.7f, 1e-4f);
    const double v1 = 6.0 * decay;
    EXPECT_NEAR(page->pad.velX, v1, 1e-3);
    tick();
    const double x2 = 0.7 + v1 * dt;
    EXPECT_NEAR(value(vx(kX)), x2, 1e-4);
    const double v2 = v1 * decay;
    // The next step would leave the disc: the point stays just inside the rim and the speed is
    // reflected, with 14 % lost, then decays.
    ASSERT_GT(x2 + v2 * dt, 1.0);
    tick();
    EXPECT_NEAR(value(vx(kX)), 0.999f, 1e-4f);
    EXPECT_NEAR(page->pad.velX, -v2 * 0.86 * decay, 1e-3);

    // It glides on, always inside the disc, until it is slower than 0.03 units a second.
    int ticks = 0;
    while (page->pad.flinging && ticks < 2000) {
        tick();
        ++ticks;
        const float x = value(vx(kX)), y = value(vx(kY));
        ASSERT_LE(x * x + y * y, 1.0f + 1e-5f);
    }
    EXPECT_FALSE(page->pad.flinging);
    EXPECT_GT(ticks, 30);
    const float rest = value(vx(kX));
    tick(5);
    EXPECT_EQ(value(vx(kX)), rest);

    // One gesture on each axis, from the press to the fling's end.
    for (int hostParam : { hostX, hostY }) {
        int begins = 0, ends = 0;
        for (const HostEvent& e : host.events) {
            begins += e.kind == HostEvent::begin && e.hostParam == hostParam ? 1 : 0;
            ends += e.kind == HostEvent::end && e.hostParam == hostParam ? 1 : 0;
        }
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(ends, 1);
    }
    EXPECT_EQ(host.events.back().kind, HostEvent::end);
}

TEST_F(VortexPad, NoFlingAfterThePointerStoppedOrWithoutInertia)
{
    struct Case {
        const char* what;
        double pauseBeforeRelease;
        float inertia;
    };
    const Case cases[] = { { "stopped 0.1 s", 0.1, 0.5f }, { "inertia 0", 0.0, 0.0f }, { "moving", 0.0, 0.5f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(vx(kInertia), c.inertia);
        set(vx(kX), 0.0f);
        bindAutomation(0, vx(kX));
        host.clear();
        Mouse mouse(page->pad);
        mouse.press(px(0.0f, 0.0f).x, px(0.0f, 0.0f).y);
        for (int i = 1; i <= 4; ++i) {
            now += 0.01;
            mouse.drag(px(0.1f * i, 0.0f).x, px(0.0f, 0.0f).y);
        }
        now += c.pauseBeforeRelease;
        mouse.release(px(0.4f, 0.0f).x, px(0.0f, 0.0f).y);
        const bool flings = c.inertia > 0.0f && c.pauseBeforeRelease < 0.08;
        EXPECT_EQ(page->pad.flinging, flings);
        EXPECT_EQ(host.count(HostEvent::end), flings ? 0 : 1);
        tick(3);
        if (flings)
            EXPECT_GT(value(vx(kX)), 0.45f);
        else
            EXPECT_NEAR(value(vx(kX)), 0.4f, 1e-4f);
        page->pad.reset();
    }
}

TEST_F(VortexPad, ASlowReleaseDuringAFlingKeepsTheGestureOpenUntilTheFlingEnds)
{
    bindAutomation(0, vx(kX));
    Mouse mouse(page->pad);
    mouse.press(px(0.0f, 0.0f).x, px(0.0f, 0.0f).y);
    now += 0.02;
    mouse.drag(px(0.1f, 0.0f).x, px(0.1f, 0.0f).y);
    mouse.release(px(0.1f, 0.0f).x, px(0.1f, 0.0f).y);  // 5 units a second
    ASSERT_TRUE(page->pad.flinging);
    tick(2);

    // Grab it again and let go without moving: the old fling goes on (at the new, slow speed)
    // and the gesture stays open while X and Y still change.
    const juce::Point<float> at = px(value(vx(kX)), value(vx(kY)));
    mouse.press(at.x, at.y);
    now += 0.05;
    mouse.drag(at.x + 1.0f, at.y);  // 0.1 units a second: too slow for a fling of its own
    now += 0.01;
    mouse.release(at.x + 1.0f, at.y);
    EXPECT_TRUE(page->pad.flinging);
    EXPECT_EQ(host.count(HostEvent::end), 0);
    while (page->pad.flinging)
        tick();
    EXPECT_EQ(host.count(HostEvent::begin), 1);
    EXPECT_EQ(host.count(HostEvent::end), 1);
    EXPECT_EQ(host.events.back().kind, HostEvent::end);
}

TEST_F(VortexPad, ADoubleClickCentresThePointAndStopsAFling)
{
    bindAutomation(0, vx(kX));
    set(vx(kX), 0.6f);
    set(vx(kY), -0.2f);
    page->pad.flinging = true;
    page->pad.velX = 2.0f;
    Mouse(page->pad).doubleClick(px(0.5f, 0.5f).x, px(0.5f, 0.5f).y);
    EXPECT_EQ(value(vx(kX)), 0.0f);
    EXPECT_EQ(value(vx(kY)), 0.0f);
    EXPECT_FALSE(page->pad.flinging);
    EXPECT_FALSE(page->pad.gestureOpen);
    EXPECT_EQ(host.count(HostEvent::begin), host.count(HostEvent::end));
    tick(3);
    EXPECT_EQ(value(vx(kX)), 0.0f);
}

TEST_F(VortexPad, ATinyPadMapsWithoutDividingByZero)
{
    page->pad.setBounds(0, 0, 20, 20);  // radius below zero
    Mouse(page->pad).click(15.0f, 5.0f);
    EXPECT_TRUE(std::isfinite(value(vx(kX))));
    EXPECT_LE(std::hypot(value(vx(kX)), value(vx(kY))), 1.0f + 1e-6f);
}

} // namespace
} // namespace orrery::test
