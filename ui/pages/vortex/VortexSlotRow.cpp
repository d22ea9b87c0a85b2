/*
 * Binds the three widgets of one slot to parameters through index functions rather than fixed
 * indices, so a change of the edited part needs no rebuilding. The same functions serve isActive()
 * and the page's tick, which reads axis and depth through them to drive the meter.
 */
#include "ui/pages/vortex/VortexSlotRow.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {
// VortexPage.cpp holds the same two numbers for clearing the slots; both places must change
// together.
constexpr int kFirstSlot = 7;  // Vortex offset of slot 0's axis
constexpr int kSlotFields = 3;
} // namespace

// field() reads ctx and slot while the widgets are being constructed, so these two must stay
// declared before them in the class.
VortexSlotRow::VortexSlotRow(UiContext& context, int slotNumber)
    : ctx(context)
    , slot(slotNumber)
    , axisBox(context, field(0), {})
    , destinationBox(context, field(1), {})
    , depthSlider(context, field(2), Colours::accent)
{
    axisBox.setTooltip("Vortex axis driving this slot: X, Y, Radius (distance from centre) or Angle");
    destinationBox.setTooltip("Destination modulated by the vortex");
    meter.colour = Colours::accent;
    for (juce::Component* c : { static_cast<juce::Component*>(&axisBox), static_cast<juce::Component*>(&destinationBox),
                                static_cast<juce::Component*>(&depthSlider), static_cast<juce::Component*>(&meter) })
        addAndMakeVisible(c);
}

std::function<int()> VortexSlotRow::field(int k) const
{
    // Captures the context pointer and a finished offset, not the row, so the function depends
    // only on the context staying alive. Slot 2, field 1 gives kVortexBase + 7 + 6 + 1; the part
    // is added at each call.
    return [context = &ctx, offset = kVortexBase + kFirstSlot + kSlotFields * slot + k] {
        if (context->port == nullptr)
            return -1;
        return context->port->editedPart() * kParamsPerPart + offset;
    };
}

bool VortexSlotRow::isActive() const
{
    // Keeps the index -1, which field() returns without a port, from reaching loadParam.
    if (ctx.port == nullptr)
        return false;
    const ParamStore& store = ctx.port->multi().params;
    return loadParam(store, field(1)()) >= 1.0f && std::abs(loadParam(store, field(2)())) > 0.0001f;
}

void VortexSlotRow::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(slot % 2 == 1 ? 0xff1c1f24 : 0xff202329));
    g.setColour(isActive() ? Colours::text : Colours::textDim);
    g.setFont(font(11.5f, true));
    g.drawText(juce::String(slot + 1), numberArea, juce::Justification::centred);
}

void VortexSlotRow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int inner = std::max(h - 6, 0);
    numberArea = { 0, 3, std::min(w, 26), inner };

    // From the left: number, 4, axis box; from the right: meter, 6, depth slider, 6; the
    // destination box takes what lies between, after a 6-pixel gap behind the axis box.
    int left = std::min(numberArea.getRight() + 4, w);
    // Each width is cut to the space left, so a narrow row shrinks from the destination box first,
    // then the depth slider. A width of 600 gives the destination 120 to 408; at 300 it has none
    // and the slider keeps 122.
    const int axisWidth = std::min(84, w - left);
    axisBox.setBounds(left, 3, axisWidth, inner);
    left = std::min(left + axisWidth + 6, w);

    int right = w;
    const int meterWidth = std::min(52, right - left);
    right -= meterWidth;
    meter.setBounds(right, 0, meterWidth, h);
    right = std::max(right - 6, left);
    const int depthWidth = std::min(128, right - left);
    right -= depthWidth;
    depthSlider.setBounds(right, 1, depthWidth, std::max(h - 2, 0));
    right = std::max(right - 6, left);
    destinationBox.setBounds(left, 3, right - left, inner);
}

} // namespace orrery::ui
