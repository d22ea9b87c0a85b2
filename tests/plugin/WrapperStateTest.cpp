// Host states of any bytes through the framework's wrappers, for both built plug-ins: the VST3
// through JUCE's own VST3 hosting, the LV2 through lilv with the plug-in's state interface, as
// hosts restore a project. The wrappers read parts of the state themselves before the plug-in
// sees it (the VST3 wrapper's trailing private-data block, the LV2 wrapper's base64 text), so a
// forged size there reaches framework code. Each forged state is refused (the plug-in keeps what
// it had) or read (the plug-in takes its own part), promptly, without a crash and without a heap
// request out of proportion to the state; the unforged state loads. The VST3 wrapper also
// gathers the state from the host's stream itself: a stream handing it over in pieces is read in
// order, and one holding more than the largest state is refused once it has given that much.
#include "engine/patch/PluginState.h"
#include "tests/plugin/HostState.h"
#include "tests/plugin/HostStream.h"
#include "tests/plugin/LargestRequest.h"
#include "tests/plugin/Lv2StateStore.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/Lv2Host.h"
#include "tests/support/ThreadTime.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrery::test {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// The most a wrapper takes from a host for one state.
constexpr std::int64_t kHostStateCap = PluginState::kMaxHostStateBytes;
// What one restore may ask for at once: the wrapper gathers at most the cap, in a block that grows
// by half again at most; far above what reading one of these states needs (each is under a
// megabyte), far below what the forged sizes ask for (gigabytes) or an oversized state holds.
constexpr std::size_t kMaxRequest = 2 * static_cast<std::size_t>(kHostStateCap);
// A host's state four times the cap: what a host may hold, never what a plug-in wrote.
constexpr std::int64_t kOversized = 4 * kHostStateCap;
// The processor time one restore may take, whatever the state holds: a second in the release
// build, far above what the largest of these states takes.
constexpr double kReadSeconds = 1.0 * kSlowBuild;

struct Plugin {
    const char* name;
    const char* vst3;
    const char* lv2Dir;
    const char* lv2Uri;
    int hostParam;          // a host parameter that the saved state carries
    const char* lv2ParamId;
    float value;            // normalised
};

const Plugin kPlugins[] = {
    { .name = "Tessella", .vst3 = ORRERY_INSTRUMENT_VST3, .lv2Dir = ORRERY_INSTRUMENT_LV2_DIR,
      .lv2Uri = ORRERY_INSTRUMENT_LV2_URI, .hostParam = 0, .lv2ParamId = "fixed1", .value = 0.25f },
    { .name = "Tessella FX Rack", .vst3 = ORRERY_RACK_VST3, .lv2Dir = ORRERY_RACK_LV2_DIR,
      .lv2Uri = ORRERY_RACK_LV2_URI, .hostParam = 2, .lv2ParamId = "slot1_p1", .value = 0.125f },
};

void PrintTo(const Plugin& plugin, std::ostream* out)
{
    *out << plugin.name;
}

