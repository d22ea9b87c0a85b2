// The envelope view: its time axis and handles, ADSR and breakpoint drags (one gesture each, the
// axis held still while dragging), inserting and deleting points, the loop, and the edited part.
#include "engine/voice/LayerEnvelope.h"
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "ui/pages/layer/EnvelopeView.h"

#include <cmath>

namespace orrery::test {
namespace {

class EnvelopeViewTest : public UiFixture {
protected:
    static constexpr float W = 204.0f;  // 220 - 16
    static constexpr float H = 110.0f;  // 126 - 16

    EnvelopeViewTest() { view.setBounds(0, 0, 220, 126); }

    int at(int offset, int part = 0, int envelope = 0)
    {
        return layerParamIndex(part, layer, kEnvBlockBase + envparam::blockSize * envelope + offset);
    }
    float env(int offset) { return value(at(offset)); }
    void setEnv(int offset, float v) { set(at(offset), v); }
    static int pointTime(int i) { return envparam::firstPoint + 3 * i; }
    static int pointLevel(int i) { return envparam::firstPoint + 3 * i + 1; }
    static int pointCurve(int i) { return envparam::firstPoint + 3 * i + 2; }

    float x(float t, float total) { return 8.0f + W * std::sqrt(std::clamp(t / total, 0.0f, 1.0f)); }
    float y(float level) { return 8.0f + H * (1.0f - level); }
    float timeAt(float px, float total)
    {
        const float u = std::clamp((px - 8.0f) / W, 0.0f, 1.0f);
        return total * u * u;
    }
    float levelAt(float py) { return std::clamp((H + 8.0f - py) / H, 0.0f, 1.0f); }

    void adsr(float d, float a, float o, float dy, float s, float r)
    {
        setEnv(envparam::mode, 0.0f);
        setEnv(envparam::delay, d);
        setEnv(envparam::attack, a);
        setEnv(envparam::hold, o);
        setEnv(envparam::decay, dy);
        setEnv(envparam::sustain, s);
        setEnv(envparam::release, r);
    }
    // Breakpoints: segment times of points 1.. and levels of points 0..
    void breakpoints(std::vector<float> times, std::vector<float> levels)
    {
        setEnv(envparam::mode, 1.0f);
        setEnv(envparam::numPoints, static_cast<float>(levels.size()));
        for (std::size_t i = 0; i < levels.size(); ++i) {
            setEnv(pointLevel(static_cast<int>(i)), levels[i]);
            setEnv(pointCurve(static_cast<int>(i)), 0.0f);
            if (i > 0)
                setEnv(pointTime(static_cast<int>(i)), times[i - 1]);
        }
    }
    // End time of each point.
    std::vector<float> ends()
    {
        std::vector<float> out { 0.0f };
        for (int i = 1; i < static_cast<int>(env(envparam::numPoints)); ++i)
            out.push_back(out.back() + env(pointTime(i)));
        return out;
    }
    bool itemEnabled(const juce::String& text)
    {
        juce::PopupMenu::MenuItemIterator it(menus.menu);
        while (it.next())
            if (it.getItem().text == text)
                return it.getItem().isEnabled;
        ADD_FAILURE() << "no item " << text;
        return false;
    }

