#include "rack/FxRackProcessor.h"

#include "fx/FxRegistry.h"
#include "tests/rack/ProbeUnit.h"
#include "tests/rack/RecordingHost.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/HostDestruction.h"
#include "tests/support/StateAskingHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace orrery {
namespace {

using test::ProbeUnit;
using test::setPlain;

juce::MemoryBlock saveState(FxRackProcessor& rack)
{
    juce::MemoryBlock block;
    rack.getStateInformation(block);
    return block;
}

std::unique_ptr<juce::XmlElement> stateXml(FxRackProcessor& rack)
{
    const auto block = saveState(rack);
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
}

void loadXml(FxRackProcessor& rack, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    rack.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

float raw(FxRackProcessor& rack, const juce::String& id)
{
    return rack.parameters.getRawParameterValue(id)->load();
}

juce::XmlElement* paramChild(juce::XmlElement& root, const juce::String& id)
{
    for (auto* child : root.getChildWithTagNameIterator("PARAM"))
        if (child->getStringAttribute("id") == id)
            return child;
    return nullptr;
}

// Runs one block of `n` samples of a constant through the rack and returns the output.
juce::AudioBuffer<float> runBlock(FxRackProcessor& rack, int numChannels, int n, float value = 1.0f)
{
    juce::AudioBuffer<float> buffer(numChannels, n);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, n);
    juce::MidiBuffer midi;
    rack.processBlock(buffer, midi);
    return buffer;
}

class RackWithProbes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProbeUnit::log.clear();
        ProbeUnit::duringProcess = nullptr;
        rack = std::make_unique<FxRackProcessor>(&test::makeProbe);
        rack->prepareToPlay(48000.0, 512);
    }
    void TearDown() override
    {
        rack.reset();
        ProbeUnit::duringProcess = nullptr;
        EXPECT_EQ(ProbeUnit::liveCount.load(), 0);
    }
    std::unique_ptr<FxRackProcessor> rack;
};

TEST(FxRackHost, ParametersHaveTheirIdsNamesAndDefaultsInSlotOrder)
{
    FxRackProcessor rack;
    const auto& params = rack.getParameters();
    ASSERT_EQ(params.size(), 60);
    for (int s = 0; s < 6; ++s) {
        const juce::String n(s + 1);
        struct Expect { juce::String id, name; float normalisedDefault; };
        std::vector<Expect> expect { { "slot" + n + "_type", "Slot " + n + " Type", 0.0f },
                                     { "slot" + n + "_bypass", "Slot " + n + " Bypass", 0.0f } };
        for (int m = 1; m <= 8; ++m)
            expect.push_back({ "slot" + n + "_p" + juce::String(m), "Slot " + n + " Param " + juce::String(m), 0.5f });
        for (size_t k = 0; k < expect.size(); ++k) {
            auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*>(params[s * 10 + static_cast<int>(k)]);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->getParameterID(), expect[k].id);
            EXPECT_EQ(p->getName(100), expect[k].name);
            EXPECT_FLOAT_EQ(p->getDefaultValue(), expect[k].normalisedDefault);
            EXPECT_FLOAT_EQ(p->getValue(), expect[k].normalisedDefault);
            EXPECT_EQ(p->getVersionHint(), 1);
        }
    }
    EXPECT_EQ(FxRackProcessor::typeId(2), "slot3_type");
    EXPECT_EQ(FxRackProcessor::bypassId(5), "slot6_bypass");
}

TEST(FxRackHost, TypeChoicesAreTheRegistryNamesInIndexOrder)
{
    FxRackProcessor rack;
    auto* type = dynamic_cast<juce::AudioParameterChoice*>(rack.parameters.getParameter("slot4_type"));
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->choices.size(), fx::fxTypeCount());
    EXPECT_EQ(type->choices.size(), 93);
    for (int i = 0; i < fx::fxTypeCount(); ++i)
        EXPECT_EQ(type->choices[i], juce::String(fx::getFxTypeInfo(i).name)) << i;
    EXPECT_EQ(type->choices[0], "None");
    EXPECT_EQ(type->getIndex(), 0);
}

TEST(FxRackHost, FixedPropertiesAndSingleProgram)
{
    FxRackProcessor rack;
    EXPECT_EQ(rack.getName(), "Tessella FX Rack");
    EXPECT_DOUBLE_EQ(rack.getTailLengthSeconds(), 10.0);
    EXPECT_FALSE(rack.acceptsMidi());
    EXPECT_FALSE(rack.producesMidi());
    EXPECT_TRUE(rack.hasEditor());
    EXPECT_EQ(rack.getNumPrograms(), 1);
    EXPECT_EQ(rack.getCurrentProgram(), 0);
    EXPECT_EQ(rack.getProgramName(0), "Default");
    EXPECT_EQ(rack.getProgramName(5), "Default");
    rack.setCurrentProgram(3);
    rack.changeProgramName(0, "Other");
    EXPECT_EQ(rack.getCurrentProgram(), 0);
    EXPECT_EQ(rack.getProgramName(0), "Default");
    EXPECT_EQ(rack.getMainBusNumInputChannels(), 2);
    EXPECT_EQ(rack.getMainBusNumOutputChannels(), 2);
}

TEST(FxRackHost, OnlyMatchingMonoOrStereoLayoutsAreAccepted)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::disabled(), false },
    };
    FxRackProcessor rack;
    for (const auto& c : cases) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(rack.checkBusesLayoutSupported(layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST(FxRackState, FreshStateHasTheTreeTypeAndEmptyTypeIds)
{
    FxRackProcessor rack;
    const auto block = saveState(rack);
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(block.getData(), "VC2!", 4), 0);
    auto xml = stateXml(rack);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("OrreryFxRack"));
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(xml->getStringAttribute("typeId" + juce::String(k)), "none");
    EXPECT_EQ(xml->getNumChildElements(), 60);
    // Saving changes nothing: the next save gives the same bytes.
    EXPECT_EQ(saveState(rack), block);
}

