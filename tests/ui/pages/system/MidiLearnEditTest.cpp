// The SYSTEM page's learned-controller list against a real processor: learning, editing the
// controller number, channel and range, removing and learning again all change the engine's
// table, and controllers sent through the processor then move (or no longer move) the parameter.
#include "tests/ui/UiTestKit.h"
#include "tests/support/MessageLoop.h"
#include "tests/ui/pages/system/EngineDriver.h"
#include "ui/pages/system/SystemPage.h"

#include "params/ParamIndex.h"

namespace orrery::test {
namespace {

constexpr int kTune = kGlobalBase + 8;  // "Master Tune", 415..466

class MidiLearnEditTest : public UiFixture {
protected:
    MidiLearnEditTest() { page.setBounds(0, 0, 1100, 678); }

    // The processor's pass (which takes a learned mapping over into the table) and the page's.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            proc->timerCallback();
            page.tick();
        }
    }
    void learnTuneFrom(int channel, int cc, int value)
    {
        Mouse(page.masterTuneKnob).click(30.0f, 30.0f, kRight);
        ASSERT_TRUE(menus.isOpen());
        menus.chooseText("MIDI Learn");
        ticks(1);
        EXPECT_TRUE(page.cancelLearnButton.isVisible());
        engine.cc(channel, cc, value);
        ticks(10);
        EXPECT_FALSE(page.cancelLearnButton.isVisible());
    }
    float tuneAt(float normalised) { return ParamLayout::get().def(kTune).fromNormalised(normalised); }
    std::vector<LearnEntry> table() { return activeMappings(proc->multi); }
    ui::MappingRow& row(int i) { return *page.mappingRows.at(static_cast<std::size_t>(i)); }
    void setEntry(int i, int cc, int channel, int param, float lo, float hi)
    {
        proc->multi.midiLearn.edit([&](LearnLayout& t) { return t[static_cast<std::size_t>(i)] = { cc, channel, param, lo, hi }; });
    }

    EngineDriver engine { *proc };
    ui::SystemPage page { ctx };
};

TEST_F(MidiLearnEditTest, LearnEditRemoveAndLearnAgainDriveTheEngine)
{
    learnTuneFrom(1, 21, 127);
    ASSERT_EQ(page.mappingRows.size(), 1u);
    EXPECT_EQ(row(0).name, "Master Tune");
    EXPECT_FLOAT_EQ(value(kTune), tuneAt(1.0f));

    // Controller number: 40 pixels up from 21 is 31; the old number no longer reaches the parameter.
    Mouse(row(0).ccBox).dragBy(10.0f, 12.0f, 0.0f, -40.0f);
    ASSERT_EQ(table().size(), 1u);
    EXPECT_EQ(table()[0].cc, 31);
    engine.cc(1, 21, 0);
    EXPECT_FLOAT_EQ(value(kTune), tuneAt(1.0f));
    engine.cc(1, 31, 0);
    EXPECT_FLOAT_EQ(value(kTune), tuneAt(0.0f));

    // Channel filter: only channel 10 moves it now.
    Mouse(row(0).channelButton).click(5.0f, 5.0f);
    ASSERT_TRUE(menus.isOpen());
    menus.chooseText("Channel 10");
    EXPECT_EQ(table()[0].channel, 10);
    EXPECT_EQ(row(0).channelButton.label, "10");
    engine.cc(1, 31, 127);
    EXPECT_FLOAT_EQ(value(kTune), tuneAt(0.0f));
    engine.cc(10, 31, 127);
    EXPECT_FLOAT_EQ(value(kTune), tuneAt(1.0f));

    // Range: the low handle dragged to 20 % scales the controller's bottom there.
    ui::RangeBar& bar = row(0).rangeBar;
    const float track = static_cast<float>(bar.getWidth() - 10);
    Mouse(bar).dragBy(5.0f, 10.0f, 0.2f * track, 0.0f);
    EXPECT_NEAR(table()[0].min, 0.2f, 0.001f);
    EXPECT_FLOAT_EQ(table()[0].max, 1.0f);
    engine.cc(10, 31, 0);
    EXPECT_NEAR(value(kTune), tuneAt(table()[0].min), 0.01f);

    // Remove: the table loses the entry at once, the rows follow on the next turn of the loop.
    Mouse(row(0).removeButton).click(5.0f, 5.0f);
    EXPECT_TRUE(table().empty());
    EXPECT_TRUE(dispatchUntil([&] { return page.mappingRows.empty(); }));
    EXPECT_TRUE(page.mappings.empty());
    const float before = value(kTune);
    engine.cc(10, 31, 127);
    EXPECT_FLOAT_EQ(value(kTune), before);

    // Learned again from another controller.
    learnTuneFrom(2, 40, 0);
    ASSERT_EQ(table().size(), 1u);
    EXPECT_EQ(table()[0].cc, 40);
    EXPECT_EQ(table()[0].channel, 0);
    EXPECT_FLOAT_EQ(value(kTune), tuneAt(0.0f));
    engine.cc(5, 40, 127);
    EXPECT_FLOAT_EQ(value(kTune), tuneAt(1.0f));
}

