// A value the user sets at the editor reaches the host as the editor's own edit: the host's
// parameter shows it, and nothing takes it back into the engine from the host's side over a change
// made after it. The host's own automation reaches the engine as it arrives, in its place among
// the other changes, also from a host that runs no audio blocks while it is idle.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "params/ParamLayout.h"

#include <functional>

namespace orrery::test {
namespace {

class ValuesToldToTheHost : public BehindARestore {
protected:
    static constexpr int kActedLevel = kActedOn * kParamsPerPart + kLevel;  // the fixed "Part 3 Volume"
    static constexpr int kBlock = 256;

    ValuesToldToTheHost() { proc->prepareToPlay(48000.0, kBlock); }
    ~ValuesToldToTheHost() override { proc->removeListener(&host); }

    void block()
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        proc->processBlock(buffer, midi);
    }
    void initMulti()
    {
        editor->showPage("MIXER");
        dialogs.questions.clear();
        Mouse(mixer().initMultiButton).click(10, 10);
        ASSERT_EQ(dialogs.questions.size(), 1);
        dialogs.answerConfirm(1);
    }
    static float normalised(int index, float plain) { return ParamLayout::get().def(index).toNormalised(plain); }
    static float defaultOf(int index) { return ParamLayout::get().def(index).defaultValue; }
    // The last value the host was told for host parameter `hostParam`; NaN when none.
    float lastTold(int hostParam) const
    {
        float told = std::nanf("");
        for (const HostEvent& e : host.events)
            if (e.kind == HostEvent::value && e.hostParam == hostParam)
                told = e.normalised;
        return told;
    }

    HostRecorder host;
};

// The user sets a knob with Enter Value; INIT MULTI or a host's program change comes next; then
// the audio thread's next block, or none at all (a host idle between them): what the change left
// stands, and the host hears it.
TEST_F(ValuesToldToTheHost, AChangeMadeAfterTheEditorsValueStandsAtTheNextBlock)
{
    struct Case {
        const char* what;
        const char* page;
        int index;
        float set;
        std::function<void()> change;
        float stands;
    };
    const Case cases[] = {
        { "part 3's Shape (Auto 1), then INIT MULTI", "LAYER A", kActedShape, 0.55f, [this] { initMulti(); },
          defaultOf(kActedShape) },
        { "part 3's Shape (Auto 1), then a program change", "LAYER A", kActedShape, 0.55f,
          [this] { programFromAHostThread(kBell); }, 0.4f },
        { "part 3's volume (a fixed host parameter), then INIT MULTI", "MIXER", kActedLevel, -7.5f,
          [this] { initMulti(); }, defaultOf(kActedLevel) },
    };
    for (const bool blocksRun : { true, false }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(juce::String(c.what) + (blocksRun ? ", then a block" : ", no block"));
            leadOnPartThreeShown();
            proc->clearHostAutomation();
            ASSERT_EQ(proc->assignHostAutomation(kActedShape), 0);
            block();
            proc->timerCallback();
            const BridgeParam* bound = proc->findHostParam(c.index);
            ASSERT_NE(bound, nullptr);
            const int hostParam = bound->getParameterIndex();
            host.clear();
            proc->addListener(&host);

            turn(c.page, c.index, c.set);
            EXPECT_NEAR(bound->getValue(), normalised(c.index, c.set), 1e-6f);
            EXPECT_NEAR(lastTold(hostParam), normalised(c.index, c.set), 1e-6f);
            c.change();
            if (blocksRun)
                block();
            EXPECT_FLOAT_EQ(value(c.index), c.stands);
            proc->timerCallback();
            if (blocksRun)
                block();
            EXPECT_FLOAT_EQ(value(c.index), c.stands);
            EXPECT_NEAR(bound->getValue(), normalised(c.index, c.stands), 1e-6f);
            EXPECT_NEAR(lastTold(hostParam), normalised(c.index, c.stands), 1e-6f);
            proc->removeListener(&host);
        }
    }
}

// The host moves Auto 1 (part 3's Shape) with no block running: the engine has it at once, and the
// timer's echo tells the host nothing back. The user's value after it wins;
// the host's after that wins again; INIT MULTI after the host's value stands, a block or not.
TEST_F(ValuesToldToTheHost, TheHostsAutomationReachesTheEngineInItsPlaceWithOrWithoutBlocks)
{
    leadOnPartThreeShown();
    ASSERT_EQ(proc->assignHostAutomation(kActedShape), 0);
    BridgeParam& slot = *proc->autoParams[0];
    proc->timerCallback();
    host.clear();
    proc->addListener(&host);

    slot.setValue(0.25f);
    EXPECT_FLOAT_EQ(value(kActedShape), 0.25f);
    proc->timerCallback();
    ticks(1);
    EXPECT_EQ(host.count(HostEvent::value), 0);
    EXPECT_FLOAT_EQ(slot.getValue(), 0.25f);

    turn("LAYER A", kActedShape, 0.55f);
    block();
    EXPECT_FLOAT_EQ(value(kActedShape), 0.55f);
    slot.setValue(0.75f);
    EXPECT_FLOAT_EQ(value(kActedShape), 0.75f);
    block();
    EXPECT_FLOAT_EQ(value(kActedShape), 0.75f);

    slot.setValue(0.125f);
    initMulti();
    EXPECT_FLOAT_EQ(value(kActedShape), defaultOf(kActedShape));
    block();
    proc->timerCallback();
    block();
    EXPECT_FLOAT_EQ(value(kActedShape), defaultOf(kActedShape));
    EXPECT_NEAR(slot.getValue(), normalised(kActedShape, defaultOf(kActedShape)), 1e-6f);
}

} // namespace
} // namespace orrery::test
