#pragma once
// The strip that names what a layer (or one of its extra morph zones) plays and lets the user
// choose it: a caption, the name, and two step arrows at the right end.
//
// Zone 0 of a wavetable layer chooses the wave (the layer's wave-index parameter): the arrows step
// through all waves with wrap-around and a click opens the wave menu. Zone 0 of a sample layer,
// and zones 1 to 3 always, choose a sample source: the arrows step through the library with
// wrap-around (a zone without a source steps to the first), a click opens the source menu (the
// sources by category, then "Import Audio File...", "Import Multisample Folder..." and
// "Clear Source"). The part is always the edited part; a menu's answer acts on the part that was
// edited when it opened, even if the user has switched parts since.
//
// Shared by the LAYER pages (zone 0 above the wave view, zones 1..3 in the morph section) and the
// MAIN page. Construct with the context, the layer (0..3) and the zone (0..3); it keeps no state
// of its own and paints what the parameters and the source table hold.
#include "ui/context/Named.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orrery::ui {

struct UiContext;

class SourceSelector : public juce::Component {
public:
    SourceSelector(UiContext& ctx, int layer, int zone);

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;

    // The file chooser an import item opens. Left empty, the framework's chooser; a stand-in gets
    // the same request and answers with the chosen file or folder (an empty File when cancelled).
    struct ImportRequest {
        juce::String title;
        juce::File initial;     // the folder it opens in
        juce::String patterns;  // empty for a folder
        bool folder = false;    // choose one folder instead of one file
    };
    using ImportAnswer = std::function<void(const juce::File&)>;
    std::function<void(const ImportRequest&, ImportAnswer)> chooseImport;

    // Called after every choice the selector makes (an arrow step, a menu answer, a finished
    // import, "Clear Source"), once the choice is in the table: the page repaints the wave view of
    // the same layer with it, so the picture changes with the name.
    std::function<void()> onChoice;

    // True when the selector chooses sample sources, false when it chooses the wave.
    bool choosesSources() const;
    // The caption ("SOURCE", "WAVEFORM", "ZONE 2".."ZONE 4") and the name it shows now.
    juce::String caption() const;
    juce::String nameText() const;

    // One arrow step: -1 up (previous), +1 down (next).
    void step(int direction);
    // Opens the wave or source menu.
    void openMenu();
    // What a source-menu answer does, for the part that was edited when the menu opened.
    void applySourceMenuResult(int result, const Named& named, const juce::String& during);

    UiContext& ctx;
    const int layer;
    const int zone;

private:
    // Shows a choice just made: the selector's own name, and whoever follows it.
    void chose();
    void openImportChooser(bool folder, const Named& named);
    void importChosen(const juce::File& chosen, bool folder, const Named& named, const juce::String& during);
};

} // namespace orrery::ui
