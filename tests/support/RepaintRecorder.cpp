/*
 * Records the areas a component is asked to repaint by standing in as its cached image.
 * Invalidations gather in one rectangle list inside that image until take() empties it. The
 * component must outlive the recorder, whose destructor still uses it.
 */
#include "tests/support/RepaintRecorder.h"

namespace orrery::test {

class RepaintRecorder::Image : public juce::CachedComponentImage {
public:
    explicit Image(juce::Component& c)
        : owner(c)
    {
    }

    void paint(juce::Graphics& g) override { owner.paintEntireComponent(g, false); }
    bool invalidateAll() override { return invalidate(owner.getLocalBounds()); }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        // In a component of 100 by 50, a request for (90, 40, 20, 20) is kept as (90, 40, 10, 10).
        asked.add(area.getIntersection(owner.getLocalBounds()));
        return true;  // the window hears of it as it would without this image
    }
    void releaseResources() override {}

    juce::Component& owner;
    juce::RectangleList<int> asked;
};

RepaintRecorder::RepaintRecorder(juce::Component& c)
    : component(c)
    , image(new Image(c))
{
    component.setCachedComponentImage(image);
    take();  // installing repaints the whole component once
}

RepaintRecorder::~RepaintRecorder()
{
    // This also deletes the image, so it must not be deleted here again.
    component.setCachedComponentImage(nullptr);
}

juce::RectangleList<int> RepaintRecorder::take()
{
    juce::RectangleList<int> area;
    area.swapWith(image->asked);
    return area;
}

juce::int64 RepaintRecorder::pixels(const juce::RectangleList<int>& area)
{
    juce::int64 n = 0;
    for (const auto& r : area)
        n += static_cast<juce::int64>(r.getWidth()) * r.getHeight();
    return n;
}

} // namespace orrery::test
