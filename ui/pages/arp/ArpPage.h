#pragma once
// The ARP page of the edited part: the arpeggiator's settings ("Arpeggiator" panel), a row of
// pattern actions (factory and user patterns, save, load, Randomize, Clear, Groove Match from
// a MIDI file, MIDI CAPTURE) and the 32-step editor ("Pattern" panel), whose running step the
// page animates from what the engine publishes.
//
// In:   the edited part's arpeggiator parameters and its published step, on-state and voice
//       count; pattern and MIDI files the user chooses.
// Out:  parameter writes through EditorPort::uiSetParam; pattern files, rendered MIDI
//       files; messages through the context.
// Threads: message thread. Menu and file-chooser answers arrive later and do nothing once the
//       page is gone.
#include "ui/pagekit/ActionButton.h"
#include "ui/pages/arp/CaptureButton.h"
#include "ui/pages/arp/StepEditor.h"
#include "ui/shell/Dialogs.h"
#include "ui/shell/Page.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

#include <functional>
#include <memory>
#include <vector>

namespace orrery::ui {

class ArpPage : public Page {
public:
    explicit ArpPage(UiContext& context);
    ~ArpPage() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void refresh() override;
    void tick() override;

    // The pattern menu: factory patterns by category, the user's pattern files, the folder.
    void showPresetMenu();
    // What a pattern menu item does (0 and unknown items nothing), for the part shown now or the
    // part `named` (the part shown as the menu opened), while it plays what it played then.
    void presetChosen(int result);
    void presetChosen(int result, const Named& named, const juce::String& during);
    void applyFactoryPattern(int row);
    void applyFactoryPattern(int row, const Named& named, const juce::String& during);
    void savePattern();
    void loadPattern();
    // Reads a pattern file into the edited part (or the part `named`, as above), or says it is
    // not one.
    void loadPatternFile(const juce::File& file);
    void loadPatternFile(const juce::File& file, const Named& named, const juce::String& during);
    // The part shown, bound as a question is asked (UiContext::namePart).
    Named namePartShown();
    void loadGroove();
    void randomize();
    void clear();

    // The summary and status texts as painted.
    juce::String summaryText() const;
    juce::String statusText() const;
    juce::Colour statusColour() const;

    StepEditor stepEditor;
    std::unique_ptr<Toggle> onToggle, latchToggle, retrigToggle;
    std::vector<std::unique_ptr<ChoiceBox>> choiceBoxes;  // Mode, Rate, Speed, Chord, Velocity, Groove
    std::vector<std::unique_ptr<ValueBox>> valueBoxes;    // Octaves, Length, Inversion
    std::vector<std::unique_ptr<Knob>> knobs;             // Gate, Swing, Humanize, Dynamics, Strum, Groove Amt
    std::unique_ptr<pagekit::ActionButton> patternsButton, saveButton, loadButton, randomizeButton, clearButton, grooveButton;
    std::unique_ptr<CaptureButton> captureButton;
    std::unique_ptr<FileChooserWindow> fileChooser;  // the chooser open now, when the page opened it
    juce::Array<juce::File> userPatterns;            // as the last pattern menu listed them
    juce::Rectangle<int> arpPanel, patternPanel, statusLine, summaryLine;
    juce::String patternName;
    bool running = false;

    // The random source of one Randomize; a randomly seeded generator unless replaced (tests).
    std::function<juce::Random()> makeRandom = [] { return juce::Random(); };

private:
    int editedPart() const;
    int arpIndex(int a) const;
    float arpValue(int a) const;
    void writeArp(int a, float v) const;
    void post(const juce::String& text) const;
    void savePatternTo(const juce::File& chosen, const Named& named, std::shared_ptr<const juce::XmlElement> opened);
    // Writes the pattern of the part `named` names to the file (replacing it) and names the pattern
    // after it; `opened` (the pattern as the chooser opened) when another load replaced that part.
    void writePatternFile(const juce::File& file, const Named& named, const juce::XmlElement* opened);
    // A file chooser: the editor's (whose stand-ins answer in tests) when the page sits in one,
    // else the page's own. The answer runs only while the page exists.
    void chooseFile(const Dialogs::FileRequest& request, Answer<juce::File> answer);
    void reveal(const juce::File& folder);
};

} // namespace orrery::ui