TEST(FxRackState, SavedSlotWritesItsTypeIdAndIndex)
{
    FxRackProcessor rack;
    const int grandVerb = fx::findFxTypeIndex("grand_verb");
    ASSERT_EQ(grandVerb, 1);
    setPlain(rack, "slot2_type", 1.0f);
    auto xml = stateXml(rack);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("typeId1"), "grand_verb");
    EXPECT_EQ(xml->getStringAttribute("typeId0"), "none");
    auto* child = paramChild(*xml, "slot2_type");
    ASSERT_NE(child, nullptr);
    EXPECT_DOUBLE_EQ(child->getDoubleAttribute("value"), 1.0);
}

TEST(FxRackState, RoundTripRestoresTypesBypassesAndValues)
{
    FxRackProcessor a(&test::makeProbe);
    setPlain(a, "slot1_type", 12.0f);
    setPlain(a, "slot4_type", 92.0f);
    setPlain(a, "slot4_bypass", 1.0f);
    setPlain(a, "slot1_p3", 0.125f);
    setPlain(a, "slot6_p8", 0.875f);
    const auto block = saveState(a);

    FxRackProcessor b(&test::makeProbe);
    b.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    for (auto* p : a.getParameters()) {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(p)->getParameterID();
        EXPECT_FLOAT_EQ(raw(b, id), raw(a, id)) << id;
    }
    // The restore synchronises the slots before it returns.
    EXPECT_EQ(b.publishedTypeIndex(0), 12);
    EXPECT_EQ(b.publishedTypeIndex(3), 92);
    EXPECT_EQ(b.publishedTypeIndex(1), 0);
}

TEST(FxRackState, TypeIdsOutrankStoredIndices)
{
    FxRackProcessor source;
    setPlain(source, "slot3_type", 41.0f);
    setPlain(source, "slot5_type", 7.0f);
    auto xml = stateXml(source);
    ASSERT_NE(xml, nullptr);

    struct Case { const char* typeId2; int expectSlot3; };
    const Case cases[] = {
        { "tube_compressor", fx::findFxTypeIndex("tube_compressor") },
        { "none", 0 },
        // An id this build does not know must not let the stored index name another effect.
        { "a_future_effect", 0 },
        { "Tube Compressor", 0 },
    };
    for (const auto& c : cases) {
        xml->setAttribute("typeId2", c.typeId2);
        FxRackProcessor rack;
        loadXml(rack, *xml);
        EXPECT_EQ(rack.slotTypeIndex(2), c.expectSlot3) << c.typeId2;
        EXPECT_EQ(rack.slotTypeIndex(4), 7) << c.typeId2;
    }

    // A state without type ids (an older writer) restores the indices as stored.
    for (int k = 0; k < 6; ++k)
        xml->removeAttribute("typeId" + juce::String(k));
    FxRackProcessor rack;
    loadXml(rack, *xml);
    EXPECT_EQ(rack.slotTypeIndex(2), 41);
    EXPECT_EQ(rack.slotTypeIndex(4), 7);
}

TEST(FxRackState, ForeignOrDamagedStatesChangeNothing)
{
    FxRackProcessor source;
    setPlain(source, "slot1_type", 5.0f);
    auto foreign = stateXml(source);
    ASSERT_NE(foreign, nullptr);
    foreign->setTagName("OrreryState");

    const auto good = saveState(source);
    juce::MemoryBlock badMagic(good);
    static_cast<char*>(badMagic.getData())[0] = 'X';
    juce::MemoryBlock zeroLength(good);
    std::memset(static_cast<char*>(zeroLength.getData()) + 4, 0, 4);
    juce::MemoryBlock notXml;
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("x"), notXml);
    std::memcpy(static_cast<char*>(notXml.getData()) + 8, "<<<<", 4);

    FxRackProcessor rack;
    setPlain(rack, "slot2_type", 3.0f);
    setPlain(rack, "slot2_p1", 0.25f);
    rack.syncSlots();
    const auto before = saveState(rack);

    loadXml(rack, *foreign);
    rack.setStateInformation(good.getData(), 8);
    rack.setStateInformation(good.getData(), 0);
    rack.setStateInformation(nullptr, 100);
    rack.setStateInformation(badMagic.getData(), static_cast<int>(badMagic.getSize()));
    rack.setStateInformation(zeroLength.getData(), static_cast<int>(zeroLength.getSize()));
    rack.setStateInformation(notXml.getData(), static_cast<int>(notXml.getSize()));

    EXPECT_EQ(saveState(rack), before);
    EXPECT_EQ(rack.slotTypeIndex(0), 0);
    EXPECT_EQ(rack.slotTypeIndex(1), 3);
    EXPECT_FLOAT_EQ(raw(rack, "slot2_p1"), 0.25f);
}

TEST(FxRackState, NonNumericValuesFallBackToDefaults)
{
    // A value that is no number gives the default (0.5 for a slot value), one that begins with a
    // number that number, as the framework reads it.
    struct Case {
        const char* id;
        const char* value;
        float restored;
    };
    const Case cases[] = {
        { "slot1_p1", "nan", 0.5f },    { "slot1_p2", "0.75", 0.75f }, { "slot1_p3", "", 0.5f },
        { "slot1_p4", "text", 0.5f },   { "slot1_p5", "  ", 0.5f },    { "slot1_p6", "-.", 0.5f },
        { "slot1_p7", " .25x", 0.25f }, { "slot1_p8", "+1", 1.0f },    { "slot2_p1", "e5", 0.5f },
        { "slot1_type", "inf", 0.0f },  { "slot2_type", "Hall", 0.0f },
    };
    FxRackProcessor source;
    // Away from the defaults, so a value read as 0 or kept from before shows.
    setPlain(source, "slot1_type", 3.0f);
    setPlain(source, "slot2_type", 5.0f);
    auto xml = stateXml(source);
    for (const Case& c : cases)
        paramChild(*xml, c.id)->setAttribute("value", c.value);
    xml->removeAttribute("typeId0");
    xml->removeAttribute("typeId1");
    FxRackProcessor rack;
    setPlain(rack, "slot1_type", 3.0f);
    for (int m = 1; m <= 8; ++m)
        setPlain(rack, "slot1_p" + juce::String(m), 0.125f);
    loadXml(rack, *xml);
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(raw(rack, c.id), c.restored) << c.id << " \"" << c.value << "\"";
}

