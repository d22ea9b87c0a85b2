/*
 * Queues the chord's notes and times their release by counting ticks; a count above zero also
 * marks the chord as sounding.
 */
#include "ui/shell/Audition.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

Audition::Audition(juce::MidiMessageCollector& collector)
    : midi(collector)
{
}

int Audition::channelFor(float midiChannelValue)
{
    // A value of 7 gives channel 6; a non-finite one counts as 1, since converting it to int is
    // undefined.
    const int m = std::isfinite(midiChannelValue) ? static_cast<int>(midiChannelValue) : 1;
    return std::clamp(m - 1, 0, 15);
}

void Audition::send(juce::uint8 status, juce::uint8 velocity)
{
    for (const int note : kNotes) {
        juce::MidiMessage m(static_cast<juce::uint8>(status | channel), static_cast<juce::uint8>(note), velocity);
        m.setTimeStamp(juce::Time::getMillisecondCounterHiRes() * 0.001);
        midi.addMessageToQueue(m);
    }
}

void Audition::start(int newChannel)
{
    // Must precede the channel change: the note-offs use the stored channel.
    release();
    channel = std::clamp(newChannel, 0, 15);
    send(0x90, static_cast<juce::uint8>(kVelocity));
    ticks = kHoldTicks;
}

void Audition::tick()
{
    if (ticks > 0 && --ticks == 0)
        send(0x80, 0);
}

void Audition::release()
{
    if (ticks > 0) {
        ticks = 0;
        send(0x80, 0);
    }
}

} // namespace orrery::ui
