#pragma once
// "MIDI CAPTURE" of the ARP page: a drag of the button renders the edited part's pattern into a
// MIDI file and drags that file into the host; a click just writes the file. Either way the
// result goes to the status line.
#include "ui/context/UiContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

class CaptureButton : public juce::Component, public juce::SettableTooltipClient {
public:
    explicit CaptureButton(UiContext& context);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    UiContext& ctx;
    bool dragged = false;  // this press has rendered and dragged its file
    // Starts the drag of the written file out of the editor; the framework's external file drag
    // unless replaced (tests, where no window system takes the drag).
    std::function<void(const juce::File&)> startExternalDrag;

private:
    void post(const juce::String& text) const;
};

} // namespace orrery::ui
