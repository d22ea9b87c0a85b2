#pragma once
// The editor's pages by key: which page object each of the 16 keys gets.
//
// The editor builds its pages from this table in table order, gives each page its key as
// component id and keeps them in a map ordered by key. The shell only declares the table: the
// rows, which know every page class, are composed above the shell and the pages, in
// ui/pages/PageTable.cpp, so the shell never includes a page. Adding a page is one row there.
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
