/*
 * Tests the audio and MIDI capture alone, inside the engine, and in where it puts its captures
 * folder. Audio and MIDI go in through pushAudio and pushMidi, wait in FIFOs, and reach the stereo
 * history rings and the MIDI history when drain runs, so a test must drain before it looks at the
 * history. MIDI times and audio share one sample count that restarts at prepare. The engine tests
 * drive the same route through processBlock and a part's callback, while the folder tests work on
 * a temporary directory tree.
 */
#include "engine/audio/FlowCapture.h"

#include "dsp/Fnv1a.h"
#include "engine/multi/Multi.h"
#include "engine/library/UserFolders.h"
#include "fx/FxRegistry.h"
#include "params/ParamIndex.h"
#include "tests/engine/EngineTestKit.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace orrery {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 480;

// Feeds a capture with a counting signal (left = n, right = -n for the n-th sample since
// prepare), draining as the message thread would so the FIFO never overflows.
class Capture : public ::testing::Test {
protected:
    // Every test in this fixture starts from an empty capture at 48 kHz, so sample numbers and the
    // counter both begin at 0.
    void SetUp() override
    {
        capture = std::make_unique<FlowCapture>();
        capture->prepare(kRate);
    }

    // Pushes blocks of 480 samples and a shorter last one if needed, continuing the signal from
    // earlier calls through counter. With the default drainEvery a drain follows each 100 blocks
    // (48000 samples); a huge value leaves only the drain at the end, which lets a test fill the
    // FIFO.
    void play(std::int64_t samples, std::int64_t drainEvery = 48000)
    {
        std::vector<float> left(kBlock), right(kBlock);
        std::int64_t sinceDrain = 0;
        for (std::int64_t done = 0; done < samples;) {
            const int n = static_cast<int>(std::min<std::int64_t>(kBlock, samples - done));
            for (int i = 0; i < n; ++i) {
                // A float holds whole numbers exactly up to 2^24 (16777216). The longest run here
                // ends at 9600000, so each sample still identifies its own position and can be
                // compared with ==.
                left[static_cast<std::size_t>(i)] = static_cast<float>(counter + i);
                right[static_cast<std::size_t>(i)] = -static_cast<float>(counter + i);
            }
            capture->pushAudio(left.data(), right.data(), n);
            counter += n;
            done += n;
            sinceDrain += n;
            if (sinceDrain >= drainEvery) {
                capture->drain();
                sinceDrain = 0;
            }
        }
        capture->drain();
    }

    // Sample k (since prepare) as the editor reads it from the rings.
    float historyAt(std::int64_t k, bool right = false) const
    {
        // The ring is indexed by the sample number modulo its length: with 5760000 slots, sample
        // 5760001 sits in slot 1. This needs a prepared capture, since a ring length of 0 would
        // divide by zero, and a k recent enough not to have been overwritten. After drops, k
        // counts the samples that reached the rings, not those pushed.
        const std::int64_t pos = k % capture->ringLength();
        return (right ? capture->historyRight : capture->historyLeft)[static_cast<std::size_t>(pos)];
    }

    // Goes through the raw-byte overload, so a test can send sequences of any shape, such as four
    // bytes. The list must fit the eight-byte buffer.
    void pushBytes(std::initializer_list<int> bytes, int offset)
    {
        std::uint8_t data[8] {};
        int n = 0;
        for (int b : bytes)
            data[n++] = static_cast<std::uint8_t>(b);
        capture->pushMidi(data, n, offset);
    }

    std::unique_ptr<FlowCapture> capture;
    // Value of the next sample to push. It must go back to 0 whenever a test prepares the capture
    // again.
    std::int64_t counter = 0;
};

