#include "dsp/filter/FilterTypes.h"
#include "engine/multi/Multi.h"
#include "fx/FxRegistry.h"
#include "tests/engine/EngineTestKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace orrery {
namespace {

using namespace test;

constexpr int kFilter1Type = 103;
constexpr int kFiltEnvSustain = 190;

float value(const Multi& m, int index)
{
    return m.params.values[index];
}

TEST(Multi, InitGivesEachPartItsChannelOneLayerAndTheDefaultFilter)
{
    auto multi = std::make_unique<Multi>();
    setMix(*multi, 3, mix::channel, 0);
    multi->params.set(layerParamIndex(2, 1, 0), 1.0f);
    multi->initMulti();
    const int lp12 = std::max(0, dsp::findFilterTypeById("classic_lp12"));
    for (int p = 0; p < kNumParts; ++p) {
        EXPECT_EQ(value(*multi, mixParamIndex(p, mix::channel)), p + 1);
        for (int l = 0; l < kNumLayers; ++l) {
            EXPECT_EQ(value(*multi, layerParamIndex(p, l, 0)), l == 0 ? 1.0f : 0.0f) << p << " " << l;
            EXPECT_EQ(value(*multi, layerParamIndex(p, l, kFilter1Type)), lp12);
            EXPECT_FLOAT_EQ(value(*multi, layerParamIndex(p, l, kFiltEnvSustain)), 0.3f);
        }
    }
}

TEST(Multi, ResetPartKeepsTheMixAndClearsThePatchAndItsSources)
{
    auto multi = std::make_unique<Multi>();
    const float mixValues[] = { -12.0f, 0.5f, 1.0f, 1.0f, 9.0f, 20.0f, 100.0f, 10.0f, 90.0f, -3.0f,
                                0.2f, 0.3f, 0.4f, 0.5f, 5.0f, 10.0f, 120.0f };
    for (int m = 0; m < kNumMixParams; ++m)
        setMix(*multi, 2, m, mixValues[m]);
    multi->params.set(patchParamIndex(2, 0), -20.0f);  // "Patch Level"
    multi->requestedSource[2][1][3].store(5);
    multi->resetPart(2);
    for (int m = 0; m < kNumMixParams; ++m)
        EXPECT_EQ(value(*multi, mixParamIndex(2, m)), mixValues[m]) << m;
    EXPECT_EQ(value(*multi, patchParamIndex(2, 0)), 0.0f);
    EXPECT_EQ(multi->requestedSource[2][1][3].load(), -1);
}

TEST(Multi, SyncCreatesRackAndAmbienceUnitsAndFollowsTypeChanges)
{
    auto multi = std::make_unique<Multi>();
    multi->fxManager.setUnitFactory(&makeProbe);  // every registered type gets a unit
    const int utility = fx::findFxTypeIndex("utility");
    multi->params.set(partFxParamIndex(4, 5, 2, 0), static_cast<float>(utility));  // part 5, Common rack
    multi->params.set(multiFxParamIndex(1, 0, 0), static_cast<float>(utility));    // Aux 2
    multi->syncResources();

    const FxUnitHolder* partUnit = multi->parts[4]->racks[5].slots[2].holder.load();
    ASSERT_NE(partUnit, nullptr);
    EXPECT_EQ(partUnit->typeIndex, utility);
    ASSERT_NE(multi->multiRacks[1].slots[0].holder.load(), nullptr);
    EXPECT_EQ(multi->parts[0]->racks[0].slots[0].holder.load(), nullptr);

    // Every part gets the ambience unit, with the parameters it drives found by name.
    const int ambience = fx::findFxTypeIndex("ambience");
    ASSERT_GT(ambience, 0);
    for (const std::unique_ptr<Part>& part : multi->parts) {
        const FxUnitHolder* amb = part->ambience.holder.load();
        ASSERT_NE(amb, nullptr);
        EXPECT_EQ(amb->typeIndex, ambience);
        const fx::FxTypeInfo& info = fx::getFxTypeInfo(ambience);
        EXPECT_STREQ(info.params[part->ambienceMixParam].name, "Mix");
        EXPECT_STREQ(info.params[part->ambienceSizeParam].name, "Size");
        EXPECT_STREQ(info.params[part->ambienceDecayParam].name, "Decay");
        EXPECT_TRUE(part->ambienceMixPercent);
    }

    // Same type again: nothing new. Type 0: the slot empties; with no block running the old
    // unit goes at once.
    multi->syncResources();
    EXPECT_EQ(multi->parts[4]->racks[5].slots[2].holder.load(), partUnit);
    multi->params.set(partFxParamIndex(4, 5, 2, 0), 0.0f);
    multi->syncResources();
    EXPECT_EQ(multi->parts[4]->racks[5].slots[2].holder.load(), nullptr);
    EXPECT_EQ(multi->fxManager.numRetired(), 0u);
}

TEST(Multi, LayerSourcesAreRequestedByIdAndPublished)
{
    auto multi = std::make_unique<Multi>();
    auto source = std::make_unique<dsp::SoundSource>();
    source->id = "user:/tmp/engine-test-source.wav";
    source->name = "Engine Test";
    source->zones.emplace_back();
    source->zones.back().left.assign(64, 0.1f);
    const int index = multi->sourceLibrary->addUserSource(std::move(source));
    ASSERT_GE(index, 0);

    multi->setLayerSourceById(1, 2, "user:/tmp/engine-test-source.wav", 0);
    EXPECT_EQ(multi->requestedSource[1][2][0].load(), index);
    EXPECT_EQ(multi->parts[1]->sources[2][0].load(), multi->sourceLibrary->getSource(index));
    EXPECT_EQ(multi->getLayerSourceId(1, 2, 0), "user:/tmp/engine-test-source.wav");

    // A resource pass keeps what is published; a reset withdraws it.
    multi->syncResources();
    EXPECT_NE(multi->parts[1]->sources[2][0].load(), nullptr);
    multi->setLayerSourceById(1, 2, "", 0);
    EXPECT_EQ(multi->parts[1]->sources[2][0].load(), nullptr);
    EXPECT_EQ(multi->getLayerSourceId(1, 2, 0), "");

    for (const char* unknown : { "factory:none/such", "user:/no/such/file.wav", "user" }) {
        multi->setLayerSourceById(1, 2, unknown, 1);
        EXPECT_EQ(multi->requestedSource[1][2][1].load(), -1) << unknown;
        EXPECT_EQ(multi->parts[1]->sources[2][1].load(), nullptr);
    }
}

TEST(Multi, AFactorySourceIsPublishedByALaterPassOnceRendered)
{
    auto multi = std::make_unique<Multi>();
    dsp::SoundSourceLibrary& library = *multi->sourceLibrary;
    // The first factory source that nobody has asked for yet (one without a generator is
    // published without zones, which is just as good for the hand-over).
    int index = -1;
    for (int i = 0; i < library.numSources() && index < 0; ++i)
        if (!library.getInfo(i).user && library.getSource(i) == nullptr)
            index = i;
    ASSERT_GE(index, 0);

    multi->setLayerSourceById(0, 0, library.getInfo(index).id);
    EXPECT_EQ(multi->requestedSource[0][0][0].load(), index);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (multi->parts[0]->sources[0][0].load() == nullptr && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        multi->syncResources();
    }
    EXPECT_EQ(multi->parts[0]->sources[0][0].load(), library.getSource(index));
}

class PartState : public ::testing::Test {
protected:
    void SetUp() override
    {
        multi = std::make_unique<Multi>();
        multi->prepare(48000.0, 128);
    }
    Part& part(int p) { return *multi->parts[static_cast<std::size_t>(p)]; }