    const int layer = 1;
    ui::EnvelopeView view { ctx, layer };
};

TEST_F(EnvelopeViewTest, AnAdsrWithoutTimesSpansOneSecond)
{
    adsr(0, 0, 0, 0, 0.5f, 0);
    EXPECT_FLOAT_EQ(view.totalTime(), 1.0f);
    const auto h = view.handles();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_FLOAT_EQ(h[0].x, 8.0f);
    EXPECT_FLOAT_EQ(h[1].x, 8.0f);
    EXPECT_FLOAT_EQ(h[2].x, 8.0f + W * std::sqrt(0.25f));  // after the 0.25 s plateau
    EXPECT_FLOAT_EQ(h[0].y, y(1.0f));
    EXPECT_FLOAT_EQ(h[1].y, y(0.5f));
    EXPECT_FLOAT_EQ(h[2].y, y(0.0f));

    adsr(0.1f, 0.2f, 0.0f, 0.5f, 0.6f, 0.4f);
    EXPECT_FLOAT_EQ(view.totalTime(), 1.25f * 1.2f + 0.3f);
    breakpoints({ 0.2f, 0.3f, 0.5f }, { 0.0f, 1.0f, 0.5f, 0.0f });
    EXPECT_FLOAT_EQ(view.totalTime(), 1.15f * 1.0f + 0.2f);
    breakpoints({ 0.0f }, { 0.0f, 1.0f });
    EXPECT_FLOAT_EQ(view.totalTime(), 0.5f);
}

TEST_F(EnvelopeViewTest, AdsrHandlesSetTheirTimesAndSustainInOneGestureEach)
{
    adsr(0.1f, 0.2f, 0.0f, 0.5f, 0.6f, 0.4f);
    const int attack = at(envparam::attack);
    bindAutomation(0, attack);
    bindAutomation(1, at(envparam::sustain));

    // Attack peak, 30 px right.
    float total = view.totalTime();
    auto h = view.handles();
    host.clear();
    Mouse(view).dragBy(h[0].x, h[0].y, 30.0f, 0.0f);
    EXPECT_NEAR(env(envparam::attack), timeAt(h[0].x + 30.0f, total) - 0.1f, 1e-5f);
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.count(HostEvent::begin), 1);
    EXPECT_EQ(host.count(HostEvent::end), 1);
    EXPECT_EQ(host.events.front().kind, HostEvent::begin);
    EXPECT_EQ(host.events.back().kind, HostEvent::end);
    EXPECT_GE(host.count(HostEvent::value), 1);
    EXPECT_EQ(view.dragIndex, -1);

    // Decay end: decay time and sustain level.
    const float a = env(envparam::attack);
    total = view.totalTime();
    h = view.handles();
    host.clear();
    Mouse(view).dragBy(h[1].x, h[1].y, -12.0f, 22.0f);
    EXPECT_NEAR(env(envparam::decay), std::max(timeAt(h[1].x - 12.0f, total) - 0.1f - a, 0.0f), 1e-5f);
    EXPECT_NEAR(env(envparam::sustain), levelAt(h[1].y + 22.0f), 1e-5f);
    EXPECT_EQ(host.count(HostEvent::begin), 1);  // the sustain's gesture
    EXPECT_EQ(host.count(HostEvent::end), 1);

