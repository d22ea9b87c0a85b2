// The plug-in state through the built VST3, as a host saves and reloads a project: a state
// restored into one instance, saved by it and restored into a second instance gives the same
// parameters, view state, patch lock, automation bindings and MIDI-learn table, and both
// instances then render the same audio.
#include "dsp/wavetable/WavetableBank.h"
#include "engine/processor/OrreryProcessor.h"
#include "fx/FxRegistry.h"
#include "params/ParamLayout.h"
#include "tests/plugin/HostState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orrery {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// A state with something in every section: part 1 (the one the notes reach) gets a sound of
// its own, parts 3..8 random patches that stay asleep, the master rack a noise bed.
juce::MemoryBlock makeReferenceState()
{
    OrreryProcessor ref;
    Multi& m = ref.multi;
    const ParamLayout& layout = ParamLayout::get();
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int i = 2 * kParamsPerPart; i < kNumParts * kParamsPerPart; ++i)
        if (i % kParamsPerPart < kPatchParamEnd)
            m.params.set(i, layout.def(i).fromNormalised(u(rng)));
    m.params.set(layout.findByFullId("p1.LA.F1Cutoff"), 900.0f);
    m.params.set(layout.findByFullId("p1.LA.Level"), -3.0f);
    m.params.set(layout.findByFullId("p1.LB.On"), 1.0f);
    m.params.set(layout.findByFullId("p1.Mix.Pan"), -0.4f);
    m.params.set(layout.findByFullId("g.MasterVol"), -2.0f);
    // A noise bed in the master rack sounds without notes, from its own seeded generators.
    const float noiseBed[] = { static_cast<float>(fx::findFxTypeIndex("noise_bed")), 0.0f, 30.0f, 60.0f, 10.0f, 0.0f,
                               9000.0f, 60.0f, 0.0f };
    for (int k = 0; k < 9; ++k)
        m.params.set(multiFxParamIndex(kMasterRack, 1, 0) + k, noiseBed[k]);
    ref.partRecords[0].name = "Round Trip";
    ref.partRecords[0].category = "Leads";
    ref.editedPart = 2;
    ref.pageName = "MOD";
    ref.zoom = 1.5f;
    ref.multiName = "Host Set";
    ref.keyboardVisible = true;
    ref.soundLock.env = true;
    ref.soundLock.arp = true;
    ref.autoParams[0]->boundIndex = layout.findByFullId("p1.LA.F1Cutoff");
    ref.autoParams[9]->boundIndex = layout.findByFullId("g.MasterVol");
    writeMappings(m, { { 21, 1, layout.findByFullId("p1.LA.Level"), 0.2f, 0.7f } });
    juce::MemoryBlock chunk;
    ref.getStateInformation(chunk);
    return chunk;
}

// Waits until no thread of this process bears the name, as the system lists its threads' names;
// false after ten minutes, which no build of the bank reaches however busy the machine.
bool waitUntilNoThreadIsNamed(const juce::String& name)
{
    auto named = [&] {
        for (const juce::File& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false)) {
            std::ifstream comm(task.getChildFile("comm").getFullPathName().toStdString());
            std::string line;
            if (std::getline(comm, line) && line == name.toStdString())
                return true;
        }
        return false;
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (named()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Prepared afresh, then 40 blocks: two notes, then all notes off.
std::vector<float> renderFresh(juce::AudioPluginInstance& p)
{
    p.prepareToPlay(kRate, kBlock);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), kBlock);
    for (int b = 0; b < 40; ++b) {
        juce::MidiBuffer midi;
        if (b == 1) {
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.9f), 5);
            midi.addEvent(juce::MidiMessage::noteOn(1, 67, 0.6f), 100);
        }
        if (b == 25)
            midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
        buffer.clear();
        p.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.insert(out.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + kBlock);
    }
    return out;
}

TEST(StateRoundTrip, ThroughTheVst3IntoAnotherInstance)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, ORRERY_INSTRUMENT_VST3);
    ASSERT_EQ(types.size(), 1) << ORRERY_INSTRUMENT_VST3;
    juce::String error;
    auto a = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(a, nullptr) << error;
    auto b = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
    ASSERT_NE(b, nullptr) << error;

    const juce::MemoryBlock reference = makeReferenceState();
    juce::MemoryBlock initial;
    a->getStateInformation(initial);
    const HostState hostInitial(initial);
    ASSERT_TRUE(hostInitial.valid());
    const juce::MemoryBlock crafted = hostInitial.with(reference);
    a->setStateInformation(crafted.getData(), static_cast<int>(crafted.getSize()));

    juce::MemoryBlock fromA;
    a->getStateInformation(fromA);
    const HostState stateA(fromA);
    ASSERT_TRUE(stateA.valid());
    // Everything the state holds survived the restore: multi, view, lock, slots, MIDI learn.
    EXPECT_TRUE(stateA.chunk() == reference);

    b->setStateInformation(fromA.getData(), static_cast<int>(fromA.getSize()));
    juce::MemoryBlock fromB;
    b->getStateInformation(fromB);
    const HostState stateB(fromB);
    ASSERT_TRUE(stateB.valid());
    EXPECT_TRUE(stateB.chunk() == reference);

    // The same host parameters: values and names, bound automation slots included.
    const auto& pa = a->getParameters();
    const auto& pb = b->getParameters();
    ASSERT_GE(pa.size(), 80);
    for (int i = 0; i < 80; ++i) {
        EXPECT_EQ(pa[i]->getValue(), pb[i]->getValue()) << i;
        EXPECT_EQ(pa[i]->getName(100), pb[i]->getName(100)) << i;
    }
    EXPECT_TRUE(pb[16]->getName(100).startsWith("Auto 1: ")) << pb[16]->getName(100);
    EXPECT_TRUE(pb[25]->getName(100).startsWith("Auto 10: ")) << pb[25]->getName(100);
    EXPECT_EQ(pb[17]->getName(100), "Auto 2");

    // The same audio. The instances share the plug-in's wave bank, whose tables come out one by
    // one from a thread of its own; that thread ends once the last is out, and from then on both
    // render from the whole bank.
    ASSERT_TRUE(waitUntilNoThreadIsNamed(dsp::WavetableBank::kBuildThreadName));
    const std::vector<float> audioA = renderFresh(*a);
    const std::vector<float> audioB = renderFresh(*b);
    double energy = 0.0;
    for (float s : audioA)
        energy += static_cast<double>(s) * s;
    EXPECT_GT(energy, 1.0e-3);
    EXPECT_TRUE(audioA == audioB);
    a->releaseResources();
    b->releaseResources();
}

} // namespace
} // namespace orrery
