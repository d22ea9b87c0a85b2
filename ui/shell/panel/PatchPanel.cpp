#include "ui/shell/panel/PatchPanel.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/processor/EditorPort.h"
#include "params/ParamRead.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/shell/OrreryEditor.h"
#include "ui/shell/PageTabs.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace orrery::ui {

namespace {

constexpr int kRowHeight = 22;
// Between a multi row's name and where its file lies.
constexpr int kPlaceGap = 8;
constexpr int kMidiChannelOffset = kPartMixBase + 4;

juce::String str(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

// Refills a filter box: item 1 is the "all" entry, then `names` with ids 2, 3, ...; the
// remembered text is chosen again (an unknown text stays shown with no item selected). Never
// notifies: only the user's own choices reach the box's action.
void refill(juce::ComboBox& box, const juce::String& allText, const juce::String& prefix, const juce::StringArray& names,
            const juce::String& remembered)
{
    box.clear(juce::dontSendNotification);
    box.addItem(allText, 1);
    int id = 2;
    for (const juce::String& n : names)
        box.addItem(n, id++);
    if (remembered.isEmpty() || remembered.startsWith(prefix))
        box.setSelectedId(1, juce::dontSendNotification);
    else
        box.setText(remembered, juce::dontSendNotification);
}

// Why Revert changes nothing, by what the library found: the text from the patch's name in
// quotes, its library and category, and how many patches share them.
using Found = PatchLibrary::Saved::Outcome;
struct RevertRefusal {
    Found found;
    juce::String (*text)(const juce::String& name, const juce::String& where, int count);
};
constexpr RevertRefusal kRevertRefusals[] = {
    { Found::fileGone,
      [](const juce::String& name, const juce::String&, int) {
          return "Nothing to revert to: the saved file of " + name + " is gone";
      } },
    { Found::fileUnreadable,
      [](const juce::String& name, const juce::String&, int) {
          return "Nothing to revert to: the saved file of " + name + " cannot be read";
      } },
    { Found::noMatch,
      [](const juce::String& name, const juce::String& where, int) {
          return "Nothing to revert to: no patch named " + name + " in " + where;
      } },
    { Found::ambiguous,
      [](const juce::String& name, const juce::String& where, int count) {
          return "Nothing to revert to: " + juce::String(count) + " patches are named " + name + " in " + where;
      } },
};

// Where a listed file lies, as its row shows it: the folder below the first of `folders` that
// holds it ("Live", "Live/Old"), then the extension when it is not spelled `extension`
// ("Live  .ORRMULTI"). A file whose name is not the row's name ("Lead copy.orrpatch" holding the
// patch "Lead") shows its path and name instead ("Keys/Lead copy.orrpatch").
juce::String filePlace(const juce::File& file, const juce::Array<juce::File>& folders, const juce::String& rowName,
                       const juce::String& extension)
{
    const juce::String folder = PatchIO::subfolderPath(file, folders);
    if (file.getFileNameWithoutExtension() != rowName)
        return folder.isEmpty() ? file.getFileName() : folder + "/" + file.getFileName();
    juce::StringArray place { folder };
    if (file.getFileExtension() != extension)
        place.add(file.getFileExtension());
    place.removeEmptyStrings();
    return place.joinIntoString("  ");
}

// A filter box's text when one of its own entries (id 2 and above) is chosen, else empty.
std::string filterOf(const juce::ComboBox& box)
{
    return box.getSelectedId() >= 2 ? box.getText().toStdString() : std::string();
}

} // namespace

PatchPanel::PatchPanel(UiContext& ctx, OrreryEditor& owner)
    : context(ctx)
    , editor(owner)
    , randomButton(IconButton::Icon::Random, [this] { randomRow(); }, "Load a random patch from the list")
    , lockButton(IconButton::Icon::Lock, [this] { lockMenu(); }, "Patch Lock: keep aspects of the sound while browsing")
    , nextButton(IconButton::Icon::Down, [this] { step(1); }, "Next")
    , previousButton(IconButton::Icon::Up, [this] { step(-1); }, "Previous")
    , revertButton(IconButton::Icon::Revert, [this] { revert(); }, "Revert to the saved patch")
    , auditionButton(IconButton::Icon::Audition, [this] { audition(); }, "Audition the patch")
    , browserButton(IconButton::Icon::Browser, [this] { browserPressed(); }, "Open the full browser")
{
    addAndMakeVisible(directoryBox);
    addAndMakeVisible(categoryBox);
    directoryBox.onChange = [this] {
        rebuildCategories();
        runQuery();
    };
    categoryBox.onChange = [this] { runQuery(); };

    const std::pair<TabButton*, const char*> tabs[] = { { &browseTab, "Browse" }, { &searchTab, "Search" }, { &matchTab, "Match" } };
    for (int i = 0; i < 3; ++i) {
        tabs[i].first->caption = tabs[i].second;
        tabs[i].first->colour = Colours::accent;
        tabs[i].first->onClick = [this, i] { setMode(i); };
        addAndMakeVisible(*tabs[i].first);
    }

    searchField.setTextToShowWhenEmpty("Search name, tags, description...", Colours::textDim);
    searchField.onTextChange = [this] { startTimer(kSearchDelayMs); };
    addChildComponent(searchField);

    list.setModel(this);
    list.setRowHeight(kRowHeight);
    list.updateContent();
    list.setColour(juce::ListBox::backgroundColourId, juce::Colour(0xff111317));
    addAndMakeVisible(list);

    sortButton.setButtonText("Sort");
    sortButton.onClick = [this] { sortMenu(); };
    varyButton.setButtonText("Vary");
    varyButton.setTooltip("Create a variation of the patch (amount and history)");
    varyButton.onClick = [this] { mutateMenu(); };
    for (juce::Component* c : std::initializer_list<juce::Component*> { &sortButton, &randomButton, &lockButton, &varyButton,
                                                                        &nextButton, &previousButton, &revertButton,
                                                                        &auditionButton, &browserButton })
        addAndMakeVisible(c);

    rebuildCategories();
    browseTab.on = true;
    resized();
    runQuery();
}

PatchPanel::~PatchPanel()
{
    stopTimer();
    list.setModel(nullptr);
}

EditorPort& PatchPanel::processor() const
{
    return editor.port;
}

bool PatchPanel::onMultiPage() const
{
    return isMultiPage(editor.currentPage);
}

void PatchPanel::browserPressed()
{
    if (editor.currentPage == "BROWSER")
        editor.leaveBrowser();
    else
        editor.showPage("BROWSER");
}

void PatchPanel::followPage()
{
    const bool browsing = editor.currentPage == "BROWSER";
    if (browserButton.on != browsing) {
        browserButton.on = browsing;
        browserButton.repaint();
    }
}

void PatchPanel::setMode(int newMode)
{
    mode = newMode;
    browseTab.on = mode == 0;
    searchTab.on = mode == 1;
    matchTab.on = mode == 2;
    for (TabButton* t : { &browseTab, &searchTab, &matchTab })
        t->repaint();
    searchField.setVisible(mode == 1 && !onMultiPage());
    resized();
    runQuery();
}

void PatchPanel::resized()
{
    const int b = std::max(getWidth() - 24, 0);
    auto column = juce::Rectangle<int>(12, 0, b, getHeight());
    column.removeFromTop(46);
    directoryBox.setBounds(column.removeFromTop(28));
    column.removeFromTop(8);
    categoryBox.setBounds(column.removeFromTop(28));
    column.removeFromTop(12);
    auto tabRow = column.removeFromTop(28);
    browseTab.setBounds(tabRow.removeFromLeft(b / 3));
    searchTab.setBounds(tabRow.removeFromLeft(std::min(b - b / 3, b / 3)));
    matchTab.setBounds(tabRow);
    column.removeFromTop(12);
    cardRect = column.removeFromTop(std::min(124, column.getHeight()));
    column.removeFromTop(10);

    auto buttons = column.removeFromBottom(std::min(72, column.getHeight()));
    auto listArea = column;
    if (searchField.isVisible()) {
        searchField.setBounds(listArea.removeFromTop(26));
        listArea.removeFromTop(6);
    }
    list.setBounds(listArea);

    buttons.removeFromTop(4);
    const int rowOne = std::max(std::min(buttons.getHeight(), 30) - 4, 0);
    auto first = buttons.removeFromTop(rowOne);
    buttons.removeFromTop(8);
    auto second = buttons.removeFromTop(std::max(std::min(buttons.getHeight(), 30), 0));
    const int q = b / 4;
    auto place = [&](juce::Rectangle<int> row, std::initializer_list<juce::Component*> cs) {
        int i = 0;
        for (juce::Component* c : cs) {
            const int x = 14 + q * i;
            const int w = i < 3 ? q - 4 : b - 3 * q - 4;
            c->setBounds(x, row.getY(), std::max(w, 0), row.getHeight());
            ++i;
        }
    };
    place(first, { &sortButton, &randomButton, &lockButton, &varyButton });
    place(second, { &nextButton, &previousButton, &revertButton, &auditionButton });
    browserButton.setBounds(getWidth() - 46, 12, 28, 26);
}

// ---- filters and the list -----------------------------------------------------------------------

void PatchPanel::rebuildCategories()
{
    const juce::String directoryText = directoryBox.getText();
    const juce::String categoryText = categoryBox.getText();

    if (onMultiPage()) {
        refill(directoryBox, "Directory: All Multis", "Directory:", {}, {});
        refill(categoryBox, "Category: All", "Category:", {}, {});
        return;
    }

    const PatchLibrary& library = processor().library();
    juce::StringArray libraries;
    for (const PatchData& p : library.entries())
        if (!p.library.empty())
            libraries.addIfNotAlreadyThere(str(p.library));
    refill(directoryBox, "Directory: View All", "Directory:", libraries, directoryText);

    const std::string filter = filterOf(directoryBox);
    std::set<std::string> categories;  // byte-wise order, each once
    for (const PatchData& p : library.entries())
        if ((filter.empty() || p.library == filter) && !p.category.empty())
            categories.insert(p.category);
    juce::StringArray names;
    for (const std::string& c : categories)
        names.add(str(c));
    refill(categoryBox, "Category: All", "Category:", names, categoryText);
}

void PatchPanel::runQuery()
{
    stopTimer();
    rows.clear();
    nameShared.clear();
    multiFiles.clear();
    multiPlaces.clear();
    EditorPort& proc = processor();

    if (onMultiPage()) {
        FolderScan scan = PatchIO::scanUserMultis();
        multiFiles = std::move(scan.files);
        const juce::Array<juce::File> folders = PatchIO::userFolders("Multis");
        for (const juce::File& f : multiFiles)
            multiPlaces.add(filePlace(f, folders, f.getFileNameWithoutExtension(), PatchIO::kMultiExtension));
        if (const juce::String skipped = scan.skippedText(); skipped != shownSkipped) {
            shownSkipped = skipped;
            if (skipped.isNotEmpty())
                editor.notify("Multis listed - " + skipped);
        }
    } else if (mode == 2) {
        EditorPort::PartCapture captured = proc.captureEditedPart();
        const PatchData& record = captured.record;
        PatchData probe = std::move(captured.sound);
        probe.name = record.name;
        probe.category = record.category;
        probe.library = record.library;
        probe.tags = record.tags;
        rows = proc.library().soundMatch(probe, kMatchCount);
    } else {
        PatchLibrary::Query q;
        q.library = filterOf(directoryBox);
        q.category = filterOf(categoryBox);
        if (mode == 1)
            q.search = searchField.getText().toStdString();
        q.sort = sortMode;
        rows = proc.library().query(q);
    }
    // Rows of one name show where each patch lies.
    patchFolders = PatchIO::userFolders("Patches");
    std::set<std::string> seen, shared;
    for (int entry : rows)
        if (const std::string& name = (proc.library())[entry].name; !seen.insert(name).second)
            shared.insert(name);
    for (int entry : rows)
        nameShared.push_back(shared.count((proc.library())[entry].name) > 0);
    list.updateContent();
    showCurrent();
    list.repaint();
    showLock();
    repaint();
}

int PatchPanel::currentRow() const
{
    if (onMultiPage())
        return PatchIO::loadedMultiIndex(multiFiles, processor().multiName(), processor().multiFile());
    if (currentEntry < 0)
        return -1;
    const auto found = std::find(rows.begin(), rows.end(), currentEntry);
    return found != rows.end() ? static_cast<int>(found - rows.begin()) : -1;
}

void PatchPanel::showCurrent()
{
    EditorPort& proc = processor();
    const int part = std::clamp(proc.editedPart(), 0, kNumParts - 1);
    currentEntry = onMultiPage() ? -1 : proc.library().indexOf(proc.partRecords()[static_cast<std::size_t>(part)]);
    // The list keeps a selection by row number, which a changed list gives to another patch.
    const int row = currentRow();
    const juce::String shown = onMultiPage() ? "multi " + juce::String(row) + " " + proc.multiName()
                                             : "patch " + juce::String(currentEntry);
    if (row < 0) {
        list.deselectAllRows();
    } else {
        list.selectRow(row, true);
        if (shown != shownCurrent)
            list.scrollToEnsureRowIsOnscreen(row);
    }
    // A list not laid out yet (the panel being built) scrolls nowhere: the next rebuild does.
    if (list.getHeight() > 0)
        shownCurrent = shown;
}

int PatchPanel::getNumRows()
{
    return onMultiPage() ? multiFiles.size() : static_cast<int>(rows.size());
}

juce::String PatchPanel::rowPlace(int row) const
{
    if (onMultiPage())
        return multiPlaces[row];
    if (row < 0 || row >= static_cast<int>(rows.size()) || !nameShared[static_cast<std::size_t>(row)])
        return {};
    const PatchData& patch = (processor().library())[rows[static_cast<std::size_t>(row)]];
    if (patch.factory || patch.filePath.empty())
        return str(patch.library) + " / " + str(patch.category);
    const juce::File file(str(PatchIO::resolvePatchPath(patch.filePath)));
    return filePlace(file, patchFolders, str(patch.name), PatchIO::kPatchExtension);
}

juce::String PatchPanel::rowText(int row) const
{
    if (onMultiPage())
        return row >= 0 && row < multiFiles.size() ? multiFiles[row].getFileNameWithoutExtension() : juce::String();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return {};
    return str((processor().library())[rows[static_cast<std::size_t>(row)]].name);
}

void PatchPanel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;
    const juce::String text = rowText(row);
    // The part's own patch, not every patch of its name.
    const bool current = onMultiPage() ? row == currentRow()
                                       : currentEntry >= 0 && rows[static_cast<std::size_t>(row)] == currentEntry;
    if (selected || current) {
        g.setColour(juce::Colour(current ? 0xff2f3b9a : 0x992f3b9a));
        g.fillRect(2, 0, width - 4, height);
    }
    auto area = juce::Rectangle<int>(10, 0, width - 14, height);
    const juce::Font nameFont = font(14.0f, false);
    // Two patches or multis of one name: where each lies tells them apart, right of the name. It
    // takes what a short name leaves, and at least half the row; the name, shortened when it
    // must be, keeps the rest.
    if (const juce::String place = rowPlace(row); place.isNotEmpty()) {
        const juce::Font placeFont = font(12.0f, false);
        const int room = std::max(area.getWidth() / 2, area.getWidth() - nameFont.getStringWidth(text) - 1 - kPlaceGap);
        const int placeWidth = std::min(placeFont.getStringWidth(place) + 1, room);
        g.setColour(current ? juce::Colours::white.withAlpha(0.75f) : Colours::textDim);
        g.setFont(placeFont);
        g.drawText(place, area.removeFromRight(placeWidth), juce::Justification::centredRight, true);
        area.removeFromRight(kPlaceGap);
    }
    g.setColour(current ? juce::Colours::white : Colours::text);
    g.setFont(nameFont);
    g.drawText(text, area, juce::Justification::centredLeft, true);
}