std::string nameOf(const testing::TestParamInfo<Plugin>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

enum class Outcome { read, refused, either, neither };

void PrintTo(Outcome outcome, std::ostream* out)
{
    constexpr const char* kNames[] = { "read", "refused", "either", "neither" };
    *out << kNames[static_cast<int>(outcome)];
}

// ---- VST3 -------------------------------------------------------------------------------------

// The component state ends with the wrapper's private data: a zero word, the block, the block's
// size (8 bytes, little-endian) and "JUCEPrivateData".
constexpr std::size_t kMagicSize = 15;
constexpr std::size_t kWordSize = 8;

juce::MemoryBlock withSizeField(const juce::MemoryBlock& component, std::uint64_t size)
{
    juce::MemoryBlock forged(component);
    const std::uint64_t le = juce::ByteOrder::swapIfBigEndian(size);
    std::memcpy(static_cast<char*>(forged.getData()) + forged.getSize() - kMagicSize - kWordSize, &le, kWordSize);
    return forged;
}

std::uint64_t sizeField(const juce::MemoryBlock& component)
{
    std::uint64_t le = 0;
    std::memcpy(&le, static_cast<const char*>(component.getData()) + component.getSize() - kMagicSize - kWordSize, kWordSize);
    return juce::ByteOrder::swapIfBigEndian(le);
}

// The state with its private block replaced by `block`, its size field telling the truth.
juce::MemoryBlock withPrivateBlock(const juce::MemoryBlock& component, const juce::MemoryBlock& block)
{
    const std::size_t blockStart = component.getSize() - kMagicSize - kWordSize - static_cast<std::size_t>(sizeField(component));
    juce::MemoryBlock forged(component.getData(), blockStart);
    forged.append(block.getData(), block.getSize());
    juce::MemoryOutputStream tail;
    tail.writeInt64(static_cast<juce::int64>(block.getSize()));
    tail << "JUCEPrivateData";
    forged.append(tail.getData(), tail.getDataSize());
    return forged;
}

// A ValueTree as the framework writes it: its type, a property count, properties, a child count.
juce::MemoryBlock treeBytes(const std::function<void(juce::MemoryOutputStream&)>& body)
{
    juce::MemoryOutputStream out;
    out.writeString("JUCEPrivateData");
    body(out);
    return out.getMemoryBlock();
}

struct ForgedVst3 {
    const char* name;
    std::function<juce::MemoryBlock(const juce::MemoryBlock&)> forge;
    Outcome outcome;
};

const std::vector<ForgedVst3>& forgedVst3States()
{
    static const std::vector<ForgedVst3> cases = {
        { "unforged", [](const juce::MemoryBlock& c) { return c; }, Outcome::read },
        // Sizes no block inside the state can have: the state goes to the plug-in whole.
        { "size 2^40 + 100", [](const juce::MemoryBlock& c) { return withSizeField(c, (1ull << 40) + 100); }, Outcome::read },
        { "size -1", [](const juce::MemoryBlock& c) { return withSizeField(c, ~0ull); }, Outcome::read },
        { "size -100", [](const juce::MemoryBlock& c) { return withSizeField(c, static_cast<std::uint64_t>(-100)); }, Outcome::read },
        { "size of the whole state", [](const juce::MemoryBlock& c) { return withSizeField(c, c.getSize()); }, Outcome::read },
        { "size one past the room", [](const juce::MemoryBlock& c) { return withSizeField(c, c.getSize() - kMagicSize - 2 * kWordSize + 1); },
          Outcome::read },
        // The largest size that fits: the block then covers the plug-in's part, which is left
        // with nothing.
        { "size filling the state", [](const juce::MemoryBlock& c) { return withSizeField(c, c.getSize() - kMagicSize - 2 * kWordSize); },
          Outcome::refused },
        // No trailer at the end: the whole state is the plug-in's, as in older states.
        { "trailer cut short", [](const juce::MemoryBlock& c) { return juce::MemoryBlock(c.getData(), c.getSize() - 5); }, Outcome::read },
        { "trailer without its size", [](const juce::MemoryBlock& c) {
              juce::MemoryBlock forged(c.getData(), c.getSize() - kMagicSize - kWordSize);
              forged.append("JUCEPrivateData", kMagicSize);
              return forged;
          }, Outcome::either },
        // Blocks of the right size whose insides ask for what the framework's ValueTree reader gives
        // without a check: the block is passed by, the plug-in's part read.
        { "block with a 2 GB property", [](const juce::MemoryBlock& c) {
              return withPrivateBlock(c, treeBytes([](juce::MemoryOutputStream& out) {
                  out.writeCompressedInt(1);
                  out.writeString("Bypass");
                  out.writeCompressedInt(0x7fffffff);
                  out.writeByte(8);  // binary
                  out.writeCompressedInt(0);
              }));
          }, Outcome::read },
        { "block nested a million deep", [](const juce::MemoryBlock& c) {
              return withPrivateBlock(c, treeBytes([](juce::MemoryOutputStream& out) {
                  out.writeCompressedInt(0);
                  for (int i = 0; i < 1000000; ++i) {
                      out.writeCompressedInt(1);
                      out.writeString("A");
                      out.writeCompressedInt(0);
                  }
                  out.writeCompressedInt(0);
              }));
          }, Outcome::read },
    };
    return cases;
}

// Two instances of the VST3 through JUCE's hosting, and a saved state that differs from a fresh
// one: a host parameter changed on the first, and a block played so the plug-in took it.
struct Vst3Pair {
    void open(const Plugin& plugin)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, plugin.vst3);
        ASSERT_EQ(types.size(), 1) << plugin.vst3;
        juce::String error;
        a = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
        ASSERT_NE(a, nullptr) << error;
        b = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
        ASSERT_NE(b, nullptr) << error;

        b->getStateInformation(fresh);
        a->getParameters()[plugin.hostParam]->setValueNotifyingHost(plugin.value);
        a->prepareToPlay(kRate, kBlock);
        juce::AudioBuffer<float> buffer(a->getTotalNumOutputChannels(), kBlock);
        buffer.clear();
        juce::MidiBuffer midi;
        a->processBlock(buffer, midi);
        a->releaseResources();
        a->getStateInformation(saved);
        freshState = std::make_unique<HostState>(fresh);
        savedState = std::make_unique<HostState>(saved);
        ASSERT_TRUE(freshState->valid() && savedState->valid());
        ASSERT_FALSE(savedState->chunk() == freshState->chunk()) << "the saved state carries the change";
        ASSERT_TRUE(savedState->component.getSize() > kMagicSize + 2 * kWordSize);
        ASSERT_EQ(std::memcmp(static_cast<const char*>(savedState->component.getData()) + savedState->component.getSize() - kMagicSize,
                              "JUCEPrivateData", kMagicSize), 0) << "the wrapper wrote its private data";
    }

    // The second instance's state: the saved one read, the fresh one kept, or neither.
    Outcome outcome()
    {
        juce::MemoryBlock after;
        b->getStateInformation(after);
        const HostState afterState(after);
        EXPECT_TRUE(afterState.valid()) << "the plug-in still saves its state";
        if (afterState.valid() && afterState.chunk() == savedState->chunk())
            return Outcome::read;
        if (afterState.valid() && afterState.chunk() == freshState->chunk())
            return Outcome::refused;
        return Outcome::neither;
    }

    // The VST3 component the host holds for the second instance.
    Steinberg::Vst::IComponent* component()
    {
        struct Visitor : juce::ExtensionsVisitor {
            void visitVST3Client(const VST3Client& client) override
            {
                found = client.getIComponentPtr();
            }
            Steinberg::Vst::IComponent* found = nullptr;
        } visitor;
        b->getExtensions(visitor);
        return visitor.found;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<juce::AudioPluginInstance> a, b;
    juce::MemoryBlock fresh, saved;
    std::unique_ptr<HostState> freshState, savedState;
};

