// The FX Rack's saved states read into the framework's own tree: the state's text, as the rack
// writes it with every slot in use, gives the tree the framework's parser builds from it, and
// restoring it gives back the same state.
#include "rack/FxRackProcessor.h"

#include "fx/FxRegistry.h"
#include "tests/support/XmlTrees.h"

#include <gtest/gtest.h>

#include <random>

namespace orrery {
namespace {

TEST(FxRackStateTree, SavedStatesReadAsTheFrameworkReadsThem)
{
    juce::ScopedJuceInitialiser_GUI gui;
    FxRackProcessor rack, restored;
    std::mt19937 random(31);
    for (int round = 0; round < 8; ++round) {
        for (int slot = 0; slot < FxRackProcessor::kNumSlots; ++slot) {
            auto* type = rack.parameters.getParameter(FxRackProcessor::typeId(slot));
            type->setValueNotifyingHost(type->convertTo0to1(static_cast<float>(random() % fx::fxTypeCount())));
            rack.parameters.getParameter(FxRackProcessor::bypassId(slot))->setValueNotifyingHost(static_cast<float>(random() % 2));
            for (int v = 0; v < FxRackProcessor::kValuesPerSlot; ++v)
                rack.parameters.getParameter(FxRackProcessor::valueId(slot, v))
                    ->setValueNotifyingHost(static_cast<float>(random() % 1000) / 999.0f);
        }
        juce::MemoryBlock state;
        rack.getStateInformation(state);
        test::expectFrameworkTree(juce::String::fromUTF8(static_cast<const char*>(state.getData()) + 8,
                                                         static_cast<int>(state.getSize()) - 9));
        restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        juce::MemoryBlock again;
        restored.getStateInformation(again);
        EXPECT_EQ(again, state);
    }
}

} // namespace
} // namespace orrery
