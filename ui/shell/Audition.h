#pragma once
// The side panel's audition chord: C3, C4, E4 and G4 at velocity 96, held for 45 editor ticks
// (1.5 s) and then released.
//
// The chord's note-offs go to the channel its note-ons used, whatever the edited part or its MIDI
// channel did meanwhile; a new chord first releases the one still sounding; the editor releases
// a pending chord when it closes. So no audition note is ever left hanging. Both go through the
// processor's MIDI collector, which the audio thread drains into its next block.
// Message thread only.
#include <juce_audio_devices/juce_audio_devices.h>

#include <array>

namespace orrery::ui {

class Audition {
public:
    static constexpr int kHoldTicks = 45;
    static constexpr std::array<int, 4> kNotes = { 48, 60, 64, 67 };
    static constexpr int kVelocity = 96;

    explicit Audition(juce::MidiMessageCollector& collector);

    // Note-ons on `channel` (0..15) now; the note-offs follow kHoldTicks ticks later.
    void start(int channel);
    // One editor tick: counts down and sends the note-offs when the count reaches 0.
    void tick();
    // Sends the note-offs at once when a chord is sounding.
    void release();

    int ticksLeft() const noexcept { return ticks; }

    // The channel (0..15) a part's "MIDI Channel" value plays on: values below 2 give the first.
    static int channelFor(float midiChannelValue);

private:
    void send(juce::uint8 status, juce::uint8 velocity);

    juce::MidiMessageCollector& midi;
    int ticks = 0;
    int channel = 0;
};

} // namespace orrery::ui
