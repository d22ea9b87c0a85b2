/*
 * Paints one result row and the column header, and turns presses on them into calls on the
 * BrowserPage. A row keeps just its row number and asks the page for the library index on each
 * press and paint, where a negative index means there is no patch to show. Row and header read the
 * same column positions from the page, which also holds the sort key, the list and the query that
 * both of them trigger.
 */
#include "ui/pages/browser/PatchRow.h"

#include "engine/processor/EditorPort.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/pages/browser/BrowserPage.h"
#include "ui/widgets/PopupClick.h"

namespace orrery::ui {

namespace {

// Must equal the key that ListHeader uses for its RATING column.
constexpr int kSortRating = 2;

juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

} // namespace

PatchRow::PatchRow(BrowserPage& owner, int rowNumber, bool isSelected)
    : row(rowNumber)
    , selected(isSelected)
    , page(owner)
{
}

// Maps x to a star using the same 2 pixel offset and 72 pixel width that paint hands to drawStars.
// Offset 16 gives 70 / 72 + 1 = 1 and offset 17 gives 75 / 72 + 1 = 2; the last accepted offset,
// 73, gives 5.
int PatchRow::starAt(int x) const
{
    const int a = x - page.ratingX;
    if (a < 2 || a > 73)
        return -1;
    return 5 * (a - 2) / 72 + 1;
}

void PatchRow::mouseMove(const juce::MouseEvent& e)
{
    const int k = starAt(e.x);
    // Repaints when the star changes, not on every pixel of movement.
    if (k != hoverStar) {
        hoverStar = k;
        repaint();
    }
}

void PatchRow::mouseExit(const juce::MouseEvent&)
{
    hoverStar = -1;
    repaint();
}

void PatchRow::mouseDown(const juce::MouseEvent& e)
{
    page.resultList.grabKeyboardFocus();
    const int index = page.indexAt(row);
    // Handled before the stars, so a popup click on them opens the menu and leaves the rating
    // alone.
    if (isPopupClick(e.mods)) {
        if (index >= 0)
            page.showRowMenu(row);
        return;
    }
    const int k = starAt(e.x);
    if (k < 0) {
        if (index < 0)
            return;
        // The flag is up just while the row is being selected, leaving the load to the explicit
        // call below. That call also covers a press on a row that is already selected, where the
        // selection does not change.
        page.suppressLoad = true;
        page.resultList.selectRow(row);
        page.suppressLoad = false;
        page.load(index);
        return;
    }
    // A hover star takes precedence over the rating in drawStars, so it is cleared to let the new
    // rating show at once.
    hoverStar = -1;
    // Pressing the star that equals the current rating clears it: with a rating of 3, star 3 sends
    // 0 and star 4 sends 4.
    if (index >= 0)
        page.rate(index, k == page.library().getRating(index) ? 0 : k);
    // A new rating can change which rows are listed under the favourites filter, or their order
    // when sorted by rating, so the query runs again. Otherwise the rows stay put and a repaint is
    // enough.
    if (page.favouritesOnly || page.sortSelector.selected == kSortRating)
        page.runQuery();
    else
        page.resultList.repaint();
    page.stars.repaint();
}

void PatchRow::paint(juce::Graphics& g)
{
    const int index = page.indexAt(row);
    if (index < 0)
        return;
    const PatchLibrary& library = page.library();
    const PatchData& patch = library[index];
    const bool loaded = page.isLoaded(patch);
    const bool hidden = library.isHidden(index);
    const int w = getWidth(), h = getHeight();

    // Loaded wins over selected, and selected over the striping of odd rows.
    if (loaded) {
        g.fillAll(juce::Colour(0xd91d6f99));
        g.setColour(Colours::accent);
        g.fillRect(0, 0, 3, h);
    } else if (selected) {
        g.fillAll(juce::Colour(0x731d6f99));
    } else if (row % 2 == 1) {
        g.fillAll(juce::Colour(0x06ffffff));
    }

    // Fades the texts of a hidden patch; the row background and the stars keep their strength.
    const float alpha = hidden ? 0.45f : 1.0f;
    g.setFont(font(12.5f, loaded));
    g.setColour((loaded ? juce::Colours::white : Colours::text).withMultipliedAlpha(alpha));
    g.drawFittedText(text(patch.name) + (hidden ? "  (hidden)" : ""), page.nameX + 10, 0,
                     page.categoryX - page.nameX - 14, h, juce::Justification::centredLeft, 1, 0.8f);

    const juce::Colour dim = (loaded ? juce::Colours::white : Colours::textDim).withMultipliedAlpha(alpha);
    g.setFont(font(11.0f, false));
    g.setColour(dim);
    const juce::String category = text(patch.category) + (patch.subCategory.empty() ? "" : " / " + text(patch.subCategory));
    g.drawFittedText(category, page.categoryX, 0, page.libraryX - page.categoryX - 6, h, juce::Justification::centredLeft, 1, 0.8f);
    g.drawFittedText(text(patch.library), page.libraryX, 0, page.ratingX - page.libraryX - 6, h,
                     juce::Justification::centredLeft, 1, 0.8f);

    drawStars(g, { static_cast<float>(page.ratingX + 2), 4.0f, 72.0f, static_cast<float>(h - 8) }, library.getRating(index),
              hoverStar);
    g.setColour(juce::Colour(0x40000000));
    g.fillRect(0, h - 1, w, 1);
}

ListHeader::ListHeader(BrowserPage& owner)
    : page(owner)
{
}

void ListHeader::mouseDown(const juce::MouseEvent& e)
{
    // Tests the columns from right to left, so the first match is the column under x. Keys do not
    // follow the screen order: library, the third column, is 3 and rating, the fourth, is 2. The
    // titles table in paint has to use the same keys.
    const int key = e.x >= page.ratingX ? 2 : e.x >= page.libraryX ? 3 : e.x >= page.categoryX ? 1 : 0;
    if (key == page.sortSelector.selected)
        return;
    // Setting the index directly does not run the selector's onChange, so the repaint and the
    // query are started here.
    page.sortSelector.selected = key;
    page.sortSelector.repaint();
    page.runQuery();
}

void ListHeader::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff1a1d22));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);
    g.setFont(font(10.0f, true));
    const int h = getHeight();
    struct Title {
        const char* text;
        int key, x, w;
    };
    const Title titles[] = {
        { "NAME", 0, page.nameX + 10, page.categoryX - page.nameX - 10 },
        { "CATEGORY / SUB", 1, page.categoryX, page.libraryX - page.categoryX },
        { "LIBRARY", 3, page.libraryX, page.ratingX - page.libraryX },
        { "RATING", 2, page.ratingX + 2, 80 },
    };
    for (const Title& t : titles) {
        const bool current = t.key == page.sortSelector.selected;
        g.setColour(current ? Colours::accent : Colours::textDim);
        const juce::String label = juce::String(t.text) + (current ? juce::String::fromUTF8(" \xe2\x96\xbe") : juce::String());
        g.drawText(label, t.x, 0, t.w, h, juce::Justification::centredLeft, true);
    }
}

} // namespace orrery::ui