TEST_F(MidiLearnEditTest, AnEditNeverDropsAControllerLearnedMeanwhile)
{
    setEntry(0, 21, 0, kTune, 0.0f, 1.0f);
    page.refresh();
    ASSERT_EQ(page.mappingRows.size(), 1u);

    // The audio thread learns a second controller (as the processor's request asks); the page has
    // not re-read the table yet, nor has the processor's pass taken the mapping over.
    const int voicesParam = kGlobalBase + 12;
    proc->armMidiLearn(voicesParam);
    engine.cc(1, 50, 64);

    Mouse(row(0).ccBox).wheel(1.0f);
    ASSERT_EQ(table().size(), 2u);
    EXPECT_EQ(table()[0].cc, 22);
    EXPECT_EQ(table()[1].cc, 50);
    EXPECT_EQ(table()[1].param, voicesParam);

    ticks(10);
    EXPECT_EQ(page.mappingRows.size(), 2u);
}

TEST_F(MidiLearnEditTest, TwoEntriesOfOneParameterMergeIntoTheLaterOne)
{
    setEntry(0, 21, 0, kTune, 0.0f, 1.0f);
    setEntry(1, 22, 3, kTune, 0.3f, 0.6f);
    page.refresh();
    ASSERT_EQ(page.mappingRows.size(), 2u);
    Mouse(row(1).ccBox).wheel(1.0f);
    ASSERT_EQ(table().size(), 1u);
    EXPECT_EQ(table()[0].cc, 23);
    EXPECT_EQ(table()[0].channel, 3);
    EXPECT_FLOAT_EQ(table()[0].min, 0.3f);
    ticks(10);
    EXPECT_EQ(page.mappingRows.size(), 1u);
}

TEST_F(MidiLearnEditTest, ClearAllAndCancel)
{
    for (int i = 0; i < kNumMidiMappings; ++i)
        setEntry(i, i, 0, i * 3, 0.0f, 1.0f);
    page.refresh();
    EXPECT_EQ(page.mappingRows.size(), 128u);
    Mouse(page.clearMappingsButton).click(5.0f, 5.0f);
    EXPECT_TRUE(table().empty());
    for (const LearnEntry& m : readLearnTable(proc->multi))
        EXPECT_LT(m.cc, 0);
    EXPECT_TRUE(page.mappingRows.empty());
    EXPECT_FALSE(page.profileResult.isVisible());
    EXPECT_EQ(notices.joinIntoString("|"), "All MIDI learn mappings removed");

    proc->multi.learnRequest = kTune;
    ticks(1);
    ASSERT_TRUE(page.cancelLearnButton.isVisible());
    Mouse(page.cancelLearnButton).click(5.0f, 5.0f);
    EXPECT_EQ(proc->multi.learnRequest.load(), -1);
    ticks(1);
    EXPECT_FALSE(page.cancelLearnButton.isVisible());
}

TEST_F(MidiLearnEditTest, ARemovalAnsweredAfterThePageIsGoneDoesNothing)
{
    setEntry(0, 21, 0, kTune, 0.0f, 1.0f);
    setEntry(1, 22, 0, kGlobalBase + 12, 0.0f, 1.0f);
    auto other = std::make_unique<ui::SystemPage>(ctx);
    other->setBounds(0, 0, 1100, 678);
    Mouse(other->mappingRows[0]->removeButton).click(5.0f, 5.0f);
    other->removeMapping(7);  // no such row: nothing happens
    other.reset();
    // What the click left waiting in the message loop runs with the page gone.
    ASSERT_TRUE(dispatchPosted());
    ASSERT_EQ(table().size(), 1u);
    EXPECT_EQ(table()[0].cc, 22);
}

TEST_F(MidiLearnEditTest, ControllerBoxSteps)
{
    struct Case {
        int start;
        float dy;  // pixels, negative is up
        int expected;
    };
    for (const Case c : { Case { 20, -40.0f, 30 }, Case { 20, 3.0f, 20 }, Case { 125, -40.0f, 127 }, Case { 2, 40.0f, 0 } }) {
        ui::CcBox box;
        box.setBounds(0, 0, 38, 24);
        int changes = 0;
        box.onChange = [&changes] { ++changes; };
        box.value = c.start;
        Mouse(box).dragBy(10.0f, 12.0f, 0.0f, c.dy);
        EXPECT_EQ(box.value, c.expected) << c.start << " " << c.dy;
        EXPECT_EQ(changes > 0, c.expected != c.start);
    }
    ui::CcBox box;
    box.setBounds(0, 0, 38, 24);
    box.value = 64;
    Mouse(box).wheel(0.0f, {}, 1.0f);  // sideways only
    EXPECT_EQ(box.value, 64);
    Mouse(box).wheel(-0.2f);
    EXPECT_EQ(box.value, 63);
}

TEST_F(MidiLearnEditTest, RangeBarHandles)
{
    ui::RangeBar bar;
    bar.setBounds(0, 0, 128, 24);  // track 5..123
    bar.lo = 0.25f;
    bar.hi = 0.75f;
    Mouse(bar).click(5.0f + 0.5f * 118.0f, 12.0f);  // exactly between: the low handle moves
    EXPECT_FLOAT_EQ(bar.lo, 0.5f);
    EXPECT_FLOAT_EQ(bar.hi, 0.75f);

    Mouse(bar).dragBy(5.0f + 0.5f * 118.0f, 12.0f, 0.4f * 118.0f, 0.0f);  // low dragged past high
    EXPECT_NEAR(bar.lo, 0.9f, 0.001f);
    EXPECT_FLOAT_EQ(bar.hi, 0.75f);

    Mouse(bar).doubleClick(60.0f, 12.0f);
    EXPECT_FLOAT_EQ(bar.lo, 0.0f);
    EXPECT_FLOAT_EQ(bar.hi, 1.0f);
}

} // namespace
} // namespace orrery::test
