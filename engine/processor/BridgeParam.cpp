#include "engine/processor/BridgeParam.h"

#include "engine/patch/NumberText.h"
#include "engine/processor/OrreryProcessor.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"

#include <algorithm>

namespace orrery {

namespace {

// The normalised default of a flat index; 0 for an index outside the layout.
float normalisedDefault(int index)
{
    if (index < 0 || index >= kNumParams)
        return 0.0f;
    const ParamDef& d = ParamLayout::get().def(index);
    return d.toNormalised(d.defaultValue);
}

// "fixed1".."fixed16" for the part volumes and pans, "auto1".."auto64" for the slots.
juce::String hostId(int slotNumber, bool autoSlot)
{
    return (autoSlot ? "auto" : "fixed") + juce::String(slotNumber + 1);
}

} // namespace

BridgeParam::BridgeParam(OrreryProcessor& owner, int slotNumber, int bound, juce::String fixedParamName)
    : juce::AudioProcessorParameterWithID(juce::ParameterID(hostId(slotNumber, bound < 0), 1), fixedParamName)
    , processor(owner)
    , slot(slotNumber)
    , isAutoSlot(bound < 0)
    , fixedName(std::move(fixedParamName))
    , boundIndex(bound)
    , value(bound < 0 ? 0.0f : normalisedDefault(bound))
{
}

BridgeParam::~BridgeParam() = default;

float BridgeParam::getValue() const
{
    return value.load(std::memory_order_acquire);
}

void BridgeParam::setValue(float newValue)
{
    // A NaN from the host reads as 0 rather than travelling into the engine.
    const float v = newValue > 0.0f ? std::min(newValue, 1.0f) : 0.0f;
    // The engine takes the host's value as it arrives, among the other changes in their order,
    // also while no block runs. The engine first, then the value the host reads back: the timer's
    // echo never tells the host an older engine value over this one (OrreryProcessor::echoToHost).
    const int index = boundIndex.load(std::memory_order_acquire);
    if (index >= 0 && index < kNumParams)
        processor.multi.params.set(index, ParamLayout::get().def(index).fromNormalised(v));
    value.store(v, std::memory_order_release);
}

float BridgeParam::getDefaultValue() const
{
    return normalisedDefault(boundIndex.load(std::memory_order_acquire));
}

juce::String BridgeParam::getName(int maximumStringLength) const
{
    juce::String shown = fixedName;
    if (isAutoSlot) {
        shown = "Auto " + juce::String(slot + 1);
        const int index = boundIndex.load(std::memory_order_acquire);
        if (index >= 0 && index < kNumParams)
            shown << ": " << juce::String::fromUTF8(ParamLayout::get().displayName(index).c_str());
    }
    return maximumStringLength >= 0 ? shown.substring(0, maximumStringLength) : shown;
}

juce::String BridgeParam::getLabel() const
{
    return {};
}

int BridgeParam::getNumSteps() const
{
    return 0x7fffffff;
}

juce::String BridgeParam::getText(float normalisedValue, int) const
{
    const int index = boundIndex.load(std::memory_order_acquire);
    if (index < 0 || index >= kNumParams)
        return juce::String(normalisedValue, 3);
    const ParamDef& d = ParamLayout::get().def(index);
    return juce::String::fromUTF8(d.format(d.fromNormalised(normalisedValue)).c_str());
}

float BridgeParam::getValueForText(const juce::String& text) const
{
    // Past any float the number is held at a large one (setValue clamps it), so the cast is defined.
    return static_cast<float>(std::clamp(readDouble(text.trimStart()), -1.0e30, 1.0e30));
}

} // namespace orrery
