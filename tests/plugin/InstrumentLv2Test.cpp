// The built Tessella LV2 bundle, hosted through lilv (the LV2 reference host library) the way
// an LV2 host runs an instrument: MIDI arrives as midi:MidiEvent atoms in the input sequence,
// audio leaves through the 16 output ports. A note sequence must render finite, non-silent
// audio, and the instrument falls silent again after its notes end.
#include <juce_core/juce_core.h>

#include <lilv/lilv.h>
// The LV2 headers' inline helpers do not meet this project's warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUri = ORRERY_INSTRUMENT_LV2_URI;
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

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

struct Midi {
    int frame;
    std::uint8_t bytes[3];
};

class InstrumentLv2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path =
            std::string(ORRERY_INSTRUMENT_LV2_DIR) + ":/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2:/usr/local/lib/lv2";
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
        audioOut.reserve(numPorts);
        for (uint32_t i = 0; i < numPorts; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool isInput = lilv_port_is_a(plugin, port, input);
            if (lilv_port_is_a(plugin, port, audio)) {
                audioOut.emplace_back(kBlock, 0.0f);
                lilv_instance_connect_port(instance, i, audioOut.back().data());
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

    // One block with the given MIDI events; returns the peak of the main pair and checks every
    // output sample for finiteness.
    float run(const std::vector<Midi>& events)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &urids.mapFeatureData);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atomIn.data()), atomIn.size() * sizeof(atomIn[0]));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        const LV2_URID midiEvent = urids.map(LV2_MIDI__MidiEvent);
        for (const Midi& m : events) {
            lv2_atom_forge_frame_time(&forge, m.frame);
            lv2_atom_forge_atom(&forge, 3, midiEvent);
            lv2_atom_forge_write(&forge, m.bytes, 3);
        }
        lv2_atom_forge_pop(&forge, &sequence);

        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(atomOut.data());
        out->atom.size = static_cast<uint32_t>(atomOut.size() * sizeof(atomOut[0]) - sizeof(LV2_Atom));
        out->atom.type = 0;
        lilv_instance_run(instance, kBlock);

        float peak = 0.0f;
        for (std::size_t c = 0; c < audioOut.size(); ++c)
            for (float y : audioOut[c]) {
                finite = finite && std::isfinite(y);
                if (c < 2)
                    peak = std::max(peak, std::abs(y));
            }
        return peak;
    }

    LilvWorld* world = nullptr;
    LilvNode* uriNode = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    UridMap urids;
    const int32_t minBlock = 1;
    const int32_t maxBlock = kBlock;
    const float rate = static_cast<float>(kRate);
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    std::vector<std::vector<float>> audioOut;
    std::vector<uint64_t> atomIn = std::vector<uint64_t>(4096), atomOut = std::vector<uint64_t>(16384);
    std::vector<float> controls;
    int atomInPorts = 0, atomOutPorts = 0;
    bool finite = true;
};

TEST_F(InstrumentLv2, ANoteSequenceRendersFiniteAudibleSoundThenSilence)
{
    ASSERT_NE(plugin, nullptr) << "bundle not found under " << ORRERY_INSTRUMENT_LV2_DIR;
    instantiate();
    ASSERT_EQ(audioOut.size(), 16u);
    ASSERT_EQ(atomInPorts, 1);

    // Silence before any note.
    float before = 0.0f;
    for (int b = 0; b < 4; ++b)
        before = std::max(before, run({}));
    EXPECT_EQ(before, 0.0f);

    // A chord, a melody over it, a bend and the mod wheel. The wavetables build in the
    // background when the plug-in loads, so the first notes may wait for them: the sequence
    // repeats until it sounds (or a generous time has passed).
    const std::vector<Midi> sequence[] = {
        { { 0, { 0x90, 48, 100 } }, { 3, { 0x90, 55, 90 } }, { 7, { 0x90, 64, 80 } } },
        { { 100, { 0x90, 72, 110 } } },
        { { 10, { 0xE0, 0x00, 0x50 } }, { 20, { 0xB0, 1, 90 } } },
        { { 50, { 0x80, 72, 0 } }, { 60, { 0x90, 76, 100 } } },
        { { 0, { 0x80, 76, 0 } } },
    };
    float loudest = 0.0f;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (loudest < 1.0e-3f && std::chrono::steady_clock::now() < giveUp) {
        for (const auto& events : sequence)
            for (int b = 0; b < 8; ++b)
                loudest = std::max(loudest, run(b == 0 ? events : std::vector<Midi> {}));
        if (loudest < 1.0e-3f)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(loudest, 1.0e-3f) << "the note sequence never sounded";
    EXPECT_LT(loudest, 4.0f);

    // All notes off, then the releases: silence.
    run({ { 0, { 0xB0, 123, 0 } }, { 0, { 0xE0, 0x00, 0x40 } } });
    float tail = 1.0f;
    for (int b = 0; b < 400 && tail > 0.0f; ++b)  // up to about 2 s
        tail = run({});
    EXPECT_EQ(tail, 0.0f);
    EXPECT_TRUE(finite);
}

} // namespace