    // Release end, to the left: after the plateau of the axis at the press.
    const float y0 = env(envparam::decay);
    total = view.totalTime();
    const float plateau = std::max(0.18f * total, 0.25f);
    h = view.handles();
    Mouse(view).dragBy(h[2].x, h[2].y, -15.0f, 0.0f);
    EXPECT_NEAR(env(envparam::release), std::max(timeAt(h[2].x - 15.0f, total) - 0.1f - a - y0 - plateau, 0.0f),
                1e-5f);
}

TEST_F(EnvelopeViewTest, TheAxisHoldsStillWhileAHandleIsDragged)
{
    // Dragged to the right edge, the release end would grow the axis, which would move the edge
    // to a later time at every mouse move, and the release would run away to its maximum.
    adsr(0.0f, 0.1f, 0.0f, 0.3f, 0.5f, 0.4f);
    const float total = view.totalTime();
    const float plateau = std::max(0.18f * total, 0.25f);
    const auto h = view.handles();
    Mouse mouse(view);
    mouse.press(h[2].x, h[2].y);
    for (int i = 0; i < 40; ++i)
        mouse.drag(219.0f, h[2].y);
    const float expected = total - 0.4f - plateau;
    EXPECT_NEAR(env(envparam::release), expected, 1e-5f);
    // The handle is drawn under the pointer while the drag lasts.
    EXPECT_NEAR(view.handles()[2].x, 8.0f + W, 1e-3f);
    mouse.release(219.0f, h[2].y);
    EXPECT_NEAR(env(envparam::release), expected, 1e-5f);
    EXPECT_LT(view.handles()[2].x, 8.0f + W);  // the axis is rescaled after the release

    // The same for the last breakpoint.
    breakpoints({ 0.2f, 0.3f }, { 0.0f, 1.0f, 0.0f });
    const float bpTotal = view.totalTime();
    const auto p = view.handles();
    mouse.press(p[2].x, p[2].y);
    for (int i = 0; i < 40; ++i)
        mouse.drag(219.0f, p[2].y);
    mouse.release(219.0f, p[2].y);
    EXPECT_NEAR(env(pointTime(2)), bpTotal - 0.2f, 1e-5f);
}

TEST_F(EnvelopeViewTest, BreakpointDragsSetTimeAndLevelAndNeverReorder)
{
    breakpoints({ 0.2f, 0.3f, 0.5f }, { 0.0f, 1.0f, 0.5f, 0.0f });
    const int level2 = at(pointLevel(2));
    bindAutomation(0, at(pointTime(2)));
    bindAutomation(1, level2);
    float total = view.totalTime();
    auto h = view.handles();
    ASSERT_EQ(h.size(), 4u);
    EXPECT_FLOAT_EQ(h[2].x, x(0.5f, total));
    EXPECT_FLOAT_EQ(h[2].y, y(0.5f));

    // Point 2 dragged a little: its segment time follows the pointer, later points keep their own.
    host.clear();
    Mouse(view).dragBy(h[2].x, h[2].y, 10.0f, -20.0f);
    EXPECT_NEAR(env(pointTime(2)), timeAt(h[2].x + 10.0f, total) - 0.2f, 1e-5f);
    EXPECT_NEAR(env(pointLevel(2)), levelAt(h[2].y - 20.0f), 1e-5f);
    EXPECT_FLOAT_EQ(env(pointTime(3)), 0.5f);
    EXPECT_EQ(host.count(HostEvent::begin), 2);
    EXPECT_EQ(host.count(HostEvent::end), 2);

    // Dragged left of point 1: a segment of no time, still after point 1.
    total = view.totalTime();
    h = view.handles();
    Mouse(view).dragBy(h[2].x, h[2].y, h[1].x - h[2].x - 25.0f, 0.0f);
    EXPECT_FLOAT_EQ(env(pointTime(2)), 0.0f);
    EXPECT_FLOAT_EQ(env(pointTime(1)), 0.2f);
    const auto order = view.handles();
    EXPECT_FLOAT_EQ(order[2].x, order[1].x);

    // Point 0 moves only up and down.
    h = view.handles();
    const float time0 = env(pointTime(0));
    Mouse(view).dragBy(h[0].x, h[0].y, 60.0f, -55.0f);
    EXPECT_FLOAT_EQ(env(pointTime(0)), time0);
    EXPECT_NEAR(env(pointLevel(0)), levelAt(h[0].y - 55.0f), 1e-5f);
    EXPECT_FLOAT_EQ(view.handles()[0].x, 8.0f);
}

TEST_F(EnvelopeViewTest, APressAwayFromTheHandlesEditsNothing)
{
    breakpoints({ 0.2f, 0.3f }, { 0.0f, 1.0f, 0.0f });
    const int before = changes();
    Mouse(view).dragBy(200.0f, 20.0f, -50.0f, 40.0f);
    EXPECT_EQ(changes(), before);
    // Two handles at the same distance: the earlier one wins.
    breakpoints({ 0.0f, 0.3f }, { 0.5f, 0.5f, 0.0f });
    const auto h = view.handles();
    Mouse(view).press(h[0].x + 1.0f, h[0].y);
    EXPECT_EQ(view.dragIndex, 0);
    Mouse(view).release(h[0].x + 1.0f, h[0].y);
}

TEST_F(EnvelopeViewTest, DoubleClicksSwitchToBreakpointsOrInsertAPointInPlace)
{
    adsr(0.0f, 0.1f, 0.0f, 0.3f, 0.5f, 0.4f);
    setEnv(envparam::numPoints, 5.0f);
    Mouse(view).doubleClick(150.0f, 60.0f);
    EXPECT_EQ(env(envparam::mode), 1.0f);
    EXPECT_EQ(env(envparam::numPoints), 5.0f);  // no point added

    // Right of the last point: appended, its time the distance from the last point.
    breakpoints({ 0.2f, 0.3f }, { 0.0f, 1.0f, 0.4f });
    float total = view.totalTime();
    Mouse(view).doubleClick(200.0f, 90.0f);
    ASSERT_EQ(env(envparam::numPoints), 4.0f);
    EXPECT_NEAR(env(pointTime(3)), timeAt(200.0f, total) - 0.5f, 1e-5f);
    EXPECT_NEAR(env(pointLevel(3)), levelAt(90.0f), 1e-5f);
    EXPECT_FLOAT_EQ(env(pointCurve(3)), 0.0f);

    // Inside the second segment: inserted before point 2; every later point keeps its time.
    setEnv(pointCurve(2), 0.7f);
    const std::vector<float> before = ends();
    total = view.totalTime();
    const float click = x(0.35f, total);
    Mouse(view).doubleClick(click, 30.0f);
    ASSERT_EQ(env(envparam::numPoints), 5.0f);
    const std::vector<float> after = ends();
    EXPECT_NEAR(after[2], timeAt(click, total), 1e-5f);
    EXPECT_NEAR(after[1], before[1], 1e-5f);
    EXPECT_NEAR(after[3], before[2], 1e-5f);
    EXPECT_NEAR(after[4], before[3], 1e-5f);
    EXPECT_NEAR(env(pointLevel(2)), levelAt(30.0f), 1e-5f);
    EXPECT_FLOAT_EQ(env(pointLevel(3)), 0.4f);  // the old point 2 moved up with its curve
    EXPECT_FLOAT_EQ(env(pointCurve(3)), 0.7f);

    // Sixteen points at most.
    setEnv(envparam::numPoints, 16.0f);
    const int edits = changes();
    Mouse(view).doubleClick(100.0f, 50.0f);
    EXPECT_EQ(changes(), edits);
}

TEST_F(EnvelopeViewTest, ThePointMenuDeletesAndSetsTheLoop)
{
    breakpoints({ 0.2f, 0.3f, 0.5f }, { 0.0f, 1.0f, 0.5f, 0.0f });
    setEnv(pointCurve(3), -0.4f);
    auto h = view.handles();

    Mouse(view).click(h[0].x, h[0].y, kRight);
    ASSERT_TRUE(menus.isOpen());
    EXPECT_FALSE(itemEnabled("Delete Point"));  // never the first point
    EXPECT_TRUE(itemEnabled("Set Loop Start Here"));
    menus.chooseText("Set Loop Start Here");
    EXPECT_EQ(env(envparam::loopStart), 0.0f);

    Mouse(view).click(h[1].x, h[1].y, kRight);
    menus.chooseText("Set Loop Start Here");
    EXPECT_EQ(env(envparam::loopStart), 1.0f);
    Mouse(view).click(h[3].x, h[3].y, kRight);
    EXPECT_EQ(view.dragIndex, -1);
    menus.chooseText("Set Loop End Here");
    EXPECT_EQ(env(envparam::loopEnd), 3.0f);

    // Deleting point 2 moves point 3 down; the loop stays as it was.
    Mouse(view).click(h[2].x, h[2].y, kCtrlLeft);  // ctrl-click works as a right-click
    ASSERT_TRUE(itemEnabled("Delete Point"));
    menus.chooseText("Delete Point");
    EXPECT_EQ(env(envparam::numPoints), 3.0f);
    EXPECT_FLOAT_EQ(env(pointTime(2)), 0.5f);
    EXPECT_FLOAT_EQ(env(pointLevel(2)), 0.0f);
    EXPECT_FLOAT_EQ(env(pointCurve(2)), -0.4f);
    EXPECT_EQ(env(envparam::loopStart), 1.0f);
    EXPECT_EQ(env(envparam::loopEnd), 3.0f);

    h = view.handles();
    Mouse(view).click(h[1].x, h[1].y, kRight);
    menus.chooseText("Clear Loop");
    EXPECT_EQ(env(envparam::loopStart), 0.0f);
    EXPECT_EQ(env(envparam::loopEnd), 0.0f);

    // Two points: nothing to delete.
    breakpoints({ 0.3f }, { 0.0f, 1.0f });
    h = view.handles();
    Mouse(view).click(h[1].x, h[1].y, kRight);
    EXPECT_FALSE(itemEnabled("Delete Point"));
    menus.dismiss();

    // Off the points, and in ADSR mode, a right-click opens nothing.
    Mouse(view).click(60.0f, 100.0f, kRight);
    EXPECT_FALSE(menus.isOpen());
    adsr(0.0f, 0.1f, 0.0f, 0.3f, 0.5f, 0.4f);
    h = view.handles();
    Mouse(view).click(h[1].x, h[1].y, kRight);
    EXPECT_FALSE(menus.isOpen());
}

TEST_F(EnvelopeViewTest, EditsTheShownEnvelopeOfTheEditedPart)
{
    proc->editedPart = 5;
    view.envelope = 2;
    set(at(envparam::mode, 5, 2), 0.0f);
    set(at(envparam::attack, 5, 2), 0.1f);
    const float before0 = value(at(envparam::attack, 0, 0));
    const float before5amp = value(at(envparam::attack, 5, 0));
    const auto h = view.handles();
    Mouse(view).dragBy(h[0].x, h[0].y, 20.0f, 0.0f);
    EXPECT_GT(value(at(envparam::attack, 5, 2)), 0.1f);
    EXPECT_EQ(value(at(envparam::attack, 0, 0)), before0);
    EXPECT_EQ(value(at(envparam::attack, 5, 0)), before5amp);
}

TEST_F(EnvelopeViewTest, PaintsTheCurveAndTheHandles)
{
    breakpoints({ 0.2f, 0.3f, 0.5f }, { 0.0f, 0.8f, 0.5f, 0.0f });
    const juce::Image image = snapshot(view);
    for (const auto& p : view.handles())
        EXPECT_EQ(image.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y)), juce::Colours::white) << p.x;
    // A count outside 2..16 draws as its nearest bound.
    proc->multi.params.values[at(envparam::numPoints)] = 40.0f;
    EXPECT_EQ(view.pointCount(), 16);
    EXPECT_EQ(view.handles().size(), 16u);
    proc->multi.params.values[at(envparam::numPoints)] = 0.0f;
    EXPECT_EQ(view.handles().size(), 2u);
}

