/*
 * Paints a titled panel, inset 16 px on each side, with two centred lines of text; it reads no
 * parameters, so only the component id and the size change the picture.
 */
#include "ui/shell/EmptyPage.h"

#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"

namespace orrery::ui {

EmptyPage::EmptyPage(UiContext& context, bool withLayerMixer)
    : Page(context)
    , withMixer(withLayerMixer)
{
}

void EmptyPage::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> area = getLocalBounds().reduced(16);
    drawPanel(g, area, getComponentID(), Colours::textDim);
    g.setColour(Colours::textDim);
    g.setFont(font(22.0f, true));
    // Both text boxes start centred and then move apart: the 30 px one ends 1 px above the centre,
    // the 20 px one starts 4 px below it.
    g.drawText(getComponentID() + "  -  EMPTY PAGE", area.withSizeKeepingCentre(area.getWidth(), 30).translated(0, -16),
               juce::Justification::centred, true);
    g.setFont(font(13.0f, false));
    g.drawText("This page's view is not built yet.", area.withSizeKeepingCentre(area.getWidth(), 20).translated(0, 14),
               juce::Justification::centred, true);
}

} // namespace orrery::ui
