/*
 * Shows a vector of library indices as list rows and reports the one picked. setMatches replaces
 * the vector, the ListBox then asks this model for the row count and paints each row by looking
 * its index up in the library again, and both click and Return go through pick. While the vector
 * is empty, a hint is painted over the list.
 */
#include "ui/pages/browser/MatchList.h"

#include "engine/processor/EditorPort.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

namespace orrery::ui {

MatchList::MatchList(UiContext& context)
    : ctx(context)
{
    list.setModel(this);
    list.setRowHeight(15);
    list.getViewport()->setSingleStepSizes(20, 15);
    list.setColour(juce::ListBox::backgroundColourId, juce::Colour(0xff121417));
    addAndMakeVisible(list);
}

void MatchList::setMatches(std::vector<int> libraryIndices)
{
    // The vector must be replaced first, since updateContent asks getNumRows for the new count.
    // The component's own repaint makes the hint appear or vanish.
    matches = std::move(libraryIndices);
    list.updateContent();
    list.repaint();
    repaint();
}

int MatchList::getNumRows()
{
    return static_cast<int>(matches.size());
}

void MatchList::paintListBoxItem(int row, juce::Graphics& g, int w, int h, bool)
{
    const PatchLibrary& library = ctx.port->library();
    // JUCE may ask for rows past the end of the list, and a stored index may no longer fit the
    // library; both cases paint nothing.
    if (row < 0 || row >= getNumRows())
        return;
    const int index = matches[static_cast<std::size_t>(row)];
    if (index < 0 || index >= library.size())
        return;
    const PatchData& patch = library[index];
    const PatchData& record = ctx.port->partRecords()[static_cast<std::size_t>(ctx.port->editedPart())];
    // Compares name and library instead of the index, so equal names in one library are all
    // highlighted. The list's own selection has no effect on the look.
    const bool current = patch.name == record.name && patch.library == record.library;

    if (current)
        g.fillAll(juce::Colour(0xcc1d6f99));
    else if (row % 2 == 1)
        g.fillAll(juce::Colour(0x05ffffff));

    g.setColour(Colours::textDim);
    g.setFont(font(9.5f, false));
    g.drawText(juce::String(row + 1), 2, 0, 16, h, juce::Justification::centredRight, false);
    g.setColour(current ? juce::Colours::white : Colours::text);
    g.setFont(font(11.0f, false));
    g.drawFittedText(juce::String::fromUTF8(patch.name.c_str()), 24, 0, w - 110, h, juce::Justification::centredLeft, 1, 0.8f);
    g.setColour(Colours::textDim);
    g.setFont(font(9.5f, false));
    g.drawFittedText(juce::String::fromUTF8(patch.category.c_str()), w - 84, 0, 80, h, juce::Justification::centredRight, 1, 0.8f);
}

void MatchList::pick(int row)
{
    if (row < 0 || row >= getNumRows() || !onPick)
        return;
    onPick(matches[static_cast<std::size_t>(row)]);
}

void MatchList::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    pick(row);
}

void MatchList::returnKeyPressed(int row)
{
    pick(row);
}

void MatchList::paintOverChildren(juce::Graphics& g)
{
    if (!matches.empty())
        return;
    g.setColour(juce::Colour(0x9998a0ae));
    g.setFont(font(11.0f, false));
    g.drawFittedText("Press FIND to list the patches that sound most like the one loaded in this part.", 12, 12,
                     getWidth() - 24, getHeight() - 24, juce::Justification::centred, 3);
}

void MatchList::resized()
{
    list.setBounds(getLocalBounds());
}

} // namespace orrery::ui
