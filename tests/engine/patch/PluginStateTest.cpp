#include "engine/patch/MultiFile.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/KeptText.h"
#include "engine/patch/PatchIO.h"
#include "engine/processor/OrreryProcessor.h"
#include "engine/patch/PluginState.h"
#include "engine/patch/XmlFile.h"
#include "params/ParamLayout.h"
#include "tests/engine/audio/AudioFileKit.h"
#include "tests/engine/patch/FullestState.h"
#include "tests/engine/patch/PatchTestKit.h"
#include "tests/support/StateAskingHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orrery {
namespace {

using namespace test;

constexpr int kCutoff = 104;  // part 1 layer A filter 1 cutoff

void setMap(Multi& multi, int entry, const LearnEntry& mapping)
{
    multi.midiLearn.edit([&](LearnLayout& table) { return table[static_cast<std::size_t>(entry)] = mapping; });
}

juce::MemoryBlock chunkOf(const juce::String& xml)
{
    juce::MemoryBlock block;
    auto e = juce::parseXML(xml);
    EXPECT_NE(e, nullptr);
    juce::AudioProcessor::copyXmlToBinary(*e, block);
    return block;
}

class PluginStateTest : public ::testing::Test {
protected:
    // A processor with something in every part of its state.
    void fill(OrreryProcessor& p)
    {
        randomize(p.multi, 0, kNumParams, 61);
        p.partRecords[1].name = "Bell Pad";
        p.partRecords[1].category = "Pads";
        p.partRecords[1].filePath = "/home/ann/.config/Tessella/Patches/Pads/Bell Pad.orrpatch";
        p.editedPart = 5;
        p.pageName = "ARP";
        p.zoom = 1.25f;
        p.multiName = "Evening Set";
        p.keyboardVisible = true;
        p.soundLock.filt = true;
        p.soundLock.vortex = true;
        p.autoParams[0]->boundIndex = kCutoff;
        p.autoParams[17]->boundIndex = kGlobalBase;
        setMap(p.multi, 0, { 74, 0, kCutoff, 0.1f, 0.9f });
        setMap(p.multi, 1, { 1, 3, kGlobalBase + 8, 1.0f, 0.0f });
    }

    juce::MemoryBlock save(OrreryProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        return block;
    }

