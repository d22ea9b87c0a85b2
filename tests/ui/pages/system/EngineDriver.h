#pragma once
// Plays MIDI into a prepared processor block by block, as a host does, for the page tests that
// check what an edit does to the engine.
#include "engine/processor/OrreryProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace orrery::test {

class EngineDriver {
public:
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 128;

    explicit EngineDriver(OrreryProcessor& processor)
        : proc(processor)
        , buffer(std::max(2, processor.getTotalNumOutputChannels()), kBlock)
    {
        proc.prepareToPlay(kRate, kBlock);
    }

    // One block carrying `midi` (at its start), then `silentBlocks` more without MIDI.
    void play(const juce::MidiBuffer& midi, int silentBlocks = 0)
    {
        block(midi);
        const juce::MidiBuffer none;
        for (int i = 0; i < silentBlocks; ++i)
            block(none);
    }
    void send(const juce::MidiMessage& m, int silentBlocks = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent(m, 0);
        play(midi, silentBlocks);
    }
    void cc(int channel, int controller, int value) { send(juce::MidiMessage::controllerEvent(channel, controller, value)); }
    void noteOn(int channel, int note, int blocks = 4) { send(juce::MidiMessage::noteOn(channel, note, 0.8f), blocks); }

    int voices(int part) const { return proc.multi.parts[static_cast<std::size_t>(part)]->activeVoiceCount.load(); }
    // The largest sample of the main output over the last block.
    float lastPeak() const { return std::max(buffer.getMagnitude(0, 0, kBlock), buffer.getMagnitude(1, 0, kBlock)); }

    OrreryProcessor& proc;
    juce::AudioBuffer<float> buffer;

private:
    void block(const juce::MidiBuffer& midi)
    {
        juce::MidiBuffer copy(midi);
        buffer.clear();
        proc.processBlock(buffer, copy);
    }
};

} // namespace orrery::test
