// The RANGE bars of the SYSTEM page's learned controllers, as a profile applied fills them: each
// bar's "0%" and "100%" labels are drawn clear of its handles, which show whole.
#include "tests/support/MessageLoop.h"
#include "tests/ui/UiTestKit.h"
#include "ui/pages/system/MappingRow.h"
#include "ui/pages/system/SystemPage.h"

namespace orrery::test {
namespace {

constexpr juce::uint32 kHandle = 0xffd8dde6;

class RangeBarLabelsTest : public UiFixture {
protected:
    RangeBarLabelsTest() { page.setBounds(0, 0, 1100, 678); }

    ui::SystemPage page { ctx };
};

// The rows of the handle drawn at column x: the first and last of its colour, and whether every
// pixel between them is of it (nothing drawn into the handle).
struct HandleColumn {
    int first = -1, last = -1;
    bool whole = false;
};
HandleColumn handleAt(const juce::Image& image, int x)
{
    HandleColumn c;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt(x, y).getARGB() == kHandle) {
            c.first = c.first < 0 ? y : c.first;
            c.last = y;
        }
    c.whole = c.first >= 0;
    for (int y = c.first; c.whole && y <= c.last; ++y)
        c.whole = image.getPixelAt(x, y).getARGB() == kHandle;
    return c;
}

TEST_F(RangeBarLabelsTest, TheLabelsOfAProfilesRangesStayClearOfTheHandles)
{
    Mouse(page.profileBox).click(10.0f, 10.0f);
    ASSERT_TRUE(dispatchUntil([this] { return menus.isOpen(); })) << "the profile box shows its menu";
    menus.chooseText("Generic 8-Knob (CC 21-28)");
    Mouse(page.applyProfileButton).click(10.0f, 10.0f);
    ASSERT_TRUE(dispatchUntil([this] { return page.mappingRows.size() == 8; })) << page.mappingRows.size();

    for (const auto& row : page.mappingRows) {
        ui::RangeBar& bar = row->rangeBar;
        SCOPED_TRACE(row->name);
        ASSERT_GT(bar.getWidth(), 40);
        const juce::Image image = bar.createComponentSnapshot(bar.getLocalBounds(), true, 1.0f);
        const float track = static_cast<float>(bar.getWidth()) - 10.0f;
        for (const float v : { bar.lo, bar.hi }) {
            const int centre = juce::roundToInt(5.0f + v * track);
            for (const int x : { centre - 1, centre, centre + 1 }) {
                const HandleColumn c = handleAt(image, x);
                EXPECT_TRUE(c.whole) << "something is drawn into the handle at " << v << ", column " << x;
                EXPECT_GE(c.last - c.first + 1, 12) << "the handle at " << v << " shows only rows " << c.first << " to " << c.last;
            }
            // The label of that end is there, above the handle.
            const HandleColumn c = handleAt(image, centre);
            bool labelled = false;
            for (int y = 0; y < std::max(c.first, 0) && !labelled; ++y)
                for (int x = std::max(centre - 12, 0); x < std::min(centre + 12, image.getWidth()) && !labelled; ++x)
                    labelled = image.getPixelAt(x, y).getAlpha() > 128;
            EXPECT_TRUE(labelled) << "no label above the handle at " << v;
        }
    }
}

} // namespace
} // namespace orrery::test
