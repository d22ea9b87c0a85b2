#pragma once
// The band under the header bar (1100 x 128 units): the wordmark, a subtitle and an ornament, the
// edited part's patch name in a box with previous / next arrows and an info button, and the page
// tabs: nine part-level tabs, or four multi-level tabs on the multi pages; SYSTEM, HELP and
// BROWSER show a page title instead. The part tabs' underlines tell which layers, effect slots,
// the Vortex and the arpeggiator of the edited part are on.
//
// Its tick, 5 times a second on the editor's tick, follows the underlines and repaints the
// patch-name box when the name has changed. Message thread only.
#include "ui/shell/bars/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace orrery {
struct PatchData;
}

namespace orrery::ui {

class OrreryEditor;
struct UiContext;

// One page tab of the band.
class BandTab : public juce::Component {
public:
    BandTab();

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

    bool current = false;
    juce::Colour underline { 0x00000000 };  // alpha 0: no underline
    juce::String caption;
    std::function<void()> onClick;
};

class BrandBand : public juce::Component {
public:
    static constexpr juce::uint32 kLayerOnColour = 0xff3fd0a0;

    BrandBand(UiContext& context, OrreryEditor& editor);

    // Tab rows, current tab and title for the page shown.
    void update(const juce::String& page);
    // Underline colours from the edited part's switches.
    void updateUnderlines();
    // The underlines, and the patch-name box when the name has changed; 5 times a second.
    void tick();

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

    // The patch information text of the edited part's record.
    juce::String infoText() const;

    std::function<void(int)> onStep;  // -1 previous, +1 next patch
    UiContext& context;
    OrreryEditor& editor;
    IconButton infoButton;
    std::array<std::unique_ptr<BandTab>, 9> partTabs;
    std::array<std::unique_ptr<BandTab>, 4> multiTabs;
    juce::Rectangle<int> patchBox;
    juce::String title;

private:
    void showInfo();
    juce::Path wordmark() const;
    const PatchData& editedRecord() const;

    std::string shownName;  // the patch name at the last update or tick
};

} // namespace orrery::ui
