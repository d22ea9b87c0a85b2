/*
 * Shows which parameter each host automation slot drives and lets the user unbind slots. The
 * component is its own list model: the ListBox asks it for rows, paints, clicks and tooltips, and
 * each answer reads the binding through the port at that moment. Since no bindings are kept, a
 * change made elsewhere shows up only after a repaint, and slotHash() gives a caller a cheap value
 * to compare for that.
 */
#include "ui/pages/system/AutomationList.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "ui/context/UiContext.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

namespace orrery::ui {

namespace {

constexpr juce::uint32 kListBackground = 0xff121417;
constexpr std::uint64_t kHashStart = 0x14650fb0739d0383ull;
constexpr std::uint64_t kHashPrime = 0x100000001b3ull;

juce::String paramName(int index)
{
    // The index comes from a binding, so it is checked before the name lookup and shown as "?"
    // when out of range.
    if (index < 0 || index >= kNumParams)
        return "?";
    return juce::String::fromUTF8(ParamLayout::get().displayName(index).c_str());
}

} // namespace

AutomationList::AutomationList(UiContext& context)
    : ctx(context)
{
    list.setModel(this);
    list.setRowHeight(kRowHeight);
    list.setColour(juce::ListBox::backgroundColourId, juce::Colour(kListBackground));
    addAndMakeVisible(list);
}

AutomationList::~AutomationList()
{
    // The list is a member and outlives this destructor's body, so it must drop its pointer to the
    // model first.
    list.setModel(nullptr);
}

void AutomationList::resized()
{
    list.setBounds(getLocalBounds());
}

int AutomationList::getNumRows()
{
    return kNumSlots;
}

int AutomationList::boundIndex(int slot) const
{
    return ctx.port != nullptr ? ctx.port->automationBinding(slot) : -1;
}

bool AutomationList::unbind(int slot)
{
    // The clicked slot itself, not the first slot holding the same index: a restored state may
    // bind one parameter to two slots.
    const int bound = boundIndex(slot);
    // A bound index of 0 or more also proves that the port exists, since boundIndex() gives -1
    // without one.
    return bound >= 0 && ctx.port->unbindAutomationSlot(slot, bound);
}

void AutomationList::clearAll()
{
    if (ctx.port != nullptr)
        ctx.port->clearHostAutomation();
    list.repaint();
}

int AutomationList::usedSlots() const
{
    int used = 0;
    for (int s = 0; s < kNumSlots; ++s)
        if (boundIndex(s) >= 0)
            ++used;
    return used;
}

std::uint64_t AutomationList::slotHash() const
{
    std::uint64_t h = kHashStart;
    if (ctx.port == nullptr)
        return h;
    for (int slot = 0; slot < ctx.port->automationSlots(); ++slot) {
        // The offset turns an unbound -1 into 1. Multiplying after each slot makes the order
        // count, so swapping the bindings of two slots normally changes the result.
        const auto bound = static_cast<std::int64_t>(ctx.port->automationBinding(slot)) + 2;
        h = (h ^ static_cast<std::uint64_t>(bound)) * kHashPrime;
    }
    return h;
}

void AutomationList::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool)
{
    const int bound = boundIndex(row);
    if (row % 2 == 1)
        g.fillAll(juce::Colours::white.withAlpha(0.025f));

    g.setFont(font(10.0f, true));
    g.setColour(bound >= 0 ? Colours::accent : Colours::textDim.withAlpha(0.6f));
    g.drawText("AUTO " + juce::String(row + 1), 6, 0, 56, height, juce::Justification::centredLeft, true);

    g.setFont(font(10.5f, false));
    g.setColour(bound >= 0 ? Colours::text : Colours::textDim.withAlpha(0.4f));
    // The text ends at width - 24, where the click zone of the cross (kCrossWidth) begins.
    g.drawFittedText(bound >= 0 ? paramName(bound) : juce::String("-"), 62, 0, std::max(width - 86, 0), height,
                     juce::Justification::centredLeft, 1, 0.75f);

    if (bound < 0)
        return;
    g.setColour(Colours::panelLight);
    g.fillRoundedRectangle(static_cast<float>(width - 20), 3.0f, 14.0f, static_cast<float>(height - 6), 2.0f);
    const float cx = static_cast<float>(width - 13);
    const float cy = static_cast<float>((height - 6) / 2 + 3);
    g.setColour(Colours::warn.withAlpha(0.85f));
    g.drawLine(cx - 3.0f, cy - 3.0f, cx + 3.0f, cy + 3.0f, 1.4f);
    g.drawLine(cx - 3.0f, cy + 3.0f, cx + 3.0f, cy - 3.0f, 1.4f);
}

void AutomationList::listBoxItemClicked(int row, const juce::MouseEvent& e)
{
    const int bound = boundIndex(row);
    // Measured against the visible row width, which leaves out a scroll bar. In a row 300 wide,
    // clicks from x = 276 on count, a zone wider than the drawn cross.
    if (bound < 0 || e.x < list.getVisibleRowWidth() - kCrossWidth)
        return;
    // The name has to be read before the unbind, because afterwards the slot no longer leads to
    // the parameter.
    const juce::String name = paramName(bound);
    unbind(row);
    if (ctx.notify)
        ctx.notify("Removed host automation Auto " + juce::String(row + 1) + " (" + name + ")");
    list.repaint();
}

juce::String AutomationList::getTooltipForRow(int row)
{
    const int bound = boundIndex(row);
    return bound >= 0 ? paramName(bound) : juce::String("Unassigned - right-click any control > Assign Host Automation");
}

} // namespace orrery::ui
