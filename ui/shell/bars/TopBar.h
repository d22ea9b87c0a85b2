#pragma once
// The header bar across the top of the editor, right of the side panel (1100 x 54 units): the
// utility and zoom menus, the keyboard switch, the capture button, HW, one button per part, MULTI,
// SYSTEM, the master volume, the current multi's name with arrows that step through the saved
// multis, the active performance modes and the OUT / CPU / VOICES readout.
//
// Reads the processor at every paint. Its tick, 15 times a second on the editor's tick, compares
// what the bar shows with what it showed last and repaints only what changed: the readout alone,
// the master fader, the keyboard button, or the whole bar for a new multi name or mode flags.
// Message thread only.
#include "ui/shell/bars/IconButton.h"
#include "ui/widgets/ParamSlider.h"
#include "ui/widgets/TabButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace orrery::ui {

class OrreryEditor;
struct UiContext;

class TopBar : public juce::Component {
public:
    static constexpr std::array<float, 6> kZooms = { 0.75f, 0.9f, 1.0f, 1.15f, 1.3f, 1.5f };

    TopBar(UiContext& context, OrreryEditor& editor);

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

    // Part, MULTI and SYSTEM highlights for the page shown.
    void setModeHighlight(const juce::String& page);
    void zoomMenu();
    // Writes the last minute of audio and MIDI into a new capture folder and reports it.
    void exportCapture();
    // Loads the saved multi file before (-1) or after (+1) the loaded one's, in path order,
    // wrapping around; after that file was deleted or renamed, the one before or after where it
    // stood. A file that cannot be loaded is reported and stepped past by the next press.
    void stepMulti(int step);
    // The keyboard button's state and repaints of what changed; 15 times a second.
    void tick();

    // The texts the bar paints, and where the OUT / CPU / VOICES readout goes.
    juce::String modeText() const;
    static juce::Font modeFont();
    juce::String readoutText() const;
    static juce::String readoutText(float peakLeft, float peakRight, float cpuLoad, int voices);
    juce::Rectangle<int> readoutArea() const;

    UiContext& context;
    OrreryEditor& editor;
    IconButton menuButton;
    IconButton zoomButton;
    IconButton keyboardButton;
    IconButton captureButton;
    juce::TextButton hardwareButton;
    std::array<std::unique_ptr<TabButton>, 8> partButtons;
    TabButton multiButton;
    TabButton systemButton;
    ParamSlider masterSlider;
    juce::Rectangle<int> multiBox;
    // Where the active modes read: over the master slider, right-aligned like the readout under
    // it, clear of every control.
    juce::Rectangle<int> modeArea;
    // Where the multi's name reads: the box without the arrow column, so a long name ends in an
    // ellipsis before the arrows (and stays centred in the box).
    juce::Rectangle<int> nameArea;

private:
    // What the bar showed at the last tick.
    struct Shown {
        bool keyboard = false;
        juce::String modes, multiName, readout;
        float master = 0.0f;
    };


    // Part button `part`: makes it the edited part, showing MAIN from the pages that show no
    // part's sound and keeping the page otherwise; on BROWSER the lit button leaves BROWSER.
    void selectPart(int part);

    Shown shown;
    // The multi loaded: its name and the file it came from (empty when unknown).
    struct Loaded {
        juce::String name;
        juce::File file;
        bool operator==(const Loaded&) const = default;
    };
    // The file the last step could not load, and the multi that was loaded then: while that multi
    // stays loaded, the next step goes on from the file.
    struct Refused {
        juce::File file;
        Loaded loaded;
    };
    Refused refused;
};

} // namespace orrery::ui
