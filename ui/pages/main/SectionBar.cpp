/*
 * Fills the bar before drawing the upper-cased title over it, and leaves the title's colour and
 * font set in the graphics context.
 */
#include "ui/pages/main/SectionBar.h"

#include "ui/look/Colours.h"
#include "ui/look/Font.h"

namespace orrery::ui {

void drawSectionBar(juce::Graphics& g, juce::Rectangle<int> bar, const juce::String& title)
{
    g.setColour(Colours::sectionBar);
    g.fillRect(bar);
    g.setColour(Colours::text);
    g.setFont(font(12.0f, true));
    g.drawText(title.toUpperCase(), bar, juce::Justification::centred, true);
}

} // namespace orrery::ui
