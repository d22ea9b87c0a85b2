// The look-and-feel, palette, font and panel drawing.
#include "tests/ui/UiTestKit.h"
#include "tests/ui/render/Golden.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"

namespace orrery::test {
namespace {

using Look = UiFixture;

juce::Image panelImage(int w, int h, const juce::String& title, juce::Colour titleColour)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.fillAll(ui::Colours::background);
    ui::drawPanel(g, { 0, 0, w, h }, title, titleColour);
    return image;
}

int pixelsNear(const juce::Image& image, juce::Colour colour, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            n += std::abs(c.getRed() - colour.getRed()) + std::abs(c.getGreen() - colour.getGreen())
                         + std::abs(c.getBlue() - colour.getBlue())
                     < tolerance
                 ? 1
                 : 0;
        }
    return n;
}

TEST_F(Look, PanelTitleStripsKeepToTheirHeightAndColour)
{
    // The strip starts 6 pixels down (inset 1, then 5) and is at most 17 high.
    const struct {
        int h;
        int strip;
    } cases[] = { { 20, 8 }, { 100, 17 }, { 28, 16 } };
    for (const auto& c : cases) {
        const juce::Image image = panelImage(200, c.h, "x", ui::Colours::accent);
        int rows = 0;
        for (int y = 0; y < c.h; ++y)
            rows += image.getPixelAt(12, y) == ui::Colours::sectionBar ? 1 : 0;
        EXPECT_EQ(rows, c.strip) << c.h;
        EXPECT_EQ(image.getPixelAt(12, 6), ui::Colours::sectionBar);
    }

    const juce::Image untitled = panelImage(200, 60, "", ui::Colours::accent);
    EXPECT_EQ(pixelsNear(untitled, ui::Colours::sectionBar, 3), 0);
    EXPECT_EQ(untitled.getPixelAt(100, 30), ui::Colours::panel);

    // An accent title is drawn in the text colour, any other in its own colour.
    const juce::Image accent = panelImage(200, 60, "FILTER", ui::Colours::accent);
    EXPECT_GT(pixelsNear(accent, ui::Colours::text), 5);
    EXPECT_EQ(pixelsNear(accent, ui::Colours::accent), 0);
    const juce::Image orange = panelImage(200, 60, "FILTER", ui::Colours::accent2);
    EXPECT_GT(pixelsNear(orange, ui::Colours::accent2), 5);
    EXPECT_EQ(pixelsNear(orange, ui::Colours::text), 0);
}

TEST_F(Look, TextComesFromOneFaceAtTheAskedSize)
{
    const juce::Font f = ui::font(11.0f, true);
    EXPECT_EQ(f.getHeight(), 11.0f);
    EXPECT_TRUE(f.isBold());
    EXPECT_FALSE(ui::font(13.0f, false).isBold());
    // On the build image the default face is DejaVu Sans whatever else is installed, so renders
    // repeat from machine to machine.
    if (juce::Font::findAllTypefaceNames().contains("DejaVu Sans")) {
        ASSERT_NE(f.getTypefacePtr(), nullptr);
        EXPECT_EQ(f.getTypefacePtr()->getName(), "DejaVu Sans");
    }
}

TEST_F(Look, FrameworkControlsTakeThePalette)
{
    juce::TextButton button("OK");
    EXPECT_EQ(lookAndFeel.getTextButtonFont(button, 20).getHeight(), 11.0f);
    EXPECT_EQ(lookAndFeel.getTextButtonFont(button, 24).getHeight(), 13.0f);
    EXPECT_EQ(lookAndFeel.getTextButtonFont(button, 60).getHeight(), 13.0f);
    EXPECT_TRUE(lookAndFeel.getTextButtonFont(button, 20).isBold());
    EXPECT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), 13.0f);
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId), ui::Colours::accentDark);
    EXPECT_EQ(lookAndFeel.findColour(juce::TooltipWindow::backgroundColourId), juce::Colour(0xf0101215));
    EXPECT_EQ(lookAndFeel.findColour(juce::ResizableWindow::backgroundColourId), ui::Colours::background);

    // A toggled button draws its own fill whatever colour it was given.
    button.setSize(80, 24);
    button.setLookAndFeel(&lookAndFeel);
    button.setToggleState(true, juce::dontSendNotification);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::red);
    const juce::Image red = renderOnto(button, juce::Colours::black);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
    const juce::Image green = renderOnto(button, juce::Colours::black);
    EXPECT_EQ(red.getPixelAt(4, 12), green.getPixelAt(4, 12));
    EXPECT_GT(red.getPixelAt(4, 12).getBlue(), red.getPixelAt(4, 12).getRed());
    button.setLookAndFeel(nullptr);
}

TEST_F(Look, SliderAndScrollBarDrawing)
{
    // A horizontal slider at its left end: an empty value bar and the thumb on the position.
    juce::Image image(juce::Image::ARGB, 100, 20, true);
    juce::Slider slider;
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        lookAndFeel.drawLinearSlider(g, 10, 0, 80, 20, 10.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    }
    EXPECT_EQ(image.getPixelAt(9, 10), juce::Colour(0xffd8dde6));   // thumb from 6 to 14
    EXPECT_EQ(image.getPixelAt(40, 10), ui::Colours::knobTrack);    // no value bar

    // The thumb keeps its resting colour while dragged from outside the bar.
    juce::ScrollBar bar(true);
    juce::Image thumb(juce::Image::ARGB, 12, 100, true);
    {
        juce::Graphics g(thumb);
        lookAndFeel.drawScrollbar(g, bar, 0, 0, 12, 100, true, 20, 40, false, true);
    }
    EXPECT_EQ(thumb.getPixelAt(6, 40), ui::Colours::panelEdge);
    EXPECT_EQ(thumb.getPixelAt(6, 80), juce::Colour(0xff121417));
}

} // namespace
} // namespace orrery::test
