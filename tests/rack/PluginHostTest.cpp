// The built plug-in bundles, loaded the way hosts load them: the LV2 bundle through lilv (the
// LV2 reference host library, also behind lv2info) and the VST3 bundle through JUCE's own VST3
// hosting. Both run in this process next to the test's own copy of JUCE.
//
// lv2apply cannot run this plug-in: it refuses any port that is neither audio nor control,
// and every JUCE LV2 plug-in carries atom ports for its parameters and transport. The LV2 test
// therefore hosts the bundle through lilv directly and sets parameters with patch:Set
// messages, as LV2 hosts do.
#include "fx/FxRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/Lv2Host.h"

// The LV2 headers' inline helpers do not meet this project's warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/patch/patch.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUri = ORRERY_RACK_LV2_URI;
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

// An effect type that plainly changes a test tone at its defaults: its registry index, after
// checking that the registry builds its unit.
int audibleType()
{
    const int type = orrery::fx::findFxTypeIndex("bitcrusher");
    EXPECT_GT(type, 0) << "the registry lists no bitcrusher";
    EXPECT_NE(type > 0 ? orrery::fx::createFx(type) : nullptr, nullptr) << "the registry builds no bitcrusher";
    return type;
}

std::vector<float> testTone(int channel, int numSamples, int offset)
{
    std::vector<float> x(static_cast<size_t>(numSamples));
    for (int i = 0; i < numSamples; ++i)
        x[static_cast<size_t>(i)] = 0.3f * std::sin(0.031f * static_cast<float>((i + offset) * (channel + 1)));
    return x;
}

juce::String expectedParamName(int index)
{
    const juce::String n(index / 10 + 1);
    const int k = index % 10;
    if (k == 0)
        return "Slot " + n + " Type";
    if (k == 1)
        return "Slot " + n + " Bypass";
    return "Slot " + n + " Param " + juce::String(k - 1);
}

juce::String expectedParamId(int index)
{
    const juce::String n(index / 10 + 1);
    const int k = index % 10;
    if (k == 0)
        return "slot" + n + "_type";
    if (k == 1)
        return "slot" + n + "_bypass";
    return "slot" + n + "_p" + juce::String(k - 1);
}

// The ids a VST3 host keeps with its automation (the wrapper's hash of each parameter's text id,
// kept positive), slot by slot: the type's, the bypass's and the first value's; the other seven
// values' follow the first's one by one. A host's saved automation names the parameters by them.
struct Vst3Ids {
    juce::uint32 type, bypass, firstValue;
};
constexpr Vst3Ids kVst3Ids[] = {
    { 635482630u, 298126516u, 1059877773u }, { 664111781u, 2040936851u, 1059907564u },
    { 692740932u, 1636263538u, 1059937355u }, { 721370083u, 1231590225u, 1059967146u },
    { 749999234u, 826916912u, 1059996937u },  { 778628385u, 422243599u, 1060026728u },
};

juce::String expectedVst3Id(int index)
{
    const Vst3Ids& slot = kVst3Ids[index / 10];
    const int k = index % 10;
    return juce::String(k == 0 ? slot.type : k == 1 ? slot.bypass : slot.firstValue + static_cast<juce::uint32>(k - 2));
}

// ---- LV2 ------------------------------------------------------------------------------------

class Lv2Host : public ::testing::Test {
protected:
    // Fills the input sequence: empty, or one patch:Set of a parameter to a plain value.
    void writeInputEvents(const char* paramId, float value)
    {
        host.beginInput();
        if (paramId != nullptr)
            host.writePatchSet(std::string(kUri) + ":" + paramId, value);
        host.endInput();
    }

    // Runs one block of the test tone; returns the largest difference between out and in.
    float runBlock(int offset, bool& finite)
    {
        // Copied into place: the plug-in holds the buffers' addresses.
        for (size_t c = 0; c < host.audioIn.size(); ++c) {
            const auto tone = testTone(static_cast<int>(c), kBlock, offset);
            std::copy(tone.begin(), tone.end(), host.audioIn[c].begin());
        }
        host.run();
        writeInputEvents(nullptr, 0.0f);
        float diff = 0.0f;
        for (size_t c = 0; c < host.audioOut.size(); ++c)
            for (int i = 0; i < kBlock; ++i) {
                const float y = host.audioOut[c][static_cast<size_t>(i)];
                finite = finite && std::isfinite(y);
                diff = std::max(diff, std::fabs(y - host.audioIn[c][static_cast<size_t>(i)]));
            }
        return diff;
    }

