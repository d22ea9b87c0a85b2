/*
 * Hosts a complete FX page over its whole area, passes refresh and tick on, and corrects the
 * shared rack request first, since the inner refresh reads and clears it.
 */
#include "ui/pages/fx/MultiFxPage.h"

#include "ui/pages/fx/FxPage.h"
#include "ui/pages/fx/FxRacks.h"

namespace orrery::ui {

MultiFxPage::MultiFxPage(UiContext& context)
    : Page(context)
    , inner(createFxPage(context))
{
    addAndMakeVisible(*inner);
}

void MultiFxPage::refresh()
{
    if (ctx.pendingFxRack < kFirstMultiRack)
        ctx.pendingFxRack = kFirstMultiRack;
    inner->refresh();
}

void MultiFxPage::tick()
{
    inner->tick();
}

void MultiFxPage::resized()
{
    inner->setBounds(getLocalBounds());
}

} // namespace orrery::ui
