// The built Tessella LV2's host parameters and programs, read and written the way an LV2 host
// does it: the 80 parameters a host lists from the bundle's data (patch:writable, each with its
// own URI and label), a patch:Set on one of them in the input sequence, and a preset from the
// bundle's data loaded through lilv, each observed through the plug-in's saved state (the LV2
// state interface).
#include <juce_audio_processors/juce_audio_processors.h>

#include "params/ParamIndex.h"
#include "params/ParamLayout.h"
#include "tests/plugin/Lv2StateStore.h"
#include "tests/support/Lv2Host.h"

// The LV2 headers' inline helpers do not meet this project's warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

constexpr const char* kUri = ORRERY_INSTRUMENT_LV2_URI;
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;
constexpr int kSend1 = 10;  // part-mix offset of "Send1" (Aux 1 Send)

std::string paramUri(const std::string& id)
{
    return std::string(kUri) + ":" + id;
}

int send1Index(int part)
{
    return part * orrery::kParamsPerPart + orrery::kPartMixBase + kSend1;
}

using orrery::test::StateStore;

class InstrumentLv2Params : public ::testing::Test {
protected:
    // The instrument's state document, as the host would save it now.
    std::unique_ptr<juce::XmlElement> saveXml()
    {
        StateStore store;
        const auto* iface = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(host.instance, LV2_STATE__interface));
        if (iface == nullptr || iface->save(host.instance->lv2_handle, &StateStore::store, &store, 0, nullptr)
                                    != LV2_STATE_SUCCESS
            || store.values.size() != 1)
            return nullptr;
        juce::MemoryBlock chunk;
        chunk.fromBase64Encoding(juce::String::fromUTF8(store.values.begin()->second.c_str()));
        stateKey = store.values.begin()->first;
        return juce::AudioProcessor::getXmlFromBinary(chunk.getData(), static_cast<int>(chunk.getSize()));
    }

    void restoreXml(const juce::XmlElement& xml)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary(xml, chunk);
        StateStore store;
        store.stringType = host.urids.map(LV2_ATOM__String);
        store.values[stateKey] = chunk.toBase64Encoding().toStdString() + '\0';
        const auto* iface = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(host.instance, LV2_STATE__interface));
        ASSERT_NE(iface, nullptr);
        ASSERT_EQ(iface->restore(host.instance->lv2_handle, &StateStore::retrieve, &store, 0, nullptr), LV2_STATE_SUCCESS);
    }

    // One block whose input sequence holds patch:Set messages.
    void runWithSets(const std::vector<std::pair<std::string, float>>& sets)
    {
        host.beginInput();
        for (const auto& [id, value] : sets)
            host.writePatchSet(paramUri(id), value);
        host.endInput();
        host.run();
    }

    orrery::test::Lv2Host host { ORRERY_INSTRUMENT_LV2_DIR, kUri, kRate, kBlock, 16384 };
    LV2_URID stateKey = 0;
};

TEST_F(InstrumentLv2Params, TheBundleListsEightyParametersUnderTheirOwnIds)
{
    ASSERT_NE(host.plugin, nullptr) << "bundle not found under " << ORRERY_INSTRUMENT_LV2_DIR;
    std::map<std::string, std::string> expected;  // URI -> label
    for (int i = 0; i < 16; ++i)
        expected[paramUri("fixed" + std::to_string(i + 1))]
            = "Part " + std::to_string(i / 2 + 1) + (i % 2 == 0 ? " Volume" : " Pan");
    for (int i = 0; i < 64; ++i)
        expected[paramUri("auto" + std::to_string(i + 1))] = "Auto " + std::to_string(i + 1);

    LilvNode* writable = lilv_new_uri(host.world, LV2_PATCH__writable);
    LilvNode* label = lilv_new_uri(host.world, "http://www.w3.org/2000/01/rdf-schema#label");
    // Asking the plug-in (not the world) loads the bundle's data first.
    LilvNodes* params = lilv_plugin_get_value(host.plugin, writable);
    std::map<std::string, std::string> found;
    LILV_FOREACH (nodes, it, params) {
        const LilvNode* p = lilv_nodes_get(params, it);
        LilvNode* l = lilv_world_get(host.world, p, label, nullptr);
        found[lilv_node_as_uri(p)] = l != nullptr ? lilv_node_as_string(l) : "";
        lilv_node_free(l);
    }
    lilv_nodes_free(params);
    lilv_node_free(label);
    lilv_node_free(writable);

    EXPECT_EQ(found.size(), 80u);
    EXPECT_EQ(found, expected);
}

