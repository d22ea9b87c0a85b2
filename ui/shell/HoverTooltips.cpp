#include "ui/shell/HoverTooltips.h"

namespace orrery::ui {

HoverTooltips::HoverTooltips(juce::Component& editor, int delayMs)
    : owner(editor)
    , delay(delayMs)
{
    owner.addMouseListener(this, true);
}

HoverTooltips::~HoverTooltips()
{
    owner.removeMouseListener(this);
}

void HoverTooltips::mouseEnter(const juce::MouseEvent&)
{
    appear();
}

// Also on moves: a window dropped while one of the editor's menus or call-outs had the mouse comes
// back with the first move over the editor after it closes.
void HoverTooltips::mouseMove(const juce::MouseEvent&)
{
    appear();
}

void HoverTooltips::appear()
{
    if (tips == nullptr)
        tips = std::make_unique<juce::TooltipWindow>(&owner, delay);
}

void HoverTooltips::tick()
{
    if (tips == nullptr)
        return;
    juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (under == nullptr || (under != &owner && !owner.isParentOf(under)))
        tips.reset();
}

} // namespace orrery::ui
