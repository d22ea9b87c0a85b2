#pragma once
// The banner at the top of the BROWSER page's middle column: the library being browsed, in large
// letters over a picture drawn from its name (the same name always gives the same picture), the
// active filters below, and the number of listed patches on the right.
//
// The picture is drawn once per banner text and size and cached; every other repaint only copies
// it and draws the filter line and the count afresh. Message thread only.
#include <juce_graphics/juce_graphics.h>

#include <set>
#include <string>

namespace orrery::ui {

struct DirFilter;

struct BannerCache {
    juce::Image image;
    std::string text;

    void drop()
    {
        image = {};
        text.clear();
    }
};

// The picture for a banner title at a size: gradient, circles, waves, darkened left side, title.
juce::Image drawBannerPicture(const juce::String& title, int width, int height);

// The banner in `bounds`: the cached picture (redrawn when the title changed or the cache was
// dropped), its outline, the filter line and the count of listed patches.
void paintBanner(juce::Graphics& g, juce::Rectangle<int> bounds, BannerCache& cache, const DirFilter& filter,
                 const std::set<std::string>& selectedTags, int count);

} // namespace orrery::ui