class WrapperState : public ::testing::TestWithParam<Plugin> {};

TEST_P(WrapperState, Vst3StatesOfAnyBytesAreRefusedOrRead)
{
    Vst3Pair p;
    ASSERT_NO_FATAL_FAILURE(p.open(GetParam()));
    for (const ForgedVst3& c : forgedVst3States()) {
        SCOPED_TRACE(c.name);
        p.b->setStateInformation(p.fresh.getData(), static_cast<int>(p.fresh.getSize()));
        const juce::MemoryBlock forged = p.savedState->withComponent(c.forge(p.savedState->component));
        std::size_t largest = 0;
        EXPECT_LT(threadSecondsOf([&] {
            largest = largestRequestOf([&] { p.b->setStateInformation(forged.getData(), static_cast<int>(forged.getSize())); });
        }), kReadSeconds);
        if (ORRERY_COUNTS_ALLOCATIONS) {
            EXPECT_LT(largest, kMaxRequest);
        }

        const Outcome outcome = p.outcome();
        if (c.outcome == Outcome::either)
            EXPECT_NE(outcome, Outcome::neither);
        else
            EXPECT_EQ(outcome, c.outcome);
    }
}

// A host's stream of the saved component state.
struct StreamCase {
    const char* name;
    std::int64_t length;                // 0: the state's own
    std::optional<std::int64_t> claim;  // the size the host claims; none: a stream without one
    int piece;                          // the most the host hands over in one read
    Outcome outcome;
};