// A host that asks for the state, on another of its threads, from the callback in which it hears
// of a restore's changes (and waits for it there): the rack lets go of what a save needs first.
TEST(FxRackState, TheHostHearsOfARestoreWhenItsStateCanBeSaved)
{
    FxRackProcessor source;
    setPlain(source, "slot2_type", 3.0f);
    setPlain(source, "slot2_p1", 0.25f);
    const auto block = saveState(source);

    FxRackProcessor rack;
    test::StateAskingHost host(rack);
    rack.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    host.join();
    EXPECT_TRUE(host.asked()) << "the host heard of no change";
    EXPECT_TRUE(host.answered()) << "the host's save waited for the restore that called it";
    EXPECT_EQ(saveState(rack), block);
}

// A host that acts from the callback in which it hears of a restore's change: it writes the value
// back (a new one each time, with or without the notice, or the one it heard) or sets another
// parameter the restore changed. The restore ends; the host hears each change once, since what it
// sets there is its own later change; what it set stays; and it holds what the rack holds.
TEST(FxRackState, AHostActingFromItsCallbackHearsEachChangeOnce)
{
    using Notice = test::RecordingHost::Notice;
    struct Case {
        const char* what;
        const char* setId;
        bool newValue;
        Notice notice;
    };
    const Case cases[] = {
        { "writes a new value back", "slot1_p1", true, Notice::given },
        { "writes a new value back without the notice", "slot1_p1", true, Notice::leftOut },
        { "writes the value it heard back", "slot1_p1", false, Notice::given },
        { "sets another parameter the restore changed", "slot1_p2", true, Notice::given },
    };
    FxRackProcessor source(&test::makeProbe);
    setPlain(source, "slot1_p1", 0.25f);
    setPlain(source, "slot1_p2", 0.75f);
    setPlain(source, "slot2_type", 3.0f);
    const auto block = saveState(source);
    // A bound on the host's answers only, so a rack that tells again for each of them still ends.
    constexpr int kMaxAnswers = 100;

    for (const auto& c : cases) {
        FxRackProcessor rack(&test::makeProbe);
        const auto& parameters = rack.getParameters();
        auto indexOf = [&](const juce::String& id) {
            return parameters.indexOf(rack.parameters.getParameter(id));
        };
        const int heardIndex = indexOf("slot1_p1"), setIndex = indexOf(c.setId);
        std::vector<float> before;
        for (auto* parameter : parameters)
            before.push_back(parameter->getValue());

        test::RecordingHost host(rack);
        std::vector<int> heard(static_cast<std::size_t>(parameters.size()), 0);
        int answers = 0;
        float lastSet = -1.0f;
        host.onTold = [&](int index, float value) {
            ++heard[static_cast<std::size_t>(index)];
            if (index != heardIndex || answers == kMaxAnswers)
                return;
            ++answers;
            lastSet = c.newValue ? 0.01f * static_cast<float>(answers) : value;
            host.set(setIndex, lastSet, c.notice);
        };
        rack.setStateInformation(block.getData(), static_cast<int>(block.getSize()));

        const auto told = host.takeTold();
        for (int i = 0; i < parameters.size(); ++i) {
            const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i])->paramID;
            const float held = parameters[i]->getValue();
            EXPECT_EQ(told[static_cast<std::size_t>(i)].back(), held) << c.what << ": " << id;
            const bool changed = source.getParameters()[i]->getValue() != before[static_cast<std::size_t>(i)];
            EXPECT_EQ(heard[static_cast<std::size_t>(i)], changed ? 1 : 0) << c.what << ": " << id;
        }
        EXPECT_EQ(parameters[setIndex]->getValue(), lastSet) << c.what;
    }
}