    std::unique_ptr<OrreryProcessor> a = std::make_unique<OrreryProcessor>();
    std::unique_ptr<OrreryProcessor> b = std::make_unique<OrreryProcessor>();
};

TEST_F(PluginStateTest, ChunkFormat)
{
    const juce::MemoryBlock block = save(*a);
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(block.getData(), "VC2!", 4), 0);
    const auto* bytes = static_cast<const std::uint8_t*>(block.getData());
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
    const juce::String text = juce::String::fromUTF8(reinterpret_cast<const char*>(bytes + 8), static_cast<int>(block.getSize() - 9));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE(text.containsChar('\n'));
    auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    const char* children[] = { "OrreryMulti", "UI", "SoundLock", "Automation", "MidiLearn" };
    ASSERT_EQ(xml->getNumChildElements(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(xml->getChildElement(k)->getTagName(), children[k]);
}

TEST_F(PluginStateTest, RestoringIntoAnotherInstanceGivesTheSameInstrument)
{
    fill(*a);
    const juce::MemoryBlock block = save(*a);
    b->setStateInformation(block.getData(), static_cast<int>(block.getSize()));

    EXPECT_EQ(firstDifference(a->multi, b->multi, 0, kNumParams), -1);
    EXPECT_EQ(b->partRecords[1].name, "Bell Pad");
    EXPECT_EQ(b->partRecords[1].filePath, a->partRecords[1].filePath);
    EXPECT_TRUE(b->partRecords[1].values.empty());
    EXPECT_EQ(b->editedPart.load(), 5);
    EXPECT_EQ(b->pageName, "ARP");
    EXPECT_EQ(b->zoom, 1.25f);
    EXPECT_EQ(b->multiName, "Evening Set");
    EXPECT_TRUE(b->keyboardVisible);
    for (const SoundLockFlag& f : kSoundLockFlags)
        EXPECT_EQ(b->soundLock.*f.flag, a->soundLock.*f.flag) << f.name;
    for (std::size_t s = 0; s < a->autoParams.size(); ++s) {
        EXPECT_EQ(b->autoParams[s]->boundIndex.load(), a->autoParams[s]->boundIndex.load()) << s;
        EXPECT_EQ(b->autoParams[s]->getName(100), a->autoParams[s]->getName(100));
    }
    const float n = ParamLayout::get().def(kCutoff).toNormalised(b->multi.params.values[kCutoff]);
    EXPECT_EQ(b->autoParams[0]->getValue(), n);
    const LearnLayout learnA = readLearnTable(a->multi), learnB = readLearnTable(b->multi);
    for (std::size_t e = 0; e < learnA.size(); ++e) {
        const LearnEntry& x = learnA[e];
        const LearnEntry& y = learnB[e];
        ASSERT_EQ(y.cc, x.cc) << e;
        if (x.cc < 0)
            continue;
        EXPECT_EQ(y.channel, x.channel);
        EXPECT_EQ(y.param, x.param);
        EXPECT_EQ(y.min, x.min);
        EXPECT_EQ(y.max, x.max);
    }
    for (const auto& part : b->multi.parts)
        EXPECT_TRUE(part->silencePending());
    // Saving the restored instance gives the same chunk.
    EXPECT_EQ(save(*b), block);
}

// What a restore keeps of outside text, given far longer than any user types it and made of '"'
// (six bytes each as the framework's writer writes them: 3 MB of them would be written as 18 MB,
// past the 16 MB a state may hold): the state saved after the restore is one the instrument
// restores, and saves again the same. A name keeps its first 256 bytes, a description 4 KB, the
// tags 1 KB; a path no file system holds is no path. A zoom no float holds is not taken either.
TEST_F(PluginStateTest, WhatARestoreKeepsItSavesAsAStateItRestores)
{
    const std::string quotes(3 << 20, '"');
    auto first = [&](std::size_t bytes) { return quotes.substr(0, bytes); };
    struct Case {
        const char* element;  // "UI", the multi's first "Part", or that part's patch
        const char* attribute;
        std::string given;
        std::string kept;  // as the state saved after the restore holds it
    };
    const Case cases[] = {
        { "UI", "multiName", quotes, first(256) },
        { "UI", "page", quotes, first(256) },
        { "UI", "scale", "1e300", "1.25" },
        { "UI", "scale", "1e-300", "1.25" },
        { PatchIO::kPatchTag, "name", quotes, first(256) },
        { PatchIO::kPatchTag, "category", quotes, first(256) },
        { PatchIO::kPatchTag, "subCategory", quotes, first(256) },
        { PatchIO::kPatchTag, "library", quotes, first(256) },
        { PatchIO::kPatchTag, "author", quotes, first(256) },
        { PatchIO::kPatchTag, "description", quotes, first(4096) },
        { PatchIO::kPatchTag, "tags", quotes, first(1024) },
        { "Part", "path", "/" + quotes, "" },
    };
    auto elementOf = [](juce::XmlElement& state, const juce::String& tag) {
        if (tag == "UI")
            return state.getChildByName("UI");
        juce::XmlElement* part = state.getChildByName(PatchIO::kMultiTag)->getChildByName("Part");
        return tag == "Part" ? part : part->getChildByName(PatchIO::kPatchTag);
    };
    // Each case on its own: an assertion ends only its case.
    auto check = [&](const Case& c) {
        a->partRecords.fill(PatchData {});  // nothing kept from the case before
        fill(*a);
        const auto state = PluginState::toXml(*a);
        elementOf(*state, c.element)->setAttribute(c.attribute, kRawValue);
        const std::vector<char> crafted = stateChunk(withRawValue(*state, c.given));
        juce::String error;
        ASSERT_TRUE(PluginState::restore(*a, crafted.data(), static_cast<int>(crafted.size()), &error))
            << c.attribute << ": " << error;

        const juce::MemoryBlock saved = save(*a);
        EXPECT_LE(static_cast<std::int64_t>(saved.getSize()) - 9, PluginState::kMaxStateBytes) << c.attribute;
        ASSERT_TRUE(PluginState::restore(*b, saved.getData(), static_cast<int>(saved.getSize()), &error))
            << c.attribute << ": the state saved after the restore " << error;
        EXPECT_TRUE(save(*b) == saved) << c.attribute;
        juce::String why;
        const auto savedXml = parseXmlUtf8(static_cast<const char*>(saved.getData()) + 8, saved.getSize() - 9, why);
        ASSERT_NE(savedXml, nullptr) << why;
        EXPECT_TRUE(elementOf(*savedXml, c.element)->getStringAttribute(c.attribute).toStdString() == c.kept)
            << c.attribute;
    };
    for (const Case& c : cases)
        check(c);
}

// Every text the instrument keeps at its bound, all of '"', every value stored, every automation
// slot and MIDI-learn entry in use with the longest ids: the state, the multi file and each patch
// file it writes stay within what their readers take, and read back the same. (The multi's own
// file, which must lie in the user multi folder, is counted at its bound.)
TEST_F(PluginStateTest, EverythingKeptAtItsBoundsIsWithinEachReadersCap)
{
    ASSERT_EQ(fillToItsBounds(*a).size(), kMaxSourceIdBytes);

    const juce::MemoryBlock saved = save(*a);
    const auto stateBytes = static_cast<std::int64_t>(saved.getSize() - 9 + writtenBytes(kMaxPathBytes));
    EXPECT_LE(stateBytes, PluginState::kMaxStateBytes);
    juce::String error;
    ASSERT_TRUE(PluginState::restore(*b, saved.getData(), static_cast<int>(saved.getSize()), &error)) << error;
    EXPECT_TRUE(save(*b) == saved);

    const juce::TemporaryFile dir;
    const juce::File multiFile = dir.getFile().getChildFile("Fullest.orrmulti");
    ASSERT_TRUE(PatchIO::saveMultiToFile(a->multi, a->partRecords, multiFile));
    EXPECT_LE(multiFile.getSize(), PatchIO::kMaxMultiFileBytes);
    std::array<PatchData, kNumParts> read;
    PatchIO::ReadReport report;
    ASSERT_TRUE(PatchIO::loadMultiFromFile(multiFile, b->multi, read, &report)) << report.error;
    EXPECT_EQ(firstDifference(a->multi, b->multi, 0, kNumParams), -1);
    EXPECT_EQ(read[7].description, a->partRecords[7].description);

    const juce::File patchFile = dir.getFile().getChildFile("Fullest.orrpatch");
    juce::int64 patchBytes = 0;
    for (int p = 0; p < kNumParts; ++p) {
        PatchData patch = PatchIO::capture(a->multi, p);
        patch.takeMetadata(a->partRecords[static_cast<std::size_t>(p)]);
        ASSERT_TRUE(PatchIO::saveToFile(patch, a->multi, patchFile));
        patchBytes = std::max(patchBytes, patchFile.getSize());
        PatchData back;
        ASSERT_TRUE(PatchIO::loadFromFile(patchFile, b->multi, back, &report)) << report.error;
        EXPECT_EQ(back.values, patch.values);
    }
    EXPECT_LE(patchBytes, PatchIO::kMaxPatchFileBytes);
    std::printf("the fullest state: %lld bytes; multi file: %lld; patch file: %lld\n",
                static_cast<long long>(stateBytes), static_cast<long long>(multiFile.getSize()),
                static_cast<long long>(patchBytes));
}

TEST_F(PluginStateTest, SavingTakesAPendingHostValue)
{
    BridgeParam& volume = *a->fixedParams[0];
    volume.setValue(0.25f);  // the host moved it; no block has run since
    const juce::MemoryBlock block = save(*a);
    const int index = volume.boundIndex.load();
    EXPECT_EQ(a->multi.params.values[index], ParamLayout::get().def(index).fromNormalised(0.25f));
    b->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_EQ(b->multi.params.values[index], a->multi.params.values[index]);
}

// A host that asks for the state, on another of its threads, from a callback in which the
// instrument tells it something (and waits for it there): the instrument never calls it while it
// holds what a save needs.
TEST_F(PluginStateTest, TheHostIsToldNothingWhileTheStateCannotBeSaved)
{
    fill(*a);
    const juce::MemoryBlock block = save(*a);
    BridgeParam& volume = *b->fixedParams[0];
    const int index = volume.boundIndex.load();
    struct Case {
        const char* what;
        std::function<void()> tell;
    };
    const Case cases[] = {
        { "a restore", [&] { b->setStateInformation(block.getData(), static_cast<int>(block.getSize())); } },
        { "an edit of a host parameter", [&] { b->uiSetParam(index, ParamLayout::get().def(index).fromNormalised(0.125f)); } },
        { "a gesture", [&] { b->uiGesture(index, true); } },
        { "an engine change echoed to the host",
          [&] {
              b->multi.params.set(index, ParamLayout::get().def(index).fromNormalised(0.875f));
              b->timerCallback();
          } },
    };
    for (const Case& c : cases) {
        test::StateAskingHost host(*b);
        c.tell();
        host.join();
        EXPECT_TRUE(host.asked()) << c.what << ": the host was told nothing";
        EXPECT_TRUE(host.answered()) << c.what << ": the host's save waited for the call";
    }
    b->uiGesture(index, false);
}

TEST_F(PluginStateTest, ViewAutomationAndMidiLearnEdgeCases)
{
    fill(*b);
    const juce::MemoryBlock block = chunkOf(
        "<OrreryState version=\"1\">"
        "<UI part=\"12\" page=\"PAD\" scale=\"nan\"/>"
        "<Automation><Slot index=\"64\" param=\"p1.LA.On\"/><Slot index=\"2\" param=\"p1.No.Such\"/>"
        "<Slot index=\"3\" param=\"p1.LA.On\"/><Slot index=\"3\" param=\"p1.LA.Mute\"/></Automation>"
        "<MidiLearn><Map cc=\"10\" ch=\"0\" param=\"p1.LA.Level\" min=\"0.2\" max=\"0.8\"/>"
        "<Map cc=\"200\" param=\"p1.LA.Pan\"/><Map cc=\"11\" param=\"p1.Nothing\"/>"
        "<Map cc=\"12\" ch=\"2\" param=\"p1.LA.Level\" min=\"-5\" max=\"nan\"/></MidiLearn>"
        "</OrreryState>");
    const float cutoff = b->multi.params.values[kCutoff];
    b->setStateInformation(block.getData(), static_cast<int>(block.getSize()));

    EXPECT_EQ(b->editedPart.load(), 7);
    EXPECT_EQ(b->pageName, "VORTEX");
    EXPECT_EQ(b->zoom, 1.25f);  // not a number: kept
    EXPECT_EQ(b->multiName, "New Multi");
    EXPECT_FALSE(b->keyboardVisible);
    EXPECT_TRUE(b->soundLock.filt);  // no SoundLock element: the lock stays
    EXPECT_EQ(b->multi.params.values[kCutoff], cutoff);  // no multi: the engine stays
    for (std::size_t s = 0; s < b->autoParams.size(); ++s)
        EXPECT_EQ(b->autoParams[s]->boundIndex.load(), s == 3 ? 1 : -1) << s;

    const int level = ParamLayout::get().findByFullId("p1.LA.Level");
    const LearnLayout table = readLearnTable(b->multi);
    int used = 0;
    for (const LearnEntry& m : table)
        used += m.cc >= 0 ? 1 : 0;
    EXPECT_EQ(used, 1);
    const LearnEntry& m = table[0];
    EXPECT_EQ(m.cc, 12);
    EXPECT_EQ(m.channel, 2);
    EXPECT_EQ(m.param, level);
    EXPECT_EQ(m.min, 0.0f);
    EXPECT_EQ(m.max, 1.0f);
}

TEST_F(PluginStateTest, ChunksThatAreNotOursChangeNothing)
{
    fill(*b);
    const juce::MemoryBlock before = save(*b);
    juce::MemoryBlock zeroLength = chunkOf("<OrreryState/>");
    static_cast<std::uint8_t*>(zeroLength.getData())[4] = 0;
    static_cast<std::uint8_t*>(zeroLength.getData())[5] = 0;
    juce::MemoryBlock wrongMagic = before;
    static_cast<char*>(wrongMagic.getData())[0] = 'X';
    juce::MemoryBlock cut(before.getData(), before.getSize() / 2);
    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock(before.getData(), 8), zeroLength, wrongMagic, cut,
        chunkOf("<OrreryMulti version=\"1\"/>"), chunkOf("<OrreryPatch/>"),
    };
    for (const juce::MemoryBlock& c : cases) {
        b->setStateInformation(c.getData(), static_cast<int>(c.getSize()));
        EXPECT_EQ(save(*b), before);
    }
    b->setStateInformation(nullptr, 0);
    EXPECT_EQ(save(*b), before);
}

TEST_F(PluginStateTest, WithoutAutomationOrMidiLearnTheyAreCleared)
{
    fill(*b);
    const juce::MemoryBlock block = chunkOf("<orrerystate><SoundLock src=\"1\"/></orrerystate>");
    b->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    EXPECT_TRUE(b->soundLock.src);
    EXPECT_FALSE(b->soundLock.filt);
    for (BridgeParam* p : b->autoParams)
        EXPECT_EQ(p->boundIndex.load(), -1);
    for (const LearnEntry& m : readLearnTable(b->multi))
        EXPECT_LT(m.cc, 0);
}

TEST_F(PluginStateTest, MoreMapsThanTheTableHoldsKeepTheFirst)
{
    juce::String xml = "<OrreryState><MidiLearn>";
    for (int k = 0; k < kNumMidiMappings + 10; ++k)
        xml << "<Map cc=\"" << (k % 128) << "\" param=\"" << juce::String(ParamLayout::get().fullId(k)) << "\"/>";
    xml << "</MidiLearn></OrreryState>";
    const juce::MemoryBlock block = chunkOf(xml);
    b->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    const LearnLayout table = readLearnTable(b->multi);
    for (int e = 0; e < kNumMidiMappings; ++e)
        EXPECT_EQ(table[static_cast<std::size_t>(e)].param, e);
}

// Two host threads restore at once. The first to arrive is held once it read its samples (as a
// long read holds it) while the second applies: the state that arrived last stays, and the first
// is dropped rather than applied over it.
TEST_F(PluginStateTest, OfTwoRestoresAtOnceTheOneThatArrivedLastStays)
{
    a->multiName = "First";
    a->multi.params.set(kCutoff, 500.0f);
    const juce::MemoryBlock first = save(*a);
    a->multiName = "Second";
    a->multi.params.set(kCutoff, 2000.0f);
    const juce::MemoryBlock second = save(*a);

    std::atomic<int> reached { 0 };
    std::atomic<bool> release { false };
    b->afterFileWork = [&] {
        if (reached.fetch_add(1) == 0)
            while (!release.load())
                std::this_thread::yield();
    };
    auto restore = [this](const juce::MemoryBlock& state) {
        return std::thread([this, &state] { b->setStateInformation(state.getData(), static_cast<int>(state.getSize())); });
    };
    std::thread arrivedFirst = restore(first);
    while (reached.load() == 0)
        std::this_thread::yield();
    restore(second).join();
    release = true;
    arrivedFirst.join();
    b->afterFileWork = nullptr;

    EXPECT_EQ(save(*b), second);
    EXPECT_EQ(b->multi.params.values[kCutoff], 2000.0f);
}

// A restore reads the user samples its state names before it takes the session, a sample it
// could not read included: a file that turns up meanwhile is not read under the session's lock,
// but by the next load.
TEST_F(PluginStateTest, ASampleARestoreCouldNotReadIsNotReadUnderTheSession)
{
    const test::TempFolder audio;
    const juce::File wav = audio.file("Late_C3.wav");
    const std::string id = "user:" + wav.getFullPathName().toStdString();
    PatchData sampled = PatchIO::capture(a->multi, 0);
    sampled.sources[0][0] = id;
    auto state = PluginState::toXml(*a);
    juce::XmlElement* part = state->getChildByName(PatchIO::kMultiTag)->getChildByName("Part");
    part->replaceChildElement(part->getChildByName(PatchIO::kPatchTag), PatchIO::toXml(sampled, a->multi).release());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(*state, chunk);

    b->afterFileWork = [&] { ASSERT_TRUE(test::writeWav(wav, test::tone(48000.0, 1, 480))); };
    b->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    b->afterFileWork = nullptr;
    EXPECT_EQ(b->multi.sourceLibrary->findIndexById(id), -1);
    EXPECT_EQ(b->multi.requestedSource[0][0][0].load(), -1);

    b->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    EXPECT_GE(b->multi.requestedSource[0][0][0].load(), 0);
    EXPECT_EQ(b->multi.requestedSource[0][0][0].load(), b->multi.sourceLibrary->findIndexById(id));
}

} // namespace
} // namespace orrery
