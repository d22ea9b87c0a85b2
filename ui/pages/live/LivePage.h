#pragma once
// The LIVE page: the multi as a performance view. One large row per part with its patch name; a
// click on a row focuses that part (the "Focus Part" parameter and the part the editor edits),
// and each row carries the part's arpeggiator latch, mute, solo and volume. At the top: the
// "FOCUS MODE" switch (only the focused part then receives MIDI; the engine does the routing)
// and STOP ALL, which sends All Notes Off on every MIDI channel.
#include "ui/pagekit/ActionButton.h"
#include "ui/shell/Page.h"
#include "ui/widgets/ParamSlider.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"

#include <array>
#include <memory>
#include <string>

namespace orrery::ui {

class LivePage : public Page {
public:
    explicit LivePage(UiContext& ctx);

    void paint(juce::Graphics&) override;
    void resized() override;
    void tick() override;

    // Focuses part n: "Focus Part" = n, the edited part = n, then every page follows.
    void focusPart(int n);
    // All Notes Off (controller 123, value 0) on channels 1 to 16, through the editor's MIDI.
    void stopAll();

    struct Row {
        std::unique_ptr<TabButton> focus;
        std::unique_ptr<Toggle> latch;
        std::unique_ptr<Toggle> mute;
        std::unique_ptr<Toggle> solo;
        std::unique_ptr<ParamSlider> volume;
    };

    Toggle focusModeToggle;
    pagekit::ActionButton stopAllButton;
    std::array<Row, 8> rows;

private:
    // The integer part of "Focus Part", or -1 without a processor.
    int focusedPart() const;

    // What the rows showed at the last tick.
    int shownFocus = -2;
    std::array<std::string, 8> shownNames;
};

} // namespace orrery::ui
