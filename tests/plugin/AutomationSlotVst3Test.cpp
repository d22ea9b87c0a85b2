// An automation slot through the built VST3 in JUCE's own VST3 hosting: once the instrument
// binds a slot to a parameter, the host is told to re-read the parameter list and sees the
// slot's new name; the host's automation of that slot then moves the bound parameter, and an
// unbound slot changes nothing.
#include "engine/processor/OrreryProcessor.h"
#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "tests/plugin/HostState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace orrery {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kFirstAutoSlot = 16;  // host parameters: fixed1..fixed16, then auto1..auto64
constexpr int kVelCurve = kGlobalBase + 11;

struct InfoListener : juce::AudioProcessorListener {
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.parameterInfoChanged)
            ++infoChanges;
    }
    int infoChanges = 0;
};

void pump(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// The instrument's value of a parameter, read from the hosted plug-in's saved state.
float hostedValue(juce::AudioPluginInstance& plugin, int index)
{
    juce::MemoryBlock blob;
    plugin.getStateInformation(blob);
    const HostState state(blob);
    EXPECT_TRUE(state.valid());
    OrreryProcessor reader;
    const juce::MemoryBlock chunk = state.chunk();
    reader.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    return loadParam(reader.multi.params, index);
}

TEST(AutomationSlotVst3, ABoundSlotIsRenamedForTheHostAndItsAutomationMovesTheParameter)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, ORRERY_INSTRUMENT_VST3);
    ASSERT_EQ(types.size(), 1) << ORRERY_INSTRUMENT_VST3;
    juce::String error;
    auto plugin = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(plugin, nullptr) << error;
    InfoListener listener;
    plugin->addListener(&listener);

    auto* slot1 = plugin->getParameters()[kFirstAutoSlot];
    auto* slot2 = plugin->getParameters()[kFirstAutoSlot + 1];
    ASSERT_EQ(slot1->getName(100), "Auto 1");

    // Slot 1 bound to "Velocity Curve" by the instrument (as its editor does), arriving as state.
    juce::MemoryBlock initial;
    plugin->getStateInformation(initial);
    const HostState hostInitial(initial);
    ASSERT_TRUE(hostInitial.valid());
    juce::MemoryBlock chunk;
    {
        OrreryProcessor source;
        source.autoParams[0]->boundIndex = kVelCurve;
        source.getStateInformation(chunk);
    }
    const juce::MemoryBlock bound = hostInitial.with(chunk);
    plugin->setStateInformation(bound.getData(), static_cast<int>(bound.getSize()));
    pump(300);

    EXPECT_GE(listener.infoChanges, 1);
    EXPECT_EQ(slot1->getName(100), "Auto 1: " + juce::String(ParamLayout::get().displayName(kVelCurve)));
    EXPECT_EQ(slot2->getName(100), "Auto 2");

    // The host automates both slots; only the bound one reaches the engine.
    plugin->prepareToPlay(kRate, kBlock);
    const float before = hostedValue(*plugin, kVelCurve);
    slot1->setValueNotifyingHost(0.9f);
    slot2->setValueNotifyingHost(0.3f);
    juce::AudioBuffer<float> buffer(plugin->getTotalNumOutputChannels(), kBlock);
    juce::MidiBuffer midi;
    plugin->processBlock(buffer, midi);
    const float after = hostedValue(*plugin, kVelCurve);
    EXPECT_NE(after, before);
    EXPECT_NEAR(after, ParamLayout::get().def(kVelCurve).fromNormalised(0.9f), 1e-5f);

    plugin->releaseResources();
    plugin->removeListener(&listener);
}

} // namespace
} // namespace orrery