TEST(CaptureUnprepared, CapturesNothingBeforePrepare)
{
    FlowCapture capture;
    const float block[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    capture.pushAudio(block, block, 4);
    capture.pushMidi(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    capture.drain();
    EXPECT_EQ(capture.historyWritten, 0);
    EXPECT_TRUE(capture.midiHistory.empty());
    EXPECT_EQ(capture.ringLength(), 0);
}

TEST_F(Capture, RingsKeepTheLastTwoMinutes)
{
    // 120 seconds at 48000 samples per second.
    EXPECT_EQ(capture->ringLength(), 5760000);

    play(10 * 48000);
    // Ten seconds after preparation a capture holds exactly those ten seconds.
    EXPECT_EQ(capture->historyWritten, 480000);
    EXPECT_EQ(historyAt(0), 0.0f);
    EXPECT_EQ(historyAt(479999, true), -479999.0f);

    // Brings the total to 200 seconds, or 9600000 samples, so the 5760000-slot rings have wrapped
    // and early samples are overwritten.
    play(190 * 48000);
    ASSERT_EQ(capture->historyWritten, 200 * 48000);
    // The editor's 60 seconds: the last 2880000 samples, in order, both channels.
    const std::int64_t n = std::min<std::int64_t>({ capture->historyWritten, 60 * 48000, capture->ringLength() });
    ASSERT_EQ(n, 2880000);
    // Mismatches are counted and checked once, so a failure gives one number instead of up to
    // 2880000 messages.
    std::int64_t wrong = 0;
    for (std::int64_t k = capture->historyWritten - n; k < capture->historyWritten; ++k)
        wrong += historyAt(k) != static_cast<float>(k) || historyAt(k, true) != -static_cast<float>(k);
    EXPECT_EQ(wrong, 0);
}

TEST_F(Capture, MidiIsStampedOnTheSampleScaleOfTheAudio)
{
    play(96000);
    capture->pushMidi(juce::MidiMessage::noteOn(3, 60, static_cast<std::uint8_t>(100)), 17);
    capture->drain();
    ASSERT_EQ(capture->midiHistory.size(), 1u);
    const CapturedMidi& m = capture->midiHistory.front();
    // The 96000 samples already pushed plus the offset 17 within the coming block.
    EXPECT_EQ(m.time, 96017);
    EXPECT_EQ(m.size, 3);
    // Note-on is 0x90 and channels are stored from zero, so channel 3 gives 0x92.
    EXPECT_EQ(m.bytes[0], 0x92);
    EXPECT_EQ(m.bytes[1], 60);
    EXPECT_EQ(m.bytes[2], 100);
    // The byte beyond the message's size is zero.
    EXPECT_EQ(m.bytes[3], 0);
}

TEST_F(Capture, KeepsOnlyShortMessagesThatAreNotSystemExclusive)
{
    const std::uint8_t sysex[] = { 0x01, 0x02, 0x03 };
    capture->pushMidi(juce::MidiMessage::createSysExMessage(sysex, 3), 0);
    pushBytes({ 0xF0, 0x7E, 0xF7 }, 1);         // three bytes, but system exclusive
    pushBytes({ 0x90, 60, 100, 0 }, 2);         // four bytes
    capture->pushMidi(juce::MidiMessage::controllerEvent(1, 7, 99), 3);
    capture->pushMidi(juce::MidiMessage::programChange(2, 5), 4);
    capture->pushMidi(juce::MidiMessage::midiClock(), 5);
    capture->drain();

    // The controller, program change and clock survive with three, two and one bytes. Both system
    // exclusive messages and the four-byte one are gone, so the first entry is the one pushed at
    // offset 3.
    ASSERT_EQ(capture->midiHistory.size(), 3u);
    EXPECT_EQ(capture->midiHistory[0].time, 3);
    EXPECT_EQ(capture->midiHistory[0].size, 3);
    EXPECT_EQ(capture->midiHistory[0].bytes[0], 0xB0);
    EXPECT_EQ(capture->midiHistory[1].size, 2);
    EXPECT_EQ(capture->midiHistory[1].bytes[0], 0xC1);
    EXPECT_EQ(capture->midiHistory[2].size, 1);
    EXPECT_EQ(capture->midiHistory[2].bytes[0], 0xF8);
}

TEST_F(Capture, MidiLeavesWithTheOldestAudio)
{
    pushBytes({ 0x90, 60, 100 }, 0);
    play(72000);
    pushBytes({ 0x80, 60, 0 }, 0);  // stamped 72000 (1.5 s)
    // Brings the total to 5808000 samples. The rings hold 5760000, so the oldest sample kept is
    // 48000: the note-on at 0 is older and leaves, the note-off at 72000 stays.
    play(121 * 48000 - 72000);
    // 121 seconds in: the rings reach back to second 1, so only the note-off remains.
    ASSERT_EQ(capture->midiHistory.size(), 1u);
    EXPECT_EQ(capture->midiHistory.front().time, 72000);
    EXPECT_EQ(capture->midiHistory.front().bytes[0], 0x80);
}

TEST_F(Capture, FullFifosDropTheExcessButTimeGoesOn)
{
    play(200000, std::numeric_limits<std::int64_t>::max() / 2);  // drained only at the end
    // Counts every sample pushed, dropped ones included; this is the clock that MIDI stamps are
    // taken from.
    EXPECT_EQ(capture->samplesCaptured.load(), 200000);
    // A FIFO of this size takes one sample less than its nominal capacity before it drops, and
    // historyWritten counts only what got through.
    EXPECT_EQ(capture->historyWritten, kCaptureFifoSamples - 1);
    EXPECT_EQ(historyAt(kCaptureFifoSamples - 2), static_cast<float>(kCaptureFifoSamples - 2));

    // The next sub-block lands after the dropped ones in the rings, but MIDI keeps real time.
    pushBytes({ 0x90, 61, 1 }, 5);
    play(kBlock);
    // The slot right after the last kept sample holds value 200000: the rings close up over the
    // gap, so from here ring position and real time differ.
    EXPECT_EQ(historyAt(kCaptureFifoSamples - 1), 200000.0f);
    EXPECT_EQ(capture->midiHistory.back().time, 200005);

    // More events than the event FIFO can hold without a drain between them.
    for (int i = 0; i < 5000; ++i)
        pushBytes({ 0xB0, 1, i & 0x7F }, 0);
    capture->drain();
    // The note already drained above, plus a full event FIFO, which also takes one less than its
    // size.
    EXPECT_EQ(capture->midiHistory.size(), 1u + (kCaptureFifoEvents - 1));
}

TEST_F(Capture, PrepareStartsAnEmptyHistory)
{
    play(5000);
    pushBytes({ 0x90, 60, 100 }, 0);
    capture->drain();
    // Preparing again at another rate resizes the rings and clears audio, MIDI and the sample
    // count together; a leftover count would stamp new MIDI on the old scale.
    capture->prepare(44100.0);
    EXPECT_EQ(capture->ringLength(), 44100 * 120);
    EXPECT_EQ(capture->historyWritten, 0);
    EXPECT_EQ(capture->samplesCaptured.load(), 0);
    EXPECT_TRUE(capture->midiHistory.empty());
    EXPECT_EQ(historyAt(0), 0.0f);
    counter = 0;
    play(10);
    EXPECT_EQ(capture->historyWritten, 10);
}

TEST(CaptureRates, ImpossibleRatesKeepNoHistoryAndHugeOnesAShorterOne)
{
    // None of these rates gives a usable ring length, so the capture has to behave as it does
    // before prepare: pushes leave nothing behind.
    for (const double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity() }) {
        FlowCapture capture;
        capture.prepare(rate);
        const float block[2] = { 1.0f, 1.0f };
        capture.pushAudio(block, block, 2);
        capture.drain();
        EXPECT_EQ(capture.ringLength(), 0) << rate;
        EXPECT_EQ(capture.historyWritten, 0) << rate;
    }
    FlowCapture capture;
    capture.prepare(1.0e9);
    // The rate is capped at kMaxCaptureRate when the rings are sized, which bounds their memory.
    EXPECT_EQ(capture.ringLength(), static_cast<std::int64_t>(kMaxCaptureRate) * kCaptureSeconds);
}

TEST_F(Capture, AudioPathAllocatesNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    std::vector<float> left(4096, 0.25f), right(4096, -0.25f);
    const juce::MidiMessage note = juce::MidiMessage::noteOn(1, 64, 0.5f);
    const std::uint8_t raw[3] = { 0xB0, 64, 127 };
    // Opened after the buffers and messages are built, so that only the pushes are counted.
    test::AllocScope scope;
    for (int i = 0; i < 64; ++i) {  // past the FIFO's room: dropping allocates nothing either
        capture->pushAudio(left.data(), right.data(), 4096);
        capture->pushMidi(note, i);
        capture->pushMidi(raw, 3, i);
    }
    EXPECT_EQ(scope.count(), 0u);
}

// One audio thread pushes while the message thread drains: whatever is dropped, what arrives
// is the pushed signal in order, each pair intact, and MIDI times never run backwards.
TEST_F(Capture, ConcurrentPushAndDrainKeepOrder)
{
    // 2^20 samples stay exact as floats and fit the 5760000-slot rings without wrapping, so the
    // whole history can be read back from index 0.
    constexpr std::int64_t kTotal = 1 << 20;
    std::atomic<bool> done { false };
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        for (std::int64_t k = 0; k < kTotal; k += 256) {
            for (int i = 0; i < 256; ++i) {
                left[static_cast<std::size_t>(i)] = static_cast<float>(k + i);
                right[static_cast<std::size_t>(i)] = -static_cast<float>(k + i);
            }
            const std::uint8_t note[3] = { 0x90, static_cast<std::uint8_t>((k / 256) & 0x7F), 1 };
            // Pushed before its block's audio, so the stamp is the block's start plus 7.
            capture->pushMidi(note, 3, 7);
            capture->pushAudio(left.data(), right.data(), 256);
        }
        done.store(true);
    });
    while (!done.load())
        capture->drain();
    audio.join();
    // Collects what was pushed between the loop's last drain and the end of the thread.
    capture->drain();

    ASSERT_GT(capture->historyWritten, 0);
    std::int64_t disorder = 0;
    float previous = -1.0f;
    for (std::int64_t k = 0; k < capture->historyWritten; ++k) {
        // Values need only rise, not step by one, because a full FIFO may drop samples. The right
        // channel must be the negated left, which shows that both came from the same pushed
        // sample.
        disorder += !(historyAt(k) > previous) || historyAt(k, true) != -historyAt(k);
        previous = historyAt(k);
    }
    EXPECT_EQ(disorder, 0);
    std::int64_t lastTime = -1;
    for (const CapturedMidi& m : capture->midiHistory) {
        EXPECT_GE(m.time, lastTime);
        // Blocks are 256 samples and each note sits at offset 7, so the remainder is 7 even after
        // audio drops, provided dropped samples still advance the clock.
        EXPECT_EQ(m.time % 256, 7);
        lastTime = m.time;
    }
}

