// The MIDI-learn table as the audio thread meets it: handed over whole while a host restores and
// the editor learns, placed by the rules the processor places mappings by, freed once no block
// can hold it, and matched and learned into without allocating.
#include "engine/multi/LearnTable.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/voice/LayerOffsets.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "tests/engine/EngineTestKit.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orrery {
namespace {

using namespace test;

constexpr int kFirstRestoredCc = 20;  // the restored state's controllers: 20..67
constexpr int kFirstLearnedCc = 80;   // the controllers learned meanwhile: 80..111

// What the restored state maps: each part's volume, pan and four sends.
std::vector<int> restoredParams()
{
    std::vector<int> params;
    for (int p = 0; p < kNumParts; ++p)
        for (int member : { mix::volume, mix::pan, mix::send1, mix::send1 + 1, mix::send1 + 2, mix::send1 + 3 })
            params.push_back(mixParamIndex(p, member));
    return params;
}

// What the editor learns meanwhile: every layer's shape.
std::vector<int> learnedParams()
{
    std::vector<int> params;
    for (int p = 0; p < kNumParts; ++p)
        for (int l = 0; l < kNumLayers; ++l)
            params.push_back(layerParamIndex(p, l, layerparam::shape));
    return params;
}

bool sameEntry(const LearnEntry& a, const LearnEntry& b)
{
    return a.cc == b.cc && a.channel == b.channel && a.param == b.param && a.min == b.min && a.max == b.max;
}

// A host thread restores one state over and over (its table maps controllers 20..67, on channel 1
// only and over part of the range) while the audio thread plays blocks that move every one of
// them, and learns controllers 80.. for the parameters the editor arms one after another (the
// processor's pass takes each over). Every block finds the restored controllers mapped: each moves
// its parameter (a block played while a restore applies, once it applied), none slips through to
// the parts while a restore rewrites the table. After each restore, and at the end, every entry of
// the table is whole: the restored one or a learned one.
TEST(LearnTable, ARestoreRacingControllersLearnedOnTheAudioThreadLeavesEveryEntryWhole)
{
    const ParamLayout& layout = ParamLayout::get();
    const std::vector<int> mapped = restoredParams(), learnable = learnedParams();
    constexpr float kLow = 0.1f, kHigh = 0.8f;  // the restored mappings' range
    auto proc = std::make_unique<OrreryProcessor>();
    proc->prepareToPlay(48000.0, 64);
    std::vector<LearnEntry> restoredTable;
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        restoredTable.push_back({ kFirstRestoredCc + static_cast<int>(i), 1, mapped[i], kLow, kHigh });
        proc->uiSetParam(mapped[i], layout.def(mapped[i]).fromNormalised(0.5f));  // between both ends
    }
    writeMappings(proc->multi, restoredTable);
    juce::MemoryBlock restoredState;
    proc->getStateInformation(restoredState);

    // Whole: the restored entry of its controller, or a learned one of its controller's parameter.
    auto wholeFaults = [&](const std::vector<LearnEntry>& table) {
        std::string faults;
        for (const LearnEntry& e : table) {
            const int restored = e.cc - kFirstRestoredCc, learned = e.cc - kFirstLearnedCc;
            const bool whole = (restored >= 0 && restored < static_cast<int>(restoredTable.size())
                                && sameEntry(e, restoredTable[static_cast<std::size_t>(restored)]))
                               || (learned >= 0 && learned < static_cast<int>(learnable.size())
                                   && sameEntry(e, { e.cc, 0, learnable[static_cast<std::size_t>(learned)], 0.0f, 1.0f }));
            if (!whole)
                faults += " {cc " + std::to_string(e.cc) + "/" + std::to_string(e.channel) + " to "
                          + std::to_string(e.param) + " [" + std::to_string(e.min) + ", " + std::to_string(e.max) + "]}";
        }
        return faults;
    };

    constexpr int kRestores = 300;
    std::atomic<bool> restoring { true };
    // The editor arms between blocks, so the controller a block begins with is the one learned.
    std::mutex betweenBlocks;
    std::atomic<int> blocks { 0 }, unmoved { 0 };
    std::atomic<int> restoreEdges { 0 };  // odd while a restore runs
    std::string restoreFaults;
    std::thread host([&] {
        for (int r = 0; r < kRestores; ++r) {
            ++restoreEdges;
            proc->setStateInformation(restoredState.getData(), static_cast<int>(restoredState.getSize()));
            ++restoreEdges;
            if (const std::string faults = wholeFaults(activeMappings(proc->multi)); !faults.empty() && restoreFaults.size() < 2000)
                restoreFaults += "\n  after restore " + std::to_string(r) + ":" + faults;
        }
        restoring = false;
    });
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        for (int b = 0; restoring.load(); ++b) {
            const std::lock_guard<std::mutex> block(betweenBlocks);
            midi.clear();
            // The controller of the parameter armed, first: the one the audio thread learns.
            const int armed = proc->armedMidiLearn();
            if (const auto it = std::find(learnable.begin(), learnable.end(), armed); it != learnable.end())
                midi.addEvent(juce::MidiMessage::controllerEvent(1, kFirstLearnedCc + static_cast<int>(it - learnable.begin()), 64), 0);
            const bool high = b % 2 == 0;
            for (std::size_t i = 0; i < mapped.size(); ++i)
                midi.addEvent(juce::MidiMessage::controllerEvent(1, kFirstRestoredCc + static_cast<int>(i), high ? 127 : 0), 0);
            const int edgesBefore = restoreEdges.load();
            proc->processBlock(buffer, midi);
            // Each parameter where its controller put it, or where a restore put it back since; or,
            // while a restore applies, where the block before put it (this block's move is made
            // once the restore applied).
            const bool restoreRan = edgesBefore % 2 == 1 || restoreEdges.load() != edgesBefore;
            for (const int index : mapped) {
                const ParamDef& def = layout.def(index);
                const float now = loadParam(proc->multi.params, index);
                const float tolerance = 0.001f * std::abs(def.max - def.min);
                const auto at = [&](float normalised) { return std::abs(now - def.fromNormalised(normalised)) <= tolerance; };
                if (!at(high ? kHigh : kLow) && !at(0.5f) && !(restoreRan && at(high ? kLow : kHigh)))
                    ++unmoved;
            }
            ++blocks;
        }
    });
    // The editor: arms the next parameter once the audio thread has learned the last one and the
    // processor's pass has taken it over.
    for (std::size_t k = 0; restoring.load(); ++k) {
        const int param = learnable[k % learnable.size()];
        {
            const std::lock_guard<std::mutex> arming(betweenBlocks);
            proc->armMidiLearn(param);
        }
        while (restoring.load() && proc->multi.learnedIndex.load() != param)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        proc->multi.learnedIndex.exchange(-1);
        proc->timerCallback();
    }
    host.join();
    audio.join();
    proc->timerCallback();

    EXPECT_GT(blocks.load(), kRestores);
    EXPECT_EQ(unmoved.load(), 0) << "controllers the table maps before and after each restore missed it";
    EXPECT_TRUE(restoreFaults.empty()) << restoreFaults;
    const std::vector<LearnEntry> table = activeMappings(proc->multi);
    EXPECT_TRUE(wholeFaults(table).empty()) << wholeFaults(table);
    EXPECT_GE(table.size(), restoredTable.size());
}