const StreamCase kStreamCases[] = {
    { "whole, with its size", 0, 0, 1 << 30, Outcome::read },
    // Hosts that hand a state over in pieces: each goes after the last.
    { "in pieces of 100 bytes, with its size", 0, 0, 100, Outcome::read },
    { "in pieces of 100 bytes, without a size", 0, std::nullopt, 100, Outcome::read },
    // A size past any state's is junk some hosts give: the state is read as far as it goes.
    { "claiming 2^40 bytes", 0, 1ll << 40, 1 << 30, Outcome::read },
    // The state, then zeros to four times the cap: refused once the cap has been taken.
    { "oversized, without a size", kOversized, std::nullopt, 1 << 30, Outcome::refused },
    { "oversized, with its size", kOversized, kOversized, 1 << 30, Outcome::refused },
    { "oversized in pieces of 1000 bytes, claiming 100 MB", kOversized, 100 << 20, 1000, Outcome::refused },
};

TEST_P(WrapperState, Vst3HostStreamsAreReadInOrderAndNoFurtherThanTheCap)
{
    Vst3Pair p;
    ASSERT_NO_FATAL_FAILURE(p.open(GetParam()));
    Steinberg::Vst::IComponent* component = p.component();
    ASSERT_NE(component, nullptr);
    const juce::MemoryBlock& state = p.savedState->component;
    for (const StreamCase& c : kStreamCases) {
        SCOPED_TRACE(c.name);
        p.b->setStateInformation(p.fresh.getData(), static_cast<int>(p.fresh.getSize()));
        const std::int64_t length = c.length != 0 ? c.length : static_cast<std::int64_t>(state.getSize());
        const std::optional<std::int64_t> claim = c.claim == 0 ? std::optional<std::int64_t>(length) : c.claim;
        HostStream stream(state, length, claim, c.piece);
        Steinberg::tresult result = Steinberg::kResultOk;
        std::size_t largest = 0;
        EXPECT_LT(threadSecondsOf([&] { largest = largestRequestOf([&] { result = component->setState(&stream); }); }),
                  kReadSeconds);
        if (ORRERY_COUNTS_ALLOCATIONS) {
            EXPECT_LT(largest, kMaxRequest);
        }
        // The cap, and at most one read's piece past it.
        EXPECT_LE(stream.handedOver(), kHostStateCap + (64 << 10));
        EXPECT_EQ(result == Steinberg::kResultOk, c.outcome == Outcome::read);
        EXPECT_EQ(p.outcome(), c.outcome);
    }
}

// ---- LV2 --------------------------------------------------------------------------------------

// The plug-in's state through its state interface, as an LV2 host saves and restores it.
class Lv2State {
public:
    explicit Lv2State(const Plugin& plugin)
        : host(plugin.lv2Dir, plugin.lv2Uri, kRate, kBlock, 8192),
          key(host.urids.map((std::string(plugin.lv2Uri) + ":StateString").c_str()))
    {
        store.stringType = host.urids.map(LV2_ATOM__String);
    }

    void instantiate()
    {
        ASSERT_NE(host.plugin, nullptr);
        ASSERT_NO_FATAL_FAILURE(host.instantiate());
        state = static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(host.instance, LV2_STATE__interface));
        ASSERT_NE(state, nullptr);
    }

    // The state's text as the plug-in saves it now (without the zero the host keeps after it).
    std::string save()
    {
        store.values.clear();
        const LV2_Feature* none[] = { nullptr };
        EXPECT_EQ(state->save(lilv_instance_get_handle(host.instance), &StateStore::store, &store, LV2_STATE_IS_POD, none),
                  LV2_STATE_SUCCESS);
        std::string text = store.values[key];
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }

    // These bytes handed back as the state's text (with the zero after them).
    LV2_State_Status restore(const std::string& text)
    {
        offer(text);
        return restoreOffered();
    }

    // The same in two steps: the host keeps the text, then the plug-in restores from it (what
    // the plug-in does with the text, apart from the host's own copy).
    void offer(const std::string& text)
    {
        store.values.clear();
        std::string& kept = store.values[key];
        kept.reserve(text.size() + 1);
        kept = text;
        kept += '\0';
    }
    LV2_State_Status restoreOffered()
    {
        const LV2_Feature* none[] = { nullptr };
        return state->restore(lilv_instance_get_handle(host.instance), &StateStore::retrieve, &store, 0, none);
    }

    // A host parameter set to a normalised value through a patch:Set, and one block played.
    void setParameter(const char* uri, const char* paramId, float value)
    {
        host.beginInput();
        host.writePatchSet(std::string(uri) + ":" + paramId, value);
        host.endInput();
        host.run();
    }

