#pragma once
// The side panel at the left edge of the editor (300 x 860 units). On the part pages a compact
// patch browser for the edited part: library and category filters, three list modes (Browse,
// Search, Match), the list of library patches, buttons to step through it, load a random row,
// revert, audition, open the BROWSER page, set the patch lock and make variations. On the four
// multi pages the same list shows the saved multi files, each with the folder it lies in, and a
// click loads a multi. Patch rows of one name show where each patch lies.
//
// The panel keeps no copy of library data: rows hold library indices (or multi files) and
// whether another row has their name, and read the library whenever they paint or load. Its
// mode, sort order, search text and filters last as long as the editor. Message thread only.
//
// The highlight follows the edited part: every rebuild of the list (the editor's refresh after
// any change of the library or of the part's patch, a page change, a filter, a search) selects
// the row of the patch the part plays (the multi on multi pages), or none when it is not listed,
// so Next, Previous and the list's arrow keys step from it. The lock button is lit while any flag
// of the processor's patch lock is set, wherever it was set, checked on every tick.
#include "ui/shell/OrreryEditor.h"
#include "ui/shell/bars/IconButton.h"
#include "ui/widgets/TabButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orrery {
class EditorPort;
}

namespace orrery::ui {

class OrreryEditor;
struct UiContext;

class PatchPanel : public juce::Component, public juce::ListBoxModel, private juce::Timer {
public:
    static constexpr int kSearchDelayMs = 200;
    static constexpr int kMatchCount = 40;

    PatchPanel(UiContext& context, OrreryEditor& editor);
    ~PatchPanel() override;

    void rebuildCategories();
    void runQuery();
    // The delay a search waits out after the last edit of its text (kSearchDelayMs, restarted by
    // every edit), 0 when no search waits.
    int pendingSearchDelayMs() const { return isTimerRunning() ? getTimerInterval() : 0; }
    void loadRow(int row);
    // Moves the selection by delta (-1 or +1), wrapping around, and loads that row.
    void step(int delta);
    void randomRow();
    // The edited part back to the saved patch its record came from; when the part plays something
    // else once the file is read (a state a host restored, a program), nothing changes and the
    // status line says so.
    void revert();
    void audition();
    void setMode(int newMode);
    void sortMenu();
    // The patch lock menu and the variations menu (PatchPanelMenus.cpp).
    void lockMenu();
    void mutateMenu();
    void lockChosen(int id, const SoundLock& shown);
    // Lights the lock button while any flag of the processor's patch lock is set (repainting it
    // only when that changes).
    void showLock();
    // The editor's 30 Hz tick: the lock button follows locks set elsewhere (the BROWSER page, a
    // restored session).
    void tick() { showLock(); }
    // The variations menu's answer, for the part shown when it opened (OrreryEditor::NamedPart): a
    // history entry goes into that part, a new variation is made of it, only while it still plays
    // what it played then; else nothing changes and the status line says so.
    void variationChosen(int id, const OrreryEditor::NamedPart& named);
    // Makes a variation of the edited part (or the part a menu named) at a strength's amount with
    // a given seed; false (with a status message) when its file could not be written or the named
    // part was replaced, and then nothing changes.
    bool makeVariation(int strength, unsigned seed);
    bool makeVariation(int strength, unsigned seed, const OrreryEditor::NamedPart& named);

    bool onMultiPage() const;
    // The browser button opens BROWSER and, pressed again there, leaves it for the part page it
    // was entered from; it is lit while BROWSER shows. followPage is called on every page change.
    void browserPressed();
    void followPage();
    // The text the art card shows, and the rows' texts.
    juce::String cardText() const;
    juce::String rowText(int row) const;
    // What tells a row apart from others of its name, drawn right of it. A multi row: the folder
    // its file lies in below the multi folder ("Live", "Live/Old"), then the file's extension when
    // it is not spelled ".orrmulti" ("Live  .ORRMULTI"); empty for a file at the top spelled so.
    // A patch row whose name another row of the list has: a factory patch's library and category
    // ("Factory / Leads"); a user file's folder below the patch folder ("Keys"), with the extension
    // spelled otherwise as for multis, or the file's path when its name is not the patch's
    // ("Keys/Lead copy.orrpatch"). Empty for a patch whose name no other row has: most rows read
    // by their name alone.
    juce::String rowPlace(int row) const;

    void paint(juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    void returnKeyPressed(int row) override;

    UiContext& context;
    OrreryEditor& editor;
    juce::ComboBox directoryBox;
    juce::ComboBox categoryBox;
    TabButton browseTab;
    TabButton searchTab;
    TabButton matchTab;
    juce::TextEditor searchField;
    juce::ListBox list;
    juce::TextButton sortButton;
    juce::TextButton varyButton;
    IconButton randomButton;
    IconButton lockButton;
    IconButton nextButton;
    IconButton previousButton;
    IconButton revertButton;
    IconButton auditionButton;
    IconButton browserButton;
    juce::Rectangle<int> cardRect;
    std::vector<int> rows;
    std::vector<bool> nameShared;          // for each of rows: another row has its name
    juce::Array<juce::File> patchFolders;  // the user patch folders, current first
    juce::Array<juce::File> multiFiles;
    juce::StringArray multiPlaces;  // rowPlace of each of multiFiles
    int mode = 0;      // 0 Browse, 1 Search, 2 Match
    int sortMode = 0;  // 0 Name, 1 Category, 2 Rating, 3 Library
    // Library index of the edited part's patch at the last rebuild of the list, -1 when its record
    // is no library entry.
    int currentEntry = -1;

private:
    void timerCallback() override { runQuery(); }
    void selectAndLoad(int row);
    // Selects the row of the part's patch (or the multi's), or none when it is not listed; the
    // list scrolls to it only when it is another patch than at the last rebuild.
    void showCurrent();
    // The row of the part's patch (or the multi's), -1 when it is not listed.
    int currentRow() const;
    // What showCurrent last selected, so a rebuild of the same list does not scroll.
    juce::String shownCurrent;
    // What the multi list last said it left out, so every rebuild of the same list does not say
    // it again.
    juce::String shownSkipped;
    EditorPort& processor() const;
};

} // namespace orrery::ui
