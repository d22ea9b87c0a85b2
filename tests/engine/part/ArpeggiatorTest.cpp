#include "engine/part/Arpeggiator.h"
#include "params/ParamLayout.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace orrery {
namespace {

// Indices into the arpeggiator's 242 values.
enum Setting : int {
    kOn, kMode, kRate, kOctaves, kGate, kSwing, kLatch, kLength, kHumanity, kLife, kStrum,
    kChord, kInversion, kVelMode, kGroove, kGrooveAmt, kRetrigger, kSpeed,
};
enum StepField : int { kType, kVelocity, kRatchet, kSlide, kTranspose };
constexpr int stepParam(int step, StepField field) { return 18 + 5 * step + field; }
constexpr int grooveTime(int step) { return 178 + step; }
constexpr int grooveVelocity(int step) { return 210 + step; }

enum Mode : int { up, down, upDown, downUp, upDownPlus, randomMode, asPlayed, chordMode, converge, diverge, thumb };
enum StepType : int { note, rest, tie, chordStep, octaveUp, octaveDown, fifth, randomStep };
enum Chord : int { off, fifthChord, octaveChord, major, minor, sus4, major7, minor7, add9, stacked4ths };

constexpr double kRate48k = 48000.0;
constexpr double kSixteenth = 6000.0;  // one 1/16 step at 120 BPM and 48 kHz
constexpr int kC4 = 60, kE4 = 64, kG4 = 67;

struct Played {
    std::int64_t sample;
    int note;
    float velocity;
    bool on;
    bool slide;
    bool operator==(const Played&) const = default;
};

struct Transport {
    bool playing = false;
    double startBeats = 0.0;
    double tempo = 120.0;
};

std::int64_t nearest(double samples)
{
    return static_cast<std::int64_t>(std::floor(samples + 0.5));
}

std::vector<Played> onsOf(const std::vector<Played>& events)
{
    std::vector<Played> ons;
    for (const Played& e : events)
        if (e.on)
            ons.push_back(e);
    return ons;
}

std::vector<float> defaultParams()
{
    std::vector<float> values;
    for (const ParamDef& def : ParamLayout::get().arpDefs)
        values.push_back(def.defaultValue);
    values[kOn] = 1.0f;
    return values;
}

class ArpTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }

    void fresh(double sampleRate = kRate48k)
    {
        rate = sampleRate;
        arp = std::make_unique<Arpeggiator>();
        arp->prepare(sampleRate);
    }

    void press(std::initializer_list<int> notes, float velocity = 0.7f)
    {
        for (int n : notes)
            arp->noteOn(params.data(), n, velocity);
    }
    void release(std::initializer_list<int> notes)
    {
        for (int n : notes)
            arp->noteOff(params.data(), n);
    }
    void setAllSteps(StepField field, float value)
    {
        for (int s = 0; s < 32; ++s)
            params[stepParam(s, field)] = value;
    }

    // Runs the clock over `total` samples in the blocks `nextBlock` hands out, the way a part
    // does (clock, then the due events), and returns every event at its absolute sample.
    std::vector<Played> run(std::int64_t total, const std::function<int()>& nextBlock, Transport transport = {})
    {
        std::vector<Played> played;
        ArpEvent out[kArpMaxPending];
        const double samplesPerBeat = rate * 60.0 / transport.tempo;
        for (std::int64_t done = 0; done < total;) {
            const int n = static_cast<int>(std::min<std::int64_t>(nextBlock(), total - done));
            const double position = transport.startBeats + static_cast<double>(done) / samplesPerBeat;
            arp->runClock(params.data(), transport.tempo, position, transport.playing, n);
            const int count = arp->takeDue(out, kArpMaxPending, n);
            for (int i = 0; i < count; ++i) {
                EXPECT_GE(out[i].offset, 0.0);
                EXPECT_LT(out[i].offset, n);
                EXPECT_EQ(out[i].offset, std::floor(out[i].offset));
                played.push_back({ done + static_cast<std::int64_t>(out[i].offset), out[i].note, out[i].velocity,
                                   out[i].on, out[i].slide });
            }
            done += n;
        }
        return played;
    }
    std::vector<Played> run(std::int64_t total, int block = 512, Transport transport = {})
    {
        return run(total, [block] { return block; }, transport);
    }

    double rate = kRate48k;
    std::vector<float> params = defaultParams();
    std::unique_ptr<Arpeggiator> arp;
};

// ---------------------------------------------------------------------------------------------
// Orderings

struct ModeCase {
    const char* name;
    int mode;
    int octaves;
    std::vector<int> pressed;
    std::vector<int> cycle;  // the notes of one full pass, in order
    int notesPerStep;
};