// A host whose callback has another of its threads set the parameter it hears of to a new value,
// and waits for that thread: each set comes while the rack tells, as another thread's. The host
// either records the value it sets (as its own change, without the notice: the framework holds the
// parameter's listener lock while the host hears, so no other thread can give one then) or does
// not (a thread setting the parameter directly). The restore returns having told each changed
// parameter once; the rack's passes tell again what was set meanwhile, one telling per parameter
// and pass, while the host goes on (up to FxRackParameters::kMaxTellingsAgain passes). Once it
// stops, the next pass leaves it holding every value the rack holds, and the rack then stops
// watching: the passes after it tell nothing, not even of a later set of the host's own.
TEST(FxRackState, ARestoreReturnsWhenTheHostSetsFromAnotherThreadAtEachTelling)
{
    using SetBy = void (*)(test::RecordingHost& host, juce::AudioProcessorParameter& parameter, int index, float value);
    struct Case {
        const char* what;
        SetBy set;
    };
    const Case cases[] = {
        { "the host records what it sets",
          [](test::RecordingHost& host, juce::AudioProcessorParameter&, int index, float value) {
              host.set(index, value, test::RecordingHost::Notice::leftOut);
          } },
        { "the host does not record it",
          [](test::RecordingHost&, juce::AudioProcessorParameter& parameter, int, float value) {
              parameter.setValue(value);
          } },
    };
    FxRackProcessor source(&test::makeProbe);
    setPlain(source, "slot1_p1", 0.25f);
    setPlain(source, "slot2_type", 3.0f);
    setPlain(source, "slot3_bypass", 1.0f);
    setPlain(source, "slot6_p8", 0.9f);
    const auto block = saveState(source);
    // A bound on the host's answers only, so a rack that tells again for each of them still ends.
    constexpr int kMaxAnswers = 1000;
    constexpr int kPassesWhileSetting = 5;

    for (const Case& c : cases) {
        FxRackProcessor rack(&test::makeProbe);
        const auto& parameters = rack.getParameters();
        int changed = 0;
        for (int i = 0; i < parameters.size(); ++i)
            changed += source.getParameters()[i]->getValue() != parameters[i]->getValue() ? 1 : 0;
        ASSERT_EQ(changed, 4);

        test::RecordingHost host(rack);
        bool setting = true;
        int answers = 0, tellings = 0;
        host.onTold = [&](int index, float) {
            ++tellings;
            if (!setting || answers == kMaxAnswers)
                return;
            ++answers;
            const float value = 0.001f * static_cast<float>(answers);
            std::thread([&, index, value] { c.set(host, *parameters[index], index, value); }).join();
        };
        rack.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        EXPECT_EQ(answers, changed) << c.what << ": the restore told again what the host had set";

        for (int pass = 0; pass < kPassesWhileSetting; ++pass) {
            const int before = tellings;
            rack.parameters.tellHostAgain();
            EXPECT_EQ(tellings - before, changed) << c.what << ": pass " << pass;
        }
        setting = false;
        rack.parameters.tellHostAgain();
        const auto told = host.takeTold();
        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_EQ(told[static_cast<std::size_t>(i)].back(), parameters[i]->getValue())
                << c.what << ": " << dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i])->paramID;

        tellings = 0;
        rack.parameters.tellHostAgain();
        rack.parameters.tellHostAgain();
        const int index = parameters.indexOf(rack.parameters.getParameter("slot1_p1"));
        std::thread([&] { host.set(index, 0.5f); }).join();
        rack.parameters.tellHostAgain();
        rack.parameters.tellHostAgain();
        EXPECT_EQ(tellings, 0) << c.what << ": the rack told again once the host had stopped";
    }
}

// A host that answers every telling it hears, the restore's and the rack's passes' alike, and does
// nothing else: from its callback it sets the next parameter the restore changed to a new value, or
// it has another of its threads set the parameter it heard of, or the next one, to a new value and
// waits for that thread; either way it records the value as its own change. The rack's passes
// stop telling within a bounded number of passes, those after tell nothing, and the host holds
// every value the rack holds. Where another thread sets the parameter heard of, its set meets the
// telling as a set the host recorded before the telling would: the passes tell the host again at
// each pass, at most once per parameter, while it answers so; once it stops, the next pass leaves
// it holding every value the rack holds, and those after tell nothing.
TEST(FxRackState, TheRacksPassesEndWhateverTheHostAnswersFromItsCallback)
{
    struct Case {
        const char* what;
        bool fromAnotherThread;
        int next;  // 0: the parameter heard of; 1: the next one the restore changed
        bool meetsTheTelling() const { return fromAnotherThread && next == 0; }
    };
    const Case cases[] = {
        { "sets the next parameter from its callback", false, 1 },
        { "has another thread set the parameter it heard of", true, 0 },
        { "has another thread set the next parameter", true, 1 },
    };
    const char* const ids[] = { "slot1_p1", "slot1_p2", "slot3_p4", "slot6_p8" };
    FxRackProcessor source(&test::makeProbe);
    for (std::size_t k = 0; k < std::size(ids); ++k)
        setPlain(source, ids[k], 0.2f * static_cast<float>(k + 1));
    const auto block = saveState(source);
    // A bound on the host's answers only, so a rack that tells again for each of them still ends.
    constexpr int kMaxAnswers = 4000;
    constexpr int kBoundedPasses = FxRackParameters::kMaxTellingsAgain + 2;

    for (const Case& c : cases) {
        FxRackProcessor rack(&test::makeProbe);
        const auto& parameters = rack.getParameters();
        std::vector<int> changed;
        for (const char* id : ids)
            changed.push_back(parameters.indexOf(rack.parameters.getParameter(id)));

        test::RecordingHost host(rack);
        int answers = 0, tellings = 0;
        bool answering = true;
        host.onTold = [&](int index, float) {
            ++tellings;
            const auto heard = std::find(changed.begin(), changed.end(), index);
            if (!answering || heard == changed.end() || answers == kMaxAnswers)
                return;
            const int target = changed[(static_cast<std::size_t>(heard - changed.begin()) + static_cast<std::size_t>(c.next))
                                       % changed.size()];
            const float value = 0.0002f * static_cast<float>(++answers);
            // Without the notice: from the callback, the parameters' listener locks taken in a
            // ring would be the test host's own lock-order inversion.
            const auto set = [&, target, value] { host.set(target, value, test::RecordingHost::Notice::leftOut); };
            if (c.fromAnotherThread)
                std::thread(set).join();
            else
                set();
        };
        rack.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        ASSERT_GT(answers, 0) << c.what;
        if (c.meetsTheTelling()) {
            for (int pass = 0; pass < kBoundedPasses; ++pass) {
                const int before = tellings;
                rack.parameters.tellHostAgain();
                EXPECT_GT(tellings - before, 0)
                    << c.what << ": pass " << pass << " told nothing while the host answered";
                EXPECT_LE(tellings - before, static_cast<int>(changed.size())) << c.what << ": pass " << pass;
            }
            answering = false;
        }

        int passes = 0;
        for (int before = -1; passes < 200 && before != tellings; ++passes) {
            before = tellings;
            rack.parameters.tellHostAgain();
        }
        EXPECT_LE(passes, c.meetsTheTelling() ? 2 : kBoundedPasses)
            << c.what << ": the passes went on telling, answered " << answers << " times";
        const int after = tellings;
        for (int pass = 0; pass < 3; ++pass)
            rack.parameters.tellHostAgain();
        EXPECT_EQ(tellings, after) << c.what;
        const auto told = host.takeTold();
        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_EQ(told[static_cast<std::size_t>(i)].back(), parameters[i]->getValue())
                << c.what << ": " << dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i])->paramID;
    }
}

