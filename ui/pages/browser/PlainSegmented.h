#pragma once
// A row of segments bound to a plain index rather than a parameter (the browser's sort order):
// a press selects the segment under the mouse and runs the change callback. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

class PlainSegmented : public juce::Component {
public:
    explicit PlainSegmented(juce::StringArray labels);

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    int selected = 0;
    std::function<void()> onChange;
    const juce::StringArray items;
};

} // namespace orrery::ui
