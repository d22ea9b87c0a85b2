#pragma once
// The SYSTEM page: four panels side by side.
//  - "Global": master tuning, the velocity response and its curve, MPE and its bend range, the
//    voice limit;
//  - "Interface & Library": editor zoom, the user and captures folders, library statistics, the
//    version line and the processing load;
//  - "MIDI Learn / Hardware": hardware controller profiles, the learned controllers with their
//    channel and range, the learn banner, and the warning about mapped controllers the
//    instrument itself listens to;
//  - "Host Automation": the 64 automation slots.
//
// The MIDI-learn table is handed to the audio thread whole (LearnTable.h says how). The page keeps
// a copy of the active entries that its rows edit in place; every edit is written back at once,
// and the table is re-read three times a second (not while a row is being dragged), so
// controllers learned meanwhile appear as rows.
#include "ui/pages/system/AutomationList.h"
#include "ui/pages/system/HardwareProfiles.h"
#include "ui/pages/system/MappingRow.h"
#include "ui/pagekit/ActionButton.h"
#include "ui/pagekit/MenuComboBox.h"
#include "ui/shell/Page.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orrery::ui {

// The velocity response: output level against played velocity for the current "Velocity Curve".
class VelocityCurveView : public juce::Component {
public:
    explicit VelocityCurveView(UiContext& ctx);
    void paint(juce::Graphics&) override;
    // The curve's exponent for a curve amount c: 2^(-1.5 c).
    static float exponentFor(float curve);
    UiContext& ctx;
};

class SystemPage : public Page {
public:
    explicit SystemPage(UiContext& ctx);
    ~SystemPage() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void refresh() override;
    void tick() override;

    // ---- MIDI learn ---------------------------------------------------------------------------
    // Re-reads the table; rebuilds the rows when it differs from the copy (always when forced).
    void syncMappings(bool force);
    // Writes the copy back to the table (after every edit of a row).
    void commitMappings();
    // True while a row's drag still edits the mapping its press named: the tick leaves the rows
    // as they are meanwhile.
    bool rowDragged() const;
    // Writes the table without mapping i; the rows are rebuilt on the next turn of the message loop.
    void removeMapping(int i);
    void clearMappings();
    void cancelLearn();

    // ---- hardware profiles and warnings -------------------------------------------------------
    // The selected profile, or null.
    const Profile* selectedProfile() const;
    void applyProfile();
    // What the result text and the status line say of the profile applied last, kept in step with
    // its outcome where it applied: the count and the mappings it replaced there
    // (EditorPort::profileMapped, profileReplaced).
    struct ShownProfile {
        std::uint64_t id = 0;
        int mapped = 0, controls = 0;
        juce::String name, part;
        bool mpe = false;
        std::vector<LearnEntry> replaced;
    };
    ShownProfile shownProfile;
    juce::String profileMessage() const;
    void followProfileOutcome();
    void updateProfileWarning();
    void updateCcStopWarning();

    // ---- interface & library ------------------------------------------------------------------
    void zoomTo(float scale);
    void updateZoomSelection();
    void revealUserFolder();
    void revealCapturesFolder();
    void rescanLibrary();
    juce::String loadText() const;
    // The version line's left text: the product and its version ("Tessella 1.0.3").
    juce::String versionText() const;

    Knob masterTuneKnob;
    Knob velCurveKnob;
    ValueBox maxVoicesBox;
    ValueBox mpeBendBox;
    Toggle mpeToggle;
    VelocityCurveView velocityView;
    pagekit::MenuComboBox profileBox;
    juce::Label profileWarning;
    juce::TextEditor ccStopWarning;
    juce::TextEditor profileResult;
    pagekit::ActionButton applyProfileButton;
    pagekit::ActionButton clearMappingsButton;
    pagekit::ActionButton cancelLearnButton;
    juce::Viewport mappingViewport;
    juce::Component mappingList;
    std::vector<std::unique_ptr<MappingRow>> mappingRows;
    std::vector<LearnEntry> mappings;
    LearnLayout syncedTable;  // the table as the copy was last read or written
    AutomationList automationList;
    pagekit::ActionButton clearAutomationButton;
    std::uint64_t slotHash = 0;
    std::vector<std::unique_ptr<TabButton>> zoomButtons;
    std::vector<float> zoomScales;
    pagekit::ActionButton revealUserButton;
    pagekit::ActionButton revealCapturesButton;
    pagekit::ActionButton rescanButton;

    juce::Rectangle<int> globalPanel, interfacePanel, midiPanel, automationPanel;
    juce::Rectangle<int> mpeTextArea, velocityLabelArea;
    juce::Rectangle<int> zoomLabelArea, userLabelArea, userPathArea, capturesLabelArea, capturesPathArea,
        libraryLabelArea, statsArea, versionArea, cpuArea;
    juce::Rectangle<int> profileLabelArea, profilePreviewArea, learnedLabelArea, listHeaderArea, learnNoteArea;
    juce::Rectangle<int> automationNoteArea;

    juce::String userPath, capturesPath;  // read when the page is built and refreshed, not while painting
    int tickCount = 0;
    int lastLearnIndex = -2;
    float cpuSmoothed = 0.0f;
    juce::String shownLoad;  // the load text at the last repaint of cpuArea

private:
    void layoutGlobal();
    void layoutInterface();
    void layoutMidi();
    void layoutMappingRows();
    void paintProfilePreview(juce::Graphics&) const;
    void paintLearnList(juce::Graphics&) const;
    void paintInterface(juce::Graphics&) const;
    void onProfileChanged();
    void readFolders();
    int editedPart() const;

    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

std::unique_ptr<Page> createSystemPage(UiContext& ctx);

} // namespace orrery::ui
