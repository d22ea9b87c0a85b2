#pragma once
// Shared by the BROWSER page tests: a real processor whose library holds generated patches in
// three libraries, four categories (two differ only in letter case), sub-categories, mood and
// keyword tags, ratings and hidden entries; the page on it at its size in the editor; and the
// user's ways into the page (tree items, chips, rows, keys).
#include "tests/ui/UiTestKit.h"
#include "ui/pages/browser/BrowserPage.h"

#include <memory>
#include <string>
#include <vector>

namespace orrery::test {

// Layer A's "shape" and filter 1 cutoff differ from patch to patch, and even patches play mono.
std::vector<PatchData> generatedPatches(int count);

// Puts the generated patches into a processor's library, with ratings (index % 6, every fifth one
// unrated) and hidden entries (index % 9 == 4).
void fillLibrary(OrreryProcessor& processor, int count);

class BrowserFixture : public UiFixture {
protected:
    static constexpr int kPatches = 60;

    BrowserFixture();
    ~BrowserFixture() override;

    void openPage();
    // Runs the message loop briefly: posted refreshes, text-change messages, tree updates.
    void pump(int ms = 5);

    PatchLibrary& lib() { return *proc->library; }
    ui::DirItem* item(const ui::DirFilter& filter);
    void clickItem(const ui::DirFilter& filter);
    void clickChip(const std::string& tag);
    // The row component of a row, scrolled into view.
    ui::PatchRow& rowComponent(int row);
    void clickRow(int row, float x = 20.0f, juce::ModifierKeys mods = kLeft);
    void type(const juce::String& keys);
    int rowOf(const std::string& name);
    std::string recordName() { return proc->partRecords[static_cast<std::size_t>(proc->editedPart.load())].name; }
    int selectedRow() { return page->resultList.getSelectedRow(0); }

    std::unique_ptr<ui::BrowserPage> page;
    int refreshes = 0;  // posted refresh-all calls that ran
};

} // namespace orrery::test
