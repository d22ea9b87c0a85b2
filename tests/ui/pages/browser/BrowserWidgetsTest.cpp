// The browser's small pieces on their own: mood words, the tag cloud's layout and presses, the
// directory items, the segmented sort selector, the rating control and the banner picture.
#include "tests/ui/pages/browser/BrowserTestKit.h"

#include "ui/look/Font.h"

#include <cmath>

namespace orrery::test {
namespace {

// Exercises the browser's small widgets one at a time, each built directly in its test with no
// browser page around it. A test sets a widget's public fields or callbacks, drives it with Mouse
// presses at chosen pixels and reads the resulting state back. The callbacks are lambdas that
// count or record, so a real change can be told from a press that should change nothing. Painting
// is checked by sampling pixels of an image.
class BrowserWidgetsTest : public UiFixture {};

TEST_F(BrowserWidgetsTest, MoodWordsAreExactAndCaseSensitive)
{
    struct Case {
        const char* tag;
        bool mood;
    };
    // The whole tag has to match: "Dark Ambient" counts as a mood by itself, while "Dark " with a
    // trailing space and the empty tag do not.
    for (const Case c : { Case { "Dark", true }, Case { "dark", false }, Case { "DARK", false }, Case { "Dark Ambient", true },
                          Case { "Energetic", true }, Case { "Dark ", false }, Case { "analog", false }, Case { "", false } })
        EXPECT_EQ(ui::isMoodTag(c.tag), c.mood) << c.tag;
}

TEST_F(BrowserWidgetsTest, TagCloudLaysOutSectionsAndWrapsChipsAtTheWidth)
{
    ui::TagCloud cloud;
    cloud.relayout(210);
    EXPECT_EQ(cloud.getHeight(), 70);  // two labels, two "(none)" lines
    ASSERT_EQ(cloud.labels.size(), 4u);
    EXPECT_EQ(cloud.labels[1].text, "(none)");
    EXPECT_EQ(cloud.labels[2].text, "KEYWORDS");
    EXPECT_EQ(cloud.labels[2].y, 36);

    const juce::Font f = ui::font(11.0f, false);
    // A chip is its text width rounded up plus 16 px, and neighbours stand 4 px apart, which gives
    // the width below.
    auto natural = [&](const char* t) { return static_cast<int>(std::ceil(f.getStringWidthFloat(t))) + 16; };
    // A width where the first two chips exactly fill the line; the third wraps.
    const int width = natural("Dark") + 4 + natural("Warm");
    cloud.moods = { "Dark", "Warm", "Bright" };
    cloud.keywords = { "an extremely long keyword that cannot fit" };
    cloud.relayout(width);
    ASSERT_EQ(cloud.chips.size(), 4u);
    // The second chip ends exactly on the width, so a chip that just fits must stay on the line.
    EXPECT_EQ(cloud.chips[1].x + cloud.chips[1].w, width);
    EXPECT_EQ(cloud.chips[1].y, cloud.chips[0].y);
    EXPECT_EQ(cloud.chips[2].x, 0);
    EXPECT_EQ(cloud.chips[2].y, cloud.chips[0].y + 22);
    EXPECT_EQ(cloud.chips[3].w, width);  // never wider than the cloud
    EXPECT_EQ(cloud.getHeight(), cloud.chips[3].y + 26);
    EXPECT_EQ(cloud.getWidth(), width);

    int changes = 0;
    cloud.onChange = [&] { ++changes; };
    cloud.selected = { "Warm" };  // selected, and not among the results
    Mouse(cloud).click(static_cast<float>(cloud.chips[1].x + 2), static_cast<float>(cloud.chips[1].y + 2));
    EXPECT_TRUE(cloud.selected.empty());
    Mouse(cloud).click(static_cast<float>(cloud.chips[2].x + 2), static_cast<float>(cloud.chips[2].y + 2));
    EXPECT_EQ(cloud.selected, (std::set<std::string> { "Bright" }));
    // Bright sits alone on its line, so the far right end of that line is empty. The count stays
    // at 2, one for Warm going off and one for Bright going on.
    Mouse(cloud).click(static_cast<float>(width - 1), static_cast<float>(cloud.chips[2].y + 2));  // beside a chip
    EXPECT_EQ(changes, 2);
    cloud.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 3.0f, static_cast<float>(cloud.chips[0].y + 3) },
                                     {}, 0, 0, 0, 0, 0, &cloud, &cloud, {}, {}, {}, 0, false));
    EXPECT_EQ(cloud.hover, "Dark");
}

