#include "ui/shell/PageTable.h"

#include "ui/shell/EmptyPage.h"

// The page views live in ui/pages/<folder>/. Each header below is included once it exists at
// that path, so a page folder and its table row can arrive without touching any other line here.
#if __has_include("ui/pages/vortex/VortexPage.h")
#include "ui/pages/vortex/VortexPage.h"
#endif

#if __has_include("ui/pages/main/MainPage.h")
#include "ui/pages/main/MainPage.h"
#endif

#if __has_include("ui/pages/layer/LayerPage.h")
#include "ui/pages/layer/LayerPage.h"
#endif

#if __has_include("ui/pages/fx/FxPage.h")
#include "ui/pages/fx/FxPage.h"
#endif

#if __has_include("ui/pages/arp/ArpPage.h")
#include "ui/pages/arp/ArpPage.h"
#endif

#if __has_include("ui/pages/mod/ModPage.h")
#include "ui/pages/mod/ModPage.h"
#endif

#if __has_include("ui/pages/mixer/MultiPage.h")
#include "ui/pages/mixer/MultiPage.h"
#endif

#if __has_include("ui/pages/fx/MultiFxPage.h")
#include "ui/pages/fx/MultiFxPage.h"
#endif

#if __has_include("ui/pages/live/LivePage.h")
#include "ui/pages/live/LivePage.h"
#endif

#if __has_include("ui/pages/stack/StackPage.h")
#include "ui/pages/stack/StackPage.h"
#endif

#if __has_include("ui/pages/browser/BrowserPage.h")
#include "ui/pages/browser/BrowserPage.h"
#endif

#if __has_include("ui/pages/system/SystemPage.h")
#include "ui/pages/system/SystemPage.h"
#endif

#if __has_include("ui/pages/help/HelpPage.h")
#include "ui/pages/help/HelpPage.h"
#endif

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

// A page whose view is not built yet; the flag is what its wantsLayerMixer will answer.
template <bool withLayerMixer>
std::unique_ptr<Page> empty(UiContext& context)
{
    return std::make_unique<EmptyPage>(context, withLayerMixer);
}

// One row per page; a page's view replaces its `empty` with its class or factory function:
//   { "MAIN", &make<MainPage> },  { "LAYER B", &make<LayerPage, 1> },  { "FX", &createFxPage },
// Rows stay one per line, apart, so rows changed side by side merge cleanly.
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
