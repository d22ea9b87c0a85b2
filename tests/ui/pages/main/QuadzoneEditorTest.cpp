// The zone mix editor and its zoom: corners picked within 14 pixels and dragged to the pointer's
// absolute position between their neighbours on every axis, full range on a double-click, the
// scale's note names and numbers, and the fader row that follows the axis.
#include "tests/ui/pages/PageEditKit.h"
#include "ui/pages/main/MainPage.h"
#include "ui/pages/main/QuadzoneEditor.h"
#include "ui/pages/main/QuadzoneZoom.h"

#include <array>

namespace orrery::test {
namespace {

using Corners = std::array<float, 4>;

constexpr int kPart = 1;
constexpr int kFirstCorner = 57;

// 1290 wide: the scale runs from x = 10 to 1280, ten pixels per step. 430 high: lane L spans
// y = 29 + 100 L to 123 + 100 L.
class QuadzoneEditorTest : public UiFixture {
protected:
    QuadzoneEditorTest()
    {
        proc->editedPart = kPart;
        editor.setBounds(0, 0, 1290, 430);
    }

    static float x(float v) { return 10.0f + 10.0f * v; }
    static float laneY(int layer) { return 29.0f + 100.0f * static_cast<float>(layer) + 47.0f; }

    void setAxis(int axis) { set(patchParamIndex(kPart, 45), static_cast<float>(axis)); }
    int cornerParam(int layer, int axis, int k) { return layerParamIndex(kPart, layer, kFirstCorner + 4 * axis + k); }
    void setCorners(int layer, int axis, Corners c)
    {
        for (int k = 0; k < 4; ++k)
            set(cornerParam(layer, axis, k), c[static_cast<std::size_t>(k)]);
    }
    Corners corners(int layer, int axis)
    {
        Corners out {};
        for (int k = 0; k < 4; ++k)
            out[static_cast<std::size_t>(k)] = value(cornerParam(layer, axis, k));
        return out;
    }

