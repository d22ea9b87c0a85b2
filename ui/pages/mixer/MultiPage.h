#pragma once
// The MIXER page, the multi's mixing desk: a channel strip per part, the four multi Aux returns
// with buttons that open their racks on the FX page, the master fader and meter, split and focus
// modes with the focus part buttons, the multi and part actions, and the Key Ranges panel (each
// part's velocity range and mod-wheel crossfade beside the key-range editor).
//
// Two parts must not be confused here: the edited part (which part-level pages follow; set by
// the PART and name buttons, the part rows and the key-range editor) and the "Focus Part"
// parameter, which only matters in focus mode.
#include "engine/patch/PatchData.h"
#include "ui/chooser/FileChooserWindow.h"
#include "ui/pages/mixer/KeyRangeEditor.h"
#include "ui/pages/mixer/MiniValue.h"
#include "ui/pages/mixer/PartStrip.h"
#include "ui/pagekit/ActionButton.h"
#include "ui/shell/Page.h"

#include <array>
#include <memory>

namespace orrery::ui {

class MultiPage : public Page {
public:
    explicit MultiPage(UiContext& ctx);
    ~MultiPage() override;

    void refresh() override;
    void tick() override;
    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;

    // Brings the focus buttons and the focus-mode display up to date.
    void updateLiveButtons();

    // The multi and part actions.
    void initMulti();
    void saveMulti();
    void loadMulti();
    void copyPart();
    void pastePart();

    // The effect chain of a multi rack (0..3 Aux 1..4, 4 Master) as "Name > Name", or `whenEmpty`.
    juce::String chainText(int multiRack, const juce::String& whenEmpty) const;
    // The status text of the Split / Focus panel.
    juce::String statusText() const;

    std::array<std::unique_ptr<PartStrip>, 8> strips;
    std::array<std::unique_ptr<Knob>, 4> returnKnobs;
    std::array<std::unique_ptr<pagekit::ActionButton>, 4> editFxButtons;
    std::unique_ptr<ParamFader> masterFader;
    StereoMeter masterMeter;
    pagekit::ActionButton editMasterFxButton;
    pagekit::ActionButton initMultiButton, saveMultiButton, loadMultiButton, copyPartButton, pastePartButton;
    std::unique_ptr<Toggle> splitToggle, focusToggle;
    std::array<std::unique_ptr<TabButton>, 8> focusButtons;
    std::array<std::unique_ptr<MiniValue>, 8> velLoBoxes, velHiBoxes, fadeLoBoxes, fadeHiBoxes;
    KeyRangeEditor keyRanges;
    juce::Rectangle<int> auxPanelArea, masterPanelArea, splitPanelArea, keysPanelArea;
    juce::Rectangle<int> masterChainArea, focusLabelArea, statusArea;
    std::array<juce::Rectangle<int>, 4> headerAreas;
    std::array<juce::Rectangle<int>, 4> auxLabelAreas;
    std::array<juce::Rectangle<int>, 8> partRowAreas;
    std::unique_ptr<PatchData> clipboard;
    std::unique_ptr<FileChooserWindow> chooser;
    int tickCount = 0;
    bool focusModeShown = false;

private:
    void openFxRack(int rack);
    void chooseFile(const juce::String& title, const juce::File& initial, bool save,
                    std::function<void(const juce::File&)> answer);
};

} // namespace orrery::ui