// What the rack's seam between reading a parameter's value and telling the host of it runs, while
// a StepAtTelling lives (see FxRackParameters::setBeforeTellingHook).
std::function<void(int parameterIndex)> atTelling;

struct StepAtTelling {
    explicit StepAtTelling(std::function<void(int)> step)
    {
        atTelling = std::move(step);
        FxRackParameters::setBeforeTellingHook([](int index) { atTelling(index); });
    }
    ~StepAtTelling()
    {
        FxRackParameters::setBeforeTellingHook(nullptr);
        atTelling = nullptr;
    }
    StepAtTelling(const StepAtTelling&) = delete;
    StepAtTelling& operator=(const StepAtTelling&) = delete;
};

// A quiet host ends holding the rack's values whatever came before, step by step. A restore tells
// the host of a parameter, or the editor sets it (the value, then the notice, as the framework's
// setValueNotifyingHost does), and another step of the host's meets that telling at a moment it can
// come: between the rack's reading of the value and its telling (the rack's seam); while the host
// hears the telling, before it records the value; after it recorded it; or between the editor's
// set and its notice. The step is a set on another of the host's threads (its own change) or a
// restore of another state there, and it meets as many of the parameter's tellings in a row as the
// case says, the rack's passes telling it again meanwhile. Then only the passes run: they fall
// silent within a bounded number, and the host holds every value the rack holds.
TEST(FxRackState, AQuietHostEndsHoldingTheRacksValuesWhateverCameBefore)
{
    using Notice = test::RecordingHost::Notice;
    enum class Start { restore, editor };
    enum class At { readingToTelling, hearing, heard, editorsSetToNotice };
    enum class Step { hostSet, restore };
    struct Case {
        const char* what;
        Start start;
        At at;
        Step step;
        int times;
    };
    // More tellings in a row than the rack's re-telling after a restore counts.
    constexpr int kMany = FxRackParameters::kMaxTellingsAgain + 4;
    const Case cases[] = {
        { "a host set between a restore's reading and its telling",
          Start::restore, At::readingToTelling, Step::hostSet, 1 },
        { "a host set while the host hears a restore's value", Start::restore, At::hearing, Step::hostSet, 1 },
        { "a host set after the host recorded a restore's value", Start::restore, At::heard, Step::hostSet, 1 },
        { "a restore between another's reading and its telling",
          Start::restore, At::readingToTelling, Step::restore, 1 },
        { "a host set between the reading and the telling, many times",
          Start::restore, At::readingToTelling, Step::hostSet, kMany },
        { "a host set while the host hears the value, many times", Start::restore, At::hearing, Step::hostSet, kMany },
        { "a host set after the host recorded the value, many times", Start::restore, At::heard, Step::hostSet, kMany },
        { "a host set between the editor's set and its notice",
          Start::editor, At::editorsSetToNotice, Step::hostSet, 1 },
        { "a restore between the editor's set and its notice",
          Start::editor, At::editorsSetToNotice, Step::restore, 1 },
        { "a host set while the host hears the editor's value", Start::editor, At::hearing, Step::hostSet, 1 },
    };
    FxRackProcessor source(&test::makeProbe);
    setPlain(source, "slot1_p1", 0.25f);
    setPlain(source, "slot2_p3", 0.75f);
    const auto first = saveState(source);
    setPlain(source, "slot1_p1", 0.625f);
    const auto second = saveState(source);
    constexpr float kEdited = 0.875f;
    // A bound only, so passes that never fall silent end the case.
    constexpr int kMaxPasses = 4 * kMany;

    for (const Case& c : cases) {
        FxRackProcessor rack(&test::makeProbe);
        const auto& parameters = rack.getParameters();
        test::RecordingHost host(rack);
        auto* parameter = rack.parameters.getParameter("slot1_p1");
        const int index = parameters.indexOf(parameter);
        std::atomic<int> stepsLeft { c.times }, tellings { 0 };
        int sets = 0;
        // From within the host's callback the set leaves the notice out: the framework holds the
        // parameter's listener lock while the host hears, and the step's thread is waited for.
        const auto step = [&](Notice notice) {
            if (stepsLeft.fetch_sub(1) <= 0)
                return;
            if (c.step == Step::restore) {
                std::thread([&] {
                    rack.setStateInformation(second.getData(), static_cast<int>(second.getSize()));
                }).join();
                return;
            }
            const float value = 0.01f * static_cast<float>(++sets);
            std::thread([&, value] { host.set(index, value, notice); }).join();
        };
        host.onHearing = [&](int i, float) {
            tellings.fetch_add(1);
            if (i == index && c.at == At::hearing)
                step(Notice::leftOut);
        };
        host.onTold = [&](int i, float) {
            if (i == index && c.at == At::heard)
                step(Notice::leftOut);
        };
        const StepAtTelling seam([&](int i) {
            if (i == index && c.at == At::readingToTelling)
                step(Notice::given);
        });

        if (c.start == Start::restore) {
            rack.setStateInformation(first.getData(), static_cast<int>(first.getSize()));
        } else {
            parameter->setValue(kEdited);
            if (c.at == At::editorsSetToNotice)
                step(Notice::given);
            parameter->sendValueChangedMessageToListeners(kEdited);
        }

        int silent = 0;
        for (int pass = 0; pass < kMaxPasses && silent < 3; ++pass) {
            const int before = tellings.load();
            rack.parameters.tellHostAgain();
            silent = tellings.load() == before ? silent + 1 : 0;
        }
        EXPECT_LE(stepsLeft.load(), 0) << c.what << ": the tellings ended before the steps";
        EXPECT_EQ(silent, 3) << c.what << ": the passes went on telling";
        const auto told = host.takeTold();
        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_EQ(told[static_cast<std::size_t>(i)].back(), parameters[i]->getValue())
                << c.what << ": " << dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i])->paramID;
    }
}