void PatchPanel::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    loadRow(row);
}

void PatchPanel::returnKeyPressed(int row)
{
    loadRow(row);
}

void PatchPanel::loadRow(int row)
{
    EditorPort& proc = processor();
    if (onMultiPage()) {
        if (row >= 0 && row < multiFiles.size())
            editor.openMultiFile(multiFiles[row]);
        return;
    }
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    proc.loadPatchIntoEditedPart(rows[static_cast<std::size_t>(row)]);
    if (context.refreshAll)
        context.refreshAll();
}

void PatchPanel::selectAndLoad(int row)
{
    list.selectRow(row);
    loadRow(row);
}

void PatchPanel::step(int delta)
{
    const int n = getNumRows();
    if (n == 0)
        return;
    int j = list.getSelectedRow();
    if (j < 0) {
        showCurrent();  // the part's patch, as it is now
        j = list.getSelectedRow();
    }
    if (j < 0 && onMultiPage()) {
        // A multi whose file is gone since steps on from where that file stood.
        const EditorPort& proc = processor();
        const juce::File from = PatchIO::loadedMultiPlace(multiFiles, proc.multiName(), proc.multiFile());
        if (const int k = PatchIO::steppedIndex(multiFiles, from, delta); k >= 0) {
            selectAndLoad(k);
            return;
        }
    }
    if (j < 0)
        j = delta > 0 ? -1 : 0;
    selectAndLoad(((n + delta + j) % n + n) % n);
}