TEST_F(ArpTest, EveryModeAndOctaveRangePlaysItsOrderOnTheStepGrid)
{
    const ModeCase cases[] = {
        { "Up", up, 1, { kG4, kC4, kE4 }, { 60, 64, 67 }, 1 },
        { "Up, 2 octaves", up, 2, { kC4, kE4, kG4 }, { 60, 64, 67, 72, 76, 79 }, 1 },
        { "Up, 4 octaves", up, 4, { kC4 }, { 60, 72, 84, 96 }, 1 },
        { "Down", down, 1, { kC4, kE4, kG4 }, { 67, 64, 60 }, 1 },
        { "Down, 3 octaves", down, 3, { kC4, kG4 }, { 91, 84, 79, 72, 67, 60 }, 1 },
        { "Up-Down, 2 octaves: 6 + 4", upDown, 2, { kC4, kE4, kG4 }, { 60, 64, 67, 72, 76, 79, 76, 72, 67, 64 }, 1 },
        { "Up-Down, one note", upDown, 1, { kE4 }, { 64 }, 1 },
        { "Down-Up", downUp, 1, { kC4, kE4, kG4 }, { 67, 64, 60, 64 }, 1 },
        { "Up-Down+", upDownPlus, 1, { kC4, kE4, kG4 }, { 60, 64, 67, 67, 64, 60 }, 1 },
        { "As Played, 2 octaves", asPlayed, 2, { kG4, kC4, kE4 }, { 67, 60, 64, 79, 72, 76 }, 1 },
        { "Chord", chordMode, 2, { kG4, kC4, kE4 }, { 67, 60, 64 }, 3 },
        { "Converge, 2 octaves", converge, 2, { kC4, kE4, kG4 }, { 60, 79, 64, 76, 67, 72 }, 1 },
        { "Converge, odd count", converge, 1, { kC4, kE4, kG4 }, { 60, 67, 64 }, 1 },
        { "Diverge, 2 octaves", diverge, 2, { kC4, kE4, kG4 }, { 72, 67, 76, 64, 79, 60 }, 1 },
        { "Diverge, odd count", diverge, 1, { kC4, kE4, kG4 }, { 64, 60, 67 }, 1 },
        { "Thumb", thumb, 1, { kC4, kE4, kG4, 72 }, { 60, 64, 60, 67, 60, 72 }, 1 },
        { "Thumb, one note", thumb, 1, { kC4 }, { 60 }, 1 },
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        params = defaultParams();
        params[kMode] = static_cast<float>(c.mode);
        params[kOctaves] = static_cast<float>(c.octaves);
        for (int n : c.pressed)
            press({ n });

        const int stepsPerCycle = static_cast<int>(c.cycle.size()) / c.notesPerStep;
        const int steps = std::max(2 * stepsPerCycle, 4);
        const auto ons = onsOf(run(static_cast<std::int64_t>(steps * kSixteenth)));
        ASSERT_EQ(ons.size(), static_cast<std::size_t>(steps * c.notesPerStep));
        for (std::size_t j = 0; j < ons.size(); ++j) {
            EXPECT_EQ(ons[j].note, c.cycle[j % c.cycle.size()]) << "event " << j;
            EXPECT_EQ(ons[j].sample, nearest(static_cast<double>(j / c.notesPerStep) * kSixteenth)) << "event " << j;
        }
    }
}

TEST_F(ArpTest, RandomModePicksFromTheSequenceWithTheSeededGenerator)
{
    // The generator the arpeggiator is seeded with: xorshift32 (13, 17, 5) from 0xA5A5A5; each
    // step draws once for its timing, then once for the index.
    std::uint32_t state = 0xA5A5A5u;
    const auto draw = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    const int sequence[] = { 60, 64, 67, 72, 76, 79 };

    params[kMode] = randomMode;
    params[kOctaves] = 2;
    press({ kG4, kE4, kC4 });
    const auto ons = onsOf(run(static_cast<std::int64_t>(32 * kSixteenth)));
    ASSERT_EQ(ons.size(), 32u);
    std::map<int, int> seen;
    for (std::size_t j = 0; j < ons.size(); ++j) {
        draw();
        EXPECT_EQ(ons[j].note, sequence[static_cast<int>(draw() * 6.0f)]) << "step " << j;
        ++seen[ons[j].note];
    }
    EXPECT_GE(seen.size(), 4u);

    // Another arpeggiator from construction repeats it exactly.
    const auto first = ons;
    fresh();
    press({ kG4, kE4, kC4 });
    EXPECT_EQ(onsOf(run(static_cast<std::int64_t>(32 * kSixteenth))), first);
}

// ---------------------------------------------------------------------------------------------
// Clock