TEST(FxRackState, OnlyTheRacksOwnParamChildrenReachItsParameters)
{
    // The framework's parameter tree would take a value from any child whose id names a
    // parameter, read with its own number reader.
    FxRackProcessor source;
    setPlain(source, "slot1_type", 3.0f);
    setPlain(source, "slot1_p1", 0.25f);
    auto xml = stateXml(source);
    ASSERT_NE(xml, nullptr);
    const auto add = [&](const char* tag, const char* id, const char* value) {
        auto* e = xml->createNewChildElement(tag);
        e->setAttribute("id", id);
        e->setAttribute("value", value);
    };
    add("X", "slot1_p1", "nan");
    add("X", "slot1_p2", "1e3080001191");
    add("param", "slot1_p3", "0.875");
    paramChild(*xml, "slot1_p4")->setAttribute("value", "1e-3080001191");
    paramChild(*xml, "slot1_p5")->setAttribute("value", "-1e3080001191");
    add("PARAM", "slot1_p6", "0.125");  // a repeated child: the last one counts, as it would
    add("PARAM", "slot7_p1", "0.75");   // no such parameter

    FxRackProcessor rack;
    loadXml(rack, *xml);
    struct Expected {
        const char* id;
        float value;
    };
    const Expected expected[] = {
        { "slot1_type", 3.0f }, { "slot1_p1", 0.25f }, { "slot1_p2", 0.5f }, { "slot1_p3", 0.5f },
        { "slot1_p4", 0.0f },   { "slot1_p5", 0.5f },  { "slot1_p6", 0.125f },
    };
    for (const Expected& e : expected)
        EXPECT_EQ(raw(rack, e.id), e.value) << e.id;
    for (auto* p : rack.getParameters())
        EXPECT_TRUE(std::isfinite(p->getValue())) << p->getName(40);

    // What is saved next holds the rack's own children only.
    const auto saved = stateXml(rack);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getNumChildElements(), 60);
    for (const auto* child : saved->getChildIterator())
        EXPECT_EQ(child->getTagName(), "PARAM");
}

TEST(FxRackHost, HostTextsAreReadAsNumbersThatFit)
{
    FxRackProcessor rack;
    auto* value = rack.parameters.getParameter("slot2_p3");
    auto* bypass = rack.parameters.getParameter("slot2_bypass");
    auto* type = rack.parameters.getParameter("slot2_type");
    struct Case {
        const char* text;
        float value, bypass;
    };
    const Case cases[] = {
        { "0.25", 0.25f, 0.0f },         { " 0.75 dB", 0.75f, 0.0f }, { "1", 1.0f, 1.0f },
        { "0.5", 0.5f, 0.0f },           { "-2", 0.0f, 1.0f },        { "7", 1.0f, 1.0f },
        { "1e3080001191", 1.0f, 1.0f },  { "-1e3080001191", 0.0f, 1.0f },
        { "1e-3080001191", 0.0f, 0.0f }, { "nan", 0.5f, 0.0f },       { "abc", 0.0f, 0.0f },
        { "99999999999999999999", 1.0f, 1.0f },
        { "On", 0.0f, 1.0f },            { "yes", 0.0f, 1.0f },       { "TRUE", 0.0f, 1.0f },
        { "off", 0.0f, 0.0f },           { "No", 0.0f, 0.0f },        { "false", 0.0f, 0.0f },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value->getValueForText(c.text), c.value) << c.text;
        EXPECT_EQ(bypass->getValueForText(c.text), c.bypass) << c.text;
    }
    EXPECT_EQ(type->convertFrom0to1(type->getValueForText("Grand Verb")), 1.0f);
}