// The share of a segment's change reached at fraction s: straight below |c| = 0.01, else
// exponential with k = 7c for an attack and -7c for every other segment.
float shapedLevel(float s, float c, bool attack)
{
    if (std::abs(c) < 0.01f)
        return s;
    const float k = (attack ? 7.0f : -7.0f) * c;
    return (std::exp(k * s) - 1.0f) / (std::exp(k) - 1.0f);
}

std::vector<juce::Point<float>> verticesOf(const juce::Path& path)
{
    std::vector<juce::Point<float>> out;
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            out.emplace_back(it.x1, it.y1);
    return out;
}

TEST_F(EnvelopeViewTest, TheAdsrCurveRunsThroughItsShapedSegmentsAndThePlateau)
{
    const float d = 0.1f, a = 0.2f, o = 0.05f, dy = 0.3f, s = 0.6f, r = 0.4f;
    adsr(d, a, o, dy, s, r);
    setEnv(envparam::attackCurve, 0.5f);
    setEnv(envparam::decayCurve, 0.5f);
    setEnv(envparam::releaseCurve, -0.5f);
    const float total = 1.25f * (d + a + o + dy + r) + 0.3f;
    const float plateau = std::max(0.18f * total, 0.25f);

    // Start, end of the delay, 24 attack steps, end of the hold, 24 decay steps, end of the
    // plateau, 24 release steps.
    std::vector<juce::Point<float>> expected { { x(0.0f, total), y(0.0f) }, { x(d, total), y(0.0f) } };
    const auto segment = [&](float from, float to, float start, float length, float c, bool attack) {
        for (int i = 1; i <= 24; ++i) {
            const float f = static_cast<float>(i) / 24.0f;
            expected.emplace_back(x(start + f * length, total), y(from + (to - from) * shapedLevel(f, c, attack)));
        }
    };
    segment(0.0f, 1.0f, d, a, 0.5f, true);
    expected.emplace_back(x(d + a + o, total), y(1.0f));
    segment(1.0f, s, d + a + o, dy, 0.5f, false);
    const float held = d + a + o + dy + plateau;
    expected.emplace_back(x(held, total), y(s));
    segment(s, 0.0f, held, r, -0.5f, false);

    const std::vector<juce::Point<float>> path = verticesOf(view.curve());
    ASSERT_EQ(path.size(), 76u);
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_NEAR(path[i].x, expected[i].x, 1e-3f) << "vertex " << i;
        EXPECT_NEAR(path[i].y, expected[i].y, 1e-3f) << "vertex " << i;
    }
    // The signs, plainly: a positive attack curve starts slowly (halfway in time it is still low),
    // a positive decay curve falls fast, a negative release curve falls slowly at first.
    EXPECT_LT(levelAt(path[2 + 11].y), 0.2f);
    EXPECT_LT(levelAt(path[27 + 11].y), 1.0f + (s - 1.0f) * 0.8f);
    EXPECT_GT(levelAt(path[52 + 11].y), s * 0.8f);
    // The plateau: level s from the decay's end for P = max(0.18 T, 0.25) seconds.
    EXPECT_FLOAT_EQ(path[50].y, path[51].y);
    EXPECT_NEAR(timeAt(path[51].x, total) - timeAt(path[50].x, total), plateau, 1e-3f);
}