TEST_F(ArpTest, HostPlayingLocksStepsToThePosition)
{
    // Length 4 with step 3 (index 2) a rest: the rest falls on every beat's third 1/16, wherever
    // the host starts, so the pattern is tied to the bar and not to the first call.
    params[kLength] = 4;
    params[stepParam(2, kType)] = rest;
    press({ kC4, kE4, kG4 });

    struct Start {
        double beats;
        std::int64_t firstOn;  // where the first note must land
    };
    const Start starts[] = { { 0.0, 0 }, { 0.1, 3600 }, { 1.3, 4800 + 6000 }, { -0.6, 2400 + 6000 } };
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> blockSize(1, 700);
    const std::function<int()> blockers[] = { [] { return 48000; }, [] { return 512; },
                                              [&] { return blockSize(rng); } };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.beats);
        std::vector<Played> reference;
        for (const auto& blocks : blockers) {
            fresh();
            press({ kC4, kE4, kG4 });
            const auto events = run(48000, blocks, { .playing = true, .startBeats = start.beats });
            const auto ons = onsOf(events);
            ASSERT_FALSE(ons.empty());
            EXPECT_EQ(ons.front().sample, start.firstOn);
            // Every note-on sits on a 1/16 of the host's timeline whose step is not the rest.
            for (const Played& on : ons) {
                const double beat = start.beats + static_cast<double>(on.sample) / 24000.0;
                const auto k = static_cast<std::int64_t>(std::llround(beat / 0.25));
                EXPECT_NEAR(beat, static_cast<double>(k) * 0.25, 1e-9);
                EXPECT_NE(((k % 4) + 4) % 4, 2) << "note on the rest step at sample " << on.sample;
            }
            // Up over C E G: the rest does not move the cursor.
            const int upwards[] = { kC4, kE4, kG4 };
            for (std::size_t j = 0; j < ons.size(); ++j)
                EXPECT_EQ(ons[j].note, upwards[j % 3]);
            if (reference.empty())
                reference = events;
            else
                EXPECT_EQ(events, reference);
        }
    }
}

TEST_F(ArpTest, HostStepIsNotFiredTwiceWhenThePositionRepeats)
{
    press({ kC4 });
    ArpEvent out[kArpMaxPending];
    const auto onsAt = [&](int count) {
        std::vector<double> offsets;
        for (int i = 0; i < count; ++i)
            if (out[i].on)
                offsets.push_back(out[i].offset);
        return offsets;
    };
    // The first call runs one sample past the second step; the host then reports the second
    // step's position again, as a host whose position is rounded may.
    arp->runClock(params.data(), 120.0, 0.0, true, 6001);
    EXPECT_EQ(onsAt(arp->takeDue(out, kArpMaxPending, 6001)), (std::vector<double> { 0.0, 6000.0 }));
    arp->runClock(params.data(), 120.0, 0.25, true, 6001);
    EXPECT_EQ(onsAt(arp->takeDue(out, kArpMaxPending, 6001)), (std::vector<double> { 6000.0 }));
    // After a stop the host may start on the same step again.
    arp->runClock(params.data(), 120.0, 0.5, false, 1);
    arp->takeDue(out, kArpMaxPending, 1);
    arp->runClock(params.data(), 120.0, 0.5, true, 100);
    EXPECT_EQ(onsAt(arp->takeDue(out, kArpMaxPending, 100)), (std::vector<double> { 0.0 }));
}

TEST_F(ArpTest, FreeRunningEventsDoNotDependOnTheBlockSizes)
{
    // Fractional step lengths (44.1 kHz), humanize, swing, groove, strum, chords, ratchets,
    // ties, dynamics: everything that moves an event off the grid.
    params[kLength] = 8;
    params[kHumanity] = 0.7f;
    params[kSwing] = 0.3f;
    params[kGroove] = 8;  // Drunk
    params[kGrooveAmt] = 0.8f;
    params[kStrum] = 12.0f;
    params[kChord] = major;
    params[kGate] = 0.9f;
    params[kLife] = 0.5f;
    params[kMode] = upDown;
    params[stepParam(1, kRatchet)] = 3;
    params[stepParam(3, kType)] = tie;
    params[stepParam(5, kSlide)] = 1;

    for (const bool playing : { false, true }) {
        SCOPED_TRACE(playing ? "host playing" : "free-running");
        const Transport transport { .playing = playing, .startBeats = 0.37, .tempo = 131.0 };
        const auto render = [&](const std::function<int()>& blocks) {
            fresh(44100.0);
            press({ kC4, kE4, kG4 });
            return run(88200, blocks, transport);
        };
        const auto whole = render([] { return 88200; });
        ASSERT_GT(onsOf(whole).size(), 40u);
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> size(1, 512);
        EXPECT_EQ(render([&] { return size(rng); }), whole);
        EXPECT_EQ(render([] { return 1; }), whole);
    }
}

struct RateCase {
    int rate;
    int speed;
    double samplesPerStep;
};

