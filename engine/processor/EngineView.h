#pragma once
// What the editor reads of the engine through its port (EditorPort::multi, EditorPort::part):
// views const all the way down, so nothing reached through them writes what a restore replaces.
//
// In:   the multi and its parts, which the processor owns and which outlive every view.
// Out:  of the multi, the value store (its values const), the meters, the keys held and played,
//       the process-wide banks and the source each layer zone asks for (the MIDI-learn table is
//       read as a copy, EditorPort::learnTable); of a part, its meters, its voices, the
//       arpeggiator's step, the sources its layers play and the vortex it plays.
// Threads: as the fields they view: the atomics on any thread, the rest on the message thread.
#include "engine/multi/Multi.h"
#include "engine/part/Part.h"

#include <array>
#include <atomic>

namespace orrery {

class PartView {
public:
    explicit PartView(const Part& viewed) noexcept
        : peakLeft(viewed.peakLeft)
        , peakRight(viewed.peakRight)
        , activeVoiceCount(viewed.activeVoiceCount)
        , arpStep(viewed.arp.arpStep)
        , arpOn(viewed.arp.on)
        , sources(viewed.sources)
        , part(viewed)
    {
    }

    const std::atomic<float>& peakLeft;
    const std::atomic<float>& peakRight;
    const std::atomic<int>& activeVoiceCount;
    const std::atomic<int>& arpStep;
    const std::atomic<bool>& arpOn;
    // The source each layer zone plays, as resource synchronisation published it.
    const std::atomic<const dsp::SoundSource*> (&sources)[kNumLayers][kLayerZones];
    std::array<float, 2> shownVortex() const noexcept { return part.shownVortex(); }

private:
    const Part& part;
};

class MultiView {
public:
    explicit MultiView(const Multi& viewed) noexcept
        : params(viewed.params)
        , waveBank(&viewed.waveBank.get())
        , sourceLibrary(&viewed.sourceLibrary.get())
        , voiceCount(viewed.voiceCount)
        , cpuLoad(viewed.cpuLoad)
        , preparedRate(viewed.preparedRate)
        , outputPeakLeft(viewed.outputPeakLeft)
        , outputPeakRight(viewed.outputPeakRight)
        , learnRequest(viewed.learnRequest)
        , lastPlayedNote(viewed.lastPlayedNote)
        , keyHeld(viewed.keyHeld)
        , requestedSource(viewed.requestedSource)
    {
    }

    const ParamStore& params;
    const dsp::WavetableBank* const waveBank;
    const dsp::SoundSourceLibrary* const sourceLibrary;
    const std::atomic<int>& voiceCount;
    const std::atomic<float>& cpuLoad;
    const std::atomic<double>& preparedRate;
    const std::atomic<float>& outputPeakLeft;
    const std::atomic<float>& outputPeakRight;
    const std::atomic<int>& learnRequest;
    const std::atomic<int>& lastPlayedNote;
    const std::atomic<int> (&keyHeld)[128];
    const std::atomic<int> (&requestedSource)[kNumParts][kNumLayers][kLayerZones];
};

} // namespace orrery