void PatchPanel::randomRow()
{
    const int n = getNumRows();
    if (n > 0)
        selectAndLoad(juce::Random::getSystemRandom().nextInt(n));
}

void PatchPanel::revert()
{
    EditorPort& proc = processor();
    int part = 0;
    PatchData record;
    std::uint64_t load = 0;
    {
        // The part shown, its record and the load it plays as they stand after any state a host
        // thread restored, read together.
        const EditorPort::PartEdit edit = proc.editEditedPart();
        part = edit.part;
        record = proc.partRecords()[static_cast<std::size_t>(part)];
        load = proc.partLoads()[static_cast<std::size_t>(part)];
    }
    // Exactly the saved patch the record came from, or nothing: its file when it has one (also
    // after a paste, a variation or a reload), else the only patch of its name, library and
    // category. Anything else changes nothing and says why.
    const PatchLibrary::Saved saved = proc.library().findSaved(record);
    const juce::String where = str(record.library) + " / " + str(record.category);
    for (const RevertRefusal& r : kRevertRefusals)
        if (r.found == saved.outcome) {
            editor.notify(r.text("\"" + str(record.name) + "\"", where, saved.matches));
            return;
        }
    // The saved patch of what the part played when Revert was pressed: a state a host restored, a
    // program or a patch loaded into it while the file was read is not reverted to another's
    // patch, neither now nor when such a change that arrived before the revert applies after it.
    if (juce::String why; !proc.loadPatchIfUnchanged(part, saved.patch, load, "reverted", "while its saved patch was read",
                                                     std::nullopt, &why)) {
        editor.notify(why);
        return;
    }
    if (context.refreshAll)
        context.refreshAll();
}

