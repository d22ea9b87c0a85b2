// The LIVE page against a real processor: a row click focuses its part, FOCUS MODE then routes
// all MIDI to that part in the engine, and STOP ALL sends All Notes Off on every channel.
#include "tests/ui/UiTestKit.h"
#include "tests/ui/pages/system/EngineDriver.h"
#include "ui/pages/live/LivePage.h"

#include "params/ParamIndex.h"

namespace orrery::test {
namespace {

constexpr int kFocusMode = kGlobalBase + 5;
constexpr int kFocusPart = kGlobalBase + 6;

class LivePageTest : public UiFixture {
protected:
    LivePageTest()
    {
        ctx.refreshAll = [this] { ++refreshes; };
        page.setBounds(0, 0, 1100, 678);
    }
    void clickRow(int part) { Mouse(*page.rows[static_cast<std::size_t>(part)].focus).click(20.0f, 20.0f); }
    int refreshes = 0;
    ui::LivePage page { ctx };
};

TEST_F(LivePageTest, ARowClickFocusesItsPartEvenWithFocusModeOff)
{
    clickRow(2);
    EXPECT_EQ(value(kFocusMode), 0.0f);
    EXPECT_EQ(value(kFocusPart), 2.0f);
    EXPECT_EQ(proc->editedPart.load(), 2);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(LivePageTest, FocusModeSendsEveryNoteToTheFocusedPart)
{
    EngineDriver engine(*proc);
    Mouse(page.focusModeToggle).click(10.0f, 10.0f);
    ASSERT_EQ(value(kFocusMode), 1.0f);
    clickRow(5);
    engine.noteOn(1, 60);
    EXPECT_GT(engine.voices(5), 0);
    EXPECT_GT(engine.lastPeak(), 0.0f);
    EXPECT_GT(proc->multi.parts[5]->peakLeft.load(), 0.0f);
    EXPECT_EQ(proc->multi.parts[0]->peakLeft.load(), 0.0f);
    EXPECT_EQ(engine.voices(0), 0);
    engine.noteOn(3, 64);  // another channel reaches the focused part too
    EXPECT_EQ(engine.voices(2), 0);

    // Focus mode off: channel 1 reaches part 1 again.
    Mouse(page.focusModeToggle).click(10.0f, 10.0f);
    engine.noteOn(1, 67);
    EXPECT_GT(engine.voices(0), 0);
}

TEST_F(LivePageTest, StopAllSendsAllNotesOffOnEveryChannelAndTheEngineLetsGo)
{
    EngineDriver engine(*proc);
    juce::MidiBuffer held;
    for (int ch = 1; ch <= 3; ++ch) {
        held.addEvent(juce::MidiMessage::controllerEvent(ch, 64, 127), 0);  // sustain pedal down
        held.addEvent(juce::MidiMessage::noteOn(ch, 60 + ch, 0.8f), 1);
    }
    engine.play(held, 4);
    ASSERT_GT(engine.voices(0) + engine.voices(1) + engine.voices(2), 0);
    const int changesBefore = changes();

    Mouse(page.stopAllButton).click(10.0f, 10.0f);
    EXPECT_EQ(changes(), changesBefore);

    // What the page queued for the audio thread: exactly 16 messages, channel 1 first. The
    // collector keeps what arrived within 32 drained block lengths, so a drain of 2^20 samples
    // keeps all of it however long a busy machine took since the page queued it.
    juce::MidiBuffer queued;
    proc->uiMidi.removeNextBlockOfMessages(queued, 1 << 20);
    std::vector<juce::MidiMessage> messages;
    for (const auto meta : queued)
        messages.push_back(meta.getMessage());
    ASSERT_EQ(messages.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(messages[static_cast<std::size_t>(i)].isControllerOfType(123)) << i;
        EXPECT_EQ(messages[static_cast<std::size_t>(i)].getChannel(), i + 1);
        EXPECT_EQ(messages[static_cast<std::size_t>(i)].getControllerValue(), 0);
    }

    // Through the audio thread: every held key is let go and the voices ring out.
    Mouse(page.stopAllButton).click(10.0f, 10.0f);
    engine.play({});
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(proc->multi.keyHeld[n].load(), 0) << n;
    int blocks = 0;
    while (proc->multi.voiceCount.load() > 0 && blocks < 2000) {
        engine.play({});
        ++blocks;
    }
    EXPECT_EQ(proc->multi.voiceCount.load(), 0);
}

// The layout at the editor's size, squeezed in height (the switches go at rows of 20 or less,
// the slider at 16 or less) and in width (the slider gives way first); rows 1 and 8.
TEST_F(LivePageTest, RowsAndTheTopRowSitWhereTheLayoutPutsThem)
{
    using R = juce::Rectangle<int>;
    struct Row {
        R focus, latch, mute, solo, volume;
    };
    struct Case {
        int w, h;
        R focusMode, stopAll;
        Row first, last;
    };
    const Case cases[] = {
        { 1100, 678, { 475, 22, 150, 26 }, { 966, 20, 110, 30 },
          { { 64, 66, 300, 64 }, { 380, 72, 80, 52 }, { 990, 72, 40, 52 }, { 1036, 72, 40, 52 }, { 476, 70, 498, 56 } },
          { { 64, 570, 300, 64 }, { 380, 576, 80, 52 }, { 990, 576, 40, 52 }, { 1036, 576, 40, 52 }, { 476, 574, 498, 56 } } },
        { 1100, 260, { 475, 22, 150, 26 }, { 966, 20, 110, 30 },
          { { 64, 66, 300, 11 }, { 380, 72, 80, 0 }, { 990, 72, 40, 0 }, { 1036, 72, 40, 0 }, { 476, 70, 498, 3 } },
          { { 64, 199, 300, 11 }, { 380, 205, 80, 0 }, { 990, 205, 40, 0 }, { 1036, 205, 40, 0 }, { 476, 203, 498, 3 } } },
        { 600, 300, { 225, 22, 150, 26 }, { 466, 20, 110, 30 },
          { { 64, 66, 300, 16 }, { 380, 72, 80, 4 }, { 490, 72, 40, 4 }, { 536, 72, 40, 4 }, { 476, 70, 0, 8 } },
          { { 64, 234, 300, 16 }, { 380, 240, 80, 4 }, { 490, 240, 40, 4 }, { 536, 240, 40, 4 }, { 476, 238, 0, 8 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h));
        page.setBounds(0, 0, c.w, c.h);
        EXPECT_EQ(page.focusModeToggle.getBounds(), c.focusMode);
        EXPECT_EQ(page.stopAllButton.getBounds(), c.stopAll);
        for (const auto& [n, expect] : { std::pair(0, c.first), std::pair(7, c.last) }) {
            const ui::LivePage::Row& row = page.rows[static_cast<std::size_t>(n)];
            EXPECT_EQ(row.focus->getBounds(), expect.focus) << n;
            EXPECT_EQ(row.latch->getBounds(), expect.latch) << n;
            EXPECT_EQ(row.mute->getBounds(), expect.mute) << n;
            EXPECT_EQ(row.solo->getBounds(), expect.solo) << n;
            EXPECT_EQ(row.volume->getBounds(), expect.volume) << n;
        }
    }
}

// Less than 48 units wide or 40 high: every widget has no area, and the page still paints.
TEST_F(LivePageTest, ATinyPageLaysEveryWidgetOutEmpty)
{
    for (const auto size : { juce::Point<int>(40, 30), juce::Point<int>(0, 0), juce::Point<int>(47, 400),
                             juce::Point<int>(800, 39) }) {
        page.setBounds(0, 0, size.x, size.y);
        for (juce::Component* c : page.getChildren())
            EXPECT_TRUE(c->getBounds().isEmpty()) << size.x << " x " << size.y << ": " << c->getBounds().toString();
        juce::Image image(juce::Image::ARGB, std::max(1, size.x), std::max(1, size.y), true);
        juce::Graphics g(image);
        page.paintEntireComponent(g, false);
    }
}

} // namespace
} // namespace orrery::test