TEST_F(EnvelopeViewTest, TheBreakpointCurveTakesSixteenShapedStepsPerSegment)
{
    breakpoints({ 0.2f, 0.3f, 0.5f }, { 0.0f, 1.0f, 0.3f, 0.0f });
    setEnv(pointCurve(1), 0.6f);
    setEnv(pointCurve(2), -0.4f);
    const float total = 1.15f * 1.0f + 0.2f;
    const float levels[] = { 0.0f, 1.0f, 0.3f, 0.0f };
    const float curves[] = { 0.0f, 0.6f, -0.4f, 0.0f };
    const float starts[] = { 0.0f, 0.0f, 0.2f, 0.5f };
    const float lengths[] = { 0.0f, 0.2f, 0.3f, 0.5f };

    std::vector<juce::Point<float>> expected { { x(0.0f, total), y(0.0f) } };
    for (int p = 1; p < 4; ++p)
        for (int j = 1; j <= 16; ++j) {
            const float f = static_cast<float>(j) / 16.0f;
            expected.emplace_back(x(starts[p] + f * lengths[p], total),
                                  y(levels[p - 1] + (levels[p] - levels[p - 1]) * shapedLevel(f, curves[p], false)));
        }
    const std::vector<juce::Point<float>> path = verticesOf(view.curve());
    ASSERT_EQ(path.size(), 49u);
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_NEAR(path[i].x, expected[i].x, 1e-3f) << "vertex " << i;
        EXPECT_NEAR(path[i].y, expected[i].y, 1e-3f) << "vertex " << i;
    }
    // A positive curve on a rising breakpoint segment rises fast (k = -7c); a negative one on a
    // falling segment falls slowly.
    EXPECT_GT(levelAt(path[8].y), 0.7f);
    EXPECT_GT(levelAt(path[16 + 8].y), 1.0f - 0.7f * 0.5f);
}

