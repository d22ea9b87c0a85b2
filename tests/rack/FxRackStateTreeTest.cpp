// The FX Rack's saved states read into the framework's own tree: the state's text, as the rack
// writes it with every slot in use, gives the tree the framework's parser builds from it, and
// restoring it gives back the same state. And the bytes of a state are fixed: each text below is a
// state as hosts' projects hold it, which the rack must read and write byte for byte. A state the
// rack restored and saved, whatever another writer put in it, restores to the same state.
#include "rack/FxRackProcessor.h"

#include "fx/FxRegistry.h"
#include "tests/support/XmlTrees.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace orrery {
namespace {

// Checks the FX Rack's saved state at three levels: exact bytes against fixed texts, the parsed
// tree against the framework's parser, and a second restore against the first save. A state here
// is a binary chunk with eight bytes of header, the XML text and a closing zero byte, so the
// helpers either cut that frame off to look at the text or build it by hand around text the
// framework would not write. The later tests take their input from kSetState or from seeded random
// parameter values. In each test a state passes from one processor to another, so nothing left in
// the writer can hide a loss.
constexpr const char* kFreshState =
    R"(<?xml version="1.0" encoding="UTF-8"?> <OrreryFxRack typeId0="none" typeId1="none" typeId2="none" typeId3="none" typeId4="none" typeId5="none"><PARAM id="slot1_bypass" value="0.0"/><PARAM id="slot1_p1" value="0.5"/><PARAM id="slot1_p2" value="0.5"/><PARAM id="slot1_p3" value="0.5"/><PARAM id="slot1_p4" value="0.5"/><PARAM id="slot1_p5" value="0.5"/><PARAM id="slot1_p6" value="0.5"/><PARAM id="slot1_p7" value="0.5"/><PARAM id="slot1_p8" value="0.5"/><PARAM id="slot1_type" value="0.0"/><PARAM id="slot2_bypass" value="0.0"/><PARAM id="slot2_p1" value="0.5"/><PARAM id="slot2_p2" value="0.5"/><PARAM id="slot2_p3" value="0.5"/><PARAM id="slot2_p4" value="0.5"/><PARAM id="slot2_p5" value="0.5"/><PARAM id="slot2_p6" value="0.5"/><PARAM id="slot2_p7" value="0.5"/><PARAM id="slot2_p8" value="0.5"/><PARAM id="slot2_type" value="0.0"/><PARAM id="slot3_bypass" value="0.0"/><PARAM id="slot3_p1" value="0.5"/><PARAM id="slot3_p2" value="0.5"/><PARAM id="slot3_p3" value="0.5"/><PARAM id="slot3_p4" value="0.5"/><PARAM id="slot3_p5" value="0.5"/><PARAM id="slot3_p6" value="0.5"/><PARAM id="slot3_p7" value="0.5"/><PARAM id="slot3_p8" value="0.5"/><PARAM id="slot3_type" value="0.0"/><PARAM id="slot4_bypass" value="0.0"/><PARAM id="slot4_p1" value="0.5"/><PARAM id="slot4_p2" value="0.5"/><PARAM id="slot4_p3" value="0.5"/><PARAM id="slot4_p4" value="0.5"/><PARAM id="slot4_p5" value="0.5"/><PARAM id="slot4_p6" value="0.5"/><PARAM id="slot4_p7" value="0.5"/><PARAM id="slot4_p8" value="0.5"/><PARAM id="slot4_type" value="0.0"/><PARAM id="slot5_bypass" value="0.0"/><PARAM id="slot5_p1" value="0.5"/><PARAM id="slot5_p2" value="0.5"/><PARAM id="slot5_p3" value="0.5"/><PARAM id="slot5_p4" value="0.5"/><PARAM id="slot5_p5" value="0.5"/><PARAM id="slot5_p6" value="0.5"/><PARAM id="slot5_p7" value="0.5"/><PARAM id="slot5_p8" value="0.5"/><PARAM id="slot5_type" value="0.0"/><PARAM id="slot6_bypass" value="0.0"/><PARAM id="slot6_p1" value="0.5"/><PARAM id="slot6_p2" value="0.5"/><PARAM id="slot6_p3" value="0.5"/><PARAM id="slot6_p4" value="0.5"/><PARAM id="slot6_p5" value="0.5"/><PARAM id="slot6_p6" value="0.5"/><PARAM id="slot6_p7" value="0.5"/><PARAM id="slot6_p8" value="0.5"/><PARAM id="slot6_type" value="0.0"/></OrreryFxRack>)";

// The type ids in the root count slots from 0 and the PARAM ids count from 1, so
// typeId1="grand_verb" belongs to slot2_type 1.0 and typeId3="tube_compressor" to slot4_type 40.0.
// The value of slot1_p3 is the float 0.123456789f widened to double, which is why its digits part
// from the literal after the eighth.
constexpr const char* kSetState =
    R"(<?xml version="1.0" encoding="UTF-8"?> <OrreryFxRack typeId0="none" typeId1="grand_verb" typeId2="none" typeId3="tube_compressor" typeId4="none" typeId5="none"><PARAM id="slot1_bypass" value="0.0"/><PARAM id="slot1_p1" value="0.5"/><PARAM id="slot1_p2" value="0.5"/><PARAM id="slot1_p3" value="0.1234567910432816"/><PARAM id="slot1_p4" value="0.5"/><PARAM id="slot1_p5" value="0.5"/><PARAM id="slot1_p6" value="0.5"/><PARAM id="slot1_p7" value="0.5"/><PARAM id="slot1_p8" value="0.5"/><PARAM id="slot1_type" value="0.0"/><PARAM id="slot2_bypass" value="0.0"/><PARAM id="slot2_p1" value="0.5"/><PARAM id="slot2_p2" value="0.5"/><PARAM id="slot2_p3" value="0.5"/><PARAM id="slot2_p4" value="0.5"/><PARAM id="slot2_p5" value="0.5"/><PARAM id="slot2_p6" value="0.5"/><PARAM id="slot2_p7" value="0.5"/><PARAM id="slot2_p8" value="0.5"/><PARAM id="slot2_type" value="1.0"/><PARAM id="slot3_bypass" value="0.0"/><PARAM id="slot3_p1" value="0.0"/><PARAM id="slot3_p2" value="0.5"/><PARAM id="slot3_p3" value="0.5"/><PARAM id="slot3_p4" value="0.5"/><PARAM id="slot3_p5" value="0.5"/><PARAM id="slot3_p6" value="0.5"/><PARAM id="slot3_p7" value="0.5"/><PARAM id="slot3_p8" value="0.5"/><PARAM id="slot3_type" value="0.0"/><PARAM id="slot4_bypass" value="1.0"/><PARAM id="slot4_p1" value="0.5"/><PARAM id="slot4_p2" value="0.5"/><PARAM id="slot4_p3" value="0.5"/><PARAM id="slot4_p4" value="0.5"/><PARAM id="slot4_p5" value="0.5"/><PARAM id="slot4_p6" value="0.5"/><PARAM id="slot4_p7" value="0.5"/><PARAM id="slot4_p8" value="0.5"/><PARAM id="slot4_type" value="40.0"/><PARAM id="slot5_bypass" value="0.0"/><PARAM id="slot5_p1" value="0.5"/><PARAM id="slot5_p2" value="0.5"/><PARAM id="slot5_p3" value="0.5"/><PARAM id="slot5_p4" value="0.5"/><PARAM id="slot5_p5" value="0.5"/><PARAM id="slot5_p6" value="0.5"/><PARAM id="slot5_p7" value="0.5"/><PARAM id="slot5_p8" value="0.5"/><PARAM id="slot5_type" value="0.0"/><PARAM id="slot6_bypass" value="0.0"/><PARAM id="slot6_p1" value="0.5"/><PARAM id="slot6_p2" value="0.5"/><PARAM id="slot6_p3" value="0.5"/><PARAM id="slot6_p4" value="0.5"/><PARAM id="slot6_p5" value="0.5"/><PARAM id="slot6_p6" value="0.5"/><PARAM id="slot6_p7" value="0.5"/><PARAM id="slot6_p8" value="1.0"/><PARAM id="slot6_type" value="0.0"/></OrreryFxRack>)";

// Differs from kSetState only in future="kept" after typeId5. Any change to kSetState has to be
// made here too.
constexpr const char* kRestoredWithAnAttributeOfANewerWriter =
    R"(<?xml version="1.0" encoding="UTF-8"?> <OrreryFxRack typeId0="none" typeId1="grand_verb" typeId2="none" typeId3="tube_compressor" typeId4="none" typeId5="none" future="kept"><PARAM id="slot1_bypass" value="0.0"/><PARAM id="slot1_p1" value="0.5"/><PARAM id="slot1_p2" value="0.5"/><PARAM id="slot1_p3" value="0.1234567910432816"/><PARAM id="slot1_p4" value="0.5"/><PARAM id="slot1_p5" value="0.5"/><PARAM id="slot1_p6" value="0.5"/><PARAM id="slot1_p7" value="0.5"/><PARAM id="slot1_p8" value="0.5"/><PARAM id="slot1_type" value="0.0"/><PARAM id="slot2_bypass" value="0.0"/><PARAM id="slot2_p1" value="0.5"/><PARAM id="slot2_p2" value="0.5"/><PARAM id="slot2_p3" value="0.5"/><PARAM id="slot2_p4" value="0.5"/><PARAM id="slot2_p5" value="0.5"/><PARAM id="slot2_p6" value="0.5"/><PARAM id="slot2_p7" value="0.5"/><PARAM id="slot2_p8" value="0.5"/><PARAM id="slot2_type" value="1.0"/><PARAM id="slot3_bypass" value="0.0"/><PARAM id="slot3_p1" value="0.0"/><PARAM id="slot3_p2" value="0.5"/><PARAM id="slot3_p3" value="0.5"/><PARAM id="slot3_p4" value="0.5"/><PARAM id="slot3_p5" value="0.5"/><PARAM id="slot3_p6" value="0.5"/><PARAM id="slot3_p7" value="0.5"/><PARAM id="slot3_p8" value="0.5"/><PARAM id="slot3_type" value="0.0"/><PARAM id="slot4_bypass" value="1.0"/><PARAM id="slot4_p1" value="0.5"/><PARAM id="slot4_p2" value="0.5"/><PARAM id="slot4_p3" value="0.5"/><PARAM id="slot4_p4" value="0.5"/><PARAM id="slot4_p5" value="0.5"/><PARAM id="slot4_p6" value="0.5"/><PARAM id="slot4_p7" value="0.5"/><PARAM id="slot4_p8" value="0.5"/><PARAM id="slot4_type" value="40.0"/><PARAM id="slot5_bypass" value="0.0"/><PARAM id="slot5_p1" value="0.5"/><PARAM id="slot5_p2" value="0.5"/><PARAM id="slot5_p3" value="0.5"/><PARAM id="slot5_p4" value="0.5"/><PARAM id="slot5_p5" value="0.5"/><PARAM id="slot5_p6" value="0.5"/><PARAM id="slot5_p7" value="0.5"/><PARAM id="slot5_p8" value="0.5"/><PARAM id="slot5_type" value="0.0"/><PARAM id="slot6_bypass" value="0.0"/><PARAM id="slot6_p1" value="0.5"/><PARAM id="slot6_p2" value="0.5"/><PARAM id="slot6_p3" value="0.5"/><PARAM id="slot6_p4" value="0.5"/><PARAM id="slot6_p5" value="0.5"/><PARAM id="slot6_p6" value="0.5"/><PARAM id="slot6_p7" value="0.5"/><PARAM id="slot6_p8" value="1.0"/><PARAM id="slot6_type" value="0.0"/></OrreryFxRack>)";

// The text between the chunk's frame: 8 bytes of header in front and one zero byte behind, hence
// the offset of 8 and the size less 9. A state shorter than 9 bytes would give a negative length.
juce::String savedText(FxRackProcessor& rack)
{
    juce::MemoryBlock state;
    rack.getStateInformation(state);
    return juce::String::fromUTF8(static_cast<const char*>(state.getData()) + 8, static_cast<int>(state.getSize()) - 9);
}

// Takes the value in the parameter's own units, such as a type index of 40, and converts it,
// because setValueNotifyingHost expects 0 to 1. The id must exist: the pointer is used without a
// check.
void setPlain(FxRackProcessor& rack, const juce::String& id, float plain)
{
    auto* p = rack.parameters.getParameter(id);
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

// A fresh rack, and one with two effects, a bypass and three values set, save these bytes; such a
// state, with a root attribute this build does not know (a newer writer's), restores and saves
// again with that attribute kept where it stood.
TEST(FxRackStateTree, AStateKeepsItsBytes)
{
    FxRackProcessor fresh;
    EXPECT_EQ(savedText(fresh), kFreshState);

    FxRackProcessor rack;
    // These are the values in which kSetState differs from kFreshState, so the two must change
    // together. The index 40 goes to 0..1 and back on its way into the state and must still be
    // written as exactly 40.0.
    const std::pair<const char*, float> values[] = { { "slot2_type", 1.0f },         { "slot4_type", 40.0f },
                                                     { "slot4_bypass", 1.0f },       { "slot1_p3", 0.123456789f },
                                                     { "slot6_p8", 1.0f },           { "slot3_p1", 0.0f } };
    for (const auto& [id, plain] : values)
        setPlain(rack, id, plain);
    EXPECT_EQ(savedText(rack), kSetState);

    // The attribute is new to the root, so the framework appends it behind typeId5, which is the
    // place the expected text holds it in.
    auto xml = juce::parseXML(juce::String(kSetState));
    ASSERT_NE(xml, nullptr);
    xml->setAttribute("future", "kept");
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(*xml, state);
    FxRackProcessor restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(savedText(restored), kRestoredWithAnAttributeOfANewerWriter);
    // Compared as exact floats: the decimal text has to carry enough digits to bring back the same
    // float, 0.123456789f included.
    for (const auto& [id, plain] : values)
        EXPECT_EQ(restored.parameters.getRawParameterValue(id)->load(), rack.parameters.getRawParameterValue(id)->load()) << id;
}

TEST(FxRackStateTree, SavedStatesReadAsTheFrameworkReadsThem)
{
    // Declared ahead of the processors so that it is destroyed after them.
    juce::ScopedJuceInitialiser_GUI gui;
    FxRackProcessor rack, restored;
    // A fixed seed, and a generator whose sequence the standard defines, so a failing round comes
    // back on every run. One more draw anywhere in the loops shifts all the states after it.
    std::mt19937 random(31);
    // Both processors live through all rounds, so from the second round on a restore has to
    // replace the values of the round before, not just fill in defaults.
    for (int round = 0; round < 8; ++round) {
        for (int slot = 0; slot < FxRackProcessor::kNumSlots; ++slot) {
            auto* type = rack.parameters.getParameter(FxRackProcessor::typeId(slot));
            // The draw is an index from 0 to the type count less one, in plain units, so it goes
            // through convertTo0to1. The bypass and the values below are drawn in 0..1 already and
            // are set directly.
            type->setValueNotifyingHost(type->convertTo0to1(static_cast<float>(random() % fx::fxTypeCount())));
            rack.parameters.getParameter(FxRackProcessor::bypassId(slot))->setValueNotifyingHost(static_cast<float>(random() % 2));
            // A remainder of 0 to 999 over 999 reaches both ends of the range, and most draws
            // between, such as 500/999, have no short decimal form, which puts the number writing
            // to the test.
            for (int v = 0; v < FxRackProcessor::kValuesPerSlot; ++v)
                rack.parameters.getParameter(FxRackProcessor::valueId(slot, v))
                    ->setValueNotifyingHost(static_cast<float>(random() % 1000) / 999.0f);
        }
        juce::MemoryBlock state;
        rack.getStateInformation(state);
        test::expectFrameworkTree(juce::String::fromUTF8(static_cast<const char*>(state.getData()) + 8,
                                                         static_cast<int>(state.getSize()) - 9));
        restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        juce::MemoryBlock again;
        restored.getStateInformation(again);
        // Compares the whole chunks, header and closing zero byte included.
        EXPECT_EQ(again, state);
    }
}

// Builds by hand the chunk that copyXmlToBinary would make, so the text reaches the rack as
// spelled here; passing through the framework's writer would already expand the quotes. The length
// is little-endian and leaves out the closing zero byte, so the chunk is 9 bytes longer than the
// text.
juce::MemoryBlock chunkOf(const std::string& text)
{
    juce::MemoryBlock chunk;
    chunk.append("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian(static_cast<juce::uint32>(text.size()));
    chunk.append(&length, 4);
    chunk.append(text.data(), text.size());
    chunk.append("", 1);
    return chunk;
}

// The whole chunk, frame included, ready to be restored; savedText gives only the text.
juce::MemoryBlock save(FxRackProcessor& rack)
{
    juce::MemoryBlock state;
    rack.getStateInformation(state);
    return state;
}

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// kSetState with root attributes of another writer: after the type ids, or in their place. Each
// value is written between single quotes, so a `"` takes one byte where the framework's writer
// gives it six.
std::string stateWith(const std::vector<std::pair<std::string, std::string>>& attributes, bool typeIds)
{
    // The search for '>' starts behind the root's name, so it passes over the one that ends the
    // XML declaration. The final substr starts at the '>' itself and brings all the PARAM elements
    // along. Values go in as they are, so they must be escaped already and hold no single quote.
    const std::string set(kSetState);
    const auto rootStart = set.find("<OrreryFxRack") + std::strlen("<OrreryFxRack");
    const auto rootEnd = set.find('>', rootStart);
    std::string text = set.substr(0, rootStart) + (typeIds ? set.substr(rootStart, rootEnd - rootStart) : "");
    for (const auto& [name, value] : attributes)
        text += " " + name + "='" + value + "'";
    return text + set.substr(rootEnd);
}

// Root attributes of another writer, some of a size the framework's writer multiplies: the rack
// keeps those whose written form leaves the state one it reads, and what it saves restores to the
// same state, byte for byte.
TEST(FxRackStateTree, AStateRestoredAndSavedRestoresTheSame)
{
    const std::string quotes1M(1 << 20, '"');
    const std::string quotes600K(600'000, '"');
    const std::string quotes200K(200'000, '"');
    // Beside the rack's own attribute names ("id", "value" and six type ids) the reader takes 248.
    std::vector<std::pair<std::string, std::string>> manyNames;
    std::vector<std::string> namesKept;
    // With "id" and "value", 254 names make 256, as many as the reader takes, so the given state
    // is readable. Saving adds the six type ids, which makes 262, so the last six names, n248 to
    // n253, have to go.
    for (int i = 0; i < 254; ++i) {
        manyNames.emplace_back(("n" + juce::String(i)).toStdString(), "v");
        if (i < 248)
            namesKept.push_back(manyNames.back().first);
    }
    // One input and its expected outcome. The values in attributes are XML source text, and kept
    // lists the surviving names in the order they are saved, since the vectors are compared
    // element by element.
    struct Shape {
        const char* what;
        std::vector<std::pair<std::string, std::string>> attributes;
        bool typeIds;
        std::vector<std::string> kept;
    };
    // Written sizes decide the outcome: 600,000 quotes become 3.6 million bytes and fit, as do
    // three times 200,000, while a fourth would make 4.8 million. The expectations therefore need
    // kMaxStateBytes to lie between those two. An attribute that does not fit is passed over and
    // later ones are still tried, so "e" survives behind "d".
    const Shape shapes[] = {
        { "1 MB of quotes, written as 6 MB", { { "big", quotes1M } }, true, {} },
        { "600 KB of quotes, written as 3.6 MB", { { "big", quotes600K } }, true, { "big" } },
        { "a newer writer's attribute behind one too large", { { "big", quotes1M }, { "future", "kept" } }, true,
          { "future" } },
        { "three that fit together and a fourth that does not",
          { { "a", quotes200K }, { "b", quotes200K }, { "c", quotes200K }, { "d", quotes200K }, { "e", "x" } },
          true,
          { "a", "b", "c", "e" } },
        { "characters past ASCII, each written as its number (6 bytes for 2)",
          { { "small", repeated("\xc3\xa9", 300'000) }, { "large", repeated("\xc3\xa9", 700'000) } }, true, { "small" } },
        { "markup and control characters", { { "m", "&lt;a b=\"c\"&gt;&amp;&#9;&#10;&#13;&lt;/a&gt;" } }, true, { "m" } },
        { "more names than the reader takes beside the rack's own, and no type ids", manyNames, false, namesKept },
    };

    // Each shape runs in its own lambda because a failed ASSERT returns from the enclosing
    // function: it ends this shape and the next ones still run.
    for (const Shape& shape : shapes) [&] {
        SCOPED_TRACE(shape.what);
        const juce::MemoryBlock given = chunkOf(stateWith(shape.attributes, shape.typeIds));
        // The input itself must be within the limit, so that what is tested is the growth on
        // writing and not the refusal of an oversized chunk.
        ASSERT_LE(given.getSize(), static_cast<std::size_t>(FxRackParameters::kMaxStateBytes));
        FxRackProcessor rack;
        juce::String error;
        ASSERT_TRUE(rack.restoreState(given.getData(), static_cast<int>(given.getSize()), error)) << error;
        const juce::MemoryBlock saved = save(rack);
        EXPECT_LE(saved.getSize(), static_cast<std::size_t>(FxRackParameters::kMaxStateBytes));

        FxRackProcessor again;
        ASSERT_TRUE(again.restoreState(saved.getData(), static_cast<int>(saved.getSize()), error)) << error;
        EXPECT_TRUE(save(again) == saved);

        // What was kept, with its value as given; and the rack's own state as it was.
        const auto xml = parseXmlUtf8(static_cast<const char*>(saved.getData()) + 8, saved.getSize() - 9, error);
        ASSERT_NE(xml, nullptr) << error;
        std::vector<std::string> kept;
        // The type ids are the rack's own, so they are left out; the other root attributes stay in
        // document order.
        for (int a = 0; a < xml->getNumAttributes(); ++a)
            if (!xml->getAttributeName(a).startsWith("typeId"))
                kept.push_back(xml->getAttributeName(a).toStdString());
        EXPECT_EQ(kept, shape.kept);
        for (const auto& [name, value] : shape.attributes) {
            // Dropped attributes have no value to compare. A value with '&' is given in escaped
            // form while the parser returns it decoded, so the markup shape is checked by name
            // here and by the byte comparison of the two saves above.
            if (xml->hasAttribute(name) && value.find('&') == std::string::npos) {
                // Comparing inside EXPECT_TRUE keeps values of up to 600,000 characters out of a
                // failure's output.
                EXPECT_TRUE(xml->getStringAttribute(name) == juce::String::fromUTF8(value.data(), static_cast<int>(value.size())))
                    << name;
            }
        }
        for (const auto& name : kept)
            xml->removeAttribute(juce::String(name));
        // Removing an attribute and setting it again moves it to the end, so going from 0 upwards
        // leaves the ids in kSetState's order wherever they stood. An id missing from the save
        // would come back as an empty string and fail the comparison below.
        for (int k = 0; k < FxRackParameters::kNumSlots; ++k) {
            // Written afresh after the kept ones when the state had none.
            const juce::String id = "typeId" + juce::String(k);
            const juce::String value = xml->getStringAttribute(id);
            xml->removeAttribute(id);
            xml->setAttribute(id, value);
        }
        // With the foreign attributes gone, the rest must be kSetState to the byte. For the shape
        // without type ids this also shows that the rack works the names out again from the slot
        // type values, such as "tube_compressor" from 40.0.
        EXPECT_EQ(xml->toString(juce::XmlElement::TextFormat().singleLine()), juce::String(kSetState));
    }();
}

} // namespace
} // namespace orrery
