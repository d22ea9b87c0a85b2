/*
 * Supplies the behaviour and look of a single tree node. The filter given at construction drives
 * both ends: it forms the name by which the view recognises the node, and it goes to the callback
 * when the node becomes selected. Depth decides font, height and width.
 */
#include "ui/pages/browser/DirItem.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>

namespace orrery::ui {

namespace {

juce::String namePart(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str()).replaceCharacter('/', '|');
}

} // namespace

// The name is built from the member filter because f has been moved from by then; this relies on
// filter being declared before uniqueName. Library "A/B" with category "Pad" gives "LA|B:CPad:S".
DirItem::DirItem(DirFilter f, juce::String text, int n, int depth, SelectCallback callback)
    : filter(std::move(f))
    , label(std::move(text))
    , count(n)
    , level(depth)
    , onSelect(std::move(callback))
    , uniqueName("L" + namePart(filter.library) + ":C" + namePart(filter.category) + ":S" + namePart(filter.subCategory))
{
}

bool DirItem::mightContainSubItems()
{
    return getNumSubItems() > 0;
}

juce::String DirItem::getUniqueName() const
{
    return uniqueName;
}

int DirItem::getItemWidth() const
{
    juce::TreeView* tree = getOwnerView();
    if (tree == nullptr)
        return 200;
    // With a tree 220 wide and an indent of 14, a level 1 node gets 220 - 28 - 16 = 176.
    return std::max(80, tree->getWidth() - tree->getIndentSize() * (level + 1) - 16);
}

int DirItem::getItemHeight() const
{
    return level == 0 ? 22 : 19;
}

bool DirItem::canBeSelected() const
{
    return true;
}

void DirItem::paintItem(juce::Graphics& g, int w, int h)
{
    const bool on = isSelected();
    if (on) {
        g.setColour(juce::Colour(0xd91d6f99));
        g.fillRoundedRectangle(0.0f, 1.0f, static_cast<float>(w - 2), static_cast<float>(h - 2), 3.0f);
    }
    g.setFont(level == 0 ? font(12.0f, true) : font(11.5f, false));
    g.setColour(on ? juce::Colours::white : juce::Colour(level == 0 ? 0xffdde2ea : 0xd9dde2ea));
    // The label ends at w - 40, where the count's 36 pixels begin.
    g.drawFittedText(label, 4, 0, w - 44, h, juce::Justification::centredLeft, 1, 0.8f);
    g.setFont(font(10.0f, false));
    g.setColour(on ? juce::Colour(0xccffffff) : Colours::textDim);
    g.drawText(juce::String(count), w - 40, 0, 36, h, juce::Justification::centredRight, false);
}

void DirItem::paintOpenCloseButton(juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour, bool)
{
    const float cx = area.getCentreX(), cy = area.getCentreY();
    juce::Path triangle;
    if (isOpen())
        triangle.addTriangle(cx - 3.5f, cy - 2.0f, cx + 3.5f, cy - 2.0f, cx, cy + 2.5f);
    else
        triangle.addTriangle(cx - 2.0f, cy - 3.5f, cx - 2.0f, cy + 3.5f, cx + 2.5f, cy);
    g.setColour(juce::Colour(0xcc4cc3f5));
    g.fillPath(triangle);
}

void DirItem::itemClicked(const juce::MouseEvent&)
{
    if (getNumSubItems() > 0 && !isOpen())
        setOpen(true);
}

void DirItem::itemSelectionChanged(bool isNowSelected)
{
    // Deselection arrives here too and is ignored, so the node losing the highlight reports
    // nothing.
    if (isNowSelected && onSelect)
        onSelect(filter);
}

} // namespace orrery::ui