// The hint lies where no curve, handle or release marker runs, or is left out; the 220 x 126
// view is the LAYER pages' own.
TEST_F(EnvelopeViewTest, TheHintReadsWhereNoCurveOrHandleIs)
{
    const auto expectClear = [&](const char* what) {
        const juce::Rectangle<float> hint = view.hint().area;
        SCOPED_TRACE(what);
        if (hint.isEmpty())
            return hint;
        EXPECT_TRUE(juce::Rectangle<float>(0, 0, 220, 126).reduced(3.0f).contains(hint)) << hint.toString();
        const juce::Path curve = view.curve();
        for (juce::PathFlatteningIterator it(curve); it.next();)
            EXPECT_FALSE(hint.expanded(1.9f).intersects(juce::Line<float>(it.x1, it.y1, it.x2, it.y2)))
                << hint.toString() << " meets the curve at " << it.x1 << ", " << it.y1;
        const auto handles = view.handles();
        for (const auto& h : handles)
            EXPECT_FALSE(hint.expanded(5.0f).contains(h)) << hint.toString() << " meets a handle at " << h.toString();
        if (view.breakpointMode()) {
            const float marker = std::floor(handles[handles.size() - 2].x);
            EXPECT_TRUE(hint.getRight() < marker || hint.getX() > marker + 1.0f) << hint.toString();
        }
        return hint;
    };

    // The amp envelopes of LAYER B to D's first patch: a held level of 1 runs along the top, where
    // a hint placed above the curve would lie over it and over the first handle.
    struct Case {
        const char* what;
        float d, a, o, dy, s, r;
    };
    const Case adsrs[] = {
        { "held at full level", 0.0f, 0.35f, 0.0f, 0.5f, 1.0f, 0.9f },
        { "sharp attack, held at full level", 0.0f, 0.01f, 0.0f, 0.4f, 1.0f, 0.5f },
        { "a pluck", 0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.2f },
        { "a pad", 0.2f, 1.5f, 0.3f, 2.0f, 0.7f, 3.0f },
    };
    for (const Case& c : adsrs) {
        adsr(c.d, c.a, c.o, c.dy, c.s, c.r);
        EXPECT_FALSE(expectClear(c.what).isEmpty()) << c.what;  // there is room for two words
        EXPECT_EQ(view.hint().lines, juce::StringArray("drag handles"));
    }
    // Between breakpoints the long hint stacks its halves where one line finds no room, and is
    // left out where the curve crosses every place.
    breakpoints({ 0.02f, 1.0f }, { 0.0f, 1.0f, 0.0f });
    EXPECT_FALSE(expectClear("a quick rise, a long fall").isEmpty());
    EXPECT_EQ(view.hint().lines, juce::StringArray({ "double-click: add point", "right-click point: delete / loop" }));
    breakpoints({ 0.2f, 0.3f, 0.5f }, { 0.0f, 1.0f, 0.5f, 0.0f });
    expectClear("breakpoints");
    breakpoints({ 0.05f, 0.05f, 0.05f, 1.0f }, { 1.0f, 0.0f, 1.0f, 0.0f, 1.0f });
    expectClear("breakpoints across the top and the bottom");

    // A view too narrow for the text leaves it out.
    view.setSize(90, 126);
    EXPECT_TRUE(view.hint().area.isEmpty());
    adsr(0.0f, 0.1f, 0.0f, 0.3f, 0.5f, 0.3f);
    view.setSize(40, 126);
    EXPECT_TRUE(view.hint().area.isEmpty());
}

} // namespace
} // namespace orrery::test