private:
    test::Lv2Host host;
    const LV2_URID key;
    StateStore store;
    const LV2_State_Interface* state = nullptr;
};

struct ForgedLv2 {
    const char* name;
    std::function<std::string(const std::string& saved)> forge;
    Outcome outcome;
};

// The number of bytes that the base64 text after the dot holds.
std::string countAndText(const std::string& count, const std::string& saved)
{
    return count + saved.substr(saved.find('.'));
}

const std::vector<ForgedLv2>& forgedLv2States()
{
    static const std::vector<ForgedLv2> cases = {
        { "unforged", [](const std::string& s) { return s; }, Outcome::read },
        // The framework's decoder allocates the count before it reads a character.
        { "count 2,000,000,000", [](const std::string& s) { return countAndText("2000000000", s); }, Outcome::refused },
        { "count -1", [](const std::string& s) { return countAndText("-1", s); }, Outcome::refused },
        { "count past an int", [](const std::string& s) { return countAndText("4294967297", s); }, Outcome::refused },
        { "count one byte more than the text holds", [](const std::string& s) {
              const std::size_t characters = s.size() - s.find('.') - 1;
              return countAndText(std::to_string(characters * 6 / 8 + 1), s);
          }, Outcome::refused },
        { "no count", [](const std::string& s) { return s.substr(s.find('.') + 1); }, Outcome::refused },
        { "bytes that are no text", [](const std::string& s) { return "\xff\xfe\x80" + s; }, Outcome::refused },
        { "nothing", [](const std::string&) { return std::string(); }, Outcome::refused },
        // Text four times the largest state's, its count honest: refused before it is copied.
        { "text past the cap", [](const std::string&) {
              const auto characters = static_cast<std::size_t>(kOversized) * 8 / 6;
              return std::to_string(characters * 6 / 8) + "." + std::string(characters, 'A');
          }, Outcome::refused },
    };
    return cases;
}

TEST_P(WrapperState, Lv2StatesOfAnyBytesAreRefusedOrRead)
{
    const Plugin& plugin = GetParam();
    Lv2State a(plugin), b(plugin);
    ASSERT_NO_FATAL_FAILURE(a.instantiate());
    ASSERT_NO_FATAL_FAILURE(b.instantiate());
    const std::string fresh = b.save();
    a.setParameter(plugin.lv2Uri, plugin.lv2ParamId, plugin.value);
    const std::string saved = a.save();
    ASSERT_NE(saved.find('.'), std::string::npos) << saved.substr(0, 40);
    ASSERT_NE(saved, fresh) << "the saved state carries the change";

    for (const ForgedLv2& c : forgedLv2States()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(b.restore(fresh), LV2_STATE_SUCCESS);
        const std::string forged = c.forge(saved);
        LV2_State_Status status = LV2_STATE_SUCCESS;
        std::size_t largest = 0;
        b.offer(forged);
        EXPECT_LT(threadSecondsOf([&] { largest = largestRequestOf([&] { status = b.restoreOffered(); }); }), kReadSeconds);
        if (ORRERY_COUNTS_ALLOCATIONS) {
            EXPECT_LT(largest, kMaxRequest);
        }

        const std::string after = b.save();
        if (c.outcome == Outcome::read) {
            EXPECT_EQ(status, LV2_STATE_SUCCESS);
            EXPECT_TRUE(after == saved) << "the state was not read: " << after.substr(0, 60);
        } else {
            EXPECT_TRUE(after == fresh) << "the state changed: " << after.substr(0, 60);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothPlugins, WrapperState, testing::ValuesIn(kPlugins), nameOf);

} // namespace
} // namespace orrery::test
