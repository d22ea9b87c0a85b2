#pragma once
// The result list of the BROWSER page: one row per listed patch, and the column header above the
// list. A row shows the name, category, library and the stars of its patch; a click loads the
// patch (exactly once), a click on the stars rates it in place, a right-click opens the row menu.
// The header's titles pick the sort order. Both lay out their texts from the page's column
// positions, so they line up. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui {

class BrowserPage;

class PatchRow : public juce::Component {
public:
    PatchRow(BrowserPage& page, int row, bool selected);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    int row = -1;
    bool selected = false;
    BrowserPage& page;
    int hoverStar = -1;

private:
    // The star (1..5) under x, -1 outside the stars.
    int starAt(int x) const;
};

class ListHeader : public juce::Component {
public:
    explicit ListHeader(BrowserPage& page);

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    BrowserPage& page;
};

} // namespace orrery::ui
