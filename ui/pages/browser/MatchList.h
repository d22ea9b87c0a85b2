#pragma once
// The "Find Similar" list of the BROWSER page: library patches nearest first, the one loaded in the
// edited part highlighted. Picking a row (click or Return) hands its library index to the page.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orrery::ui {

struct UiContext;

class MatchList : public juce::Component, public juce::ListBoxModel {
public:
    explicit MatchList(UiContext& context);

    // Replaces the matches and shows them.
    void setMatches(std::vector<int> libraryIndices);

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    void returnKeyPressed(int row) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    std::function<void(int)> onPick;  // receives a library index
    UiContext& ctx;
    juce::ListBox list;
    std::vector<int> matches;

private:
    void pick(int row);
};

} // namespace orrery::ui
