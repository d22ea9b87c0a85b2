// The parameter context menu every control that edits one parameter opens on a right-click:
// reset, typed value, MIDI learn, host automation and, for modulation destinations, a new
// modulation slot and the way to the MOD page.
#include "engine/patch/NumberText.h"
#include "engine/processor/OrreryProcessor.h"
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

constexpr float kNewModDepth = 0.25f;

// The first automation slot bound to the index, or -1.
int boundSlot(const OrreryProcessor& processor, int paramIndex)
{
    for (std::size_t s = 0; s < processor.autoParams.size(); ++s)
        if (processor.autoParams[s]->boundIndex.load() == paramIndex)
            return static_cast<int>(s);
    return -1;
}

// The controller of the last learned entry that maps the index, or -1.
int learnedController(const Multi& multi, int paramIndex)
{
    int cc = -1;
    for (const MidiMapping& m : multi.midiLearn) {
        const int c = m.cc.load();
        const int p = m.paramIndex.load();
        if (c >= 0 && p >= 0 && p == paramIndex)
            cc = c;
    }
    return cc;
}

// The value as the Enter Value prompt shows it: the framework's plain text of the number, with as
// many decimals as it needs. Adding 0 turns a negative zero (a stepped value rounded from just
// below zero) into the zero it is, which would otherwise read "-0".
juce::String numberText(float value)
{
    return juce::String(static_cast<double>(value) + 0.0);
}

void askHostToRereadParameters(OrreryProcessor& processor)
{
    processor.updateHostDisplay(juce::AudioProcessor::ChangeDetails().withParameterInfoChanged(true));
}

} // namespace

void UiContext::showParamMenu(int paramIndex, juce::Component* target)
{
    if (processor == nullptr || paramIndex < 0 || paramIndex >= kNumParams)
        return;
    const ParamLayout& layout = ParamLayout::get();

    juce::PopupMenu menu;
    menu.addSectionHeader(juce::String::fromUTF8(layout.displayName(paramIndex).c_str()));
    menu.addItem(kReset, "Reset to Default");
    menu.addItem(kEnterValue, "Enter Value...");
    menu.addSeparator();

    const bool waiting = processor->multi.learnRequest.load() == paramIndex;
    menu.addItem(kLearn, waiting ? "MIDI Learn (waiting... move a controller)" : "MIDI Learn", true, waiting);
    const int cc = learnedController(processor->multi, paramIndex);
    if (cc >= 0)
        menu.addItem(kForget, "Forget MIDI Learn (CC " + juce::String(cc) + ")");
    const int slot = boundSlot(*processor, paramIndex);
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

    showMenu(menu, target, 0,
             [this, paramIndex, destination](int itemId) { runParamMenuItem(paramIndex, destination, itemId); });
}

void UiContext::runParamMenuItem(int paramIndex, int destination, int itemId)
{
    OrreryProcessor& proc = *processor;
    const ParamDef& def = ParamLayout::get().def(paramIndex);
    const auto say = [this](const juce::String& message) {
        if (notify)
            notify(message);
    };

    switch (itemId) {
    case kReset:
        // A raw effect-unit value has no default of its own here: it is written back unchanged.
        proc.uiSetParam(paramIndex,
                        def.kind == ParamKind::FxValue ? loadParam(proc.multi.params, paramIndex) : def.defaultValue);
        return;
    case kEnterValue:
        enterValue(paramIndex);
        return;
    case kLearn:
        proc.multi.learnRequest.store(paramIndex);
        say("MIDI Learn: move a hardware control");
        return;
    case kForget:
        for (MidiMapping& m : proc.multi.midiLearn)
            if (m.paramIndex.load() == paramIndex) {
                m.cc.store(-1);
                m.paramIndex.store(-1);
            }
        return;
    case kAssign: {
        int slot = boundSlot(proc, paramIndex);
        if (slot < 0) {
            for (std::size_t s = 0; s < proc.autoParams.size() && slot < 0; ++s) {
                BridgeParam& p = *proc.autoParams[s];
                if (p.boundIndex.load() < 0) {
                    p.boundIndex.store(paramIndex);
                    p.value.store(def.toNormalised(loadParam(proc.multi.params, paramIndex)));
                    p.lastSent = -1.0f;
                    slot = static_cast<int>(s);
                }
            }
            if (slot >= 0)
                askHostToRereadParameters(proc);
        }
        say(slot >= 0 ? "Assigned to host automation slot Auto " + juce::String(slot + 1)
                      : juce::String("All automation slots are in use"));
        return;
    }
    case kRemove: {
        const int slot = boundSlot(proc, paramIndex);
        if (slot >= 0) {
            BridgeParam& p = *proc.autoParams[static_cast<std::size_t>(slot)];
            p.boundIndex.store(-1);
            p.lastSent = -1.0f;
            askHostToRereadParameters(proc);
        }
        return;
    }
    case kShowInMatrix:
        if (showPage)
            showPage("MOD");
        return;
    default:
        break;
    }

    if (itemId <= kModulateBase || destination < 1)
        return;
    const int part = paramIndex / kParamsPerPart;
    for (int s = 0; s < kModSlots; ++s) {
        const float source = loadParam(proc.multi.params, modSlotParamIndex(part, s, 0));
        const float target = loadParam(proc.multi.params, modSlotParamIndex(part, s, 3));
        if (source < 1.0f && target < 1.0f) {
            proc.uiSetParam(modSlotParamIndex(part, s, 0), static_cast<float>(itemId - kModulateBase));
            proc.uiSetParam(modSlotParamIndex(part, s, 3), static_cast<float>(destination));
            proc.uiSetParam(modSlotParamIndex(part, s, 4), kNewModDepth);
            proc.uiSetParam(modSlotParamIndex(part, s, 7), 1.0f);
            say("Added modulation in matrix slot " + juce::String(s + 1));
            return;
        }
    }
    say("Mod matrix is full");
}

void UiContext::enterValue(int paramIndex)
{
    const ParamLayout& layout = ParamLayout::get();
    const float current = loadParam(processor->multi.params, paramIndex);
    askForText("Enter Value", juce::String::fromUTF8(layout.displayName(paramIndex).c_str()),
               numberText(current), [this, paramIndex](const juce::String& entered) {
                   // The leading number of the text; text that is no number reads as 0.
                   float v = toFloatOrNaN(readDouble(entered));
                   if (!std::isfinite(v))
                       return;  // "1e400" and the like would reach the engine as infinity
                   const ParamDef& def = ParamLayout::get().def(paramIndex);
                   if (def.kind == ParamKind::FxValue) {
                       // The store keeps raw unit values as given, so the range is applied here:
                       // the effect parameter's, else the slot's nominal one.
                       const fx::FxParamInfo* p = slotEffectParam(processor->multi.params, paramIndex);
                       v = p != nullptr ? std::clamp(v, std::min(p->min, p->max), std::max(p->min, p->max))
                                        : std::clamp(v, def.min, def.max);
                   }
                   processor->uiSetParam(paramIndex, v);
               });
}

} // namespace orrery::ui
