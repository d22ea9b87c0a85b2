// The zone morph view: its layout, the pad's corner names (long ones among them), the zone
// selectors and the position, and the names following a new source on the LAYER page.
#include "tests/ui/pages/layer/LayerTestKit.h"
#include "tests/ui/render/Golden.h"
#include "tests/ui/render/Ink.h"
#include "ui/look/Font.h"
#include "ui/pages/layer/LayerPage.h"
#include "ui/pages/layer/LayerSources.h"
#include "ui/pages/layer/QuadzoneView.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace orrery::test {
namespace {

class QuadzoneViewTest : public UiFixture {
protected:
    QuadzoneViewTest()
    {
        view.setBounds(0, 0, 592, 182);
        view.setVisible(true);
    }
    const int layer = 1;
    ui::QuadzoneView view { ctx, layer, juce::Colours::green };
};

TEST_F(QuadzoneViewTest, LaysOutItsColumnsAtTheSectionSize)
{
    using R = juce::Rectangle<int>;
    EXPECT_EQ(view.morphSwitch.getBounds(), R(0, 0, 130, 22));
    EXPECT_EQ(view.hintArea, R(0, 28, 422, 26));
    ASSERT_EQ(view.zoneSelectors.size(), 3u);
    EXPECT_EQ(view.zoneSelectors[0]->getBounds(), R(0, 54, 422, 30));
    EXPECT_EQ(view.zoneSelectors[1]->getBounds(), R(0, 89, 422, 30));
    EXPECT_EQ(view.zoneSelectors[2]->getBounds(), R(0, 124, 422, 30));
    EXPECT_EQ(view.pad.getBounds(), R(430, 0, 162, 126));
    EXPECT_EQ(view.xKnob.getBounds(), R(430, 130, 81, 52));
    EXPECT_EQ(view.yKnob.getBounds(), R(511, 130, 81, 52));
    EXPECT_EQ(view.zoneSelectors[2]->zone, 3);
    EXPECT_EQ(view.zoneSelectors[0]->caption(), "ZONE 2");
}

TEST_F(QuadzoneViewTest, ThePadNamesTheZonesAtItsCorners)
{
    // No sources: numbers and dashes; the selectors read "<empty>".
    EXPECT_EQ(view.pad.currentLabels(), juce::StringArray({ "1: -", "2: -", "3: -", "4: -" }));
    for (auto& s : view.zoneSelectors)
        EXPECT_EQ(s->nameText(), "<empty>");

    // Zone 1 is the layer's own source, named even while the layer plays a wave.
    ui::assignLayerSource(ctx, 0, layer, 0, 4);
    const juce::String four = juce::String::fromUTF8(proc->multi.sourceLibrary->getInfo(4).name.c_str());
    EXPECT_EQ(view.pad.currentLabels()[0], "1: " + four);

    // Choosing zone 4's source through its selector renames the top-right corner.
    PageMouse(view).click(*view.zoneSelectors[2]);
    ASSERT_TRUE(menus.isOpen());
    menus.choose(10);
    const juce::String nine = juce::String::fromUTF8(proc->multi.sourceLibrary->getInfo(9).name.c_str());
    EXPECT_EQ(view.pad.currentLabels()[3], "4: " + nine);
    EXPECT_EQ(view.zoneSelectors[2]->nameText(), nine);
    EXPECT_EQ(proc->multi.requestedSource[0][layer][3].load(), 9);
}

TEST_F(QuadzoneViewTest, ThePadAndTheKnobsEditTheSameMorphPosition)
{
    proc->editedPart = 2;
    const int zoneX = layerParamIndex(2, layer, 55), zoneY = layerParamIndex(2, layer, 56);
    const int morph = layerParamIndex(2, layer, 54);
    PageMouse mouse(view);
    mouse.click(view.morphSwitch);
    EXPECT_EQ(value(morph), 1.0f);

    // A press on the pad's field a quarter across and three quarters up.
    const juce::Rectangle<float> field = view.pad.field();
    mouse.clickAt(view.pad, field.getX() + 0.25f * field.getWidth(), field.getY() + 0.25f * field.getHeight());
    EXPECT_NEAR(value(zoneX), 0.25f, 1e-6f);
    EXPECT_NEAR(value(zoneY), 0.75f, 1e-6f);
    EXPECT_NEAR(view.xKnob.normalised(), 0.25f, 1e-6f);
    EXPECT_NEAR(view.pad.dotCentre().x, field.getX() + 0.25f * field.getWidth(), 1e-4f);

    mouse.dragUp(view.yKnob, 20.0f);
    EXPECT_NEAR(value(zoneY), 0.85f, 1e-4f);
    EXPECT_NEAR(view.pad.dotCentre().y, field.getBottom() - 0.85f * field.getHeight(), 0.02f);
}

// The morph point at every corner of the pad (zone 1's, where a morph starts, among them) is drawn
// as whole as in the middle, inside the border, reaching within a few pixels of the pad's top and
// bottom edges, and with clear space between it and the zone names in the corners and along the
// edges. At the smallest, the usual and the largest zoom.
TEST_F(QuadzoneViewTest, ThePointIsWholeOverThePadsFullHeightAtEveryZoom)
{
    for (int zone = 0; zone < 4; ++zone)  // long names fill the corners
        ui::assignLayerSource(ctx, 0, layer, zone, 4 + 5 * zone);
    const int zoneX = layerParamIndex(0, layer, 55), zoneY = layerParamIndex(0, layer, 56);
    ui::XYPad& pad = view.pad;
    const juce::Colour background(0xff26282d);
    const juce::Colour accent = pad.colour;
    // The point's pixels: the render with the point against one with an invisible point; the
    // names' pixels: the render with the names against one whose names are empty texts.
    const auto point = [&](float zoom) {
        const juce::Image with = renderOnto(pad, background, zoom);
        pad.colour = juce::Colours::transparentBlack;
        const juce::Image without = renderOnto(pad, background, zoom);
        pad.colour = accent;
        return inkDifference(with, without, 8);
    };
    const auto names = [&](float zoom) {
        pad.colour = juce::Colours::transparentBlack;
        const juce::Image with = renderOnto(pad, background, zoom);
        const auto provider = std::exchange(pad.labelProvider, [] { return juce::StringArray { "", "", "", "" }; });
        const juce::Image without = renderOnto(pad, background, zoom);
        pad.labelProvider = provider;
        pad.colour = accent;
        return inkDifference(with, without, 8);
    };

    for (const float zoom : { 0.55f, 1.0f, 2.0f }) {
        SCOPED_TRACE("zoom " + juce::String(zoom));
        const Ink nameInk = names(zoom);
        ASSERT_GT(nameInk.size(), 100u);
        set(zoneX, 0.5f);
        set(zoneY, 0.5f);
        const Ink middle = point(zoom);
        const juce::Rectangle<int> whole = boundsOf(middle);
        EXPECT_NEAR(whole.getWidth(), 2.0f * ui::XYPad::kHaloRadius * zoom, 2.0f);
        const int height = juce::roundToInt((pad.getHeight() - 1) * zoom);
        const juce::Rectangle<int> inside(1, 1, juce::roundToInt((pad.getWidth() - 1) * zoom) - 2, height - 2);
        const int edgeRoom = juce::roundToInt(4.0f * zoom) + 1;  // the clearance kept from the border
        for (const auto& [x, y] : { std::pair(0.0f, 0.0f), std::pair(1.0f, 0.0f), std::pair(0.0f, 1.0f),
                                    std::pair(1.0f, 1.0f), std::pair(0.5f, 0.5f), std::pair(0.0f, 0.5f),
                                    std::pair(0.5f, 1.0f), std::pair(0.5f, 0.0f) }) {
            SCOPED_TRACE(juce::String(x) + ", " + juce::String(y));
            set(zoneX, x);
            set(zoneY, y);
            const Ink ink = point(zoom);
            const juce::Rectangle<int> drawn = boundsOf(ink);
            EXPECT_NEAR(drawn.getWidth(), whole.getWidth(), 1);
            EXPECT_NEAR(drawn.getHeight(), whole.getHeight(), 1);
            EXPECT_NEAR(static_cast<double>(ink.size()), static_cast<double>(middle.size()), 0.06 * middle.size());
            EXPECT_TRUE(inside.contains(drawn)) << drawn.toString();
            EXPECT_GE(closestApproach(ink, nameInk), 3) << "the point meets a zone name";
            if (y == 1.0f) {
                EXPECT_LE(drawn.getY(), edgeRoom) << "the point stops short of the top";
            }
            if (y == 0.0f) {
                EXPECT_GE(drawn.getBottom(), height - edgeRoom) << "the point stops short of the bottom";
            }
        }
    }
}

// A drag past the pad's edges reaches 0 and 1 on both axes (the knobs read the same), and the
// point follows the mouse over the pad's whole height: a drag of 40 units moves Zone Y by 40 parts
// of the height the point's centre travels, which is all of the pad but the point's own room at
// the top and bottom edges.
TEST_F(QuadzoneViewTest, ADragReachesTheEndsAndTravelsThePadsFullHeight)
{
    const int zoneX = layerParamIndex(0, layer, 55), zoneY = layerParamIndex(0, layer, 56);
    const float w = static_cast<float>(view.pad.getWidth()), h = static_cast<float>(view.pad.getHeight());
    Mouse mouse(view.pad);
    mouse.press(w / 2.0f, h / 2.0f);
    mouse.drag(-20.0f, -20.0f);
    EXPECT_EQ(value(zoneX), 0.0f);
    EXPECT_EQ(value(zoneY), 1.0f);
    EXPECT_EQ(view.xKnob.normalised(), 0.0f);
    EXPECT_EQ(view.yKnob.normalised(), 1.0f);
    mouse.drag(w + 20.0f, h + 20.0f);
    EXPECT_EQ(value(zoneX), 1.0f);
    EXPECT_EQ(value(zoneY), 0.0f);
    EXPECT_EQ(view.xKnob.normalised(), 1.0f);
    EXPECT_EQ(view.yKnob.normalised(), 0.0f);
    mouse.release(w + 20.0f, h + 20.0f);

    mouse.press(w / 2.0f, 40.0f);
    const float upper = value(zoneY);
    mouse.drag(w / 2.0f, 80.0f);
    const float lower = value(zoneY);
    mouse.release(w / 2.0f, 80.0f);
    ASSERT_GT(upper, lower);
    const float travel = 40.0f / (upper - lower);
    EXPECT_GT(travel, h - 2.0f * (ui::XYPad::kHaloRadius + 2.0f) - 0.5f) << "of a pad " << h << " high";
}

// Long names ("3: Clean Electric Guitar" beside "4: Steel String Guitar") keep to their share of
// the row, clear of each other, in the font's own width: each of the two is drawn, pixel for
// pixel, as a first part of its name ended with "…" is drawn on a pad wide enough for every name,
// at the same side; the left name's letters are those the whole name has there, up to where it is
// cut short. At every zoom.
TEST_F(QuadzoneViewTest, LongZoneNamesKeepClearOfEachOtherAndAreNotSqueezed)
{
    const int guitar = proc->multi.sourceLibrary->findIndexById("factory:plucked/clean_electric");
    const int steel = proc->multi.sourceLibrary->findIndexById("factory:plucked/steel");
    ASSERT_GE(guitar, 0);
    ASSERT_GE(steel, 0);
    for (int zone = 0; zone < 4; ++zone)
        ui::assignLayerSource(ctx, 0, layer, zone, zone % 2 == 0 ? guitar : steel);
    ui::XYPad& pad = view.pad;
    pad.colour = juce::Colours::transparentBlack;  // the point out of the picture
    const juce::Colour background(0xff26282d);
    struct Render {
        juce::Image with, without;  // with the names, and with empty ones
    };
    const auto render = [&](float zoom) {
        Render r;
        r.with = renderOnto(pad, background, zoom);
        const auto provider = std::exchange(pad.labelProvider, [] { return juce::StringArray { "", "", "", "" }; });
        r.without = renderOnto(pad, background, zoom);
        pad.labelProvider = provider;
        return r;
    };
    const juce::Rectangle<int> laidOut = pad.getBounds();
    // The wide pad is wider by whole pixels at every zoom (0.55 × 540 = 297), so a name kept to
    // its right side stands on the same fraction of a pixel on both pads.
    constexpr int kWider = 540;
    const float dots = ui::font(9.5f, true).getStringWidthFloat(juce::String::charToString(0x2026));
    // Bottom left, bottom right, top left, top right.
    const juce::StringArray whole = pad.currentLabels();
    ASSERT_EQ(whole.size(), 4);
    int longest = 0;
    for (const auto& name : whole)
        longest = std::max(longest, name.length());

    for (const float zoom : { 0.55f, 1.0f, 2.0f }) {
        SCOPED_TRACE("zoom " + juce::String(zoom));
        const Render narrow = render(zoom);
        pad.setBounds(laidOut.withWidth(laidOut.getWidth() + kWider));
        const Render wide = render(zoom);
        // On the wide pad, each name cut after its first n characters and ended with "…".
        std::vector<Render> cut;
        for (int n = 1; n < longest; ++n) {
            const auto provider = std::exchange(pad.labelProvider, [&, n] {
                juce::StringArray names;
                for (const auto& name : whole)
                    names.add(name.substring(0, std::min(n, name.length() - 1)) + juce::String::charToString(0x2026));
                return names;
            });
            cut.push_back(render(zoom));
            pad.labelProvider = provider;
        }
        pad.setBounds(laidOut);
        const int rightShift = juce::roundToInt(static_cast<float>(kWider) * zoom);
        const Ink names = inkDifference(narrow.with, narrow.without);
        const int middle = juce::roundToInt(0.5f * static_cast<float>(pad.getHeight()) * zoom);
        for (const bool top : { true, false }) {
            SCOPED_TRACE(top ? "top row" : "bottom row");
            const auto inRow = [&](int y) { return top == (y < middle); };
            std::set<int> columns;
            for (const auto p : names)
                if (inRow(p.y))
                    columns.insert(p.x);
            ASSERT_FALSE(columns.empty());
            // The two names lie on either side of the widest gap.
            int gapStart = *columns.begin(), gapEnd = gapStart;
            for (auto c = columns.begin(); std::next(c) != columns.end(); ++c) {
                if (*std::next(c) - *c > gapEnd - gapStart) {
                    gapStart = *c;
                    gapEnd = *std::next(c);
                }
            }
            EXPECT_GE(gapEnd - gapStart - 1, static_cast<int>(6.0f * zoom)) << "the names touch";
            const int readable = static_cast<int>(0.35f * static_cast<float>(pad.getWidth()) * zoom);
            EXPECT_GE(gapStart - *columns.begin(), readable) << "the left name is cut too short to read";
            EXPECT_GE(*columns.rbegin() - gapEnd, readable) << "the right name is cut too short to read";

            // Whether the narrow pad shows over columns x0..x1 of this row what `other` shows
            // `shift` pixels to the right (where the ground differs, a grid line on one pad only,
            // it is not compared).
            const auto drawnAs = [&](const Render& other, int x0, int x1, int shift) {
                for (int y = 0; y < narrow.with.getHeight(); ++y)
                    for (int x = x0; x <= x1 && inRow(y); ++x)
                        if (!differs(narrow.without.getPixelAt(x, y), other.without.getPixelAt(x + shift, y), 8)
                            && differs(narrow.with.getPixelAt(x, y), other.with.getPixelAt(x + shift, y), 24))
                            return false;
                return true;
            };
            const int firstName = top ? 2 : 0;
            const auto shortenedWithDots = [&](int x0, int x1, int shift) {
                return std::any_of(cut.begin(), cut.end(), [&](const Render& r) { return drawnAs(r, x0, x1, shift); });
            };
            EXPECT_TRUE(shortenedWithDots(std::max(*columns.begin() - 2, 0), gapStart + 2, 0))
                << "the left name, \"" << whole[firstName] << "\", is not a first part of it ended with \"…\"";
            EXPECT_TRUE(shortenedWithDots(gapEnd - 2, *columns.rbegin() + 2, rightShift))
                << "the right name, \"" << whole[firstName + 1] << "\", is not a first part of it ended with \"…\"";

            // Left of where the "…" may stand the left name is drawn as on the wide pad (where the
            // ground differs, a grid line on one pad only, it is not compared).
            const int kept = gapStart - static_cast<int>(std::ceil(dots * zoom)) - 2;
            int differing = 0;
            for (int y = 0; y < narrow.with.getHeight(); ++y)
                for (int x = 0; x < kept && inRow(y); ++x)
                    if (!differs(narrow.without.getPixelAt(x, y), wide.without.getPixelAt(x, y), 8))
                        differing += differs(narrow.with.getPixelAt(x, y), wide.with.getPixelAt(x, y), 24) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "the left name is squeezed";
        }
    }
}

// A new source chosen for a zone on the LAYER page reaches the window: the page's tick (the
// editor's timer) asks for the pad to be repainted, and what the window then shows of the pad is
// what the pad paints now, the new name.
class QuadzoneOnTheLayerPage : public UiFixture {};

TEST_F(QuadzoneOnTheLayerPage, ANewSourceRepaintsItsNameOnThePad)
{
    constexpr int layer = 0;
    ui::LayerPage page { ctx, layer };
    page.setBounds(0, 0, 1100, 624);
    page.setVisible(true);
    page.refresh();
    page.selectSection(ui::LayerPage::morph);
    auto& zones = dynamic_cast<ui::QuadzoneView&>(*page.sections[ui::LayerPage::morph]);
    ui::assignLayerSource(ctx, 0, layer, 2, 4);
    page.tick();

    WindowPicture window(page);
    PageMouse(page).click(*zones.zoneSelectors[1]);
    ASSERT_TRUE(menus.isOpen());
    menus.choose(10);  // source 9
    ASSERT_EQ(zones.pad.currentLabels()[2], "3: " + ui::sourceName(ctx, 9));
    page.tick();

    EXPECT_TRUE(window.staleIn(zones.pad).empty()) << "the window still shows the pad's old names";
}

TEST_F(QuadzoneViewTest, PaintsTheHint)
{
    const juce::Image image = snapshot(view);
    int text = 0;
    for (int x = 0; x < 400; ++x)
        for (int y = 28; y < 54; ++y)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                ++text;
    EXPECT_GT(text, 100);
}

} // namespace
} // namespace orrery::test