    ui::QuadzoneEditor editor { ctx };
};

TEST_F(QuadzoneEditorTest, DragsMoveCornersToThePointerWithinTheirNeighbours)
{
    struct Case {
        const char* what;
        int axis;
        int layer;
        Corners start;
        float pressX, pressY;  // pressY: offset from the lane's middle
        float dragX;
        Corners expected;
    };
    const Corners zone { 20, 40, 80, 100 };
    const Case cases[] = {
        { "Full to 60 by position", 1, 1, zone, x(40) + 5, 0, x(60), { 20, 60, 80, 100 } },
        { "Full stops at In", 1, 1, zone, x(40), 0, x(5), { 20, 20, 80, 100 } },
        { "In stops at Full", 2, 2, zone, x(20) - 3, 0, x(70), { 40, 40, 80, 100 } },
        { "End stops at Out", 2, 0, zone, x(80), 0, x(120), { 20, 40, 100, 100 } },
        { "Out up to 127 at most", 1, 3, zone, x(100), 0, 1400, { 20, 40, 80, 127 } },
        { "In down to 0 at least", 2, 3, zone, x(20), 0, -50, { 0, 40, 80, 100 } },
        { "to the nearest step", 1, 0, zone, x(80), 0, x(85.6f), { 20, 40, 86, 100 } },
        { "13 pixels away is picked", 2, 1, zone, x(40) + 13, 0, x(50), { 20, 50, 80, 100 } },
        { "14 pixels away is not", 2, 1, zone, x(40) + 14, 0, x(50), zone },
        { "the nearer of two corners", 1, 2, { 20, 22, 80, 100 }, x(21) + 2, 0, x(30), { 20, 30, 80, 100 } },
        { "just outside the lane still picks", 1, 1, zone, x(40), 50, x(60), { 20, 60, 80, 100 } },
        { "between lanes, out of reach", 1, 1, zone, x(40), 52, x(60), zone },
        { "x at W - 10 picks nothing", 2, 0, { 20, 40, 127, 127 }, 1280, 0, x(100), { 20, 40, 127, 127 } },
        { "left of the scale picks nothing", 2, 0, { 0, 0, 80, 100 }, 9, 0, x(50), { 0, 0, 80, 100 } },
        // Coinciding corners: the first movement decides which one moves.
        { "End = Out = 127, moved left: End", 1, 2, { 0, 0, 127, 127 }, x(127) - 5, 0, x(100), { 0, 0, 100, 127 } },
        { "In = Full = 0, moved right: Full", 2, 1, { 0, 0, 127, 127 }, x(0) + 3, 0, x(30), { 0, 30, 127, 127 } },
        { "In = Full = 0, moved left: In held", 2, 1, { 0, 0, 127, 127 }, x(0) + 3, 0, 0, { 0, 0, 127, 127 } },
        { "three equal corners, moved right: the highest", 1, 0, { 10, 50, 50, 50 }, x(50), 0, x(90),
          { 10, 50, 50, 90 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setAxis(c.axis);
        for (int l = 0; l < 4; ++l)
            for (int axis = 0; axis < 3; ++axis)
                setCorners(l, axis, axis == c.axis && l == c.layer ? c.start : Corners { 5, 6, 7, 8 });
        const std::vector<float> before = copyOfStore(store());

        Mouse mouse(editor);
        const float y = laneY(c.layer) + c.pressY;
        mouse.press(c.pressX, y);
        mouse.drag((c.pressX + c.dragX) / 2.0f, y + 3.0f);
        mouse.drag(c.dragX, y + 20.0f);  // vertical movement does not matter
        mouse.release(c.dragX, y + 20.0f);

        EXPECT_EQ(corners(c.layer, c.axis), c.expected);
        // Nothing but this lane's corners on this axis changed.
        for (int i : changedSince(store(), before)) {
            bool ours = false;
            for (int k = 0; k < 4; ++k)
                ours = ours || i == cornerParam(c.layer, c.axis, k);
            EXPECT_TRUE(ours) << i;
        }
    }
}

TEST_F(QuadzoneEditorTest, DoubleClickGivesTheLaneFullRangeOnTheCurrentAxisOnly)
{
    setAxis(2);
    for (int l = 0; l < 4; ++l)
        for (int axis = 0; axis < 3; ++axis)
            setCorners(l, axis, { 30, 40, 50, 60 });
    Mouse(editor).doubleClick(x(90), laneY(2));
    EXPECT_EQ(corners(2, 2), (Corners { 0, 0, 127, 127 }));
    for (int l = 0; l < 4; ++l)
        for (int axis = 0; axis < 3; ++axis)
            if (l != 2 || axis != 2) {
                EXPECT_EQ(corners(l, axis), (Corners { 30, 40, 50, 60 })) << l << " " << axis;
            }

    // Between two lanes (the gap of 6) a double-click changes nothing.
    const std::vector<float> before = copyOfStore(store());
    Mouse(editor).doubleClick(x(50), laneY(1) + 49.0f);
    EXPECT_TRUE(changedSince(store(), before).empty());
}

TEST_F(QuadzoneEditorTest, ScaleReadsNoteNamesWithMiddleCInOctaveThree)
{
    setAxis(1);
    EXPECT_EQ(editor.scaleLabels(),
              juce::StringArray({ "C-2", "E-1", "G#0", "C2", "E3", "G#4", "C6", "E7", "G8" }));
    EXPECT_EQ(ui::QuadzoneEditor::noteName(60), "C3");
    EXPECT_EQ(ui::QuadzoneEditor::noteName(61), "C#3");
    EXPECT_EQ(ui::QuadzoneEditor::noteName(127), "G8");
    for (int axis : { 0, 2 }) {
        setAxis(axis);
        EXPECT_EQ(editor.scaleLabels(), juce::StringArray({ "0", "16", "32", "48", "64", "80", "96", "112", "128" }));
    }
    setAxis(7);  // an out-of-range stored axis is clamped
    EXPECT_EQ(editor.axis(), 2);
}

TEST_F(QuadzoneEditorTest, ZonesAreDrawnFromTheStoreStrongOrFaint)
{
    setAxis(1);
    for (int l = 0; l < 4; ++l)
        setCorners(l, 1, { 0, 0, 127, 127 });  // a full-range lane is one filled rectangle
    const auto pixelAt = [&](float px, float py) { return snapshot(editor).getPixelAt(static_cast<int>(px), static_cast<int>(py)); };
    set(patchParamIndex(kPart, 44), 1.0f);
    const juce::Colour strong = pixelAt(x(3), laneY(0) - 40.0f);
    set(patchParamIndex(kPart, 44), 0.0f);
    const juce::Colour faint = pixelAt(x(3), laneY(0) - 40.0f);
    const juce::Colour empty(0xff10141b);
    EXPECT_GT(strong.getGreen(), faint.getGreen());
    EXPECT_GT(faint.getGreen(), empty.getGreen());  // still drawn with Zone Mix off

    // Zone from 40 to 80 on lane B: inside filled, outside the lane's background.
    setCorners(1, 1, { 40, 40, 80, 80 });
    set(patchParamIndex(kPart, 44), 1.0f);
    EXPECT_EQ(pixelAt(x(20), laneY(1) - 30.0f), empty);
    EXPECT_NE(pixelAt(x(60), laneY(1) - 30.0f), empty);

    // Editing it with Zone Mix off works just the same.
    set(patchParamIndex(kPart, 44), 0.0f);
    Mouse mouse(editor);
    mouse.press(x(80), laneY(1));
    mouse.drag(x(90), laneY(1));
    EXPECT_EQ(corners(1, 1), (Corners { 40, 40, 80, 90 }));
}

class QuadzoneZoomTest : public UiFixture {
protected:
    QuadzoneZoomTest()
    {
        page.setBounds(0, 0, 1100, 624);
        page.setVisible(true);
        PageMouse(page).click(page.zoneMixTab);
    }
    ui::MainPage page { ctx };
    ui::QuadzoneZoom& zoom = page.zoneZoom;
};

TEST_F(QuadzoneZoomTest, TheAxisRowShowsTheFaderOnlyOnTheFaderAxis)
{
    using R = juce::Rectangle<int>;
    ASSERT_EQ(zoom.getBounds(), R(224, 46, 652, 554));
    EXPECT_EQ(zoom.closeButton.getBounds(), R(582, 0, 70, 30));
    EXPECT_EQ(zoom.onSwitch.getBounds(), R(0, 3, 140, 24));
    EXPECT_EQ(zoom.axisRow.getBounds(), R(330, 3, 244, 24));
    EXPECT_TRUE(zoom.fader.isVisible());
    EXPECT_EQ(zoom.fader.getBounds(), R(10, 32, 632, 30));
    EXPECT_EQ(zoom.editor.getBounds(), R(0, 64, 652, 472));

    PageMouse mouse(page);
    // NOTES on the axis row: the fader goes at once and the editor takes its place.
    mouse.clickAt(zoom.axisRow, 244.0f / 2.0f, 12.0f);
    EXPECT_EQ(value(patchParamIndex(0, 45)), 1.0f);
    EXPECT_FALSE(zoom.fader.isVisible());
    EXPECT_EQ(zoom.editor.getBounds(), R(0, 30, 652, 506));
    EXPECT_EQ(zoom.editor.scaleLabels()[4], "E3");

    // The axis changed from elsewhere (a patch load): the next refresh or tick follows it.
    set(patchParamIndex(0, 45), 0.0f);
    page.tick();
    EXPECT_TRUE(zoom.fader.isVisible());

    // The fader edits the Zone Mix Fader, the switch Zone Mix.
    std::vector<float> before = copyOfStore(store());
    editControl(page, zoom.fader, menus, store());
    EXPECT_EQ(changedSince(store(), before), std::set<int> { patchParamIndex(0, 46) });
    before = copyOfStore(store());
    editControl(page, zoom.onSwitch, menus, store());
    EXPECT_EQ(changedSince(store(), before), std::set<int> { patchParamIndex(0, 44) });
}

TEST_F(QuadzoneZoomTest, DragsThroughTheZoomOnThePageEditTheEditedPart)
{
    proc->editedPart = 4;
    page.refresh();
    set(patchParamIndex(4, 45), 2.0f);  // velocity
    page.tick();
    ui::QuadzoneEditor& e = zoom.editor;
    const int full = layerParamIndex(4, 0, kFirstCorner + 8 + 1);
    const auto lane = e.laneRect(0);
    Mouse mouse(e);
    mouse.press(e.xOf(value(full)), lane.getCentreY());
    mouse.drag(e.xOf(64.0f), lane.getCentreY());
    mouse.release(e.xOf(64.0f), lane.getCentreY());
    EXPECT_EQ(value(full), 64.0f);
}

} // namespace
} // namespace orrery::test