// ---- the capture inside the engine --------------------------------------------------------

class EngineCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        multi = std::make_unique<Multi>();
        multi->prepare(kRate, 256);
        mainL.assign(1000, 0.0f);
        mainR.assign(1000, 0.0f);
        // The buses hold raw pointers into the vectors, so the vectors must not be resized
        // afterwards. A test may process at most 1000 frames.
        outs.mainLeft = mainL.data();
        outs.mainRight = mainR.data();
    }

    std::unique_ptr<Multi> multi;
    std::vector<float> mainL, mainR;
    OutputBuses outs;
};

TEST_F(EngineCapture, BlockMidiAndTheMasterOutputAreCaptured)
{
    // A master-rack probe gives the output a known shape.
    const int type = fx::findFxTypeIndex("utility");
    ASSERT_GE(type, 1);
    multi->params.set(multiFxParamIndex(kMasterRack, 0, 0), static_cast<float>(type));
    test::ProbeUnit* probe = test::installProbe(multi->multiRacks[kMasterRack].slots[0], type);
    probe->addLeft = 0.25f;
    probe->addRight = -0.125f;

    // Channel 16 reaches no part (they listen on 1..8): captured, but silent, so the output
    // keeps the probe's shape.
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(16, 60, static_cast<std::uint8_t>(90)), 700);
    const std::uint8_t sysex[] = { 0x43, 0x10 };
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, 2), 10);
    multi->processBlock(midi, 1000, HostInfo {}, outs);
    multi->syncResources();  // the resource pass drains the capture

    const FlowCapture& capture = multi->capture;
    ASSERT_EQ(capture.historyWritten, 1000);
    // The note-on sits in the third sub-block of 256 at offset 188.
    ASSERT_EQ(capture.midiHistory.size(), 1u);
    // The offset is restored to the whole block's scale: two sub-blocks of 256 make 512, plus 188
    // is 700. The system exclusive message at 10 was filtered out.
    EXPECT_EQ(capture.midiHistory.front().time, 700);
    EXPECT_EQ(capture.midiHistory.front().bytes[0], 0x9F);
    int differ = 0;
    for (int i = 0; i < 1000; ++i)
        differ += capture.historyLeft[static_cast<std::size_t>(i)] != mainL[static_cast<std::size_t>(i)]
                  || capture.historyRight[static_cast<std::size_t>(i)] != mainR[static_cast<std::size_t>(i)];
    EXPECT_EQ(differ, 0);
    EXPECT_NEAR(mainL[100], 0.25f, 1e-6f);  // before the note: the probe alone
    EXPECT_NEAR(mainR[100], -0.125f, 1e-6f);
}

