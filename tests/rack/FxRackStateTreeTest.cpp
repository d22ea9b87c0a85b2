// The FX Rack's saved states read into the framework's own tree: the state's text, as the rack
// writes it with every slot in use, gives the tree the framework's parser builds from it, and
// restoring it gives back the same state. And the bytes of a state are fixed: each text below is a
// state as hosts' projects hold it, which the rack must read and write byte for byte.
#include "rack/FxRackProcessor.h"

#include "fx/FxRegistry.h"
#include "tests/support/XmlTrees.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace orrery {
namespace {

constexpr const char* kFreshState =
    R"(<?xml version="1.0" encoding="UTF-8"?> <OrreryFxRack typeId0="none" typeId1="none" typeId2="none" typeId3="none" typeId4="none" typeId5="none"><PARAM id="slot1_bypass" value="0.0"/><PARAM id="slot1_p1" value="0.5"/><PARAM id="slot1_p2" value="0.5"/><PARAM id="slot1_p3" value="0.5"/><PARAM id="slot1_p4" value="0.5"/><PARAM id="slot1_p5" value="0.5"/><PARAM id="slot1_p6" value="0.5"/><PARAM id="slot1_p7" value="0.5"/><PARAM id="slot1_p8" value="0.5"/><PARAM id="slot1_type" value="0.0"/><PARAM id="slot2_bypass" value="0.0"/><PARAM id="slot2_p1" value="0.5"/><PARAM id="slot2_p2" value="0.5"/><PARAM id="slot2_p3" value="0.5"/><PARAM id="slot2_p4" value="0.5"/><PARAM id="slot2_p5" value="0.5"/><PARAM id="slot2_p6" value="0.5"/><PARAM id="slot2_p7" value="0.5"/><PARAM id="slot2_p8" value="0.5"/><PARAM id="slot2_type" value="0.0"/><PARAM id="slot3_bypass" value="0.0"/><PARAM id="slot3_p1" value="0.5"/><PARAM id="slot3_p2" value="0.5"/><PARAM id="slot3_p3" value="0.5"/><PARAM id="slot3_p4" value="0.5"/><PARAM id="slot3_p5" value="0.5"/><PARAM id="slot3_p6" value="0.5"/><PARAM id="slot3_p7" value="0.5"/><PARAM id="slot3_p8" value="0.5"/><PARAM id="slot3_type" value="0.0"/><PARAM id="slot4_bypass" value="0.0"/><PARAM id="slot4_p1" value="0.5"/><PARAM id="slot4_p2" value="0.5"/><PARAM id="slot4_p3" value="0.5"/><PARAM id="slot4_p4" value="0.5"/><PARAM id="slot4_p5" value="0.5"/><PARAM id="slot4_p6" value="0.5"/><PARAM id="slot4_p7" value="0.5"/><PARAM id="slot4_p8" value="0.5"/><PARAM id="slot4_type" value="0.0"/><PARAM id="slot5_bypass" value="0.0"/><PARAM id="slot5_p1" value="0.5"/><PARAM id="slot5_p2" value="0.5"/><PARAM id="slot5_p3" value="0.5"/><PARAM id="slot5_p4" value="0.5"/><PARAM id="slot5_p5" value="0.5"/><PARAM id="slot5_p6" value="0.5"/><PARAM id="slot5_p7" value="0.5"/><PARAM id="slot5_p8" value="0.5"/><PARAM id="slot5_type" value="0.0"/><PARAM id="slot6_bypass" value="0.0"/><PARAM id="slot6_p1" value="0.5"/><PARAM id="slot6_p2" value="0.5"/><PARAM id="slot6_p3" value="0.5"/><PARAM id="slot6_p4" value="0.5"/><PARAM id="slot6_p5" value="0.5"/><PARAM id="slot6_p6" value="0.5"/><PARAM id="slot6_p7" value="0.5"/><PARAM id="slot6_p8" value="0.5"/><PARAM id="slot6_type" value="0.0"/></OrreryFxRack>)";

constexpr const char* kSetState =
    R"(<?xml version="1.0" encoding="UTF-8"?> <OrreryFxRack typeId0="none" typeId1="grand_verb" typeId2="none" typeId3="tube_compressor" typeId4="none" typeId5="none"><PARAM id="slot1_bypass" value="0.0"/><PARAM id="slot1_p1" value="0.5"/><PARAM id="slot1_p2" value="0.5"/><PARAM id="slot1_p3" value="0.1234567910432816"/><PARAM id="slot1_p4" value="0.5"/><PARAM id="slot1_p5" value="0.5"/><PARAM id="slot1_p6" value="0.5"/><PARAM id="slot1_p7" value="0.5"/><PARAM id="slot1_p8" value="0.5"/><PARAM id="slot1_type" value="0.0"/><PARAM id="slot2_bypass" value="0.0"/><PARAM id="slot2_p1" value="0.5"/><PARAM id="slot2_p2" value="0.5"/><PARAM id="slot2_p3" value="0.5"/><PARAM id="slot2_p4" value="0.5"/><PARAM id="slot2_p5" value="0.5"/><PARAM id="slot2_p6" value="0.5"/><PARAM id="slot2_p7" value="0.5"/><PARAM id="slot2_p8" value="0.5"/><PARAM id="slot2_type" value="1.0"/><PARAM id="slot3_bypass" value="0.0"/><PARAM id="slot3_p1" value="0.0"/><PARAM id="slot3_p2" value="0.5"/><PARAM id="slot3_p3" value="0.5"/><PARAM id="slot3_p4" value="0.5"/><PARAM id="slot3_p5" value="0.5"/><PARAM id="slot3_p6" value="0.5"/><PARAM id="slot3_p7" value="0.5"/><PARAM id="slot3_p8" value="0.5"/><PARAM id="slot3_type" value="0.0"/><PARAM id="slot4_bypass" value="1.0"/><PARAM id="slot4_p1" value="0.5"/><PARAM id="slot4_p2" value="0.5"/><PARAM id="slot4_p3" value="0.5"/><PARAM id="slot4_p4" value="0.5"/><PARAM id="slot4_p5" value="0.5"/><PARAM id="slot4_p6" value="0.5"/><PARAM id="slot4_p7" value="0.5"/><PARAM id="slot4_p8" value="0.5"/><PARAM id="slot4_type" value="40.0"/><PARAM id="slot5_bypass" value="0.0"/><PARAM id="slot5_p1" value="0.5"/><PARAM id="slot5_p2" value="0.5"/><PARAM id="slot5_p3" value="0.5"/><PARAM id="slot5_p4" value="0.5"/><PARAM id="slot5_p5" value="0.5"/><PARAM id="slot5_p6" value="0.5"/><PARAM id="slot5_p7" value="0.5"/><PARAM id="slot5_p8" value="0.5"/><PARAM id="slot5_type" value="0.0"/><PARAM id="slot6_bypass" value="0.0"/><PARAM id="slot6_p1" value="0.5"/><PARAM id="slot6_p2" value="0.5"/><PARAM id="slot6_p3" value="0.5"/><PARAM id="slot6_p4" value="0.5"/><PARAM id="slot6_p5" value="0.5"/><PARAM id="slot6_p6" value="0.5"/><PARAM id="slot6_p7" value="0.5"/><PARAM id="slot6_p8" value="1.0"/><PARAM id="slot6_type" value="0.0"/></OrreryFxRack>)";

constexpr const char* kRestoredWithAnAttributeOfANewerWriter =
    R"(<?xml version="1.0" encoding="UTF-8"?> <OrreryFxRack typeId0="none" typeId1="grand_verb" typeId2="none" typeId3="tube_compressor" typeId4="none" typeId5="none" future="kept"><PARAM id="slot1_bypass" value="0.0"/><PARAM id="slot1_p1" value="0.5"/><PARAM id="slot1_p2" value="0.5"/><PARAM id="slot1_p3" value="0.1234567910432816"/><PARAM id="slot1_p4" value="0.5"/><PARAM id="slot1_p5" value="0.5"/><PARAM id="slot1_p6" value="0.5"/><PARAM id="slot1_p7" value="0.5"/><PARAM id="slot1_p8" value="0.5"/><PARAM id="slot1_type" value="0.0"/><PARAM id="slot2_bypass" value="0.0"/><PARAM id="slot2_p1" value="0.5"/><PARAM id="slot2_p2" value="0.5"/><PARAM id="slot2_p3" value="0.5"/><PARAM id="slot2_p4" value="0.5"/><PARAM id="slot2_p5" value="0.5"/><PARAM id="slot2_p6" value="0.5"/><PARAM id="slot2_p7" value="0.5"/><PARAM id="slot2_p8" value="0.5"/><PARAM id="slot2_type" value="1.0"/><PARAM id="slot3_bypass" value="0.0"/><PARAM id="slot3_p1" value="0.0"/><PARAM id="slot3_p2" value="0.5"/><PARAM id="slot3_p3" value="0.5"/><PARAM id="slot3_p4" value="0.5"/><PARAM id="slot3_p5" value="0.5"/><PARAM id="slot3_p6" value="0.5"/><PARAM id="slot3_p7" value="0.5"/><PARAM id="slot3_p8" value="0.5"/><PARAM id="slot3_type" value="0.0"/><PARAM id="slot4_bypass" value="1.0"/><PARAM id="slot4_p1" value="0.5"/><PARAM id="slot4_p2" value="0.5"/><PARAM id="slot4_p3" value="0.5"/><PARAM id="slot4_p4" value="0.5"/><PARAM id="slot4_p5" value="0.5"/><PARAM id="slot4_p6" value="0.5"/><PARAM id="slot4_p7" value="0.5"/><PARAM id="slot4_p8" value="0.5"/><PARAM id="slot4_type" value="40.0"/><PARAM id="slot5_bypass" value="0.0"/><PARAM id="slot5_p1" value="0.5"/><PARAM id="slot5_p2" value="0.5"/><PARAM id="slot5_p3" value="0.5"/><PARAM id="slot5_p4" value="0.5"/><PARAM id="slot5_p5" value="0.5"/><PARAM id="slot5_p6" value="0.5"/><PARAM id="slot5_p7" value="0.5"/><PARAM id="slot5_p8" value="0.5"/><PARAM id="slot5_type" value="0.0"/><PARAM id="slot6_bypass" value="0.0"/><PARAM id="slot6_p1" value="0.5"/><PARAM id="slot6_p2" value="0.5"/><PARAM id="slot6_p3" value="0.5"/><PARAM id="slot6_p4" value="0.5"/><PARAM id="slot6_p5" value="0.5"/><PARAM id="slot6_p6" value="0.5"/><PARAM id="slot6_p7" value="0.5"/><PARAM id="slot6_p8" value="1.0"/><PARAM id="slot6_type" value="0.0"/></OrreryFxRack>)";

juce::String savedText(FxRackProcessor& rack)
{
    juce::MemoryBlock state;
    rack.getStateInformation(state);
    return juce::String::fromUTF8(static_cast<const char*>(state.getData()) + 8, static_cast<int>(state.getSize()) - 9);
}

void setPlain(FxRackProcessor& rack, const juce::String& id, float plain)
{
    auto* p = rack.parameters.getParameter(id);
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

// A fresh rack, and one with two effects, a bypass and three values set, save these bytes; such a
// state, with a root attribute this build does not know (a newer writer's), restores and saves
// again with that attribute kept where it stood.
TEST(FxRackStateTree, AStateKeepsItsBytes)
{
    FxRackProcessor fresh;
    EXPECT_EQ(savedText(fresh), kFreshState);

    FxRackProcessor rack;
    const std::pair<const char*, float> values[] = { { "slot2_type", 1.0f },         { "slot4_type", 40.0f },
                                                     { "slot4_bypass", 1.0f },       { "slot1_p3", 0.123456789f },
                                                     { "slot6_p8", 1.0f },           { "slot3_p1", 0.0f } };
    for (const auto& [id, plain] : values)
        setPlain(rack, id, plain);
    EXPECT_EQ(savedText(rack), kSetState);

    auto xml = juce::parseXML(juce::String(kSetState));
    ASSERT_NE(xml, nullptr);
    xml->setAttribute("future", "kept");
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(*xml, state);
    FxRackProcessor restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(savedText(restored), kRestoredWithAnAttributeOfANewerWriter);
    for (const auto& [id, plain] : values)
        EXPECT_EQ(restored.parameters.getRawParameterValue(id)->load(), rack.parameters.getRawParameterValue(id)->load()) << id;
}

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
