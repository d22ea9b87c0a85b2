// The built Tessella LV2 bundle, hosted through lilv (the LV2 reference host library) the way
// an LV2 host runs an instrument: MIDI arrives as midi:MidiEvent atoms in the input sequence,
// audio leaves through the 16 output ports. A note sequence must render finite, non-silent
// audio, and the instrument falls silent again after its notes end.
#include <juce_core/juce_core.h>

#include "tests/support/Lv2Host.h"

// The LV2 headers' inline helpers do not meet this project's warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/midi/midi.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUri = ORRERY_INSTRUMENT_LV2_URI;
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

struct Midi {
    int frame;
    std::uint8_t bytes[3];
};

class InstrumentLv2 : public ::testing::Test {
protected:
    // One block with the given MIDI events; returns the peak of the main pair and checks every
    // output sample for finiteness.
    float run(const std::vector<Midi>& events)
    {
        host.beginInput();
        const LV2_URID midiEvent = host.urids.map(LV2_MIDI__MidiEvent);
        for (const Midi& m : events) {
            lv2_atom_forge_frame_time(&host.forge, m.frame);
            lv2_atom_forge_atom(&host.forge, 3, midiEvent);
            lv2_atom_forge_write(&host.forge, m.bytes, 3);
        }
        host.endInput();
        host.run();

        float peak = 0.0f;
        for (std::size_t c = 0; c < host.audioOut.size(); ++c)
            for (float y : host.audioOut[c]) {
                finite = finite && std::isfinite(y);
                if (c < 2)
                    peak = std::max(peak, std::abs(y));
            }
        return peak;
    }

    orrery::test::Lv2Host host { ORRERY_INSTRUMENT_LV2_DIR, kUri, kRate, kBlock, 16384 };
    bool finite = true;
};

TEST_F(InstrumentLv2, ANoteSequenceRendersFiniteAudibleSoundThenSilence)
{
    ASSERT_NE(host.plugin, nullptr) << "bundle not found under " << ORRERY_INSTRUMENT_LV2_DIR;
    ASSERT_NO_FATAL_FAILURE(host.instantiate());
    ASSERT_TRUE(host.audioIn.empty());
    ASSERT_EQ(host.audioOut.size(), 16u);
    ASSERT_EQ(host.atomInPorts, 1);

    // Silence before any note.
    float before = 0.0f;
    for (int b = 0; b < 4; ++b)
        before = std::max(before, run({}));
    EXPECT_EQ(before, 0.0f);

    // A chord, a melody over it, a bend and the mod wheel. The wavetables build in the
    // background when the plug-in loads, so the first notes may wait for them: the sequence
    // repeats until it sounds (or a generous time has passed).
    const std::vector<Midi> sequence[] = {
        { { 0, { 0x90, 48, 100 } }, { 3, { 0x90, 55, 90 } }, { 7, { 0x90, 64, 80 } } },
        { { 100, { 0x90, 72, 110 } } },
        { { 10, { 0xE0, 0x00, 0x50 } }, { 20, { 0xB0, 1, 90 } } },
        { { 50, { 0x80, 72, 0 } }, { 60, { 0x90, 76, 100 } } },
        { { 0, { 0x80, 76, 0 } } },
    };
    float loudest = 0.0f;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (loudest < 1.0e-3f && std::chrono::steady_clock::now() < giveUp) {
        for (const auto& events : sequence)
            for (int b = 0; b < 8; ++b)
                loudest = std::max(loudest, run(b == 0 ? events : std::vector<Midi> {}));
        if (loudest < 1.0e-3f)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(loudest, 1.0e-3f) << "the note sequence never sounded";
    EXPECT_LT(loudest, 4.0f);

    // All notes off, then the releases: silence.
    run({ { 0, { 0xB0, 123, 0 } }, { 0, { 0xE0, 0x00, 0x40 } } });
    float tail = 1.0f;
    // Part 1 plays the first factory patch, whose releases and reverb ring on for several
    // seconds: up to about 20 s.
    for (int b = 0; b < 4000 && tail > 0.0f; ++b)
        tail = run({});
    EXPECT_EQ(tail, 0.0f);
    EXPECT_TRUE(finite);
}

} // namespace
