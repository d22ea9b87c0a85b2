// The BROWSER page's directory tree and tag lists, rebuilt from the library.
#include "ui/pages/browser/BrowserPage.h"

#include "dsp/Fnv1a.h"
#include "engine/processor/EditorPort.h"

#include <map>
#include <utility>

namespace orrery::ui {

namespace {

juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

std::uint64_t mix(std::uint64_t h, std::string_view bytes)
{
    for (char c : bytes) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 1099511628211ull;
    }
    // A separator that no text holds, so ("ab", "c") and ("a", "bc") differ.
    h ^= 0xffu;
    return h * 1099511628211ull;
}

// Depth first, in display order: the first item whose filter equals `filter`.
DirItem* findItem(juce::TreeViewItem& parent, const DirFilter& filter)
{
    for (int i = 0; i < parent.getNumSubItems(); ++i) {
        auto* item = static_cast<DirItem*>(parent.getSubItem(i));
        if (item->filter == filter)
            return item;
        if (DirItem* below = findItem(*item, filter))
            return below;
    }
    return nullptr;
}

} // namespace

std::uint64_t BrowserPage::librarySignature() const
{
    // Every place, tag and hidden flag, not only the counts: a patch renamed into another
    // category, or one hidden while another is unhidden, changes the tree as well.
    const PatchLibrary& lib = library();
    std::uint64_t h = dsp::fnv1a64(showHidden ? "shown" : "kept");
    for (int i = 0; i < lib.size(); ++i) {
        const PatchData& p = lib[i];
        h = mix(h, p.library);
        h = mix(h, p.category);
        h = mix(h, p.subCategory);
        for (const std::string& tag : p.tags)
            h = mix(h, tag);
        h = mix(h, lib.isHidden(i) ? "h" : "v");
    }
    return h;
}

void BrowserPage::layOutTreeNow(int scrollY)
{
    // The tree view lays its items out on a later message: until then item widths and the content
    // height are those of the old tree or the old size, and a scroll position set now would be lost
    // against them. Handing the root over again lays the items out at once.
    if (treeRoot == nullptr)
        return;
    const bool wasRebuilding = std::exchange(treeRebuilding, true);
    tree.setRootItem(nullptr);
    tree.setRootItem(treeRoot.get());
    tree.getViewport()->setViewPosition(0, scrollY);
    treeRebuilding = wasRebuilding;
}

void BrowserPage::directoryChosen(const DirFilter& filter)
{
    if (treeRebuilding)
        return;
    dirFilter = filter;
    banner.drop();
    runQuery();
}

void BrowserPage::rebuildDirectory(bool force)
{
    const std::uint64_t signature = librarySignature();
    if (!force && treeRoot != nullptr && signature == treeSignature)
        return;
    treeSignature = signature;
    ++treeBuilds;

    std::unique_ptr<juce::XmlElement> saved;
    if (treeRoot != nullptr)
        saved = tree.getOpennessState(true);

    // Visible patches per library, category and sub-category; libraries in order of appearance.
    const PatchLibrary& lib = library();
    std::map<std::string, std::map<std::string, std::map<std::string, int>>> counts;
    std::vector<std::string> libraries;
    int total = 0;
    for (int i = 0; i < lib.size(); ++i) {
        if (!showHidden && lib.isHidden(i))
            continue;
        const PatchData& p = lib[i];
        if (counts.find(p.library) == counts.end())
            libraries.push_back(p.library);
        ++counts[p.library][p.category][p.subCategory];
        ++total;
    }

    treeRebuilding = true;
    tree.setRootItem(nullptr);
    const auto select = [this](const DirFilter& f) { directoryChosen(f); };
    treeRoot = std::make_unique<DirItem>(DirFilter {}, "root", total, -1, select);
    treeRoot->addSubItem(new DirItem(DirFilter {}, "All Patches", total, 0, select));
    for (const std::string& name : libraries) {
        const auto& categories = counts[name];
        int libraryCount = 0;
        for (const auto& [category, subs] : categories)
            for (const auto& [sub, n] : subs)
                libraryCount += n;
        auto* libraryItem = new DirItem(DirFilter { name, {}, {} }, text(name), libraryCount, 0, select);
        treeRoot->addSubItem(libraryItem);
        for (const auto& [category, subs] : categories) {
            int categoryCount = 0;
            for (const auto& [sub, n] : subs)
                categoryCount += n;
            auto* categoryItem = new DirItem(DirFilter { name, category, {} }, text(category), categoryCount, 1, select);
            libraryItem->addSubItem(categoryItem);
            for (const auto& [sub, n] : subs)
                if (!sub.empty())
                    categoryItem->addSubItem(new DirItem(DirFilter { name, category, sub }, text(sub), n, 2, select));
        }
    }
    tree.setRootItem(treeRoot.get());

    if (saved != nullptr) {
        tree.restoreOpennessState(*saved, true);
    } else if (treeRoot->getNumSubItems() <= 3) {
        for (int i = 1; i < treeRoot->getNumSubItems(); ++i)
            treeRoot->getSubItem(i)->setOpen(true);
    }

    DirItem* chosen = findItem(*treeRoot, dirFilter);
    if (chosen == nullptr) {
        dirFilter = {};
        chosen = static_cast<DirItem*>(treeRoot->getSubItem(0));
    }
    chosen->setSelected(true, true);

    layOutTreeNow(saved != nullptr ? saved->getIntAttribute("scrollPos") : 0);
    treeRebuilding = false;

    // Tag lists: every tag of the library, hidden patches included, in byte order.
    std::set<std::string> tags;
    for (const PatchData& p : lib.entries())
        tags.insert(p.tags.begin(), p.tags.end());
    tagCloud.moods.clear();
    tagCloud.keywords.clear();
    for (const std::string& tag : tags)
        (isMoodTag(tag) ? tagCloud.moods : tagCloud.keywords).push_back(tag);
    std::erase_if(tagCloud.selected, [&](const std::string& tag) { return tags.count(tag) == 0; });
    tagCloud.relayout(std::max(40, tagViewport.getWidth() - 10));
}

} // namespace orrery::ui
