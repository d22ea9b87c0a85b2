// The parameter context menu every control that edits one parameter opens on a right-click:
// reset, typed value, MIDI learn, host automation and, for modulation destinations, a new
// modulation slot and the way to the MOD page.
#include "engine/patch/NumberText.h"
#include "engine/processor/EditorPort.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/context/ChoiceMenus.h"
#include "ui/context/SlotParam.h"
#include "ui/context/UiContext.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

enum ItemId {
    kReset = 1,
    kEnterValue = 2,
    kLearn = 10,
    kForget = 11,
    kAssign = 20,
    kRemove = 21,
    kShowInMatrix = 30,
    kModulateBase = 1000,  // + source 1..45
};

// The controller of the last learned entry that maps the index, or -1.
int learnedController(const EditorPort& port, int paramIndex)
{
    int cc = -1;
    for (const LearnEntry& e : port.learnMappings())
        if (e.param == paramIndex)
            cc = e.cc;
    return cc;
}

// The value as the Enter Value prompt shows it: the framework's plain text of the number, with as
// many decimals as it needs. Adding 0 turns a negative zero (a stepped value rounded from just
// below zero) into the zero it is, which would otherwise read "-0".
juce::String numberText(float value)
{
    return juce::String(static_cast<double>(value) + 0.0);
}

} // namespace

void UiContext::showParamMenu(int paramIndex, juce::Component* target)
{
    if (port == nullptr || paramIndex < 0 || paramIndex >= kNumParams)
        return;
    const ParamLayout& layout = ParamLayout::get();

    juce::PopupMenu menu;
    menu.addSectionHeader(juce::String::fromUTF8(layout.displayName(paramIndex).c_str()));
    menu.addItem(kReset, "Reset to Default");
    menu.addItem(kEnterValue, "Enter Value...");
    menu.addSeparator();

    const bool waiting = port->armedMidiLearn() == paramIndex;
    menu.addItem(kLearn, waiting ? "MIDI Learn (waiting... move a controller)" : "MIDI Learn", true, waiting);
    const int cc = learnedController(*port, paramIndex);
    if (cc >= 0)
        menu.addItem(kForget, "Forget MIDI Learn (CC " + juce::String(cc) + ")");
    const int slot = port->automationSlotOf(paramIndex);
    if (slot >= 0)
        menu.addItem(kRemove, "Remove Host Automation (Auto " + juce::String(slot + 1) + ")");
    else
        menu.addItem(kAssign, "Assign Host Automation");

    const int destination = modTargetFor(paramIndex);
    if (destination > 0) {
        menu.addSeparator();
        juce::PopupMenu sources;
        addSourceItems(sources, kModulateBase, -1);
        menu.addSubMenu("Modulate with", sources);
        menu.addItem(kShowInMatrix, "Show in Mod Matrix");
    }

    // The parameter of the load it belongs to as the menu opens: a restore or a load that replaces
    // it while the menu is open leaves the answer undone, in words.
    showMenu(menu, target, 0,
             editAnswer<int>(nameParam(paramIndex), "changed", [this, paramIndex, destination](int itemId) {
                 runParamMenuItem(paramIndex, destination, itemId);
             }));
}

void UiContext::runParamMenuItem(int paramIndex, int destination, int itemId)
{
    EditorPort& proc = *port;
    const ParamDef& def = ParamLayout::get().def(paramIndex);
    const auto say = [this](const juce::String& message) {
        if (notify)
            notify(message);
    };

    switch (itemId) {
    case kReset:
        // A raw effect-unit value has no default of its own here: it is written back unchanged.
        proc.uiSetParam(paramIndex,
                        def.kind == ParamKind::FxValue ? loadParam(proc.multi().params, paramIndex) : def.defaultValue);
        return;
    case kEnterValue:
        enterValue(paramIndex);
        return;
    case kLearn:
        proc.armMidiLearn(paramIndex);
        // Refused behind a restore that still reads its files: the processor's notice says why.
        if (proc.armedMidiLearn() == paramIndex)
            say("MIDI Learn: move a hardware control");
        return;
    case kForget:
        proc.forgetMidiLearn(paramIndex);
        return;
    case kAssign: {
        const int slot = proc.assignHostAutomation(paramIndex);
        if (slot == EditorPort::kRefused)
            return;  // the processor's notice says why
        say(slot >= 0 ? "Assigned to host automation slot Auto " + juce::String(slot + 1)
                      : juce::String("All automation slots are in use"));
        return;
    }
    case kRemove:
        proc.removeHostAutomation(paramIndex);
        return;
    case kShowInMatrix:
        if (showPage)
            showPage("MOD");
        return;
    default:
        break;
    }

    if (itemId <= kModulateBase || destination < 1)
        return;
    const int slot = proc.addModRoute(paramIndex / kParamsPerPart, itemId - kModulateBase, destination);
    if (slot >= 0) {
        say("Added modulation in matrix slot " + juce::String(slot + 1));
        return;
    }
    if (slot != EditorPort::kRefused)  // a refusal is told by the processor's notice
        say("Mod matrix is full");
}

void UiContext::enterValue(int paramIndex)
{
    const ParamLayout& layout = ParamLayout::get();
    const float current = loadParam(port->multi().params, paramIndex);
    askForText("Enter Value", juce::String::fromUTF8(layout.displayName(paramIndex).c_str()), numberText(current),
               editAnswer<juce::String>(nameParam(paramIndex), "changed", [this, paramIndex](const juce::String& entered) {
                   // The leading number of the text; text that is no number reads as 0.
                   float v = toFloatOrNaN(readDouble(entered));
                   if (!std::isfinite(v))
                       return;  // "1e400" and the like would reach the engine as infinity
                   const ParamDef& def = ParamLayout::get().def(paramIndex);
                   if (def.kind == ParamKind::FxValue) {
                       // The store keeps raw unit values as given, so the range is applied here:
                       // the effect parameter's, else the slot's nominal one.
                       const fx::FxParamInfo* p = slotEffectParam(port->multi().params, paramIndex);
                       v = p != nullptr ? std::clamp(v, std::min(p->min, p->max), std::max(p->min, p->max))
                                        : std::clamp(v, def.min, def.max);
                   }
                   port->uiSetParam(paramIndex, v);
               }));
}

} // namespace orrery::ui
