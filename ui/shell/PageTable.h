#pragma once
// The editor's pages by key: which page object each of the 16 keys gets.
//
// The table is the one place that knows the page classes. The editor builds its pages from it
// in table order, gives each page its key as component id and keeps them in a map ordered by key.
// Adding a page's view is one changed row in PageTable.cpp (its header is picked up there once it
// exists at its agreed path; see the comment above the includes).
#include "ui/shell/Page.h"

#include <memory>
#include <span>

namespace orrery::ui {

struct PageRow {
    const char* key;                              // "VORTEX", "MAIN", "LAYER A", ... exactly
    std::unique_ptr<Page> (*make)(UiContext&);    // a new page for the editor's context
};

// The 16 rows, in the order the editor builds the pages.
std::span<const PageRow> pageTable();

} // namespace orrery::ui