TEST_F(EngineCapture, TheCaptureOfAMonoOutputIsStillStereo)
{
    const int type = fx::findFxTypeIndex("utility");
    multi->params.set(multiFxParamIndex(kMasterRack, 0, 0), static_cast<float>(type));
    test::ProbeUnit* probe = test::installProbe(multi->multiRacks[kMasterRack].slots[0], type);
    probe->addLeft = 0.5f;
    outs.mainRight = nullptr;
    multi->processBlock(juce::MidiBuffer {}, 64, HostInfo {}, outs);
    multi->capture.drain();
    // The host's single channel is the mean of both sides, (0.5 + 0) / 2 = 0.25, while the capture
    // holds the two sides as they were before folding.
    EXPECT_NEAR(mainL[10], 0.25f, 1e-6f);  // folded for the host
    EXPECT_NEAR(multi->capture.historyLeft[10], 0.5f, 1e-6f);
    EXPECT_NEAR(multi->capture.historyRight[10], 0.0f, 1e-6f);
}

// Arguments for a part's capture callback, followed by the three MIDI bytes expected from them.
struct ArpCase {
    int note;
    float velocity;
    bool on;
    std::uint8_t status, data1, data2;
};

TEST_F(EngineCapture, ArpeggiatorNotesArriveAsChannelOneNoteMessages)
{
    const ArpCase cases[] = {
        { 60, 100.0f / 127.0f, true, 0x90, 60, 100 },
        { 61, 63.5f / 127.0f, true, 0x90, 61, 64 },   // ties go to the even value
        { 62, 64.5f / 127.0f, true, 0x90, 62, 64 },
        { 63, 1.7f, true, 0x90, 63, 127 },            // clamped
        { 64, -0.3f, true, 0x90, 64, 0 },
        { 65, std::numeric_limits<float>::quiet_NaN(), true, 0x90, 65, 0 },
        { 60 + 128, 0.5f, false, 0x80, 60, 0 },       // note masked to seven bits; off has 0
    };
    Part& part = *multi->parts[3];
    ASSERT_TRUE(static_cast<bool>(part.captureCallback));
    {
        test::AllocScope scope;
        // Calling the callback directly tests the conversion to MIDI without running an
        // arpeggiator. The part is the one at index 3, yet the expected status bytes are those of
        // channel 1.
        for (const ArpCase& c : cases)
            part.captureCallback(c.note, c.velocity, c.on, 9);
        EXPECT_EQ(scope.count(), 0u);
    }
    multi->capture.drain();
    ASSERT_EQ(multi->capture.midiHistory.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CapturedMidi& m = multi->capture.midiHistory[i];
        EXPECT_EQ(m.size, 3) << i;
        // No audio has been processed yet, so the stamp is just the offset 9 passed in.
        EXPECT_EQ(m.time, 9) << i;
        EXPECT_EQ(m.bytes[0], cases[i].status) << i;
        EXPECT_EQ(m.bytes[1], cases[i].data1) << i;
        EXPECT_EQ(m.bytes[2], cases[i].data2) << i;
    }
    // Placed last so that the message checks above have run by the time this may skip the test.
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

} // namespace
} // namespace orrery

