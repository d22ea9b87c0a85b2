/*
 * Builds a predictable patch library and drives a browser page over it as a user would, with mouse
 * clicks and key presses. The fixture fills the processor's library before it opens the page, so
 * the page's first listing already has patches, ratings and hidden flags. Helpers look up a tree
 * item, chip or row on the live page, then click its position. Those that pump run the message
 * loop, so work the page has posted is finished before the test reads the result.
 */
#include "tests/ui/pages/browser/BrowserTestKit.h"

#include "engine/voice/LayerOffsets.h"

namespace orrery::test {

std::vector<PatchData> generatedPatches(int count)
{
    static const char* const libraries[] = { "Factory", "Nebula", "Quartz" };
    static const char* const categories[] = { "Pads", "Keys", "Bass", "pads" };
    static const char* const subs[] = { "", "Warm", "Glass" };
    static const char* const moods[] = { "Dark", "Bright", "Warm" };
    static const char* const keywords[] = { "analog", "Digital", "Evolving", "dark" };
    std::vector<PatchData> out;
    for (int i = 0; i < count; ++i) {
        PatchData p;
        p.name = "Patch " + std::to_string(1000 + i);
        // The three divisors count like digits, so 36 patches in a row cover every library,
        // category and sub-category combination once. For i = 16 this gives Nebula, Keys, Warm.
        p.library = libraries[i % 3];
        p.category = categories[(i / 3) % 4];
        p.subCategory = subs[(i / 12) % 3];
        p.tags = { moods[(i / 5) % 3], keywords[(i / 2) % 4] };
        if (i % 10 == 0)
            p.tags.push_back("Dark Ambient");
        p.description = i % 5 == 0 ? "Glassy shimmer over a slow swell" : "A plain sound";
        p.author = "Zed Author";
        p.set(layerparam::shape, 0.001f * static_cast<float>(i + 1));
        // Rises by 10 per patch: 300 for the first, 460 for i = 16. A test can thus tell a loaded
        // value from one a lock kept.
        p.set(layerparam::filterBase[0] + 1, 300.0f + 10.0f * static_cast<float>(i));
        if (i % 2 == 0)
            p.set(kPatchParamBase + 3, 1.0f);  // Voice Mode: Mono
        out.push_back(std::move(p));
    }
    return out;
}

BrowserFixture::BrowserFixture()
{
    fillLibrary(*proc, kPatches);
    ctx.refreshAll = [this] {
        ++refreshes;
        // A refresh can be delivered while no page exists; it is still counted.
        if (page != nullptr)
            page->refresh();
    };
    openPage();
}

BrowserFixture::~BrowserFixture()
{
    // The page goes first, while the context and processor it was built on still exist.
    page.reset();
}

void fillLibrary(OrreryProcessor& processor, int count)
{
    PatchLibrary& library = *processor.library;
    library.setFactoryPatches(generatedPatches(count));
    library.rescanUser();
    for (int i = 0; i < count; ++i) {
        // Every fifth patch gets no rating call; the others get i % 6, so patch 11 has five stars
        // and patch 6 has zero.
        if (i % 5 != 0)
            library.setRating(i, i % 6);
        // Hides patches 4, 13, 22 and so on.
        if (i % 9 == 4)
            library.setHidden(i, true);
    }
}

void BrowserFixture::openPage()
{
    page = std::make_unique<ui::BrowserPage>(ctx);
    page->setBounds(0, 0, 1100, 678);
    pump();
}

void BrowserFixture::pump(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

ui::DirItem* BrowserFixture::item(const ui::DirFilter& filter)
{
    std::function<ui::DirItem*(juce::TreeViewItem&)> find = [&](juce::TreeViewItem& parent) -> ui::DirItem* {
        for (int i = 0; i < parent.getNumSubItems(); ++i) {
            auto* it = static_cast<ui::DirItem*>(parent.getSubItem(i));
            // The empty filter must find "All Patches", not an item labelled as the root.
            if (it->filter == filter && it->label != "root")
                return it;
            if (auto* below = find(*it))
                return below;
        }
        return nullptr;
    };
    return page->treeRoot != nullptr ? find(*page->treeRoot) : nullptr;
}

// Opening closed parents recurses upwards and stops at the root, whose level is below zero. Each
// parent click also selects that parent, so the filter passes through it before reaching the
// target.
void BrowserFixture::clickItem(const ui::DirFilter& filter)
{
    ui::DirItem* it = item(filter);
    ASSERT_NE(it, nullptr) << filter.library << "/" << filter.category << "/" << filter.subCategory;
    // An item inside a closed one is reached by opening its parents first, with a click each.
    if (auto* parent = static_cast<ui::DirItem*>(it->getParentItem()); parent != nullptr && parent->level >= 0
                                                                       && !parent->isOpen())
        clickItem(parent->filter);
    // Opening a parent moves the items below it, so the layout must settle before scrolling and
    // again before the position is read.
    pump();
    page->tree.scrollToKeepItemVisible(it);
    pump();
    const juce::Rectangle<int> at = it->getItemPosition(false);
    Mouse(*page->tree.getViewport()->getViewedComponent()).click(static_cast<float>(at.getX() + 10),
                                                                  static_cast<float>(at.getY() + it->getItemHeight() / 2));
    pump();
}

void BrowserFixture::clickChip(const std::string& tag)
{
    // The match is exact and case-sensitive: "Dark" and "dark" are different chips.
    for (const auto& chip : page->tagCloud.chips)
        if (chip.text == tag) {
            Mouse(page->tagCloud).click(static_cast<float>(chip.x + 3), static_cast<float>(chip.y + 3));
            return;
        }
    FAIL() << "no chip " << tag;
}

ui::PatchRow& BrowserFixture::rowComponent(int row)
{
    // A list box keeps components only for rows in or near view, so the row must be scrolled in
    // before it is asked for.
    page->resultList.scrollToEnsureRowIsOnscreen(row);
    auto* component = dynamic_cast<ui::PatchRow*>(page->resultList.getComponentForRowNumber(row));
    EXPECT_NE(component, nullptr) << row;
    return *component;
}

// Doesn't pump, so a refresh posted by a load stays queued until the test pumps and counts it.
void BrowserFixture::clickRow(int row, float x, juce::ModifierKeys mods)
{
    Mouse(rowComponent(row)).click(x, 10.0f, mods);
}

void BrowserFixture::type(const juce::String& keys)
{
    for (const juce::juce_wchar c : keys)
        page->searchBox.keyPressed(juce::KeyPress(0, {}, c));
    // The text box reports changes through the message loop, so the list follows the typed text
    // only after this.
    pump();
}

// Gives a row in the current list, not a library index; -1 means the filters or a hidden flag keep
// the patch out.
int BrowserFixture::rowOf(const std::string& name)
{
    for (int r = 0; r < page->getNumRows(); ++r)
        if (lib()[page->rows[static_cast<std::size_t>(r)]].name == name)
            return r;
    return -1;
}

} // namespace orrery::test