    orrery::test::Lv2Host host { ORRERY_RACK_LV2_DIR, kUri, kRate, kBlock, 8192 };
};

TEST_F(Lv2Host, Lv2infoListsThePluginAndItsParameters)
{
    juce::ChildProcess lv2info;
    ASSERT_TRUE(lv2info.start(juce::StringArray { ORRERY_LV2INFO, kUri }));
    const juce::String out = lv2info.readAllProcessOutput();
    EXPECT_EQ(lv2info.getExitCode(), 0u) << out;
    EXPECT_TRUE(out.contains("Tessella FX Rack")) << out;
    EXPECT_TRUE(out.contains("Audio In 1") && out.contains("Audio Out 2")) << out;
    EXPECT_TRUE(out.contains("Default")) << "the single program, as a preset";

    // The plug-in's description as lilv merged it: one writable patch parameter per host
    // parameter.
    const juce::File description = juce::File::createTempFile(".ttl");
    juce::ChildProcess writer;
    ASSERT_TRUE(writer.start(juce::StringArray { ORRERY_LV2INFO, "-p", description.getFullPathName(), kUri }));
    writer.waitForProcessToFinish(30000);
    EXPECT_EQ(writer.getExitCode(), 0u);
    const juce::String ttl = description.loadFileAsString();
    description.deleteFile();
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(ttl.contains("<" + juce::String(kUri) + ":" + expectedParamId(i) + ">")) << expectedParamId(i);
}

TEST_F(Lv2Host, LilvSeesSixtyNamedParameters)
{
    ASSERT_NE(host.plugin, nullptr) << "bundle not found under " << ORRERY_RACK_LV2_DIR;
    LilvNode* name = lilv_plugin_get_name(host.plugin);
    EXPECT_STREQ(lilv_node_as_string(name), "Tessella FX Rack");
    lilv_node_free(name);

    LilvNode* writable = lilv_new_uri(host.world, LV2_PATCH__writable);
    LilvNode* label = lilv_new_uri(host.world, "http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* params = lilv_world_find_nodes(host.world, lilv_plugin_get_uri(host.plugin), writable, nullptr);
    std::set<std::string> names;
    LILV_FOREACH (nodes, it, params) {
        const LilvNode* param = lilv_nodes_get(params, it);
        if (LilvNode* l = lilv_world_get(host.world, param, label, nullptr)) {
            names.insert(lilv_node_as_string(l));
            lilv_node_free(l);
        }
    }
    EXPECT_EQ(lilv_nodes_size(params), 60u);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(names.count(expectedParamName(i).toStdString()), 1u) << expectedParamName(i);
    lilv_nodes_free(params);
    lilv_node_free(writable);
    lilv_node_free(label);
}

TEST_F(Lv2Host, RunsAudioThroughEmptyAndOccupiedSlots)
{
    ASSERT_NE(host.plugin, nullptr);
    ASSERT_NO_FATAL_FAILURE(host.instantiate());
    ASSERT_EQ(host.audioIn.size(), 2u);
    ASSERT_EQ(host.audioOut.size(), 2u);
    ASSERT_EQ(host.atomInPorts, 1);
    ASSERT_EQ(host.atomOutPorts, 1);

    bool finite = true;
    writeInputEvents(nullptr, 0.0f);
    float diff = 0.0f;
    for (int b = 0; b < 8; ++b)
        diff = std::max(diff, runBlock(b * kBlock, finite));
    EXPECT_TRUE(finite);
    EXPECT_EQ(diff, 0.0f) << "six empty slots pass the signal unchanged";

    const int type = audibleType();
    ASSERT_GT(type, 0);
    // The type reaches the processor with the next block; its 20 Hz timer then builds the
    // unit on the plug-in's own message thread.
    writeInputEvents("slot1_type", static_cast<float>(type));
    float changed = 0.0f;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int b = 8; changed == 0.0f && std::chrono::steady_clock::now() < giveUp; ++b) {
        changed = runBlock(b * kBlock, finite);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(changed, 0.0f) << "the bitcrusher never reached the audio";
    EXPECT_TRUE(finite);
}

// ---- VST3 -----------------------------------------------------------------------------------

class Vst3Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        format.findAllTypesForFile(types, ORRERY_RACK_VST3);
    }
    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto p = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
        EXPECT_NE(p, nullptr) << error;
        return p;
    }
    static juce::AudioProcessorParameter* param(juce::AudioPluginInstance& p, int index)
    {
        return p.getParameters()[index];
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};

