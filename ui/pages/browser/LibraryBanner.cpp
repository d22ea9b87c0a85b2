/*
 * Turns a library name into a banner picture and lays the changing text over it. paintBanner
 * derives the title from the filter and asks drawBannerPicture for a new image when the
 * BannerCache no longer fits the title or size. The outline, filter line and count are then drawn
 * straight into the caller's Graphics, so a new filter or count leaves the cached image alone.
 * Colours, circles and waves all follow from the title's hash, which is what makes the picture
 * repeatable.
 */
#include "ui/pages/browser/LibraryBanner.h"

#include "ui/look/Font.h"
#include "ui/pages/browser/DirItem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orrery::ui {

namespace {

juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

// A hue in 0..0.999 spread from the name's hash by the golden-ratio multiplier.
float hueOf(std::uint32_t hash, std::uint32_t offset)
{
    // Unsigned arithmetic wraps, so a hash code that was negative as an int is fine here. The low
    // 8 bits are dropped before the modulo. With hash 0, offset 0x9E37 gives 40503 >> 8 = 158, hue
    // 0.158, and offset 0x45381 gives 1107, hue 0.107: neighbouring hues for the two gradient
    // ends.
    const std::uint32_t mixed = hash * 0x9E3779B1u + offset;
    return static_cast<float>((mixed >> 8) % 1000u) / 1000.0f;
}

} // namespace

juce::Image drawBannerPicture(const juce::String& title, int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);

    // The image starts transparent and everything below is clipped to this shape, so the fillAll
    // calls leave the rounded corners clear.
    juce::Path clip;
    clip.addRoundedRectangle(1.0f, 1.0f, std::max(fw - 2.0f, 0.0f), std::max(fh - 2.0f, 0.0f), 5.0f);
    g.reduceClipRegion(clip);

    const int hash = title.hashCode();
    const auto uhash = static_cast<std::uint32_t>(hash);
    const juce::Colour a = juce::Colour::fromHSV(hueOf(uhash, 0x9E37u), 0.55f, 0.55f, 1.0f);
    const juce::Colour bHue = juce::Colour::fromHSV(hueOf(uhash, 0x45381u), 0.55f, 0.55f, 1.0f);
    // Scales each channel and truncates, for example 140 to 87, so the gradient ends in a darker
    // tone at the bottom right.
    const auto darker = [](juce::uint8 v) { return static_cast<juce::uint8>(static_cast<float>(v) * 0.625f); };
    const juce::Colour b(darker(bHue.getRed()), darker(bHue.getGreen()), darker(bHue.getBlue()));
    g.setGradientFill(juce::ColourGradient(a, 0.0f, 0.0f, b, fw, fh, false));
    g.fillAll();

    // Seeded from the title, so the sequence repeats. Four numbers go to each circle, then two to
    // each wave; adding, removing or reordering a nextFloat call changes every shape drawn after
    // it.
    juce::Random random(static_cast<juce::int64>(hash));
    for (int i = 0; i < 9; ++i) {
        const float r = 20.0f + 90.0f * random.nextFloat();
        const float x = random.nextFloat() * fw;
        const float y = random.nextFloat() * fh;
        const float opacity = 0.03f + 0.06f * random.nextFloat();
        // The cast picks the 0..255 overload of withAlpha rather than the 0..1 float one.
        // Opacities of 0.03 to 0.09 become alphas of about 8 to 23.
        g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(juce::roundToInt(opacity * 255.0f))));
        g.fillEllipse(x - r, y - r, 2.0f * r, 2.0f * r);
    }

    const float bases[] = { 0.30f, 0.45f, 0.60f, 0.75f };
    const float factors[] = { 1.0f, 1.4f, 1.8f, 2.2f };
    g.setColour(juce::Colour(0x1affffff));
    for (int k = 0; k < 4; ++k) {
        const float amplitude = 6.0f + 10.0f * random.nextFloat();
        const float phase = 6.0f * random.nextFloat();
        juce::Path wave;
        for (int x = 0; x <= w; x += 6) {
            const float fx = static_cast<float>(x);
            // The baseline scales with the height, while the amplitude stays at 6 to 16 pixels.
            // Higher factors shorten the wave: about 524 pixels per period for the first, 238 for
            // the last.
            const float y = fh * bases[k] + amplitude * std::sin(0.012f * fx * factors[k] + phase);
            if (x == 0)
                wave.startNewSubPath(fx, y);
            else
                wave.lineTo(fx, y);
        }
        g.strokePath(wave, juce::PathStrokeType(1.2f));
    }

    // Darkens the left side behind the white title and fades out at 70% of the width.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x8c000000), 0.0f, 0.0f, juce::Colour(0x00000000), 0.7f * fw, 0.0f, false));
    g.fillAll();

    g.setColour(juce::Colours::white);
    g.setFont(font(24.0f, true));
    g.drawText(title.toUpperCase(), 16, 8, w - 140, 34, juce::Justification::centredLeft, true);
    return image;
}

