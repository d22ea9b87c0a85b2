// Every factory patch played: loaded into part 1 of a processor that holds the complete
// factory library, an 8-note chord held for 2 s and released (one note for a mono patch). The
// output must be finite and not silent, and every layer the patch switches on must sound on
// its own (each layer rendered alone through a fresh engine). The peak level of each patch is
// printed. Every source a layer plays must have rendered zones: a layer pointed at a source
// without any fails.
#include "engine/patch/PatchIO.h"
#include "engine/processor/OrreryProcessor.h"
#include "factory/FactoryCategories.h"
#include "tests/engine/library/LibraryTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace orrery {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kHoldSeconds = 2.0;
constexpr double kReleaseSeconds = 1.5;
constexpr int kChord[] = { 48, 52, 55, 59, 60, 64, 67, 72 };
constexpr int kMonoNote = 60;
constexpr int kVelocity = 100;
// -80 dBFS: far below any layer a patch means to be heard, far above rounding noise.
constexpr float kAudible = 1.0e-4f;
constexpr auto kSourceWait = std::chrono::seconds(240);

constexpr int kOn = 0, kMode = 3, kWave = 4, kMorph = 54;
constexpr int kPatchVoices = kPatchParamBase + 2, kVoiceMode = kPatchParamBase + 3;

// The factory library's patch names in library order, built once per program.
const std::vector<std::string>& libraryNames()
{
    static const std::vector<std::string> names = [] {
        Multi multi;
        std::vector<std::string> list;
        for (const PatchData& p : FactoryPatches::build(multi, factory::libraryCategories()))
            list.push_back(p.name);
        return list;
    }();
    return names;
}

bool isMono(const PatchData& patch)
{
    return patch.get(kVoiceMode) != 0.0f || patch.get(kPatchVoices) <= 1.0f;
}

bool layerOn(const PatchData& patch, int layer)
{
    return patch.get(layer * kParamsPerLayer + kOn) >= 0.5f;
}

// The sound-source ids a layer plays: its own source, and its morph zones when Morph is on.
std::vector<std::string> layerSources(const PatchData& patch, int layer)
{
    std::vector<std::string> ids;
    if (patch.get(layer * kParamsPerLayer + kMode) < 0.5f)
        return ids;
    const int zones = patch.get(layer * kParamsPerLayer + kMorph) >= 0.5f ? kLayerZones : 1;
    for (int z = 0; z < zones; ++z)
        if (!patch.sources[layer][z].empty())
            ids.push_back(patch.sources[layer][z]);
    return ids;
}

template <typename Ready>
bool waitFor(Ready&& ready, std::chrono::seconds limit)
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits until every wave and source the patch's layers read is built, then hands the
// sources to the engine. False (with a failure) when one never arrives.
bool waitForResources(Multi& multi, const PatchData& patch)
{
    for (int l = 0; l < kNumLayers; ++l) {
        if (!layerOn(patch, l))
            continue;
        if (patch.get(l * kParamsPerLayer + kMode) < 0.5f) {
            const int wave = static_cast<int>(patch.get(l * kParamsPerLayer + kWave));
            if (!waitFor([&] { return multi.waveBank->getTable(wave) != nullptr; }, kSourceWait)) {
                ADD_FAILURE() << "wave " << wave << " never built";
                return false;
            }
        }
        for (const std::string& id : layerSources(patch, l)) {
            const int index = multi.sourceLibrary->findIndexById(id);
            if (index < 0) {
                ADD_FAILURE() << "unknown source " << id;
                return false;
            }
            multi.sourceLibrary->request(index);
            if (!waitFor([&] { return multi.sourceLibrary->getSource(index) != nullptr; }, kSourceWait)) {
                ADD_FAILURE() << "source " << id << " never rendered";
                return false;
            }
        }
    }
    multi.syncResources();
    return true;
}

// The sources of a layer that have no zones, so the layer cannot sound ("(none)" for a sample
// layer that names no source); empty when it can.
std::vector<std::string> emptySources(Multi& multi, const PatchData& patch, int layer)
{
    std::vector<std::string> empty;
    const std::vector<std::string> ids = layerSources(patch, layer);
    if (ids.empty() && patch.get(layer * kParamsPerLayer + kMode) >= 0.5f)
        empty.push_back("(none)");
    for (const std::string& id : ids) {
        const dsp::SoundSource* source = multi.sourceLibrary->getSource(multi.sourceLibrary->findIndexById(id));
        if (source == nullptr || source->zones.empty())
            empty.push_back(id);
    }
    return empty;
}

struct Measure {
    float peak = 0.0f;
    bool finite = true;
};

void measure(Measure& m, const float* samples, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(samples[i]))
            m.finite = false;
        else
            m.peak = std::max(m.peak, std::abs(samples[i]));
    }
}

