#pragma once
// The five rating stars of the browser: the drawing shared by the result rows and the info panel,
// and the info panel's rating control. Ratings run 0 (none) to 5. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

// Five stars side by side in `area`; the first `rating` are filled, or the first `hover` while the
// mouse hovers over one (hover >= 0), in a lighter fill.
void drawStars(juce::Graphics& g, juce::Rectangle<float> area, int rating, int hover);

class StarRating : public juce::Component, public juce::SettableTooltipClient {
public:
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    // Sets the star under the mouse, or clears the rating when that star is the current rating.
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    std::function<int()> getRating;     // the shown patch's rating, -1 while no patch is shown
    std::function<void(int)> setRating;
    int hover = -1;

private:
    int starAt(int x) const;
};

} // namespace orrery::ui
