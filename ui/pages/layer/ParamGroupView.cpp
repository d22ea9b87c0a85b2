/*
 * Builds child widgets from a table of rows, once, and places them again on each resize. A row's
 * kind letter selects an entry that says how to make the widget and which layout list takes it.
 * The layout lists hold bare pointers into objects owned by `widgets`, so a widget must not leave
 * `widgets` while a list still names it. Layout places the top row first, because its height
 * decides where the grid below begins.
 */
#include "ui/pages/layer/ParamGroupView.h"

#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/IndexFunctions.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

#include <algorithm>

namespace orrery::ui {

namespace {

using Place = ParamGroupView::Place;

// One row per widget kind: how it is made, which list it joins and, for the top row, where it
// sits and how large it may grow.
struct KindRow {
    char kind;
    Place place;
    // A plain function pointer: the lambdas below convert to it because they capture nothing. They
    // share one signature, though only the knob uses the colour.
    std::unique_ptr<ParamWidget> (*make)(UiContext&, std::function<int()>, const char*, juce::Colour);
    int top = 0;       // top row: y
    int maxWidth = 0;  // top row: the most width it takes of its cell
    int height = 0;    // top row: fixed height
};

const KindRow kKinds[] = {
    { .kind = 't', .place = Place::top,
      .make = [](UiContext& c, std::function<int()> i, const char* l, juce::Colour) -> std::unique_ptr<ParamWidget> {
          return std::make_unique<Toggle>(c, std::move(i), l);
      },
      .top = 12, .maxWidth = 110, .height = 22 },
    { .kind = 'c', .place = Place::top,
      .make = [](UiContext& c, std::function<int()> i, const char* l, juce::Colour) -> std::unique_ptr<ParamWidget> {
          return std::make_unique<ChoiceBox>(c, std::move(i), l);
      },
      .top = 0, .maxWidth = 150, .height = 34 },
    { .kind = 'v', .place = Place::value,
      .make = [](UiContext& c, std::function<int()> i, const char* l, juce::Colour) -> std::unique_ptr<ParamWidget> {
          return std::make_unique<ValueBox>(c, std::move(i), l);
      } },
    { .kind = 'k', .place = Place::knob,
      .make = [](UiContext& c, std::function<int()> i, const char* l, juce::Colour a) -> std::unique_ptr<ParamWidget> {
          return std::make_unique<Knob>(c, std::move(i), l, a);
      } },
};

// Returns null for an unknown letter. The constructor drops such rows, so a kind stored in
// `topRow` is sure to be found again in resized().
const KindRow* kindRow(char kind)
{
    for (const KindRow& row : kKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

} // namespace

ParamGroupView::ParamGroupView(UiContext& ctx, int layer, std::initializer_list<Spec> rows, juce::Colour accent)
{
    for (const Spec& row : rows) {
        const KindRow* kind = kindRow(row.kind);
        if (kind == nullptr)
            continue;  // not a widget kind: nothing, and no gap
        std::unique_ptr<ParamWidget> widget = kind->make(ctx, layerParam(ctx, layer, row.offset), row.label, accent);
        if (kind->place == Place::top)
            topRow.push_back({ widget.get(), row.kind });
        else
            (kind->place == Place::value ? valueBoxes : knobs).push_back(widget.get());
        addAndMakeVisible(*widget);
        // Moving the owner into the vector leaves the widget at its heap address, so the pointers
        // stored above stay valid.
        widgets.push_back(std::move(widget));
    }
}

void ParamGroupView::resized()
{
    const int width = getWidth();
    const int height = getHeight();

    int gridTop = 0;
    if (const int n = static_cast<int>(topRow.size()); n >= 1) {
        const int cell = (width - 6 * (n - 1)) / n;
        int x = 0;
        for (const TopEntry& entry : topRow) {
            const KindRow& kind = *kindRow(entry.kind);
            // The next widget starts after the real width, not the cell, so the row packs to the
            // left. With two entries in 406 pixels a cell is 200: a toggle takes 110 and a choice
            // box beside it starts at 116.
            entry.widget->setBounds(x, kind.top, std::max(std::min(cell, kind.maxWidth), 0), kind.height);
            x += entry.widget->getWidth() + 6;
        }
        // Row and gap are cut to the height there is: at height 36 the row takes 34, the gap 2,
        // and the grid gets nothing.
        const int row = std::min(height, 34);
        gridTop = row + std::min(height - row, 6);
    }
    const int gridHeight = height - gridTop;

    std::vector<ParamWidget*> grid(valueBoxes);
    grid.insert(grid.end(), knobs.begin(), knobs.end());
    const int count = static_cast<int>(grid.size());
    // Also keeps the divisions below from dividing by zero columns.
    if (count == 0)
        return;
    const int columns = std::min(count, 7);
    // Rounds up: nine widgets give 7 columns and (9 + 6) / 7 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    const int rowHeight = std::min(gridHeight / rows, 70);
    const int columnWidth = width / columns;
    const int numValueBoxes = static_cast<int>(valueBoxes.size());
    for (int i = 0; i < count; ++i) {
        const int x = columnWidth * (i % columns);
        const int y = gridTop + rowHeight * (i / columns);
        ParamWidget* widget = grid[static_cast<std::size_t>(i)];
        if (i < numValueBoxes)
            widget->setBounds(x + 7, y + (rowHeight - 40) / 2, std::max(columnWidth - 14, 0), 40);
        else
            widget->setBounds(x + 2, y, std::max(columnWidth - 4, 0), std::max(rowHeight, 0));
    }
}

} // namespace orrery::ui