TEST_F(ArpTest, RateAndSpeedSetTheStepLength)
{
    const RateCase cases[] = {
        { 4, 1, 24000.0 },            // 1/4
        { 2, 1, 32000.0 },            // 1/2T
        { 10, 0, 12000.0 },           // 1/16 at half speed
        { 10, 2, 3000.0 },            // 1/16 at double speed
        { 13, 1, 2000.0 },            // 1/32T
        { 15, 1, 6000.0 },            // beyond the list: a 1/16
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.rate * 10 + c.speed);
        fresh();
        params[kRate] = static_cast<float>(c.rate);
        params[kSpeed] = static_cast<float>(c.speed);
        press({ kC4 });
        const auto ons = onsOf(run(nearest(3.5 * c.samplesPerStep)));
        ASSERT_EQ(ons.size(), 4u);
        for (std::size_t j = 0; j < ons.size(); ++j)
            EXPECT_EQ(ons[j].sample, nearest(static_cast<double>(j) * c.samplesPerStep));
    }
}

TEST_F(ArpTest, RetriggerRestartsThePatternOnAFreshPress)
{
    // Step 1 is accented (velocity 1), steps 2 to 4 are not: the velocity shows the step.
    params[kLength] = 4;
    for (const bool retrigger : { true, false }) {
        SCOPED_TRACE(retrigger);
        fresh();
        params[kRetrigger] = retrigger ? 1.0f : 0.0f;
        press({ kC4 });
        run(12000);  // steps 0 and 1
        release({ kC4 });
        run(1000);
        press({ kE4 });
        const auto ons = onsOf(run(100));
        ASSERT_EQ(ons.size(), 1u);
        EXPECT_EQ(arp->arpStep.load(), retrigger ? 0 : 2);
        EXPECT_FLOAT_EQ(ons[0].velocity, retrigger ? 1.0f : 0.75f);
    }
}