TEST_F(InstrumentLv2Params, APatchSetMovesExactlyTheParameterItNames)
{
    ASSERT_NE(host.plugin, nullptr) << "bundle not found under " << ORRERY_INSTRUMENT_LV2_DIR;
    ASSERT_NO_FATAL_FAILURE(host.instantiate());
    host.beginInput();
    host.endInput();
    host.run();

    // Bind slots 6, 7 and 8 to the Aux 1 sends of parts 1, 2 and 3.
    auto state = saveXml();
    ASSERT_NE(state, nullptr);
    auto* automation = state->getChildByName("Automation");
    ASSERT_NE(automation, nullptr);
    const orrery::ParamLayout& layout = orrery::ParamLayout::get();
    for (int k = 0; k < 3; ++k) {
        auto* slot = automation->createNewChildElement("Slot");
        slot->setAttribute("index", 5 + k);
        slot->setAttribute("param", juce::String(layout.fullId(send1Index(k))));
    }
    ASSERT_NO_FATAL_FAILURE(restoreXml(*state));
    runWithSets({});
    const auto before = saveXml();
    ASSERT_NE(before, nullptr);

    runWithSets({ { "auto7", 0.75f } });
    const auto after = saveXml();
    ASSERT_NE(after, nullptr);

    // The saved document differs from the one before in part 2's Aux 1 send alone.
    auto* multi = before->getChildByName("OrreryMulti");
    ASSERT_NE(multi, nullptr);
    juce::XmlElement* mix = nullptr;
    for (auto* part : multi->getChildWithTagNameIterator("Part"))
        if (part->getIntAttribute("index", -1) == 1)
            mix = part->getChildByName("Mix");
    ASSERT_NE(mix, nullptr);
    EXPECT_DOUBLE_EQ(mix->getDoubleAttribute("Send1", -1.0), 0.0);
    mix->setAttribute("Send1", 0.75);
    EXPECT_TRUE(after->isEquivalentTo(before.get(), false))
        << "expected:\n" << before->toString() << "\nsaved:\n" << after->toString();
}

TEST_F(InstrumentLv2Params, APresetLoadsItsPatchIntoTheEditedPart)
{
    ASSERT_NE(host.plugin, nullptr) << "bundle not found under " << ORRERY_INSTRUMENT_LV2_DIR;
    // The presets are the library's patches in program order: the 401 factory patches, then
    // any user patches the build machine had when the bundle was written.
    LilvNode* presetClass = lilv_new_uri(host.world, LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(host.plugin, presetClass);
    EXPECT_GE(lilv_nodes_size(presets), 401u);
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);

    ASSERT_NO_FATAL_FAILURE(host.instantiate());
    // The second factory patch, then the last one: each replaces part 1's patch.
    for (const char* preset : { "preset2", "preset401" }) {
        SCOPED_TRACE(preset);
        LilvNode* uri = lilv_new_uri(host.world, (std::string(kUri) + ":" + preset).c_str());
        LilvState* state = lilv_state_new_from_world(host.world, &host.urids.mapFeatureData, uri);
        lilv_node_free(uri);
        ASSERT_NE(state, nullptr);
        const std::string label = lilv_state_get_label(state) != nullptr ? lilv_state_get_label(state) : "";
        lilv_state_restore(state, host.instance, nullptr, nullptr, 0, nullptr);
        lilv_state_free(state);
        EXPECT_FALSE(label.empty());

        const auto saved = saveXml();
        ASSERT_NE(saved, nullptr);
        const juce::XmlElement* multi = saved->getChildByName("OrreryMulti");
        ASSERT_NE(multi, nullptr);
        const juce::XmlElement* part1 = multi->getChildByName("Part");
        ASSERT_NE(part1, nullptr);
        ASSERT_NE(part1->getFirstChildElement(), nullptr);
        EXPECT_EQ(part1->getFirstChildElement()->getStringAttribute("name").toStdString(), label);
    }
}

} // namespace
