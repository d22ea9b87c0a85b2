#pragma once
// One node of the BROWSER page's directory tree: "All Patches", a library, a category or a
// sub-category, with the number of patches under it. Selecting a node hands its filter to the
// page, which lists what the filter lets through.
//
// The unique name is built from the filter ("/" turned into "|", since the tree joins the names of
// nested items with "/"), so the tree's saved openness, scroll position and selection find the
// same node again after the page rebuilds the tree. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace orrery::ui {

// Library, category and sub-category chosen in the tree; an empty string lets anything through.
struct DirFilter {
    std::string library;
    std::string category;
    std::string subCategory;

    bool operator==(const DirFilter&) const = default;
};

class DirItem : public juce::TreeViewItem {
public:
    using SelectCallback = std::function<void(const DirFilter&)>;

    // level: -1 the tree's invisible root, 0 "All Patches" and the libraries, 1 categories,
    // 2 sub-categories.
    DirItem(DirFilter filter, juce::String label, int count, int level, SelectCallback onSelect);

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    int getItemWidth() const override;
    int getItemHeight() const override;
    bool canBeSelected() const override;
    void paintItem(juce::Graphics& g, int width, int height) override;
    void paintOpenCloseButton(juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour, bool) override;
    // A click opens a closed node; closing is left to the open/close triangle.
    void itemClicked(const juce::MouseEvent&) override;
    void itemSelectionChanged(bool isNowSelected) override;

    const DirFilter filter;
    const juce::String label;
    const int count;
    const int level;
    SelectCallback onSelect;

private:
    juce::String uniqueName;
};

} // namespace orrery::ui
