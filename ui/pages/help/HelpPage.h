#pragma once
// The HELP page: the reference guide. A searchable list of topics on the left, the selected
// topic's text on the right. Every word typed must occur somewhere in a topic's category, title
// or text (in any order and letter case) for the topic to be listed.
#include "ui/shell/Page.h"

#include <vector>

namespace orrery::ui {

class HelpPage : public Page, public juce::ListBoxModel {
public:
    explicit HelpPage(UiContext& ctx);
    ~HelpPage() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged(int lastRowSelected) override;

    // Recomputes the listed topics, the text shown and the selection from the search text.
    void filter();

    juce::TextEditor searchBox;
    juce::TextEditor bodyBox;
    juce::ListBox topicList;
    std::vector<int> visible;  // topic rows matching the search, in table order
    int selected = -1;         // the topic shown, -1 for none
    juce::Rectangle<int> listPanel, bodyPanel;
};

} // namespace orrery::ui
