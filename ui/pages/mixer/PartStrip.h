#pragma once
// The channel strip of one part on the MIXER page: the PART button (selects the edited part), the
// patch name (opens the browser for the part), MIDI channel, output, transpose, pan, four aux
// sends, the volume fader with its meter, mute, solo and the voice count.
#include "ui/pages/mixer/ParamFader.h"
#include "ui/pages/mixer/StereoMeter.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

#include <array>
#include <memory>

namespace orrery::ui {

// The patch name and category of a part; a press makes the part the edited one and shows the
// browser.
class NameButton : public juce::Component, public juce::SettableTooltipClient {
public:
    NameButton(UiContext& ctx, int part);

    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    UiContext& ctx;
    const int part;
};

class PartStrip : public juce::Component {
public:
    PartStrip(UiContext& ctx, int part);

    void resized() override;
    void paint(juce::Graphics&) override;

    UiContext& ctx;
    const int part;
    NameButton nameButton;
    std::unique_ptr<TabButton> partButton;
    std::unique_ptr<ChoiceBox> midiChannelBox;
    std::unique_ptr<ChoiceBox> outputBox;
    std::unique_ptr<ValueBox> transposeBox;
    std::unique_ptr<Knob> panKnob;
    std::array<std::unique_ptr<Knob>, 4> sendKnobs;
    std::unique_ptr<ParamFader> fader;
    std::unique_ptr<Toggle> muteToggle;
    std::unique_ptr<Toggle> soloToggle;
    StereoMeter meter;
    juce::Rectangle<int> auxLabelArea, voicesArea;
    int voices = -1;  // the count last shown
};

// Makes `part` the edited part and refreshes every page, unless it already is.
void selectEditedPart(UiContext& ctx, int part);

} // namespace orrery::ui
