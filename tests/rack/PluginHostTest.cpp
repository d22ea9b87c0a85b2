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

#include <lilv/lilv.h>
// The LV2 headers' inline helpers do not meet this project's warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUri = ORRERY_RACK_LV2_URI;
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

// Effect types that plainly change a test tone at their defaults, in order of preference.
const char* const kAudibleTypes[] = { "bitcrusher", "ring_modulator", "tremolo", "fuzz", "grand_verb" };

struct SlotChoice {
    int type = 0;         // 0: the registry can build no unit yet
    bool audible = false; // the output must differ from the input
};

// The type to put into a slot: the first audible one the registry can build, else any
// buildable one (which may leave a tone unchanged at its defaults).
SlotChoice chooseSlotType()
{
    for (const char* id : kAudibleTypes) {
        const int i = orrery::fx::findFxTypeIndex(id);
        if (i > 0 && orrery::fx::createFx(i) != nullptr)
            return { i, true };
    }
    for (int i = 1; i < orrery::fx::fxTypeCount(); ++i)
        if (orrery::fx::createFx(i) != nullptr)
            return { i, false };
    return {};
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

// ---- LV2 ------------------------------------------------------------------------------------

class UridMap {
public:
    LV2_URID map(const char* uri)
    {
        const auto it = ids.find(uri);
        if (it != ids.end())
            return it->second;
        const auto id = static_cast<LV2_URID>(ids.size() + 1);
        ids.emplace(uri, id);
        uris.emplace(id, uri);
        return id;
    }
    const char* unmap(LV2_URID id)
    {
        const auto it = uris.find(id);
        return it != uris.end() ? it->second.c_str() : nullptr;
    }

    LV2_URID_Map mapFeatureData { this, [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->map(uri); } };
    LV2_URID_Unmap unmapFeatureData { this, [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*>(h)->unmap(id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::map<LV2_URID, std::string> uris;
};

class Lv2Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The built bundle first; the system's LV2 specifications after it.
        const std::string path = std::string(ORRERY_RACK_LV2_DIR) + ":/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2:/usr/local/lib/lv2";
        setenv("LV2_PATH", path.c_str(), 1);
        world = lilv_world_new();
        lilv_world_load_all(world);
        uriNode = lilv_new_uri(world, kUri);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
    }
    void TearDown() override
    {
        if (instance != nullptr) {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
        lilv_node_free(uriNode);
        lilv_world_free(world);
    }

    void instantiate()
    {
        const int32_t minBlock = 1;
        const int32_t maxBlock = kBlock;
        const float rate = static_cast<float>(kRate);
        const LV2_URID intType = urids.map(LV2_ATOM__Int);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof(float),
              urids.map(LV2_ATOM__Float), &rate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        mapFeature = { LV2_URID__map, &urids.mapFeatureData };
        unmapFeature = { LV2_URID__unmap, &urids.unmapFeatureData };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
        instance = lilv_plugin_instantiate(plugin, kRate, features);
        ASSERT_NE(instance, nullptr);

        LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
        LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
        LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
        const uint32_t numPorts = lilv_plugin_get_num_ports(plugin);
        controls.assign(numPorts, 0.0f);
        std::vector<float> defaults(numPorts, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        for (uint32_t i = 0; i < numPorts; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool isInput = lilv_port_is_a(plugin, port, input);
            if (lilv_port_is_a(plugin, port, audio)) {
                auto& list = isInput ? audioIn : audioOut;
                list.emplace_back(kBlock, 0.0f);
                lilv_instance_connect_port(instance, i, list.back().data());
            } else if (lilv_port_is_a(plugin, port, atom)) {
                lilv_instance_connect_port(instance, i, isInput ? atomIn.data() : atomOut.data());
                (isInput ? atomInPorts : atomOutPorts)++;
            } else if (lilv_port_is_a(plugin, port, control)) {
                controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
                lilv_instance_connect_port(instance, i, &controls[i]);
            }
        }
        lilv_node_free(audio);
        lilv_node_free(atom);
        lilv_node_free(input);
        lilv_node_free(control);
        lilv_instance_activate(instance);
    }

    // Fills the input sequence: empty, or one patch:Set of a parameter to a plain value.
    void writeInputEvents(const char* paramId, float value)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &urids.mapFeatureData);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atomIn.data()), atomIn.size() * sizeof(atomIn[0]));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        if (paramId != nullptr) {
            const std::string property = std::string(kUri) + ":" + paramId;
            lv2_atom_forge_frame_time(&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object(&forge, &object, 0, urids.map(LV2_PATCH__Set));
            lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__property));
            lv2_atom_forge_urid(&forge, urids.map(property.c_str()));
            lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__value));
            lv2_atom_forge_float(&forge, value);
            lv2_atom_forge_pop(&forge, &object);
        }
        lv2_atom_forge_pop(&forge, &sequence);
    }

    // Runs one block of the test tone; returns the largest difference between out and in.
    float runBlock(int offset, bool& finite)
    {
        // Copied into place: the plug-in holds the buffers' addresses.
        for (size_t c = 0; c < audioIn.size(); ++c) {
            const auto tone = testTone(static_cast<int>(c), kBlock, offset);
            std::copy(tone.begin(), tone.end(), audioIn[c].begin());
        }
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(atomOut.data());
        out->atom.size = static_cast<uint32_t>(atomOut.size() * sizeof(atomOut[0]) - sizeof(LV2_Atom));
        out->atom.type = 0;
        lilv_instance_run(instance, kBlock);
        writeInputEvents(nullptr, 0.0f);
        float diff = 0.0f;
        for (size_t c = 0; c < audioOut.size(); ++c)
            for (int i = 0; i < kBlock; ++i) {
                const float y = audioOut[c][static_cast<size_t>(i)];
                finite = finite && std::isfinite(y);
                diff = std::max(diff, std::fabs(y - audioIn[c][static_cast<size_t>(i)]));
            }
        return diff;
    }

    LilvWorld* world = nullptr;
    LilvNode* uriNode = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    UridMap urids;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<uint64_t> atomIn = std::vector<uint64_t>(4096), atomOut = std::vector<uint64_t>(8192);
    std::vector<float> controls;
    int atomInPorts = 0, atomOutPorts = 0;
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
    ASSERT_NE(plugin, nullptr) << "bundle not found under " << ORRERY_RACK_LV2_DIR;
    LilvNode* name = lilv_plugin_get_name(plugin);
    EXPECT_STREQ(lilv_node_as_string(name), "Tessella FX Rack");
    lilv_node_free(name);

    LilvNode* writable = lilv_new_uri(world, LV2_PATCH__writable);
    LilvNode* label = lilv_new_uri(world, "http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* params = lilv_world_find_nodes(world, lilv_plugin_get_uri(plugin), writable, nullptr);
    std::set<std::string> names;
    LILV_FOREACH (nodes, it, params) {
        const LilvNode* param = lilv_nodes_get(params, it);
        if (LilvNode* l = lilv_world_get(world, param, label, nullptr)) {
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
    ASSERT_NE(plugin, nullptr);
    instantiate();
    ASSERT_EQ(audioIn.size(), 2u);
    ASSERT_EQ(audioOut.size(), 2u);
    ASSERT_EQ(atomInPorts, 1);
    ASSERT_EQ(atomOutPorts, 1);

    bool finite = true;
    writeInputEvents(nullptr, 0.0f);
    float diff = 0.0f;
    for (int b = 0; b < 8; ++b)
        diff = std::max(diff, runBlock(b * kBlock, finite));
    EXPECT_TRUE(finite);
    EXPECT_EQ(diff, 0.0f) << "six empty slots pass the signal unchanged";

    const SlotChoice choice = chooseSlotType();
    if (choice.type == 0)
        return; // no effect unit exists yet: the empty rack above is all there is to run
    // The type reaches the processor with the next block; its 20 Hz timer then builds the
    // unit on the plug-in's own message thread.
    writeInputEvents("slot1_type", static_cast<float>(choice.type));
    float changed = 0.0f;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(choice.audible ? 10 : 1);
    for (int b = 8; changed == 0.0f && std::chrono::steady_clock::now() < giveUp; ++b) {
        changed = runBlock(b * kBlock, finite);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (choice.audible) {
        EXPECT_GT(changed, 0.0f) << orrery::fx::getFxTypeInfo(choice.type).id << " never reached the audio";
    }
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
    EXPECT_FALSE(types[0]->isInstrument);
    auto p = create();
    ASSERT_NE(p, nullptr);

    // The wrapper may add its own bypass after the rack's 60 parameters.
    ASSERT_GE(p->getParameters().size(), 60);
    for (int i = 0; i < 60; ++i) {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(param(*p, i));
        ASSERT_NE(hosted, nullptr);
        EXPECT_EQ(hosted->getName(100), expectedParamName(i));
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

    const SlotChoice choice = chooseSlotType();
    if (choice.type > 0) {
        auto* typeParam = param(*p, 0);
        typeParam->setValueNotifyingHost(static_cast<float>(choice.type) / static_cast<float>(orrery::fx::fxTypeCount() - 1));
        float changed = 0.0f;
        bool finite = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(choice.audible ? 10 : 1);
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
        if (choice.audible) {
            EXPECT_GT(changed, 0.0f) << orrery::fx::getFxTypeInfo(choice.type).id << " never reached the audio";
        }
        EXPECT_TRUE(finite);
    }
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
