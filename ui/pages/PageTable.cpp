// The composition of the editor's 16 pages: the one place that knows every page class. It sits
// above the shell (which declares the table, ui/shell/PageTable.h) and the pages alike.
#include "ui/shell/PageTable.h"

#include "ui/pages/arp/ArpPage.h"
#include "ui/pages/browser/BrowserPage.h"
#include "ui/pages/fx/FxPage.h"
#include "ui/pages/fx/MultiFxPage.h"
#include "ui/pages/help/HelpPage.h"
#include "ui/pages/layer/LayerPage.h"
#include "ui/pages/live/LivePage.h"
#include "ui/pages/main/MainPage.h"
#include "ui/pages/mixer/MultiPage.h"
#include "ui/pages/mod/ModPage.h"
#include "ui/pages/stack/StackPage.h"
#include "ui/pages/system/SystemPage.h"
#include "ui/pages/vortex/VortexPage.h"

#include <iterator>

namespace orrery::ui {

namespace {

// A page class constructed with the context and the given arguments: make<MainPage>,
// make<LayerPage, 2>.
template <class P, auto... args>
std::unique_ptr<Page> make(UiContext& context)
{
    return std::make_unique<P>(context, args...);
}

// One row per page, in tab order: its key and its class or factory function.
const PageRow kPageRows[] = {
    { "VORTEX", &make<VortexPage> },
    { "MAIN", &make<MainPage> },
    { "LAYER A", &make<LayerPage, 0> },
    { "LAYER B", &make<LayerPage, 1> },
    { "LAYER C", &make<LayerPage, 2> },
    { "LAYER D", &make<LayerPage, 3> },
    { "FX", &createFxPage },
    { "ARP", &make<ArpPage> },
    { "MOD", &make<ModPage> },
    { "MIXER", &make<MultiPage> },
    { "MULTI FX", &make<MultiFxPage> },
    { "LIVE", &make<LivePage> },
    { "STACK", &make<StackPage> },
    { "BROWSER", &createBrowserPage },
    { "SYSTEM", &createSystemPage },
    { "HELP", &make<HelpPage> },
};
static_assert(std::size(kPageRows) == 16);

} // namespace

std::span<const PageRow> pageTable()
{
    return kPageRows;
}

} // namespace orrery::ui