TEST_F(ArpTest, HostileValuesKeepTheClockSane)
{
    press({ kC4 });
    // A non-finite tempo counts as 120 BPM.
    auto ons = onsOf(run(13000, 512, { .playing = false, .tempo = std::numeric_limits<double>::quiet_NaN() }));
    ASSERT_EQ(ons.size(), 3u);
    EXPECT_EQ(ons[2].sample, 12000);

    // A tempo below 20 BPM runs at 20: 36000 samples per 1/16.
    fresh();
    press({ kC4 });
    ons = onsOf(run(72001, 512, { .playing = false, .tempo = 5.0 }));
    ASSERT_EQ(ons.size(), 3u);
    EXPECT_EQ(ons[2].sample, 72000);

    // A non-finite position while playing falls back to the free-running clock.
    fresh();
    press({ kC4 });
    ons = onsOf(run(13000, 512, { .playing = true, .startBeats = std::numeric_limits<double>::infinity() }));
    EXPECT_EQ(ons.size(), 3u);

    // Settings that are not numbers read as their lowest values; nothing not a number comes out.
    fresh();
    press({ kC4 });
    std::fill(params.begin(), params.end(), std::numeric_limits<float>::quiet_NaN());
    const auto events = run(13000);
    EXPECT_FALSE(events.empty());
    for (const Played& e : events) {
        EXPECT_GE(e.velocity, 0.02f);
        EXPECT_LE(e.velocity, 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Held notes

TEST_F(ArpTest, HeldNotesAreLimitedAndOutOfRangeNotesAreSkipped)
{
    // A 33rd note is ignored.
    for (int n = 40; n <= 72; ++n)
        press({ n });
    EXPECT_EQ(arp->heldCount(), 32);
    auto ons = onsOf(run(static_cast<std::int64_t>(33 * kSixteenth)));
    ASSERT_EQ(ons.size(), 33u);
    for (int j = 0; j < 33; ++j)
        EXPECT_EQ(ons[static_cast<std::size_t>(j)].note, 40 + j % 32);

    // Notes outside 0..127 (octave, transpose, chord) play nothing, the step still passes.
    struct RangeCase {
        const char* name;
        std::vector<int> held;
        int octaves;
        int chord;
        int transpose;
        std::vector<std::vector<int>> steps;  // notes of steps 0, 1, 2, 3
    };
    const RangeCase cases[] = {
        { "octave", { 120 }, 2, off, 0, { { 120 }, {}, { 120 }, {} } },
        { "transpose", { 100, 120 }, 1, off, 12, { { 112 }, {}, { 112 }, {} } },
        { "downward transpose", { 5, 40 }, 1, off, -12, { {}, { 28 }, {}, { 28 } } },
        { "chord", { 120 }, 1, major7, 0, { { 120, 124, 127 }, { 120, 124, 127 }, { 120, 124, 127 }, { 120, 124, 127 } } },
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        params = defaultParams();
        params[kOctaves] = static_cast<float>(c.octaves);
        params[kChord] = static_cast<float>(c.chord);
        setAllSteps(kTranspose, static_cast<float>(c.transpose));
        for (int n : c.held)
            press({ n });
        std::vector<std::vector<int>> steps(4);
        for (const Played& on : onsOf(run(static_cast<std::int64_t>(4 * kSixteenth))))
            steps[static_cast<std::size_t>(on.sample / 6000)].push_back(on.note);
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(ArpTest, LatchKeepsReleasedNotesUntilTheNextPress)
{
    params[kLatch] = 1;
    press({ kC4, kE4 });
    release({ kC4, kE4 });
    EXPECT_EQ(arp->heldCount(), 2);
    auto ons = onsOf(run(static_cast<std::int64_t>(4 * kSixteenth)));
    ASSERT_EQ(ons.size(), 4u);
    EXPECT_EQ(ons[3].note, kE4);

    // The next press replaces the latched notes; keys pressed together build a new chord.
    press({ 62 });
    press({ 69 });
    release({ 62, 69 });
    EXPECT_EQ(arp->heldCount(), 2);
    ons = onsOf(run(static_cast<std::int64_t>(4 * kSixteenth)));
    ASSERT_EQ(ons.size(), 4u);
    for (std::size_t j = 0; j < ons.size(); ++j)
        EXPECT_EQ(ons[j].note, j % 2 == 0 ? 62 : 69);

    // Switching Latch off lets go of notes that only the latch was holding.
    params[kLatch] = 0;
    const auto afterwards = run(static_cast<std::int64_t>(4 * kSixteenth));
    EXPECT_EQ(arp->heldCount(), 0);
    EXPECT_TRUE(onsOf(afterwards).empty());
}

TEST_F(ArpTest, ReleasingANoteWithoutLatchTakesItOutOfTheSequence)
{
    press({ kC4, kE4, kG4 });
    run(static_cast<std::int64_t>(kSixteenth));  // C4
    release({ kE4 });
    const auto ons = onsOf(run(static_cast<std::int64_t>(3 * kSixteenth)));
    ASSERT_EQ(ons.size(), 3u);
    // The cursor stays at 1, now on G4.
    EXPECT_EQ(ons[0].note, kG4);
    EXPECT_EQ(ons[1].note, kC4);
    EXPECT_EQ(ons[2].note, kG4);

    release({ kC4, kG4 });
    EXPECT_EQ(arp->heldCount(), 0);
    EXPECT_TRUE(onsOf(run(static_cast<std::int64_t>(2 * kSixteenth))).empty());
}

TEST_F(ArpTest, ClearHeldDropsPendingNoteOnsAndKeepsNoteOffs)
{
    params[stepParam(0, kRatchet)] = 4;
    press({ kC4, kE4 });
    const auto first = run(1);  // the first ratchet's note-on; three more and four note-offs wait
    ASSERT_EQ(onsOf(first).size(), 1u);
    EXPECT_EQ(arp->pendingCount(), 7);

    arp->clearHeld();
    EXPECT_EQ(arp->heldCount(), 0);
    EXPECT_EQ(arp->pendingCount(), 4);
    const auto rest = run(static_cast<std::int64_t>(4 * kSixteenth));
    ASSERT_EQ(rest.size(), 4u);
    for (std::size_t j = 0; j < rest.size(); ++j) {
        EXPECT_FALSE(rest[j].on);
        EXPECT_EQ(rest[j].note, kC4);
        EXPECT_EQ(rest[j].sample, 1199 + 1500 * static_cast<std::int64_t>(j));  // one sample already ran
    }
}

// ---------------------------------------------------------------------------------------------
// Steps

TEST_F(ArpTest, TieLengthensThePreviousStepAtAnyBlockSize)
{
    struct TieCase {
        int ties;
        std::vector<Played> expected;  // the first events
    };
    const TieCase cases[] = {
        { 0, { { 0, 60, 1.0f, true, false }, { 4800, 60, 1.0f, false, false }, { 6000, 64, 0.75f, true, false } } },
        { 1, { { 0, 60, 1.0f, true, false }, { 10800, 60, 1.0f, false, false }, { 12000, 64, 0.75f, true, false } } },
        { 2, { { 0, 60, 1.0f, true, false }, { 16800, 60, 1.0f, false, false }, { 18000, 64, 0.75f, true, false } } },
    };
    for (const TieCase& c : cases) {
        for (const int block : { 64, 480000 }) {
            SCOPED_TRACE(c.ties * 1000000 + block);
            fresh();
            params = defaultParams();
            params[kLength] = 8;
            for (int s = 1; s <= c.ties; ++s)
                params[stepParam(s, kType)] = tie;
            press({ kC4, kE4, kG4 });
            const auto events = run(static_cast<std::int64_t>(3.5 * kSixteenth), block);
            ASSERT_GE(events.size(), c.expected.size());
            EXPECT_EQ(std::vector<Played>(events.begin(), events.begin() + static_cast<long>(c.expected.size())),
                      c.expected);
        }
    }
}

TEST_F(ArpTest, RatchetsSplitTheStepWithGateAndAMinimumLength)
{
    struct RatchetCase {
        int rate;
        int ratchets;
        float gate;
        double samplesPerStep;
        double length;
    };
    const RatchetCase cases[] = {
        { 10, 4, 0.8f, 6000.0, 1200.0 },  // 1/16: four notes of 0.8 of a quarter step
        { 14, 8, 0.05f, 1500.0, 96.0 },   // 1/64: 9.4 samples would be shorter than 2 ms
        { 10, 3, 0.5f, 6000.0, 1000.0 },
    };
    for (const RatchetCase& c : cases) {
        SCOPED_TRACE(c.ratchets);
        fresh();
        params = defaultParams();
        params[kRate] = static_cast<float>(c.rate);
        params[kGate] = c.gate;
        params[stepParam(0, kRatchet)] = static_cast<float>(c.ratchets);
        params[stepParam(0, kSlide)] = 1;
        press({ kC4 });
        std::vector<Played> step;
        for (const Played& e : run(nearest(2.0 * c.samplesPerStep)))
            if (e.sample < nearest(c.samplesPerStep))
                step.push_back(e);
        const auto ons = onsOf(step);
        ASSERT_EQ(ons.size(), static_cast<std::size_t>(c.ratchets));
        ASSERT_EQ(step.size(), 2u * static_cast<std::size_t>(c.ratchets));
        for (int i = 0; i < c.ratchets; ++i) {
            const double at = i * c.samplesPerStep / c.ratchets;
            const Played& on = ons[static_cast<std::size_t>(i)];
            EXPECT_EQ(on.sample, nearest(at));
            EXPECT_FLOAT_EQ(on.velocity, i == 0 ? 1.0f : 0.85f);
            EXPECT_EQ(on.slide, i == 0);
            const auto noteOff = std::find_if(step.begin(), step.end(), [&](const Played& e) {
                return !e.on && e.sample == nearest(at + c.length);
            });
            EXPECT_NE(noteOff, step.end()) << "ratchet " << i;
        }
    }
}

TEST_F(ArpTest, ChordsAndInversionsStackOnEachNote)
{
    struct ChordCase {
        int chord;
        int inversion;
        std::vector<int> notes;  // on C4, in the order they are strummed
    };
    const ChordCase cases[] = {
        { major, 1, { 64, 67, 72 } },
        { major, 0, { 60, 64, 67 } },
        { major, -1, { 55, 60, 64 } },
        { major, 2, { 67, 72, 76 } },
        { off, 2, { 84 } },
        { fifthChord, 1, { 67, 72 } },
        { minor7, -2, { 55, 58, 60, 63 } },
        { stacked4ths, 3, { 75, 72, 77, 82 } },
    };
    params[kStrum] = 10.0f;  // 480 samples between the notes of a step
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.chord * 10 + c.inversion);
        fresh();
        params[kChord] = static_cast<float>(c.chord);
        params[kInversion] = static_cast<float>(c.inversion);
        press({ kC4 });
        const auto ons = onsOf(run(static_cast<std::int64_t>(kSixteenth)));
        ASSERT_EQ(ons.size(), c.notes.size());
        for (std::size_t j = 0; j < ons.size(); ++j) {
            EXPECT_EQ(ons[j].note, c.notes[j]);
            EXPECT_EQ(ons[j].sample, 480 * static_cast<std::int64_t>(j));
        }
    }
}

TEST_F(ArpTest, StepTypesChangeTheNotesOfAStep)
{
    params[kLength] = 6;
    const int types[] = { note, octaveUp, octaveDown, fifth, chordStep, rest };
    for (int s = 0; s < 6; ++s)
        params[stepParam(s, kType)] = static_cast<float>(types[s]);
    params[stepParam(0, kTranspose)] = 2;
    press({ kE4, kC4 });
    std::vector<std::vector<int>> steps(6);
    for (const Played& on : onsOf(run(static_cast<std::int64_t>(6 * kSixteenth))))
        steps[static_cast<std::size_t>(on.sample / 6000)].push_back(on.note);
    const std::vector<std::vector<int>> expected { { 62 }, { 76 }, { 48 }, { 71 }, { 64, 60 }, {} };
    EXPECT_EQ(steps, expected);
}

// ---------------------------------------------------------------------------------------------
// Timing and velocity

TEST_F(ArpTest, SwingAndGroovesDelayTheirSteps)
{
    struct GrooveCase {
        const char* name;
        int groove;
        float amount;
        float swing;
        double delay[4];  // fractions of a step, steps 0..3
    };
    const double drunk[4] = { 0.075, 0.15 * (0.5 + 0.5 * std::sin(2.3)), 0.15 * (0.5 + 0.5 * std::sin(4.6)),
                              0.15 * (0.5 + 0.5 * std::sin(6.9)) };
    const GrooveCase cases[] = {
        { "swing", 0, 1.0f, 0.5f, { 0, 0.33, 0, 0.33 } },
        { "Swing 54%", 1, 1.0f, 0.0f, { 0, 0.08, 0, 0.08 } },
        { "Classic 66% at half", 4, 0.5f, 0.0f, { 0, 0.16, 0, 0.16 } },
        { "Shuffle 8ths", 5, 1.0f, 0.0f, { 0, 0, 0.33, 0 } },
        { "Laid Back", 6, 1.0f, 0.0f, { 0.06, 0.16, 0.06, 0.16 } },
        { "Push", 7, 1.0f, 0.0f, { 0.05, 0, 0.05, 0 } },
        { "Drunk", 8, 1.0f, 0.0f, { drunk[0], drunk[1], drunk[2], drunk[3] } },
        { "Groove Match", 9, 1.0f, 0.0f, { 0.1, 0, 0.3, 0 } },
        { "Laid Back and swing", 6, 1.0f, 0.25f, { 0.06, 0.16 + 0.165, 0.06, 0.16 + 0.165 } },
    };
    for (const GrooveCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        params = defaultParams();
        params[kLength] = 4;
        params[kGroove] = static_cast<float>(c.groove);
        params[kGrooveAmt] = c.amount;
        params[kSwing] = c.swing;
        const float grooveT[4] = { 0.1f, -0.2f, 0.3f, 0.0f };  // early is never played early
        for (int s = 0; s < 4; ++s)
            params[grooveTime(s)] = grooveT[s];
        press({ kC4 });
        const auto ons = onsOf(run(static_cast<std::int64_t>(4 * kSixteenth)));
        ASSERT_EQ(ons.size(), 4u);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(ons[static_cast<std::size_t>(s)].sample, nearest((s + c.delay[s]) * kSixteenth)) << "step " << s;
    }
}

TEST_F(ArpTest, HumanityNeverMovesAStepEarlier)
{
    params[kHumanity] = 1.0f;
    params[kLength] = 32;
    press({ kC4, kE4 });
    const auto ons = onsOf(run(static_cast<std::int64_t>(64 * kSixteenth)));
    ASSERT_EQ(ons.size(), 64u);
    std::int64_t latest = 0;
    bool moved = false;
    for (std::size_t j = 0; j < ons.size(); ++j) {
        const auto grid = static_cast<std::int64_t>(j) * 6000;
        EXPECT_GE(ons[j].sample, grid);
        EXPECT_LE(ons[j].sample, grid + 720);  // 0.12 of a step
        latest = std::max(latest, ons[j].sample - grid);
        moved = moved || ons[j].sample != grid;
    }
    EXPECT_TRUE(moved);
    EXPECT_GT(latest, 360);
}

TEST_F(ArpTest, VelocityFollowsItsMode)
{
    struct VelocityCase {
        const char* name;
        int mode;
        int groove;
        float grooveV0;
        float grooveV1;
        float expected[2];  // steps 0 and 1 (pattern velocities 1 and 0.75)
    };
    const VelocityCase cases[] = {
        { "Pattern", 0, 0, 1.0f, 1.0f, { 1.0f, 0.75f } },
        { "As Played", 1, 0, 1.0f, 1.0f, { 0.6f, 0.6f } },
        { "Fixed", 2, 0, 1.0f, 1.0f, { 0.8f, 0.8f } },
        { "Groove Match", 0, 9, 0.5f, 2.0f, { 0.5f, 1.0f } },
        { "below the floor", 0, 9, 0.0f, 1.0f, { 0.02f, 0.75f } },
    };
    for (const VelocityCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        params = defaultParams();
        params[kVelMode] = static_cast<float>(c.mode);
        params[kGroove] = static_cast<float>(c.groove);
        params[grooveVelocity(0)] = c.grooveV0;
        params[grooveVelocity(1)] = c.grooveV1;
        press({ kC4 }, 0.6f);
        const auto ons = onsOf(run(static_cast<std::int64_t>(2 * kSixteenth)));
        ASSERT_EQ(ons.size(), 2u);
        EXPECT_FLOAT_EQ(ons[0].velocity, c.expected[0]);
        EXPECT_FLOAT_EQ(ons[1].velocity, c.expected[1]);
    }

    // Dynamics spread the velocity by up to 0.35 either way, within 0.02..1.
    fresh();
    params = defaultParams();
    params[kLife] = 1.0f;
    params[kVelMode] = 2;  // fixed 0.8
    press({ kC4 });
    float lowest = 1.0f, highest = 0.0f;
    for (const Played& on : onsOf(run(static_cast<std::int64_t>(64 * kSixteenth)))) {
        EXPECT_GE(on.velocity, 0.45f - 1e-6f);
        EXPECT_LE(on.velocity, 1.0f);
        lowest = std::min(lowest, on.velocity);
        highest = std::max(highest, on.velocity);
    }
    EXPECT_LT(lowest, 0.6f);
    EXPECT_EQ(highest, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Capacity and real-time safety

TEST_F(ArpTest, PendingOverflowNeverLeavesANoteWithoutItsNoteOff)
{
    // 32 notes x 4 chord notes x 8 ratchets would be 2048 events in one step.
    params[kMode] = chordMode;
    params[kChord] = stacked4ths;
    params[stepParam(0, kRatchet)] = 8;
    params[kLength] = 1;
    for (int n = 30; n < 62; ++n)
        press({ n });
    arp->runClock(params.data(), 120.0, 0.0, false, 1);
    EXPECT_EQ(arp->pendingCount(), kArpMaxPending);
    std::map<int, int> sounding;
    ArpEvent out[16];
    ASSERT_EQ(arp->takeDue(out, 1, 1), 1);
    sounding[out[0].note] += 1;
    // One free place is not room for a note: the next step must not schedule a note-on alone.
    arp->runClock(params.data(), 120.0, 1.0 / 24000.0, false, 6000);
    EXPECT_LE(arp->pendingCount(), kArpMaxPending);

    // A part with little room takes them a few at a time; late ones play at the next call's start.
    for (int call = 0; call < 400 && arp->pendingCount() > 0; ++call) {
        const int count = arp->takeDue(out, 16, 64);
        EXPECT_LE(count, 16);
        for (int i = 0; i < count; ++i) {
            EXPECT_GE(out[i].offset, 0.0);
            EXPECT_LT(out[i].offset, 64.0);
            sounding[out[i].note] += out[i].on ? 1 : -1;
        }
    }
    EXPECT_EQ(arp->pendingCount(), 0);
    for (const auto& [note, balance] : sounding)
        EXPECT_EQ(balance, 0) << "note " << note;
}

TEST_F(ArpTest, DueEventsAreSortedWithNoteOffsFirst)
{
    ArpEvent out[kArpMaxPending];
    const auto expectEvents = [&](int count, std::vector<std::pair<double, bool>> expected) {
        ASSERT_EQ(count, static_cast<int>(expected.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(out[i].offset, expected[static_cast<std::size_t>(i)].first) << i;
            EXPECT_EQ(out[i].on, expected[static_cast<std::size_t>(i)].second) << i;
        }
    };
    // Ratchets with a long gate overlap: the second note-on comes before the first note-off.
    params[kGate] = 1.5f;
    params[stepParam(0, kRatchet)] = 2;
    press({ kC4 });
    arp->runClock(params.data(), 120.0, 0.0, false, 6000);
    expectEvents(arp->takeDue(out, kArpMaxPending, 6000), { { 0, true }, { 3000, true }, { 4500, false } });

    // A strummed ratchet: the third note of the first ratchet starts where the first note of
    // the second ratchet ends (3150), and was scheduled before that note-off.
    fresh();
    params = defaultParams();
    params[kChord] = major;
    params[kGate] = 0.05f;
    params[kStrum] = 32.8125f;  // 1575 samples
    params[stepParam(0, kRatchet)] = 2;
    press({ kC4 });
    arp->runClock(params.data(), 120.0, 0.0, false, 3200);
    expectEvents(arp->takeDue(out, kArpMaxPending, 3200), { { 0, true }, { 150, false }, { 1575, true }, { 1725, false },
                                                            { 3000, true }, { 3150, false }, { 3150, true } });
    EXPECT_EQ(out[5].note, kC4);
    EXPECT_EQ(out[6].note, kG4);

    // Gate 1 at a whole-sample step: each note-off meets the next note-on of the same note.
    fresh();
    params = defaultParams();
    params[kGate] = 1.0f;
    press({ kC4 });
    arp->runClock(params.data(), 120.0, 0.0, false, 12001);
    expectEvents(arp->takeDue(out, kArpMaxPending, 12001),
                 { { 0, true }, { 6000, false }, { 6000, true }, { 12000, false }, { 12000, true } });

    // Events late for lack of room all play at the next call's start, in their own order.
    fresh();
    press({ kC4 });
    arp->runClock(params.data(), 120.0, 0.0, false, 12001);
    expectEvents(arp->takeDue(out, 1, 12001), { { 0, true } });
    expectEvents(arp->takeDue(out, kArpMaxPending, 64),
                 { { 0, false }, { 0, true }, { 0, false }, { 0, true } });
}

TEST_F(ArpTest, NothingAllocatesOnTheAudioPath)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    params[kChord] = major;
    params[kHumanity] = 0.5f;
    params[kStrum] = 5.0f;
    params[stepParam(2, kRatchet)] = 4;
    ArpEvent out[kArpMaxPending];
    test::AllocScope scope;
    for (int n = 40; n < 80; ++n)
        arp->noteOn(params.data(), n, 0.5f);
    for (int call = 0; call < 200; ++call) {
        arp->runClock(params.data(), 120.0, call * 0.01, call % 50 < 25, 512);
        arp->takeDue(out, kArpMaxPending, 512);
        if (call % 40 == 39)
            arp->noteOff(params.data(), 40 + call / 40);
    }
    arp->clearHeld();
    arp->takeDue(out, kArpMaxPending, 512);
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace orrery