void paintBanner(juce::Graphics& g, juce::Rectangle<int> bounds, BannerCache& cache, const DirFilter& filter,
                 const std::set<std::string>& selectedTags, int count)
{
    const int bx = bounds.getX(), by = bounds.getY(), bw = bounds.getWidth(), bh = bounds.getHeight();
    // Leaves before the cache is touched, so a banner without area keeps its last picture.
    if (bw <= 0 || bh <= 0)
        return;

    const std::string title = filter.library.empty() ? std::string("All Libraries") : filter.library;
    if (!cache.image.isValid() || cache.text != title || cache.image.getWidth() != bw || cache.image.getHeight() != bh) {
        cache.text = title;
        cache.image = drawBannerPicture(text(title), bw, bh);
    }
    g.drawImageAt(cache.image, bx, by);
    g.setColour(juce::Colour(0x1fffffff));
    g.drawRoundedRectangle(static_cast<float>(bx + 1), static_cast<float>(by + 1), static_cast<float>(std::max(bw - 2, 0)),
                           static_cast<float>(std::max(bh - 2, 0)), 5.0f, 1.0f);

    // Builds a line such as "Bass  /  Sub   +  Dark + Warm". The tags come out of a std::set, so
    // they appear in sorted order whatever order they were picked in.
    juce::String line = filter.category.empty() ? juce::String("All Categories") : text(filter.category);
    if (!filter.subCategory.empty())
        line << "  /  " << text(filter.subCategory);
    if (!selectedTags.empty()) {
        juce::StringArray tags;
        for (const std::string& t : selectedTags)
            tags.add(text(t));
        line << "   +  " << tags.joinIntoString(" + ");
    }
    g.setColour(juce::Colour(0xccffffff));
    g.setFont(font(11.5f, false));
    g.drawFittedText(line, bx + 16, by + 42, bw - 150, 22, juce::Justification::centredLeft, 1, 0.8f);

    // The count column takes at most 130 pixels. For a width of 600 it starts at bx + 482 and is
    // 106 wide, ending 12 from the right edge; the title in the picture ends 6 pixels before it.
    // The number gets up to 32 pixels of height and the caption the rest.
    const int c = std::min(bw, 130);
    const int x = bx + bw - c + 12;
    const int w = std::max(0, c - 24);
    const int inner = std::max(bh - 20, 0);
    const int n = std::min(inner, 32);
    g.setFont(font(26.0f, true));
    g.drawText(juce::String(count), x, by + 10, w, n, juce::Justification::centredRight, false);
    g.setColour(juce::Colour(0xb2ffffff));
    g.setFont(font(10.0f, true));
    g.drawText(count == 1 ? "PATCH" : "PATCHES", x, by + 10 + n, w, inner - n, juce::Justification::centredRight, false);
}

} // namespace orrery::ui
