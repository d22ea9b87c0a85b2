#pragma once
// The BROWSER page: the full-size patch browser.
//
// Left, the library as a directory tree (libraries, categories, sub-categories with their patch
// counts) and the attribute chips (mood and keyword tags). Middle, a banner for the library being
// browsed with the number of listed patches, the search box with the sort order and the
// FAVORITES / SHOW HIDDEN switches, and the result list. Right, the information panel of the patch
// loaded in the edited part (rating stars, HIDE/UNHIDE), "Find Similar" and the patch lock.
//
// Every change of a filter control re-runs the library query at once and refills the list; a
// query never loads anything. Selecting a row (click, arrow keys, Return) loads that patch into
// the edited part under the patch lock, once; one message-loop turn later every page refreshes.
// The page keeps library indices only, and reads the library whenever it paints or loads.
// Message thread only.
#include "ui/pages/browser/DirItem.h"
#include "ui/pages/browser/FlagToggle.h"
#include "ui/pages/browser/LibraryBanner.h"
#include "ui/pages/browser/MatchList.h"
#include "ui/pages/browser/PatchRow.h"
#include "ui/pages/browser/PlainSegmented.h"
#include "ui/pages/browser/Stars.h"
#include "ui/pages/browser/TagCloud.h"
#include "ui/pagekit/ActionButton.h"
#include "ui/shell/Page.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orrery {
class EditorPort;
class PatchLibrary;
struct PatchData;
}

namespace orrery::ui {

class BrowserPage : public Page, public juce::ListBoxModel, public juce::KeyListener {
public:
    explicit BrowserPage(UiContext& context);
    ~BrowserPage() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void refresh() override;
    // The patch lock toggles follow the processor's lock flags, wherever they were set (the side
    // panel's lock menu, a restored session): a toggle repaints only when its flag changed.
    void tick() override;

    // The result list's model: one PatchRow per visible row.
    int getNumRows() override;
    void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow(int row, bool isSelected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void returnKeyPressed(int lastRowSelected) override;
    // Keys of the search box, offered before the box handles them: Up and Down move the list's
    // selection and load.
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

    // Refills the result list from the controls; keeps the loaded patch's row selected.
    void runQuery();
    // Rebuilds the directory tree and the tag lists when forced or when the library changed,
    // keeping the tree's openness, scroll position and selection.
    void rebuildDirectory(bool force);
    // Library patch into the edited part under the patch lock; the caller selects its row.
    void load(int libraryIndex);
    // The same into the part a row menu named, while it still plays the load it played when the
    // menu opened (UiContext::loadOn); else nothing changes and the status line says so.
    void loadIntoNamedPart(int libraryIndex, const Named& named);
    // True when the patch is the one recorded as loaded in the edited part.
    bool isLoaded(const PatchData& patch) const;
    // Library index of the patch loaded in the edited part, -1 when the record matches none.
    int infoIndex() const;
    void updateInfoButtons();
    void showRowMenu(int row);
    // "CLEAR": directory, chips, search text and favourites back to "everything".
    void clearFilters();
    void toggleHidden();
    // A rating or hidden flag set for a library entry; when "Browser.xml" cannot keep it, the
    // status line says so (the library holds it until Tessella closes).
    void rate(int libraryIndex, int count);
    void hide(int libraryIndex, bool hidden);
    void findSimilar();
    void unlockAll();

    // The library index shown at a row, -1 outside the list.
    int indexAt(int row) const;
    EditorPort& processor() const;
    PatchLibrary& library() const;
    const PatchData& record() const;

    // Result list columns in row coordinates: name, category, library, rating, end.
    int nameX = 0, categoryX = 0, libraryX = 0, ratingX = 0, endX = 0;
    std::vector<int> rows;
    PlainSegmented sortSelector { juce::StringArray { "NAME", "CATEGORY", "RATING", "LIBRARY" } };
    juce::ListBox resultList;
    juce::TreeView tree;
    std::unique_ptr<DirItem> treeRoot;
    DirFilter dirFilter;
    std::uint64_t treeSignature = ~std::uint64_t { 0 };
    int treeBuilds = 0;  // how often the tree was built: a rebuild gives new items even at old addresses
    bool treeRebuilding = false;
    TagCloud tagCloud;
    juce::Viewport tagViewport;
    pagekit::ActionButton clearButton;
    juce::TextEditor searchBox;
    bool favouritesOnly = false;
    bool showHidden = false;
    std::unique_ptr<FlagToggle> favouritesToggle;
    std::unique_ptr<FlagToggle> hiddenToggle;
    ListHeader listHeader { *this };
    bool suppressLoad = false;
    StarRating stars;
    pagekit::ActionButton hideButton;
    pagekit::ActionButton findButton;
    pagekit::ActionButton unlockButton;
    MatchList matchList;
    juce::OwnedArray<FlagToggle> lockToggles;

    juce::Rectangle<int> directoryPanel, attributesPanel, bannerPanel, searchPanel, listPanel;
    juce::Rectangle<int> infoPanel, similarPanel, lockPanel, infoText, sortLabel, lockText;
    BannerCache banner;

private:
    void directoryChosen(const DirFilter& filter);
    // Lays the tree's items out now, at a vertical scroll position.
    void layOutTreeNow(int scrollY);
    // A row menu's answer; "Load into Part N" goes into the part `named` (the part shown as it
    // opened), as loadIntoNamedPart.
    // What a load leaves to repaint and refresh.
    void loaded();
    void rowMenuChosen(int libraryIndex, int result, const Named& named);
    void selectAndLoad(int row);
    void loadSelectedOrFirst();
    // Changes with anything the tree or the tag lists show: entries' places, tags and hidden flags,
    // and the SHOW HIDDEN switch.
    std::uint64_t librarySignature() const;
    void paintInfo(juce::Graphics& g) const;
    void paintLockText(juce::Graphics& g) const;
    void layoutRightColumn(int x, int r, int b);

    struct InfoCache {
        int part = -1;
        int size = -1;
        int index = -1;
        std::string key;
    };
    mutable InfoCache info;
};

std::unique_ptr<Page> createBrowserPage(UiContext& context);

} // namespace orrery::ui
