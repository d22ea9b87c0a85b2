#pragma once
// The look of the alert windows of both plug-ins' editors and standalone programs (the About box,
// questions, prompts, what a load or save could not do): the whole window painted in the editor's
// palette, the icon whole inside it at the top left, level with the title, and the text clear of
// it. The framework's own draws its icon larger than the window's top and over the title.
//
// The instrument's look-and-feel and Tessella FX Rack's derive from it; each editor installs its
// look as the default look-and-feel, so the alerts, which are windows of their own, take it.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui {

class AlertLook : public juce::LookAndFeel_V4 {
public:
    AlertLook();

    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
};

} // namespace orrery::ui
