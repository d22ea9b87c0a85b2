#pragma once
// The attribute chips of the BROWSER page: the library's tags as a cloud of chips in two sections,
// "MOODS" and "KEYWORDS", which the user turns on and off to narrow the result list.
//
// The page fills the two tag lists and the set of tags present in the current results; the cloud
// lays itself out for a width (its height follows), draws, and reports a changed selection
// through its callback. Only the page removes tags from the selection. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace orrery::ui {

// True for the 55 mood words (exact, case-sensitive); every other tag is a keyword.
bool isMoodTag(const std::string& tag);

class TagCloud : public juce::Component {
public:
    struct Box {
        std::string text;
        int x = 0, y = 0, w = 0, h = 0;
    };

    // Lays out section labels and chips for `width` and takes that width and the resulting height
    // (the position stays).
    void relayout(int width);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    std::set<std::string> selected;   // chips that are on
    std::set<std::string> available;  // tags found among the current results
    std::function<void()> onChange;
    std::vector<std::string> moods;
    std::vector<std::string> keywords;
    std::vector<Box> chips;
    std::vector<Box> labels;
    std::string hover;

private:
    const Box* chipAt(juce::Point<int> p) const;
};

} // namespace orrery::ui
