/*
 * Renders a component into an in-memory image, then checks that image pixel by pixel against a
 * stored PNG or, when an environment variable asks for it, replaces the PNG. A test passes the
 * result of renderOnto to expectMatchesBaseline, which picks one of the two paths at each call.
 * Both image size and colour must agree, and a mismatch is reported once per image, not once per
 * pixel.
 */
#include "tests/ui/render/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orrery::test {

namespace {

// Largest difference in a single 0-255 channel that still passes: 6 is accepted, 7 makes the pixel
// count as off.
constexpr int kChannelTolerance = 6;

bool updatingBaselines()
{
    const char* v = std::getenv("ORRERY_UPDATE_UI_BASELINES");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

juce::File baselineFile(const juce::String& name)
{
    return juce::File(ORRERY_TEST_DATA_DIR).getChildFile("ui").getChildFile(name + ".png");
}

// Takes the worst channel, not a sum, so the tolerance holds for each channel alone: red 10
// against 14 and blue 30 against 23 give 7.
int channelDistance(juce::Colour a, juce::Colour b)
{
    return std::max({ std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha()) });
}

} // namespace

juce::Image renderOnto(juce::Component& component, juce::Colour background, float scale)
{
    const int w = juce::roundToInt(static_cast<float>(component.getWidth()) * scale);
    const int h = juce::roundToInt(static_cast<float>(component.getHeight()) * scale);
    juce::Image image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(background);
    g.addTransform(juce::AffineTransform::scale(scale));
    // The true makes JUCE ignore the component's own alpha, so it is drawn at full strength.
    component.paintEntireComponent(g, true);
    return image;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    (void) file.getParentDirectory().createDirectory();
    (void) file.deleteFile();
    // JUCE opens an existing file at its end, so without the delete above the new PNG would land
    // behind the old one.
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

void expectMatchesBaseline(const juce::Image& image, const juce::String& name)
{
    const juce::File file = baselineFile(name);
    if (updatingBaselines()) {
        ASSERT_TRUE(writePng(image, file)) << file.getFullPathName();
        return;
    }
    ASSERT_TRUE(file.existsAsFile()) << "no baseline " << file.getFullPathName()
                                     << "; make it with ORRERY_UPDATE_UI_BASELINES=1";
    const juce::Image baseline = juce::ImageFileFormat::loadFrom(file);
    // Sizes are settled before the loop, which reads both images at the same coordinates. An
    // undecodable PNG loads as an image of width 0 and so fails here for any render with a width.
    ASSERT_EQ(baseline.getWidth(), image.getWidth()) << name;
    ASSERT_EQ(baseline.getHeight(), image.getHeight()) << name;

    int off = 0;
    int worst = 0;
    juce::Point<int> first { -1, -1 };
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const int d = channelDistance(image.getPixelAt(x, y), baseline.getPixelAt(x, y));
            worst = std::max(worst, d);
            // off++ runs only for a pixel beyond the tolerance, so it counts those alone, and
            // first keeps the earliest one in row order.
            if (d > kChannelTolerance && off++ == 0)
                first = { x, y };
        }
    EXPECT_EQ(off, 0) << name << ": " << off << " pixels differ by more than " << kChannelTolerance
                      << " (worst " << worst << ", first at " << first.x << "," << first.y << ")";
}

} // namespace orrery::test