TEST_F(Vst3Host, ListsParametersAndProcessesAudio)
{
    ASSERT_EQ(types.size(), 1) << ORRERY_RACK_VST3;
    EXPECT_EQ(types[0]->name, "Tessella FX Rack");
    EXPECT_EQ(types[0]->manufacturerName, "Tessella");
    EXPECT_EQ(types[0]->version, "1.0.3");
    EXPECT_FALSE(types[0]->isInstrument);
    auto p = create();
    ASSERT_NE(p, nullptr);

    // The wrapper may add its own bypass after the rack's 60 parameters.
    ASSERT_GE(p->getParameters().size(), 60);
    for (int i = 0; i < 60; ++i) {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(param(*p, i));
        ASSERT_NE(hosted, nullptr);
        EXPECT_EQ(hosted->getName(100), expectedParamName(i));
        EXPECT_EQ(hosted->getParameterID(), expectedVst3Id(i)) << expectedParamId(i);
        EXPECT_FLOAT_EQ(hosted->getValue(), i % 10 < 2 ? 0.0f : 0.5f) << i;
    }
    EXPECT_DOUBLE_EQ(p->getTailLengthSeconds(), 10.0);

    p->prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (int c = 0; c < 2; ++c) {
        const auto tone = testTone(c, kBlock, 0);
        buffer.copyFrom(c, 0, tone.data(), kBlock);
    }
    p->processBlock(buffer, midi);
    for (int c = 0; c < 2; ++c) {
        const auto tone = testTone(c, kBlock, 0);
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ(buffer.getSample(c, i), tone[static_cast<size_t>(i)]) << "empty rack changed the signal";
    }

    const int type = audibleType();
    ASSERT_GT(type, 0);
    auto* typeParam = param(*p, 0);
    typeParam->setValueNotifyingHost(static_cast<float>(type) / static_cast<float>(orrery::fx::fxTypeCount() - 1));
    float changed = 0.0f;
    bool finite = true;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int b = 1; changed == 0.0f && std::chrono::steady_clock::now() < giveUp; ++b) {
        for (int c = 0; c < 2; ++c) {
            const auto tone = testTone(c, kBlock, b * kBlock);
            buffer.copyFrom(c, 0, tone.data(), kBlock);
        }
        p->processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c) {
            const auto tone = testTone(c, kBlock, b * kBlock);
            for (int i = 0; i < kBlock; ++i) {
                finite = finite && std::isfinite(buffer.getSample(c, i));
                changed = std::max(changed, std::fabs(buffer.getSample(c, i) - tone[static_cast<size_t>(i)]));
            }
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    EXPECT_GT(changed, 0.0f) << "the bitcrusher never reached the audio";
    EXPECT_TRUE(finite);
    p->releaseResources();
}

TEST_F(Vst3Host, StateMovesBetweenInstances)
{
    ASSERT_EQ(types.size(), 1);
    auto a = create();
    auto b = create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const float lastType = static_cast<float>(orrery::fx::fxTypeCount() - 1);
    struct Set { int index; float normalised; };
    const Set sets[] = {
        { 0, 1.0f / lastType },   // slot 1 type: index 1
        { 20, 41.0f / lastType }, // slot 3 type: index 41
        { 21, 1.0f },             // slot 3 bypass
        { 24, 0.125f },           // slot 3 value 3
        { 59, 0.875f },           // slot 6 value 8
    };
    for (const auto& s : sets)
        param(*a, s.index)->setValueNotifyingHost(s.normalised);

    juce::MemoryBlock state;
    a->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);
    b->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    for (int i = 0; i < 60; ++i)
        EXPECT_NEAR(param(*b, i)->getValue(), param(*a, i)->getValue(), 1e-6f) << expectedParamId(i);
    for (const auto& s : sets)
        EXPECT_NEAR(param(*b, s.index)->getValue(), s.normalised, 1e-6f) << expectedParamId(s.index);
}

} // namespace