    // Marks pool voice v as sounding in part p, as the voice engine's note-on would.
    Voice& giveVoice(int p, int v, int note = 60, int channel = 1) { return test::holdVoice(*multi, p, v, note, channel); }

    void process(int p, std::initializer_list<PartEvent> events, bool mpe = false)
    {
        const std::vector<PartEvent> list(events);
        float l[128], r[128];
        part(p).process(list.data(), static_cast<int>(list.size()), 128, HostInfo {}, 440.0f, 0.0f, mpe, l, r);
    }

    std::unique_ptr<Multi> multi;
};

TEST_F(PartState, SilencingIsCarriedOutByTheAudioCall)
{
    Voice& a = giveVoice(0, 3);
    Voice& other = giveVoice(1, 4);
    part(0).heldNotes = 2;
    part(0).sustain = true;

    part(0).requestSilence();  // message thread: nothing touched yet
    EXPECT_FALSE(a.fading);
    EXPECT_TRUE(part(0).silencePending());

    process(0, {});
    EXPECT_TRUE(a.fading);
    EXPECT_FALSE(other.fading);
    EXPECT_EQ(part(0).heldNotes, 0);
    EXPECT_FALSE(part(0).sustain);
    EXPECT_FALSE(part(0).silencePending());
}

TEST_F(PartState, ControllersBendAndPressureUpdateThePartOrOneChannelsVoices)
{
    Voice& ch1 = giveVoice(0, 0, 60, 1);
    Voice& ch3 = giveVoice(0, 1, 64, 3);
    process(0,
            { { PartEvent::controller, 0, 1, 1, 0.5f },
              { PartEvent::controller, 1, 3, 74, 0.7f },
              { PartEvent::pitchBend, 2, 3, 0, -0.25f },
              { PartEvent::pitchBend, 3, 1, 0, 0.5f },
              { PartEvent::channelPressure, 4, 3, 0, 0.9f },
              { PartEvent::polyPressure, 5, 1, 64, 0.3f },
              { PartEvent::controller, 6, 1, 64, 1.0f } },
            true);
    EXPECT_FLOAT_EQ(part(0).modWheel(), 0.5f);
    EXPECT_FLOAT_EQ(part(0).mpeSlide[3], 0.7f);
    EXPECT_FLOAT_EQ(ch3.mpeSlide, 0.7f);
    EXPECT_FLOAT_EQ(ch1.mpeSlide, 0.0f);
    EXPECT_FLOAT_EQ(part(0).ccValues[74], 0.0f);  // a per-channel slide is no part controller
    EXPECT_FLOAT_EQ(ch3.mpeBend, -0.25f);
    EXPECT_FLOAT_EQ(part(0).pitchBend, 0.5f);  // channel 1 acts on the whole part
    EXPECT_FLOAT_EQ(ch3.mpePressure, 0.9f);
    EXPECT_FLOAT_EQ(part(0).pressure, 0.0f);
    EXPECT_FLOAT_EQ(ch3.polyPressure, 0.3f);
    EXPECT_FLOAT_EQ(ch1.polyPressure, 0.0f);
    EXPECT_TRUE(part(0).sustain);

    // Without MPE the same messages act on the part.
    process(0, { { PartEvent::pitchBend, 0, 3, 0, -0.25f }, { PartEvent::controller, 1, 3, 74, 0.7f } });
    EXPECT_FLOAT_EQ(part(0).pitchBend, -0.25f);
    EXPECT_FLOAT_EQ(part(0).ccValues[74], 0.7f);

    // All sound off fades the part's voices and clears held notes.
    process(0, { { PartEvent::controller, 0, 1, 120, 0.0f } });
    EXPECT_TRUE(ch1.fading);
    EXPECT_TRUE(ch3.fading);
    EXPECT_FALSE(part(0).sustain);
}

TEST_F(PartState, APartSleepsUntilItHasAVoiceAndTwelveSecondsAfter)
{
    process(0, {});
    EXPECT_TRUE(part(0).isAsleep());
    Voice& v = giveVoice(0, 7);
    process(0, {});
    EXPECT_FALSE(part(0).isAsleep());
    EXPECT_EQ(part(0).activeVoiceCount.load(), 1);

    v.stop();  // the voice ended
    const int blocksIn12s = 12 * 48000 / 128;
    for (int i = 0; i < blocksIn12s - 1; ++i)
        process(0, {});
    EXPECT_FALSE(part(0).isAsleep());
    process(0, {});
    EXPECT_TRUE(part(0).isAsleep());
    EXPECT_EQ(part(0).numActiveVoices, 0);
}

TEST_F(PartState, AVoiceTakenByAnotherPartIsNoLongerThePartsVoice)
{
    Voice& v = giveVoice(0, 9);
    part(0).monoVoice = &v;
    multi->voicePool.owners[9] = &part(5);
    process(0, { { PartEvent::controller, 0, 1, 120, 0.0f } });
    EXPECT_FALSE(v.fading);
    EXPECT_EQ(part(0).numActiveVoices, 0);
    EXPECT_EQ(part(0).monoVoice, nullptr);
}

TEST(Multi, PrepareSizesEverythingForTheSubBlock)
{
    auto multi = std::make_unique<Multi>();
    multi->noteOwners[1][60] = 1;
    multi->prepare(96000.0, 32);
    EXPECT_EQ(multi->maxBlock, 64);
    EXPECT_EQ(multi->mixBuffer[0].size(), 64u);
    EXPECT_EQ(multi->parts[3]->layerBuffers[9].size(), 64u);
    EXPECT_EQ(multi->parts[3]->getSampleRate(), 96000.0);
    EXPECT_EQ(multi->voicePool.voices[127].sampleRate, 96000.0);
    EXPECT_EQ(multi->noteOwners[1][60], 0);
    EXPECT_EQ(multi->fxManager.getSampleRate(), 96000.0);
    multi->prepare(44100.0, 2048);
    EXPECT_EQ(multi->maxBlock, 2048);
    EXPECT_EQ(multi->auxBuffers[3][1].size(), 2048u);
}

} // namespace
} // namespace orrery