// The audio thread learns without writing the table and plays the learned mapping, through a
// table the processor publishes meanwhile (as a restore does), from the entry the processor then
// places it in; it matches controllers against the table without allocating.
TEST(LearnTable, TheAudioThreadLearnsAndMatchesWithoutAllocating)
{
    auto proc = std::make_unique<OrreryProcessor>();
    proc->prepareToPlay(48000.0, 64);
    const int pan = mixParamIndex(0, mix::pan), volume = mixParamIndex(1, mix::volume);
    writeMappings(proc->multi, { { 21, 0, volume } });
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    midi.ensureSize(1024);
    auto play = [&](int cc, int value) {
        midi.clear();
        midi.addEvent(juce::MidiMessage::controllerEvent(3, cc, value), 0);
        AllocScope scope;
        proc->processBlock(buffer, midi);
        return scope.count();
    };
    const ParamLayout& layout = ParamLayout::get();
    auto at = [&](int index, float normalised) { return layout.def(index).fromNormalised(normalised); };

    proc->armMidiLearn(pan);
    EXPECT_EQ(play(30, 127), 0u);
    EXPECT_EQ(play(21, 127), 0u);
    EXPECT_FLOAT_EQ(proc->multi.params.values[pan], at(pan, 1.0f));
    EXPECT_FLOAT_EQ(proc->multi.params.values[volume], at(volume, 1.0f));
    EXPECT_TRUE(activeMappings(proc->multi).size() == 1) << "the audio thread writes no table";

    writeMappings(proc->multi, { { 22, 0, volume } });
    EXPECT_EQ(play(30, 0), 0u);
    EXPECT_EQ(play(22, 0), 0u);
    EXPECT_FLOAT_EQ(proc->multi.params.values[pan], at(pan, 0.0f)) << "the learned mapping plays on";
    EXPECT_FLOAT_EQ(proc->multi.params.values[volume], at(volume, 0.0f));

    proc->timerCallback();
    const LearnLayout table = readLearnTable(proc->multi);
    EXPECT_TRUE(sameEntry(table[0], { 22, 0, volume, 0.0f, 1.0f }));
    EXPECT_TRUE(sameEntry(table[1], { 30, 0, pan, 0.0f, 1.0f })) << "taken over where it played from";
    writeMappings(proc->multi, { { 23, 0, volume } });
    EXPECT_EQ(play(30, 127), 0u);
    EXPECT_FLOAT_EQ(proc->multi.params.values[pan], at(pan, 0.0f)) << "no longer mapped";
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

// A layout the table replaced is freed at once while no block runs, and only once the block
// counter has moved on while one does (the block may still read it).
TEST(LearnTable, AReplacedLayoutIsFreedOnceNoBlockCanHoldIt)
{
    std::atomic<std::uint64_t> blocksDone { 0 };
    std::atomic<bool> processing { false };
    LearnTable table(blocksDone, processing);
    table.publish(placeMappings({ { 20, 0, 5 } }));
    EXPECT_EQ(table.retiredCount(), 0u);

    processing = true;
    const LearnLayout& held = table.live();
    table.publish(placeMappings({ { 21, 0, 6 } }));
    table.publish(placeMappings({ { 22, 0, 7 } }));
    table.collectGarbage();
    EXPECT_EQ(table.retiredCount(), 2u);
    EXPECT_EQ(held[0].cc, 20) << "the running block's layout is whole";
    EXPECT_EQ(table.live()[0].cc, 22);
    table.publish(placeMappings({ { 22, 0, 7 } }));
    EXPECT_EQ(table.retiredCount(), 2u) << "the same layout again is no new one";

    blocksDone = 1;
    table.collectGarbage();
    EXPECT_EQ(table.retiredCount(), 0u);
    processing = false;
    EXPECT_EQ(table.live()[0].cc, 22);
}

} // namespace
} // namespace orrery