TEST(FxRackMapping, SlotValuesFollowTheSkewRule)
{
    static const char* const kModes[] = { "Peak", "RMS" };
    const fx::FxParamInfo decay { .name = "Decay", .min = 0.3f, .max = 30.0f, .def = 4.5f, .skewCentre = 4.0f, .unit = "s" };
    const fx::FxParamInfo mix { .name = "Mix", .min = 0.0f, .max = 100.0f, .def = 30.0f, .unit = "%" };
    const fx::FxParamInfo detect { .name = "Detect", .min = 0.0f, .max = 1.0f, .numChoices = 2, .choices = kModes };
    const fx::FxParamInfo flat { .name = "Flat", .min = 2.0f, .max = 2.0f, .def = 2.0f };
    struct Case { const fx::FxParamInfo* p; float slot; float plain; float tol; };
    const Case cases[] = {
        { &decay, 0.0f, 0.3f, 1e-6f }, { &decay, 0.5f, 4.0f, 1e-4f }, { &decay, 1.0f, 30.0f, 1e-4f },
        { &decay, 0.5215f, 4.5f, 0.01f }, { &decay, -3.0f, 0.3f, 1e-6f }, { &decay, 7.0f, 30.0f, 1e-4f },
        { &mix, 0.1f, 10.0f, 1e-4f }, { &mix, 0.65f, 65.0f, 1e-4f },
        { &detect, 0.49f, 0.0f, 0.0f }, { &detect, 0.5f, 1.0f, 0.0f }, { &detect, 0.0f, 0.0f, 0.0f },
        { &flat, 0.7f, 2.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FxRackProcessor::plainFromSlotValue(*c.p, c.slot), c.plain, c.tol) << c.p->name << " " << c.slot;

    EXPECT_NEAR(FxRackProcessor::slotValueFromPlain(decay, 4.5f), 0.5215f, 1e-3f);
    EXPECT_FLOAT_EQ(FxRackProcessor::slotValueFromPlain(decay, 4.0f), 0.5f);
    EXPECT_FLOAT_EQ(FxRackProcessor::slotValueFromPlain(mix, 65.0f), 0.65f);
    EXPECT_FLOAT_EQ(FxRackProcessor::slotValueFromPlain(flat, 2.0f), 0.0f);
}

TEST_F(RackWithProbes, UnitsFollowTheTypeOnlyAtSynchronisation)
{
    EXPECT_EQ(ProbeUnit::liveCount.load(), 0) << "no unit is built while every type is None";
    setPlain(*rack, "slot1_type", 15.0f);
    // Until the next synchronisation the slot passes audio through.
    auto out = runBlock(*rack, 2, 64);
    EXPECT_FLOAT_EQ(out.getSample(0, 10), 1.0f);
    rack->syncSlots();
    EXPECT_EQ(rack->publishedTypeIndex(0), 15);
    EXPECT_EQ(ProbeUnit::liveCount.load(), 1);
    EXPECT_EQ(ProbeUnit::log.lastMaxBlock, 512);
    out = runBlock(*rack, 2, 64);
    EXPECT_FLOAT_EQ(out.getSample(0, 10), 0.5f);
    EXPECT_FLOAT_EQ(out.getSample(1, 10), 0.5f);

    // Bypass and values never rebuild a unit; a type moved by automation is skipped at once.
    setPlain(*rack, "slot1_p1", 0.3f);
    setPlain(*rack, "slot1_bypass", 1.0f);
    rack->syncSlots();
    EXPECT_FLOAT_EQ(runBlock(*rack, 2, 64).getSample(0, 3), 1.0f);
    setPlain(*rack, "slot1_bypass", 0.0f);
    setPlain(*rack, "slot1_type", 16.0f);
    EXPECT_FLOAT_EQ(runBlock(*rack, 2, 64).getSample(0, 3), 1.0f);
    rack->syncSlots();
    EXPECT_EQ(rack->publishedTypeIndex(0), 16);
    EXPECT_EQ(rack->retiredCount(), 0) << "audio is not running, so the old unit goes at once";
    EXPECT_EQ(ProbeUnit::liveCount.load(), 1);

    // Slots run in series: two probes halve twice.
    setPlain(*rack, "slot6_type", 3.0f);
    rack->syncSlots();
    EXPECT_FLOAT_EQ(runBlock(*rack, 2, 64).getSample(1, 63), 0.25f);
    setPlain(*rack, "slot1_type", 0.0f);
    setPlain(*rack, "slot6_type", 0.0f);
    rack->syncSlots();
    EXPECT_EQ(ProbeUnit::liveCount.load(), 0);
}

TEST_F(RackWithProbes, LongHostBlocksAreCutToThePreparedSize)
{
    setPlain(*rack, "slot2_type", 1.0f);
    rack->syncSlots();
    ProbeUnit::log.clear();
    runBlock(*rack, 2, 2000);
    ASSERT_EQ(ProbeUnit::log.calls, 4);
    EXPECT_EQ(ProbeUnit::log.chunkSizes[0], 512);
    EXPECT_EQ(ProbeUnit::log.chunkSizes[1], 512);
    EXPECT_EQ(ProbeUnit::log.chunkSizes[2], 512);
    EXPECT_EQ(ProbeUnit::log.chunkSizes[3], 464);

    ProbeUnit::log.clear();
    setPlain(*rack, "slot2_p1", 0.0f);
    runBlock(*rack, 2, 0);
    EXPECT_EQ(ProbeUnit::log.calls, 0);

    // A small host block is raised to 64; the existing unit is prepared again.
    ProbeUnit::log.clear();
    rack->prepareToPlay(44100.0, 32);
    EXPECT_EQ(ProbeUnit::log.prepares, 1);
    EXPECT_EQ(ProbeUnit::log.lastMaxBlock, 64);
    runBlock(*rack, 2, 100);
    ASSERT_EQ(ProbeUnit::log.calls, 2);
    EXPECT_EQ(ProbeUnit::log.chunkSizes[0], 64);
    EXPECT_EQ(ProbeUnit::log.chunkSizes[1], 36);
    rack->prepareToPlay(48000.0, 1024);
    EXPECT_EQ(ProbeUnit::log.lastMaxBlock, 1024);
}

class FixedPlayHead : public juce::AudioPlayHead {
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(93.0);
        info.setPpqPosition(17.25);
        info.setIsPlaying(true);
        return info;
    }
};

TEST_F(RackWithProbes, ContextComesFromThePlayHeadOrDefaults)
{
    setPlain(*rack, "slot1_type", 20.0f);
    rack->syncSlots();
    runBlock(*rack, 2, 16);
    EXPECT_DOUBLE_EQ(ProbeUnit::log.lastContext.bpm, 120.0);
    EXPECT_DOUBLE_EQ(ProbeUnit::log.lastContext.ppqPosition, 0.0);
    EXPECT_FALSE(ProbeUnit::log.lastContext.isPlaying);

    FixedPlayHead head;
    rack->setPlayHead(&head);
    runBlock(*rack, 2, 16);
    EXPECT_DOUBLE_EQ(ProbeUnit::log.lastContext.bpm, 93.0);
    EXPECT_DOUBLE_EQ(ProbeUnit::log.lastContext.ppqPosition, 17.25);
    EXPECT_TRUE(ProbeUnit::log.lastContext.isPlaying);
    rack->setPlayHead(nullptr);
}

TEST_F(RackWithProbes, SlotValuesReachTheUnitThroughTheTypesMapping)
{
    const int grandVerb = fx::findFxTypeIndex("grand_verb");
    const auto& info = fx::getFxTypeInfo(grandVerb);
    ASSERT_GT(info.numParams, 0);
    setPlain(*rack, "slot3_type", static_cast<float>(grandVerb));
    setPlain(*rack, "slot3_p1", 0.25f);
    rack->syncSlots();
    runBlock(*rack, 2, 8);
    EXPECT_FLOAT_EQ(ProbeUnit::log.lastParam0, FxRackProcessor::plainFromSlotValue(info.params[0], 0.25f));
}