namespace orrery {
namespace {

// ---- the captures folder ------------------------------------------------------------------

class CaptureFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = orrery::test::uniqueTempFolder("orrery-captures");
        product = root.getChildFile("Tessella");
        product.createDirectory();
    }
    void TearDown() override
    {
        // The base folders are set through a static call and would outlast the fixture, so they
        // are reset before the temporary tree is deleted.
        PatchIO::setBaseFolders({}, {});
        root.deleteRecursively();
    }

    juce::File root, product;
};

TEST_F(CaptureFolder, AFormerCapturesFolderIsMovedIntoPlace)
{
    const juce::File former = product.getChildFile("Old Takes");
    ASSERT_TRUE(former.getChildFile("Take 1").createDirectory());
    ASSERT_TRUE(product.getChildFile("Other").createDirectory());
    // The former folder is identified by a hash of its name, so the lookup has to hash the names
    // of the folders it finds. "Other" does not match and stays where it is.
    const std::uint64_t hash = dsp::fnv1a64("Old Takes");

    const juce::File captures = FlowCapture::capturesFolderIn(product, hash);
    EXPECT_EQ(captures, product.getChildFile("Captures"));
    EXPECT_TRUE(captures.getChildFile("Take 1").isDirectory());
    EXPECT_FALSE(former.exists());
    EXPECT_TRUE(product.getChildFile("Other").isDirectory());

    // Once "Captures" exists, nothing else moves.
    ASSERT_TRUE(product.getChildFile("Old Takes").createDirectory());
    EXPECT_EQ(FlowCapture::capturesFolderIn(product, hash), captures);
    EXPECT_TRUE(product.getChildFile("Old Takes").isDirectory());
}

TEST_F(CaptureFolder, WithoutAFormerFolderNothingIsCreated)
{
    ASSERT_TRUE(product.getChildFile("Unrelated").createDirectory());
    EXPECT_FALSE(FlowCapture::capturesFolderIn(product, dsp::fnv1a64("Old Takes")).exists());
    // With no hash there is no former folder to look for, and the path comes back without being
    // created.
    EXPECT_FALSE(FlowCapture::capturesFolderIn(product, std::nullopt).exists());
    EXPECT_TRUE(product.getChildFile("Unrelated").isDirectory());

    // The user folder: "Captures" in the product folder of the music folder, not created.
    PatchIO::setBaseFolders(root.getChildFile("support"), root);
    const juce::File user = FlowCapture::userFolder();
    // The music folder was set to root, so the user folder resolves inside this fixture's own
    // product folder.
    EXPECT_EQ(user, product.getChildFile("Captures"));
    EXPECT_FALSE(user.exists());
}

} // namespace
} // namespace orrery