TEST_F(BrowserWidgetsTest, DirectoryItemsNameThemselvesByFilterAndOnlyOpenOnAClick)
{
    ui::DirItem slash({ "A/B", "C", "x/y/z" }, "A/B", 3, 0, nullptr);
    // Letters mark the library, category and sub-category, and each slash becomes a bar, because
    // JUCE joins the names of nested items with slashes into one identifier path.
    EXPECT_EQ(slash.getUniqueName(), "LA|B:CC:Sx|y|z");
    EXPECT_EQ(slash.getItemWidth(), 200);
    EXPECT_EQ(slash.getItemHeight(), 22);

    std::vector<ui::DirFilter> chosen;
    ui::DirItem root({}, "root", 0, -1, nullptr);
    // addSubItem takes ownership of the items made with new, while the root stays a local that the
    // tree only points to.
    auto* parent = new ui::DirItem({ "Lib", "", "" }, "Lib", 2, 0, [&](const ui::DirFilter& f) { chosen.push_back(f); });
    parent->addSubItem(new ui::DirItem({ "Lib", "Keys", "" }, "Keys", 2, 1, nullptr));
    root.addSubItem(parent);
    juce::TreeView tree;
    tree.setRootItemVisible(false);
    tree.setIndentSize(14);
    tree.setBounds(0, 0, 220, 200);
    tree.setRootItem(&root);
    // Depth 1 is indented by two steps of 14, and 16 more are kept free: 220 - 28 - 16 = 176.
    EXPECT_EQ(parent->getSubItem(0)->getItemWidth(), 220 - 14 * 2 - 16);
    EXPECT_EQ(parent->getSubItem(0)->getItemHeight(), 19);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    // This position is relative to the tree's content, which is why the presses go to the
    // viewport's content component; 11 is half of the 22 px row.
    const auto at = parent->getItemPosition(false);
    for (int click = 0; click < 2; ++click) {
        Mouse(*tree.getViewport()->getViewedComponent()).click(static_cast<float>(at.getX() + 20), static_cast<float>(at.getY() + 11));
        EXPECT_TRUE(parent->isOpen()) << click;
    }
    ASSERT_EQ(chosen.size(), 1u);  // selected once; the second click changes nothing
    EXPECT_EQ(chosen[0], (ui::DirFilter { "Lib", "", "" }));
    tree.setRootItem(nullptr);
}

TEST_F(BrowserWidgetsTest, SegmentsAndStarsTakeThePressWhereItLands)
{
    ui::PlainSegmented sort(juce::StringArray { "NAME", "CATEGORY", "RATING", "LIBRARY" });
    sort.setSize(200, 22);
    int changes = 0;
    sort.onChange = [&] { ++changes; };
    struct Case {
        float x;
        int segment;
    };
    // Each segment is 50 px wide: 49 falls in the first and 50 in the second, and 200, one past
    // the last pixel, is held to the last segment.
    for (const Case c : { Case { 200.0f, 3 }, Case { 49.0f, 0 }, Case { 50.0f, 1 }, Case { 50.0f, 1 }, Case { 120.0f, 2 } }) {
        Mouse(sort).click(c.x, 5.0f);
        EXPECT_EQ(sort.selected, c.segment) << c.x;
    }
    EXPECT_EQ(changes, 4);  // a press on the selected segment changes nothing

    // At the page's size every label keeps clear of the segment edges (so "CATEGORY" does not
    // meet NAME's highlight): no grey label ink within 2 px of an edge.
    sort.selected = 0;
    juce::Image image(juce::Image::ARGB, 200, 22, true);
    {
        juce::Graphics g(image);
        sort.paint(g);
    }
    for (int edge = 1; edge <= 4; ++edge) {
        const int x0 = juce::roundToInt(0.5f + static_cast<float>(edge) * 199.0f / 4.0f);
        int ink = 0;
        for (int y = 4; y < 18; ++y)
            for (int x = std::max(x0 - 2, 0); x <= std::min(x0 + 2, 199); ++x) {
                const juce::Colour c = image.getPixelAt(x, y);
                // Judging by the weakest channel counts only light, greyish pixels, so a saturated
                // highlight colour is not taken for label ink.
                ink += std::min({ c.getRed(), c.getGreen(), c.getBlue() }) > 0x50 ? 1 : 0;
            }
        EXPECT_EQ(ink, 0) << "edge " << edge;
    }

    ui::StarRating stars;
    stars.setSize(100, 18);
    int rating = -1;
    std::vector<int> set;
    stars.getRating = [&] { return rating; };
    // Storing the rating lets the next press see it: the second press at 50 finds 3 already set
    // and clears it to 0.
    stars.setRating = [&](int n) { set.push_back(n), rating = n; };
    Mouse(stars).click(50.0f, 5.0f);  // no patch shown
    EXPECT_TRUE(set.empty());
    rating = 2;
    for (float x : { 50.0f, 50.0f, 0.0f, 99.0f })
        Mouse(stars).click(x, 5.0f);
    EXPECT_EQ(set, (std::vector<int> { 3, 0, 1, 5 }));
}

TEST_F(BrowserWidgetsTest, TheBannerPictureBelongsToItsName)
{
    const juce::Image a = ui::drawBannerPicture("Nebula", 300, 74);
    const juce::Image again = ui::drawBannerPicture("Nebula", 300, 74);
    const juce::Image b = ui::drawBannerPicture("Quartz", 300, 74);
    int same = 0, differ = 0;
    for (int y = 0; y < 74; y += 3)
        for (int x = 0; x < 300; x += 3) {
            same += a.getPixelAt(x, y) == again.getPixelAt(x, y);
            differ += a.getPixelAt(x, y) != b.getPixelAt(x, y);
        }
    // The sampling grid is 100 columns by 25 rows, so every sampled pixel must agree.
    EXPECT_EQ(same, 100 * 25);
    EXPECT_GT(differ, 100 * 25 / 2);
    EXPECT_EQ(a.getPixelAt(0, 0).getAlpha(), 0);  // outside the rounded corner
    EXPECT_EQ(a.getPixelAt(150, 37).getAlpha(), 255);
}

} // namespace
} // namespace orrery::test