// A unit swapped out while a callback is running must outlive that callback.
TEST_F(RackWithProbes, ReplacedUnitSurvivesTheRunningCallback)
{
    static FxRackProcessor* current = nullptr;
    static int liveDuringCallback = -1;
    current = rack.get();
    setPlain(*rack, "slot1_type", 9.0f);
    rack->syncSlots();
    ASSERT_EQ(ProbeUnit::liveCount.load(), 1);

    ProbeUnit::duringProcess = [] {
        ProbeUnit::duringProcess = nullptr;
        setPlain(*current, "slot1_type", 0.0f);
        current->syncSlots();
        liveDuringCallback = ProbeUnit::liveCount.load();
    };
    runBlock(*rack, 2, 32);
    EXPECT_EQ(liveDuringCallback, 1) << "freed while the callback still held it";
    EXPECT_EQ(rack->retiredCount(), 1);
    rack->syncSlots();
    EXPECT_EQ(rack->retiredCount(), 0);
    EXPECT_EQ(ProbeUnit::liveCount.load(), 0);
}

TEST_F(RackWithProbes, AudioCallbackAllocatesNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    for (int s = 0; s < 6; ++s)
        setPlain(*rack, FxRackProcessor::typeId(s), static_cast<float>(s + 1));
    setPlain(*rack, "slot2_bypass", 1.0f);
    rack->syncSlots();
    juce::AudioBuffer<float> buffer(2, 2000);
    buffer.clear();
    juce::MidiBuffer midi;
    rack->processBlock(buffer, midi);
    test::AllocScope scope;
    rack->processBlock(buffer, midi);
    EXPECT_EQ(scope.count(), 0u);
}

TEST(FxRackSlots, TypesWithoutAUnitLeaveTheSlotEmpty)
{
    // With the registry's own factories, every type either builds its unit or stays empty;
    // empty slots pass the signal through untouched.
    FxRackProcessor rack;
    rack.prepareToPlay(48000.0, 256);
    for (int t = 0; t < fx::fxTypeCount(); t += 6) {
        for (int s = 0; s < 6; ++s)
            setPlain(rack, FxRackProcessor::typeId(s), static_cast<float>(std::min(t + s, fx::fxTypeCount() - 1)));
        rack.syncSlots();
        for (int s = 0; s < 6; ++s) {
            const int type = rack.slotTypeIndex(s);
            const bool hasUnit = fx::createFx(type) != nullptr;
            EXPECT_EQ(rack.publishedTypeIndex(s), hasUnit ? type : 0) << type;
        }
        const auto out = runBlock(rack, 2, 256, 0.25f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(out.getSample(c, i)));
    }
}

// A host may destroy the rack on a thread of its own while the message thread is in the middle of
// the rack's timer pass. Here the test's thread runs the message loop; the unit the pass builds for
// slot 1 holds the pass open while another thread destroys the rack: the destruction ends only after
// the pass (whose remaining steps publish the unit into the rack) has.
TEST(FxRackTimer, ARackDestroyedOnAHostThreadWaitsForThePassInProgress)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    // A rack made earlier in this process, before there was a message manager, left the framework's
    // timer thread unstarted: start it (the framework's remedy for a restarted loop).
    juce::Timer::callPendingTimersSynchronously();
    static std::function<void()> duringBuild;
    auto rack = std::make_unique<FxRackProcessor>([](int) -> std::unique_ptr<fx::FxUnit> {
        if (duringBuild != nullptr)
            std::exchange(duringBuild, nullptr)();
        return std::make_unique<test::CountingUnit>();
    });
    test::HostDestruction destruction;
    bool held = false;
    bool destroyedDuringThePass = false;
    duringBuild = [&] {
        held = true;
        destroyedDuringThePass = destruction.startInsideThePass([&] { rack.reset(); });
    };
    setPlain(*rack, "slot1_type", 5.0f);  // the next pass builds a unit
    while (!held)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    destruction.join();
    EXPECT_FALSE(destroyedDuringThePass);
    EXPECT_TRUE(destruction.destroyed.load());
    EXPECT_EQ(test::CountingUnit::liveCount.load(), 0) << "the unit the pass published goes with the rack";
}

// The rack's own timer tells the host again, on the message thread, of a set another thread made
// while the host heard of a restore's value: one the host itself never hears of (the parameter set
// directly). The test's thread runs the message loop until the host holds the rack's value.
TEST(FxRackTimer, TheTimerTellsTheHostOfWhatWasSetWhileItHeard)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Timer::callPendingTimersSynchronously();  // see ARackDestroyedOnAHostThreadWaitsForThePassInProgress
    FxRackProcessor source;
    setPlain(source, "slot1_p1", 0.25f);
    const auto block = saveState(source);

    FxRackProcessor rack;
    test::RecordingHost host(rack);
    auto* parameter = rack.parameters.getParameter("slot1_p1");
    const int index = rack.getParameters().indexOf(parameter);
    bool setMeanwhile = false;
    host.onTold = [&](int i, float) {
        if (i == index && !std::exchange(setMeanwhile, true))
            std::thread([parameter] { parameter->setValue(0.75f); }).join();
    };
    rack.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_TRUE(setMeanwhile);
    ASSERT_EQ(parameter->getValue(), 0.75f);

    // A bound only so a rack whose timer never tells fails instead of hanging.
    auto heldByHost = [&] { return host.takeTold()[static_cast<std::size_t>(index)].back(); };
    for (int tick = 0; tick < 6000 && heldByHost() != 0.75f; ++tick)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(heldByHost(), 0.75f);
}

} // namespace
} // namespace orrery
