// The BROWSER page's frame: its controls and their wiring, the layout, the painting, the query
// and the keys. Loading and the right-hand panels are in BrowserActions.cpp, the directory tree
// in BrowserDirectory.cpp.
#include "ui/pages/browser/BrowserPage.h"

#include "engine/processor/EditorPort.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"

#include <algorithm>

namespace orrery::ui {

namespace {

const juce::Colour kListBackground { 0xff121417 };

} // namespace

std::unique_ptr<Page> createBrowserPage(UiContext& context)
{
    return std::make_unique<BrowserPage>(context);
}

BrowserPage::BrowserPage(UiContext& context)
    : Page(context)
    , clearButton("CLEAR", [this] { clearFilters(); })
    , hideButton("HIDE", [this] { toggleHidden(); })
    , findButton("FIND", [this] { findSimilar(); })
    , unlockButton("UNLOCK ALL", [this] { unlockAll(); })
    , matchList(context)
{
    // The invisible root only holds the top-level nodes, so the user never sees or selects it.
    // Nodes start closed.
    tree.setRootItemVisible(false);
    tree.setDefaultOpenness(false);
    tree.setIndentSize(14);
    tree.setColour(juce::TreeView::backgroundColourId, kListBackground);
    tree.setColour(juce::TreeView::linesColourId, juce::Colours::transparentBlack);
    tree.setColour(juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    // Items are sized to the tree's width; the view's spare margin needs no sideways scrolling.
    tree.getViewport()->setScrollBarsShown(true, false);
    addAndMakeVisible(tree);

    tagCloud.onChange = [this] { runQuery(); };
    tagViewport.setViewedComponent(&tagCloud, false);
    tagViewport.setScrollBarsShown(true, false);
    tagViewport.setScrollBarThickness(8);
    addAndMakeVisible(tagViewport);

    clearButton.setTooltip("Clear all filters: directory, attributes, search, favorites");
    addAndMakeVisible(clearButton);

    searchBox.setFont(font(13.0f, false));
    searchBox.setIndents(8, 5);
    searchBox.setTextToShowWhenEmpty("Search name, category, tags, description...", juce::Colour(0xff98a0ae));
    searchBox.addKeyListener(this);
    searchBox.onTextChange = [this] { runQuery(); };
    // Passing true makes the box report the change, so onTextChange re-runs the query;
    // clearFilters() passes false because it runs the query itself.
    searchBox.onEscapeKey = [this] { searchBox.setText({}, true); };
    searchBox.onReturnKey = [this] { loadSelectedOrFirst(); };
    addAndMakeVisible(searchBox);

    sortSelector.onChange = [this] { runQuery(); };
    addAndMakeVisible(sortSelector);

    // The setter only stores the flag. FlagToggle::mouseDown calls onChange after the setter, so
    // the query started there already sees the new value.
    favouritesToggle = std::make_unique<FlagToggle>(
        "FAVORITES", [this] { return favouritesOnly; }, [this](bool on) { favouritesOnly = on; }, false);
    favouritesToggle->setTooltip("Only show patches rated 4 stars or more");
    favouritesToggle->onChange = [this] { runQuery(); };
    addAndMakeVisible(*favouritesToggle);

    hiddenToggle = std::make_unique<FlagToggle>(
        "SHOW HIDDEN", [this] { return showHidden; }, [this](bool on) { showHidden = on; }, false);
    hiddenToggle->setTooltip("Include patches you have hidden");
    // The directory depends on this switch too, so it is rebuilt before the list is queried again.
    hiddenToggle->onChange = [this] {
        rebuildDirectory(true);
        runQuery();
    };
    addAndMakeVisible(*hiddenToggle);

    addAndMakeVisible(listHeader);

    resultList.setModel(this);
    resultList.setRowHeight(22);
    resultList.getViewport()->setSingleStepSizes(20, 22);
    resultList.setColour(juce::ListBox::backgroundColourId, kListBackground);
    resultList.setWantsKeyboardFocus(true);
    addAndMakeVisible(resultList);

    stars.setTooltip("Rate this patch (4+ stars = favorite)");
    // -1 tells the stars that no library entry matches the loaded patch; the setter below ignores
    // presses in the same case.
    stars.getRating = [this] {
        const int k = infoIndex();
        return k < 0 ? -1 : library().getRating(k);
    };
    stars.setRating = [this](int n) {
        const int k = infoIndex();
        if (k < 0)
            return;
        rate(k, n);
        // A new rating can move the patch in the RATING order or drop it from the FAVORITES list,
        // so the list is queried again.
        runQuery();
    };
    addAndMakeVisible(stars);

    hideButton.setTooltip("Hide / unhide this patch in the browser");
    addAndMakeVisible(hideButton);
    findButton.setTooltip("Find the patches that sound most similar to the one loaded in this part");
    addAndMakeVisible(findButton);
    matchList.onPick = [this](int index) { load(index); };
    addAndMakeVisible(matchList);

    struct Lock {
        const char* label;
        const char* tip;
        // A pointer to member names the one bool of SoundLock that a toggle reads and writes, so
        // one pair of lambdas serves every row of the table.
        bool SoundLock::*flag;
    };
    static constexpr Lock kLocks[] = {
        { "SOURCES", "Keep the oscillators / sources of the current patch", &SoundLock::src },
        { "FILTERS", "Keep the current filter settings", &SoundLock::filt },
        { "ENVELOPES", "Keep the current envelopes", &SoundLock::env },
        { "LFOS", "Keep the current LFOs", &SoundLock::lfo },
        { "FX", "Keep the current FX racks", &SoundLock::fx },
        { "ARPEGGIATOR", "Keep the current arpeggiator pattern", &SoundLock::arp },
        { "MOD MATRIX", "Keep the current modulation routings", &SoundLock::mod },
        { "VORTEX", "Keep the current Vortex settings", &SoundLock::vortex },
    };
    for (const Lock& lock : kLocks) {
        // The OwnedArray deletes the toggles; addAndMakeVisible() only makes them children. Each
        // lambda copies the member pointer into f, so it does not refer to the loop variable after
        // the loop has ended.
        auto* toggle = lockToggles.add(new FlagToggle(
            lock.label, [this, f = lock.flag] { return processor().soundLock().*f; },
            [this, f = lock.flag](bool on) {
                // The whole lock is read, one flag changed and the whole written back, so the
                // other groups keep their state, including changes made outside this page.
                SoundLock changed = processor().soundLock();
                changed.*f = on;
                processor().setSoundLock(changed);
            },
            true));
        toggle->setTooltip(lock.tip);
        // The lock text is drawn by the page in paintLockText(), not by the toggle, so the panel
        // needs its own repaint.
        toggle->onChange = [this] { repaint(lockPanel); };
        addAndMakeVisible(toggle);
    }
    addAndMakeVisible(unlockButton);

    // Runs last, once every control the query reads exists and is wired; the same order as in
    // refresh().
    rebuildDirectory(true);
    runQuery();
}

BrowserPage::~BrowserPage()
{
    // Detaches the page while its members still exist. The tree matters most: treeRoot is declared
    // after tree and so is destroyed first, which would leave the view holding a pointer to a
    // deleted root.
    searchBox.removeKeyListener(this);
    tree.setRootItem(nullptr);
    resultList.setModel(nullptr);
}

EditorPort& BrowserPage::processor() const
{
    return *ctx.port;
}

PatchLibrary& BrowserPage::library() const
{
    return ctx.port->library();
}

const PatchData& BrowserPage::record() const
{
    // The edited part's number is used as an index without a check, so it must lie within
    // partRecords().
    return processor().partRecords()[static_cast<std::size_t>(processor().editedPart())];
}

int BrowserPage::indexAt(int row) const
{
    // Two checks, because rows is only refilled by a query and the library may have shrunk since.
    // With rows { 4, 9 } and a library of 9 patches, row 0 gives 4, row 1 gives -1 since 9 is past
    // the end, and row 2 gives -1 since there is no such row.
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return -1;
    const int index = rows[static_cast<std::size_t>(row)];
    return index >= 0 && index < library().size() ? index : -1;
}

void BrowserPage::refresh()
{
    // Unforced, so an unchanged library keeps its tree; the query runs in either case, because the
    // loaded patch may be another one now.
    rebuildDirectory(false);
    runQuery();
    updateInfoButtons();
    repaint();
}

// ---- the query ---------------------------------------------------------------------------------

void BrowserPage::runQuery()
{
    PatchLibrary::Query q;
    q.library = dirFilter.library;
    q.category = dirFilter.category;
    q.subCategory = dirFilter.subCategory;
    q.tags = tagCloud.selected;
    q.search = searchBox.getText().trim().toStdString();
    q.minRating = 0;
    q.showHidden = showHidden;
    q.favouritesOnly = favouritesOnly;
    q.sort = sortSelector.selected;

    const PatchLibrary& lib = library();
    // The indices are fresh from the library here, so the loops below use them without the check
    // that indexAt() makes.
    rows = lib.query(q);

    // Collects the tags carried by the listed patches, each once, so the chips can follow the
    // current result.
    std::set<std::string> present;
    for (int index : rows)
        for (const std::string& tag : lib[index].tags)
            present.insert(tag);
    tagCloud.available = std::move(present);
    tagCloud.repaint();

    // Updating the content and changing the selection can both call selectedRowsChanged() at once,
    // which would load a patch. The flag has to cover everything up to the last selection call.
    suppressLoad = true;
    resultList.updateContent();
    int loadedRow = -1;
    // Stops at the first row that holds the loaded patch. If the filters exclude it, loadedRow
    // stays -1 and the selection is cleared, as the old row number would now mark a different
    // patch.
    for (std::size_t r = 0; r < rows.size() && loadedRow < 0; ++r)
        if (isLoaded(lib[rows[r]]))
            loadedRow = static_cast<int>(r);
    if (loadedRow >= 0) {
        resultList.selectRow(loadedRow, true, true);
        resultList.scrollToEnsureRowIsOnscreen(loadedRow);
    } else {
        resultList.deselectAllRows();
    }
    suppressLoad = false;

    resultList.repaint();
    // The banner shows the number of rows, which may just have changed.
    repaint(bannerPanel);
    listHeader.repaint();
}

// ---- the result list ---------------------------------------------------------------------------

int BrowserPage::getNumRows()
{
    return static_cast<int>(rows.size());
}

juce::Component* BrowserPage::refreshComponentForRow(int row, bool isSelected, juce::Component* existing)
{
    // The list box hands over an old row component, or null, and owns whatever is returned. A
    // PatchRow is reused with its new row and selection; anything else must be deleted here, and
    // deleting null does nothing.
    if (auto* patchRow = dynamic_cast<PatchRow*>(existing)) {
        patchRow->row = row;
        patchRow->selected = isSelected;
        patchRow->repaint();
        return patchRow;
    }
    delete existing;
    return new PatchRow(*this, row, isSelected);
}

void BrowserPage::selectedRowsChanged(int lastRowSelected)
{
    // The row is -1 when the selection was cleared, which loads nothing.
    if (lastRowSelected >= 0 && !suppressLoad)
        load(indexAt(lastRowSelected));
}

void BrowserPage::returnKeyPressed(int lastRowSelected)
{
    // Return on a row that is already selected changes no selection, so selectedRowsChanged()
    // would not fire; selectAndLoad() loads it regardless.
    if (lastRowSelected >= 0 && lastRowSelected < getNumRows())
        selectAndLoad(lastRowSelected);
}

void BrowserPage::selectAndLoad(int row)
{
    // The selection callback is silenced and the load made explicitly, so there is exactly one
    // load whether or not the row was selected before. The flag is cleared rather than restored,
    // so this must not be called from within runQuery()'s silenced stretch.
    suppressLoad = true;
    resultList.selectRow(row);
    suppressLoad = false;
    load(indexAt(row));
}

void BrowserPage::loadSelectedOrFirst()
{
    if (rows.empty())
        return;
    // After a search, the selected row is the loaded patch if it is still listed; otherwise
    // nothing is selected and Return takes the top hit.
    const int selected = resultList.getSelectedRow(0);
    const int row = selected >= 0 ? selected : 0;
    if (row < getNumRows())
        selectAndLoad(row);
}

bool BrowserPage::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const bool up = key.getKeyCode() == juce::KeyPress::upKey;
    const bool down = key.getKeyCode() == juce::KeyPress::downKey;
    const auto mods = key.getModifiers();
    // Returning false leaves the key to the search box, so Shift with an arrow, for example, still
    // works on the text.
    if (rows.empty() || !(up || down) || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const int selected = resultList.getSelectedRow(0);
    // Without a selection either arrow picks row 0. The clamp stops at the ends: with 5 rows and
    // row 4 selected, Down gives 5, clamped to 4, and that patch is loaded again.
    const int row = selected < 0 ? 0 : std::clamp(selected + (up ? -1 : 1), 0, getNumRows() - 1);
    selectAndLoad(row);
    resultList.scrollToEnsureRowIsOnscreen(row);
    return true;
}

// ---- filters -----------------------------------------------------------------------------------

void BrowserPage::clearFilters()
{
    tagCloud.selected.clear();
    tagCloud.repaint();
    // The flag is set directly, not through the toggle, so the toggle has to be told to repaint.
    favouritesOnly = false;
    favouritesToggle->repaint();
    dirFilter = {};
    // Moves the highlight to the first top-level node, whose selection callback may fire. The
    // filter is reset above in any case, so the result holds even without a tree. The sort order
    // and SHOW HIDDEN stay as they are.
    if (treeRoot != nullptr && treeRoot->getNumSubItems() > 0)
        treeRoot->getSubItem(0)->setSelected(true, true);
    searchBox.setText({}, false);
    runQuery();
}

// ---- layout and painting -----------------------------------------------------------------------

void BrowserPage::resized()
{
    const int W = getWidth(), H = getHeight();
    // The page keeps a 6 pixel margin on each side, hence 12 less each way. Sizes are clamped at
    // zero throughout, so a tiny window shrinks panels to nothing instead of giving them negative
    // sizes.
    const int a = std::max(0, W - 12);
    const int b = std::max(0, H - 12);
    const auto gap = [](int remaining, int most = 6) { return std::max(0, std::min(remaining, most)); };

    // Three columns: directory and chips, the list, the patch panels.
    const int c = std::min(a, 236);
    const int g1 = gap(a - c);
    const int r = std::max(0, std::min(a - c - g1, 272));
    const int rightX = a - r + 6;
    const int middleX = c + g1 + 6;
    const int spare = a - c - g1 - r;
    const int middleW = std::max(0, spare - gap(spare));

    directoryPanel = { 6, 6, c, std::min(b, 326) };
    const int g2 = gap(b - directoryPanel.getHeight());
    attributesPanel = { 6, directoryPanel.getBottom() + g2, c, std::max(0, b - directoryPanel.getHeight() - g2) };
    tree.setBounds(directoryPanel.getX() + 8, directoryPanel.getY() + 24, std::max(0, c - 16),
                   std::max(0, directoryPanel.getHeight() - 32));
    // Item widths derive from the tree's width, so the items are laid out again after setBounds(),
    // at the scroll position they had.
    layOutTreeNow(tree.getViewport()->getViewPositionY());
    clearButton.setBounds(attributesPanel.getRight() - 62, attributesPanel.getY() + 5, 54, 18);
    tagViewport.setBounds(attributesPanel.getX() + 8, attributesPanel.getY() + 28, std::max(0, attributesPanel.getWidth() - 16),
                          std::max(0, attributesPanel.getHeight() - 36));
    // Needs the viewport's new width, less 10 pixels to clear its 8 pixel scroll bar.
    tagCloud.relayout(std::max(40, tagViewport.getWidth() - 10));

    bannerPanel = { middleX, 6, middleW, std::min(b, 74) };
    // Counts the height used so far in the middle column. With b = 688 the banner takes 74 and a
    // gap 6, so the search panel starts at 86; after its 72 and another gap, used is 158 and the
    // list gets the remaining 530.
    int used = bannerPanel.getHeight();
    const int g3 = gap(b - used);
    used += g3;
    searchPanel = { middleX, 6 + used, middleW, std::min(b - used, 72) };
    used += searchPanel.getHeight();

    // Only the top is inset vertically. A full panel of 72 leaves 64: 26 for the box, 8 for the
    // gap and 22 for the row, with 8 left over as the bottom margin.
    const juce::Rectangle<int> inner(searchPanel.getX() + 8, searchPanel.getY() + 8, std::max(0, middleW - 16),
                                     std::max(0, searchPanel.getHeight() - 8));
    searchBox.setBounds(inner.getX(), inner.getY(), inner.getWidth(), std::min(inner.getHeight(), 26));
    int rowLeft = std::max(0, inner.getBottom() - searchBox.getBottom());
    const int g4 = gap(rowLeft, 8);
    rowLeft -= g4;
    const int rowY = searchBox.getBottom() + g4;
    const int rowH = std::min(rowLeft, 22);
    // Width still free in the control row. The sort controls fill from the left, the switches from
    // the right, hidden first. From 452: 32 and 200 leave 220, the gap 210, SHOW HIDDEN 106, a gap
    // 100, and FAVORITES takes 92.
    int rest = inner.getWidth();
    sortLabel = { inner.getX(), rowY, std::min(rest, 32), rowH };
    rest -= sortLabel.getWidth();
    sortSelector.setBounds(sortLabel.getRight(), rowY, std::min(rest, 200), rowH);
    rest -= sortSelector.getWidth();
    rest -= gap(rest, 10);
    const int hiddenW = std::min(rest, 104);
    hiddenToggle->setBounds(inner.getRight() - hiddenW, rowY, hiddenW, rowH);
    rest -= hiddenW;
    const int g5 = gap(rest);
    rest -= g5;
    const int favW = std::min(rest, 92);
    favouritesToggle->setBounds(hiddenToggle->getX() - g5 - favW, rowY, favW, rowH);

    const int g6 = gap(b - used);
    used += g6;
    listPanel = { middleX, 6 + used, middleW, std::max(0, b - used) };
    const juce::Rectangle<int> listInner = listPanel.reduced(6);
    listHeader.setBounds(listInner.getX(), listInner.getY(), listInner.getWidth(), std::min(listInner.getHeight(), 20));
    resultList.setBounds(listInner.getX(), listHeader.getBottom(), listInner.getWidth(),
                         std::max(0, listInner.getBottom() - listHeader.getBottom()));

    // The scroll bar's width is taken off whether or not the bar shows, so the columns stay put as
    // the list grows. They are measured from the right and the name gets the rest: for w = 450,
    // category starts at 160, library at 290 and rating at 366.
    const int w = std::max(0, resultList.getWidth() - resultList.getViewport()->getScrollBarThickness());
    nameX = 0;
    categoryX = w - 290;
    libraryX = w - 160;
    ratingX = w - 84;
    endX = w;
    listHeader.repaint();
    banner.drop();

    // Places the three panels on the right; paint() relies on their rectangles.
    layoutRightColumn(rightX, r, b);
}

void BrowserPage::paint(juce::Graphics& g)
{
    // The page paints before its child components, so the panels drawn here form the background
    // for the controls.
    g.fillAll(juce::Colour(0xff393b41));
    drawPanel(g, directoryPanel, "Directory", Colours::accent);
    drawPanel(g, attributesPanel, "Attributes", Colours::accent);
    drawPanel(g, searchPanel, {}, Colours::accent);
    drawPanel(g, listPanel, {}, Colours::accent);
    drawPanel(g, infoPanel, "Patch Info", juce::Colour(0xffdde2ea));
    drawPanel(g, similarPanel, "Find Similar", juce::Colour(0xffdde2ea));
    drawPanel(g, lockPanel, "Patch Lock", juce::Colour(0xffffb347));
    paintBanner(g, bannerPanel, banner, dirFilter, tagCloud.selected, getNumRows());
    paintInfo(g);
    paintLockText(g);
    g.setColour(juce::Colour(0xff98a0ae));
    g.setFont(font(10.0f, true));
    g.drawText("SORT", sortLabel, juce::Justification::centredLeft, false);
}

} // namespace orrery::ui