juce::MidiBuffer noteMessages(const std::vector<int>& notes, bool on)
{
    juce::MidiBuffer midi;
    for (int note : notes)
        midi.addEvent(on ? juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(kVelocity))
                         : juce::MidiMessage::noteOff(1, note),
                      0);
    return midi;
}

std::vector<int> notesFor(const PatchData& patch)
{
    return isMono(patch) ? std::vector<int> { kMonoNote } : std::vector<int>(std::begin(kChord), std::end(kChord));
}

int blocks(double seconds)
{
    return static_cast<int>(std::ceil(seconds * kRate / kBlock));
}

// The patch as the processor plays it from the library: loaded into part 1, held, released.
Measure playThroughProcessor(OrreryProcessor& processor, const std::vector<int>& notes)
{
    Measure m;
    juce::AudioBuffer<float> buffer(std::max(2, processor.getTotalNumOutputChannels()), kBlock);
    const int held = blocks(kHoldSeconds);
    for (int b = 0; b < held + blocks(kReleaseSeconds); ++b) {
        juce::MidiBuffer midi = b == 0 ? noteMessages(notes, true) : b == held ? noteMessages(notes, false) : juce::MidiBuffer {};
        buffer.clear();
        processor.processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            measure(m, buffer.getReadPointer(ch), kBlock);
    }
    return m;
}

// One layer alone: the patch with every other layer off, held in a fresh engine.
Measure playLayerAlone(const PatchData& patch, int layer, const std::vector<int>& notes)
{
    PatchData solo = patch;
    for (int l = 0; l < kNumLayers; ++l)
        if (l != layer)
            solo.set(l * kParamsPerLayer + kOn, 0.0f);
    auto multi = std::make_unique<Multi>();
    multi->prepare(kRate, kBlock);
    PatchIO::apply(*multi, 0, solo, SoundLock {});
    Measure m;
    if (!waitForResources(*multi, solo))
        return m;
    std::vector<float> left(kBlock), right(kBlock);
    OutputBuses buses;
    buses.mainLeft = left.data();
    buses.mainRight = right.data();
    for (int b = 0; b < blocks(kHoldSeconds); ++b) {
        multi->processBlock(b == 0 ? noteMessages(notes, true) : juce::MidiBuffer {}, kBlock, HostInfo {}, buses);
        measure(m, left.data(), kBlock);
        measure(m, right.data(), kBlock);
    }
    return m;
}

double dbfs(float peak)
{
    return peak > 0.0f ? 20.0 * std::log10(peak) : -999.0;
}

class FactoryRender : public testing::TestWithParam<int> {};

TEST_P(FactoryRender, PatchSoundsWithEveryLayer)
{
    test::TempUserFolders folders;
    OrreryProcessor processor(factory::libraryCategories());
    processor.prepareToPlay(kRate, kBlock);
    const int index = GetParam();
    ASSERT_LT(index, processor.library->size());
    const PatchData& patch = (*processor.library)[index];
    ASSERT_EQ(patch.name, libraryNames()[static_cast<std::size_t>(index)]);
    const std::vector<int> notes = notesFor(patch);

    processor.loadPatch(0, index);
    ASSERT_TRUE(waitForResources(processor.multi, patch));

    // The layers switched on, each playing sources with zones.
    std::vector<int> layersOn;
    for (int l = 0; l < kNumLayers; ++l) {
        if (!layerOn(patch, l))
            continue;
        layersOn.push_back(l);
        for (const std::string& id : emptySources(processor.multi, patch, l))
            ADD_FAILURE() << "layer " << kLayerLetters[l] << " plays " << id << ", a source without zones";
    }

    const Measure whole = playThroughProcessor(processor, notes);
    EXPECT_TRUE(whole.finite) << "non-finite samples";
    std::printf("[ level    ] %-32s peak %7.2f dBFS%s%s\n", patch.name.c_str(), dbfs(whole.peak),
                whole.peak > 1.0f ? "  ABOVE 0 dBFS" : "", isMono(patch) ? "  (mono)" : "");
    RecordProperty("peak_dbfs", std::to_string(dbfs(whole.peak)));
    EXPECT_GT(whole.peak, kAudible) << "silent";

    // With one layer on, the whole patch is that layer.
    if (layersOn.size() > 1) {
        for (int l : layersOn) {
            const Measure alone = playLayerAlone(patch, l, notes);
            EXPECT_TRUE(alone.finite) << "layer " << kLayerLetters[l] << ": non-finite samples";
            EXPECT_GT(alone.peak, kAudible) << "layer " << kLayerLetters[l] << " is silent on its own";
        }
    }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FactoryRender);
INSTANTIATE_TEST_SUITE_P(FactoryLibrary, FactoryRender,
                         testing::Range(0, static_cast<int>(libraryNames().size())),
                         [](const testing::TestParamInfo<int>& patch) {
                             char number[8];
                             std::snprintf(number, sizeof number, "%03d_", patch.param);
                             std::string name = number + libraryNames()[static_cast<std::size_t>(patch.param)];
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
} // namespace orrery
