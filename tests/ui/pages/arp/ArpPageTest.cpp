// The ARP page itself: its layout, Randomize and Clear through their buttons, and the status
// line and step highlight that follow what the engine's arpeggiator does.
#include "engine/part/Part.h"
#include "params/ChoiceLists.h"
#include "params/ParamLayout.h"
#include "tests/ui/pages/arp/ArpTestKit.h"
#include "ui/look/Colours.h"

#include <set>

namespace orrery::test {
namespace {

// Drives the arpeggiator page through mouse clicks, a real processor and hand-called ticks, and
// compares the parameter store, the notices and the page's own state with fixed expectations. The
// fixture's play() renders audio blocks so that the engine's voices and arpeggiator step move, and
// tick() then lets the page pick that state up; nothing on the page's running flag or highlight is
// expected to change until a tick has been made. The random source is replaced by seeded
// generators, which makes the outcome of each Randomize click repeatable.
class ArpPage : public ArpFixture {
protected:
    void click(ui::pagekit::ActionButton& b) { Mouse(b).click(5.0f, 5.0f); }

    // The engine of a prepared processor, one 10 ms block; notes go to `channel` at its start.
    void play(int blocks, std::initializer_list<int> notesOn = {}, std::initializer_list<int> notesOff = {}, int channel = 1)
    {
        // Preparation happens on the first call only, so voices, held notes and the arpeggiator's
        // position carry over from one play() to the next within a test.
        if (!prepared) {
            proc->prepareToPlay(48000.0, 480);
            prepared = true;
        }
        juce::AudioBuffer<float> buffer(2, 480);
        for (int b = 0; b < blocks; ++b) {
            juce::MidiBuffer midi;
            // Notes go into the first block alone; later blocks carry empty MIDI, so a key stays
            // held until a later call passes it in notesOff.
            if (b == 0) {
                for (int n : notesOn)
                    midi.addEvent(juce::MidiMessage::noteOn(channel, n, static_cast<juce::uint8>(100)), 0);
                for (int n : notesOff)
                    midi.addEvent(juce::MidiMessage::noteOff(channel, n), 0);
            }
            proc->processBlock(buffer, midi);
        }
    }
    bool prepared = false;
};

TEST_F(ArpPage, LaysItsControlsOutAtThePageSize)
{
    struct Expect {
        juce::Component* c;
        juce::Rectangle<int> r;
    };
    const Expect expected[] = {
        { page->onToggle.get(), { 16, 32, 92, 24 } },
        { page->retrigToggle.get(), { 16, 96, 92, 24 } },
        { page->choiceBoxes[0].get(), { 124, 32, 150, 36 } },
        { page->choiceBoxes[5].get(), { 756, 32, 178, 36 } },
        { page->valueBoxes[0].get(), { 127, 87, 64, 40 } },
        { page->valueBoxes[2].get(), { 279, 87, 64, 40 } },
        { page->knobs[0].get(), { 366, 74, 74, 66 } },
        { page->knobs[5].get(), { 756, 74, 74, 66 } },
        { page->patternsButton.get(), { 6, 150, 108, 26 } },
        { page->clearButton.get(), { 454, 150, 70, 26 } },
        { page->grooveButton.get(), { 756, 150, 190, 26 } },
        { page->captureButton.get(), { 954, 150, 140, 26 } },
        { &page->stepEditor, { 16, 208, 1068, 456 } },
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(e.c->getBounds(), e.r) << e.c->getName();
        EXPECT_TRUE(e.c->isVisible());
    }
    EXPECT_EQ(page->statusLine, juce::Rectangle<int>(16, 10, 1068, 16));
    EXPECT_EQ(page->summaryLine, juce::Rectangle<int>(16, 186, 1068, 16));
    EXPECT_EQ(page->patternPanel, juce::Rectangle<int>(6, 182, 1088, 490));
}

// With a length of 5 the steps 0, 5, 10 up to 30 begin a cycle and may not be of type 1 or 2,
// while the accents follow every fourth step whatever the length is.
TEST_F(ArpPage, RandomizeKeepsTheFirstStepOfEveryCycleSoundingAndAccentsTheBeats)
{
    set(arp::at(arp::length), 5.0f);
    set(arp::at(arp::rate), 7.0f);
    set(arp::grooveTiming(3), 0.2f);
    page->patternName = "Kept";
    const std::set<float> types { 0, 1, 2, 3, 4, 5, 6, 7 }, ratchets { 1, 2, 3, 4 }, transposes { 0, 12, 7, -12, 5 };
    std::set<float> typesSeen, ratchetsSeen, transposesSeen, slidesSeen;
    int seed = 0;
    // The seed is captured by reference, so each turn of the loop below feeds its own seed to the
    // next click; a copy would give the same pattern forty times.
    page->makeRandom = [&seed] { return juce::Random(seed); };
    for (seed = 1; seed <= 40; ++seed) {
        click(*page->randomizeButton);
        for (int s = 0; s < 32; ++s) {
            const float type = value(arp::step(s, arp::type)), vel = value(arp::step(s, arp::velocity));
            if (s % 5 == 0) {
                EXPECT_TRUE(type != 1.0f && type != 2.0f) << seed << " " << s;
            }
            // The two velocity ranges overlap between 0.8 and 0.85, so the check is on the limits
            // of each kind of step and not on accents being louder than their neighbours.
            if (s % 4 == 0) {
                EXPECT_TRUE(vel >= 0.8f && vel <= 1.0f) << seed << " " << s;
            } else {
                EXPECT_TRUE(vel >= 0.35f && vel <= 0.85f) << seed << " " << s;
            }
            typesSeen.insert(type);
            ratchetsSeen.insert(value(arp::step(s, arp::ratchet)));
            transposesSeen.insert(value(arp::step(s, arp::transpose)));
            slidesSeen.insert(value(arp::step(s, arp::slide)));
        }
    }
    // Over 1280 steps every outcome shows up, and nothing else does.
    EXPECT_EQ(typesSeen, types);
    // Comparing whole sets works both ways: a missing outcome fails as much as an unexpected one,
    // such as a ratchet of 5.
    EXPECT_EQ(ratchetsSeen, ratchets);
    EXPECT_EQ(transposesSeen, transposes);
    EXPECT_EQ(slidesSeen, (std::set<float> { 0, 1 }));
    EXPECT_EQ(notices.strings.getLast(), "Randomized the arp pattern");
    // The settings made before the forty clicks, and the pattern's name, must come through them
    // all.
    EXPECT_EQ(value(arp::at(arp::length)), 5.0f);
    EXPECT_EQ(value(arp::at(arp::rate)), 7.0f);
    EXPECT_NEAR(value(arp::grooveTiming(3)), 0.2f, 1e-6f);
    EXPECT_EQ(page->patternName, "Kept");

    // The same seed gives the same pattern.
    std::vector<float> first;
    // The lambda still reads this variable, so both clicks below start from a fresh generator with
    // seed 7. Indices 18 to 177 are the 32 steps with 5 values each, 160 in all.
    seed = 7;
    click(*page->randomizeButton);
    for (int a = 18; a < 178; ++a)
        first.push_back(value(arp::at(a)));
    click(*page->randomizeButton);
    for (int a = 18; a < 178; ++a)
        EXPECT_EQ(value(arp::at(a)), first[static_cast<std::size_t>(a - 18)]) << a;
}

TEST_F(ArpPage, ClearRestoresTheStepsAndNothingElse)
{
    // The steps are scrambled first, otherwise Clear would be checked against values that might
    // already be the cleared ones.
    page->makeRandom = [] { return juce::Random(3); };
    click(*page->randomizeButton);
    set(arp::at(arp::length), 12.0f);
    set(arp::at(arp::mode), 4.0f);
    set(arp::at(arp::rate), 8.0f);
    set(arp::grooveVelocity(9), 1.7f);
    page->patternName = "Gone Soon";

    click(*page->clearButton);
    for (int s = 0; s < 32; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(value(arp::step(s, arp::type)), 0.0f);
        // A cleared pattern is not flat: steps 0, 4, 8 and so on get full velocity, the others
        // 0.75.
        EXPECT_EQ(value(arp::step(s, arp::velocity)), s % 4 == 0 ? 1.0f : 0.75f);
        EXPECT_EQ(value(arp::step(s, arp::ratchet)), 1.0f);
        EXPECT_EQ(value(arp::step(s, arp::slide)), 0.0f);
        EXPECT_EQ(value(arp::step(s, arp::transpose)), 0.0f);
    }
    EXPECT_EQ(notices.strings.getLast(), "Cleared the arp pattern");
    EXPECT_EQ(value(arp::at(arp::length)), 12.0f);
    EXPECT_EQ(value(arp::at(arp::mode)), 4.0f);
    EXPECT_EQ(value(arp::at(arp::rate)), 8.0f);
    EXPECT_NEAR(value(arp::grooveVelocity(9)), 1.7f, 1e-6f);
    // The summary shows that the pattern's name outlives Clear along with the length of 12.
    EXPECT_TRUE(page->summaryText().startsWith("Gone Soon   |   12 steps of "));
}

TEST_F(ArpPage, ButtonsWriteTheEditedPart)
{
    // Parts count from 0 here, so this is the sixth part; value() without a part argument reads
    // the first one.
    proc->editedPart.store(5);
    page->makeRandom = [] { return juce::Random(11); };
    const int before = changes();
    click(*page->randomizeButton);
    // 32 steps of 5 values make 160 changes, which leaves no room for a write to a setting or to
    // another part.
    EXPECT_EQ(changes() - before, 160);
    for (int s = 0; s < 32; ++s)
        EXPECT_EQ(value(arp::step(s, arp::ratchet)), 1.0f);  // part 1 untouched
    // One ratchet or type away from its cleared value is enough to show that the click reached
    // part 5.
    bool moved = false;
    for (int s = 0; s < 32; ++s)
        moved = moved || value(arp::step(s, arp::ratchet, 5)) != 1.0f || value(arp::step(s, arp::type, 5)) != 0.0f;
    EXPECT_TRUE(moved);
    click(*page->clearButton);
    for (int s = 0; s < 32; ++s)
        EXPECT_EQ(value(arp::step(s, arp::type, 5)), 0.0f);
}

TEST_F(ArpPage, TheStatusLineFollowsTheSwitchAndWhetherThePartPlays)
{
    proc->editedPart.store(2);
    EXPECT_EQ(page->statusText(), "Part 3  -  arp off");
    EXPECT_EQ(page->statusColour(), ui::Colours::textDim);

    set(arp::at(arp::on, 2), 1.0f);
    // Switched on with no key down, the text already says running, but the colour is the accent
    // and the page's running flag stays false, because no voice sounds.
    play(2);
    EXPECT_EQ(page->statusText(), "Part 3  -  arp running");
    EXPECT_EQ(page->statusColour(), ui::Colours::accent);
    page->tick();
    EXPECT_FALSE(page->running);

    // Part index 2 listens on MIDI channel 3, as channels count from 1.
    play(10, { 60, 64 }, {}, 3);
    ASSERT_GT(proc->multi.parts[2]->activeVoiceCount.load(), 0);
    page->tick();
    EXPECT_TRUE(page->running);
    EXPECT_EQ(page->statusColour(), ui::Colours::good);

    set(arp::at(arp::on, 2), 0.0f);
    // The two keys were never released, so the dim colour and the text come from the switch being
    // off, not from the part falling silent.
    play(2);
    EXPECT_EQ(page->statusText(), "Part 3  -  arp off");
    EXPECT_EQ(page->statusColour(), ui::Colours::textDim);

    // The summary: the pattern length, the rate's name and a groove match in use.
    set(arp::at(arp::length, 2), 8.0f);
    set(arp::at(arp::groove, 2), 9.0f);
    // No pattern has been named, so the summary starts with the step count; the non-zero groove
    // choice adds the last section.
    EXPECT_EQ(page->summaryText(), juce::String("8 steps of ") + arpRateNames()[static_cast<std::size_t>(value(arp::at(arp::rate, 2)))]
                                       + "   |   Groove Match active");
}

TEST_F(ArpPage, TheHighlightFollowsTheEnginesStepAndFadesWhenItStops)
{
    // The pointer looks straight into the editor's highlight values, so every read below sees what
    // the latest tick wrote.
    const float* h = page->stepEditor.highlight;
    set(arp::at(arp::on), 1.0f);
    play(1);  // on, no key: the step stays where it is

    // The first tick counts the step as fresh: lit for 20 ticks, then fading by 0.78 a tick.
    const int step = proc->multi.parts[0]->arp.arpStep.load();
    for (int t = 0; t < 20; ++t) {
        page->tick();
        ASSERT_EQ(h[step], 1.0f) << t;
    }
    float expected = 1.0f;
    int ticks = 0;
    // The limit of 40 ticks ends the loop if the light never reaches zero; the count check after
    // it then fails.
    while (h[step] > 0.0f && ticks < 40) {
        page->tick();
        expected *= 0.78f;
        ++ticks;
        // Levels under 0.01 snap to zero: 0.78^18 is about 0.0114 and still shows, 0.78^19 is
        // about 0.0089 and does not.
        EXPECT_NEAR(h[step], expected < 0.01f ? 0.0f : expected, 1e-5f);
    }
    EXPECT_EQ(ticks, 19);  // 0.78^19 is the first power below 0.01
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(h[i], 0.0f);

    // A held key moves the step on: the new step lights fully, the one before fades.
    int last = proc->multi.parts[0]->arp.arpStep.load();
    play(1, { 60 });
    page->tick();
    int moves = 0;
    // At 10 ms a block, 200 blocks give the arpeggiator up to two seconds to make three moves.
    for (int b = 0; b < 200 && moves < 3; ++b) {
        play(1);
        const int now = proc->multi.parts[0]->arp.arpStep.load();
        // Read before the tick, so that the step just left can be checked for exactly one fade
        // from whatever level it had.
        const float before = h[last];
        page->tick();
        if (now != last) {
            EXPECT_EQ(h[now], 1.0f);
            EXPECT_NEAR(h[last], before * 0.78f, 1e-6f);
            last = now;
            ++moves;
        }
    }
    EXPECT_EQ(moves, 3);
}

} // namespace
} // namespace orrery::test