void PatchPanel::audition()
{
    EditorPort& proc = processor();
    const int part = std::clamp(proc.editedPart(), 0, kNumParts - 1);
    editor.audition.start(Audition::channelFor(loadParam(proc.multi().params, part * kParamsPerPart + kMidiChannelOffset)));
}

void PatchPanel::sortMenu()
{
    juce::PopupMenu menu;
    const char* names[] = { "Name", "Category", "Rating", "Library" };
    for (int i = 0; i < 4; ++i)
        menu.addItem(i + 1, names[i], true, sortMode == i);
    context.showMenu(menu, &sortButton, 0, context.editAnswer<int>(UiContext::nameNothing(), "sorted", [this](int id) {
        if (id >= 1 && id <= 4) {
            sortMode = id - 1;
            runQuery();
        }
    }));
}

// ---- painting ---------------------------------------------------------------------------------------

juce::String PatchPanel::cardText() const
{
    if (directoryBox.getSelectedId() > 1)
        return directoryBox.getText();
    if (onMultiPage())
        return "Multis";
    const int part = std::clamp(processor().editedPart(), 0, kNumParts - 1);
    return str(processor().partRecords()[static_cast<std::size_t>(part)].library);
}

void PatchPanel::paint(juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll(juce::Colour(0xff2b2d33));
    g.setColour(juce::Colours::black);
    g.fillRect(w - 1, 0, 1, getHeight());

    const bool multi = onMultiPage();
    g.setColour(multi ? Colours::accent : Colours::text);
    g.setFont(font(17.0f, true));
    g.drawText(multi ? "MULTIS" : "PATCHES", juce::Rectangle<int>(0, 12, w, 26), juce::Justification::centred, false);

    // The art card: colours and circles drawn from the text's hash, so a text always gives the
    // same card.
    const juce::String text = cardText();
    const auto hash = static_cast<juce::uint32>(text.hashCode());
    const float h = static_cast<float>(hash % 360u) / 360.0f;
    const juce::Colour a = juce::Colour::fromHSV(h, 0.55f, 0.32f, 1.0f);
    const juce::Colour b = juce::Colour::fromHSV(std::fmod(h + 0.12f, 1.0f), 0.65f, 0.12f, 1.0f);
    const auto card = cardRect.toFloat();
    g.setGradientFill(juce::ColourGradient(a, card.getTopLeft(), b, card.getBottomRight(), false));
    g.fillRoundedRectangle(card, 4.0f);
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(cardRect);
        juce::Random random(static_cast<juce::int64>(hash));
        for (int i = 0; i < 8; ++i) {
            const float u1 = random.nextFloat(), u2 = random.nextFloat(), u3 = random.nextFloat();
            const float u4 = random.nextFloat(), u5 = random.nextFloat();
            const float d = 20.0f + 90.0f * u3;
            const float hue = std::fmod(h + 0.25f * u4, 1.0f);
            g.setColour(juce::Colour::fromHSV(hue, 0.5f, 0.9f, 0.10f + 0.12f * u5));
            g.fillEllipse(card.getX() + card.getWidth() * u1 - d / 2.0f, card.getY() + card.getHeight() * u2 - d / 2.0f, d, d);
        }
    }
    g.setColour(juce::Colours::white);
    g.setFont(font(text.length() < 17 ? 27.0f : 22.0f, true));
    const juce::Rectangle<int> textArea(cardRect.getX() + 12, cardRect.getY() + 8, std::max(cardRect.getWidth() - 24, 0),
                                        std::max(cardRect.getHeight() - 16, 0));
    g.drawFittedText(text.toUpperCase(), textArea, juce::Justification::centred, 2, 0.8f);
}

} // namespace orrery::ui
