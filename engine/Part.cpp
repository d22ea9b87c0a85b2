/*
 * Carries one part through each audio block: process() answers a pending silence request, copies
 * the part's parameters, scales the host clock, applies the events in order, then tidies the voice
 * list and updates the silence counter and peak meters. Voices come from a pool that can give them
 * to another owner, so the list may hold stale pointers; owns() is asked before a listed voice is
 * written to. prepare() resets the counts and sizes the buffers.
 */
#include "engine/Part.h"

#include "engine/Multi.h"
#include "engine/ParamRead.h"
#include "engine/VoicePool.h"

#include <algorithm>
#include <cmath>

namespace orrery {

namespace {

constexpr int kClockSpeedOffset = kPatchParamBase + 43;  // "Clock Speed": Half, Normal, Double
constexpr double kClockFactors[] = { 0.5, 1.0, 2.0 };
constexpr int kSustainPedal = 64;
constexpr int kMpeSlideController = 74;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;

} // namespace

// The owner and the pool are kept by address, so both must outlive the part.
Part::Part(int number, Multi& owner, VoicePool& voicePool, dsp::WavetableBank* bank)
    : waveBank(bank)
    , snapshot(kParamsPerPart, 0.0f)
    , partNumber(number)
    , multi(&owner)
    , pool(&voicePool)
{
    context.snapshot = snapshot.data();
    for (std::vector<float>& b : layerBuffers)
        b.assign(static_cast<std::size_t>(blockSize), 0.0f);
}

Part::~Part() = default;

void Part::prepare(double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    // At least 64 samples: a host block of 32 still gets 64, while 512 stays 512.
    blockSize = std::max(newBlockSize, 64);
    context.sampleRate = newSampleRate;
    for (std::vector<float>& b : layerBuffers)
        b.assign(static_cast<std::size_t>(blockSize), 0.0f);
    numActiveVoices = 0;
    activeVoiceCount.store(0, std::memory_order_relaxed);
    monoCount = 0;
    heldNotes = 0;
    monoVoice = nullptr;
    slideVoice = nullptr;
    lastVoice = nullptr;
    // Starts at the counter's ceiling, so a part that has not played yet counts as long silent.
    silentSamples = kAsleepSamples;
}

// The order of the tests matters: null is ruled out before active is read, and the pool is asked
// last.
bool Part::owns(const Voice* voice) const noexcept
{
    return voice != nullptr && voice->active && pool->isOwnedBy(voice, this);
}

// At 48000 Hz the time is 576000 samples, unless kAsleepSamples is smaller; that cap keeps the
// threshold within reach of silentSamples, which stops at the same constant.
int Part::sleepThreshold() const noexcept
{
    // Tails of racks and ambience ring out for 12 s after the last voice, then the part sleeps.
    return static_cast<int>(std::min(12.0 * sampleRate, static_cast<double>(kAsleepSamples)));
}

void Part::takeSnapshot() noexcept
{
    loadParams(multi->params, partNumber * kParamsPerPart, kParamsPerPart, snapshot.data());
}

// Closes gaps in place and keeps the order: with the second of three voices gone, slots 0 and 2
// become 0 and 1 and the count is 2. The write index never passes the read index, so no entry is
// lost.
void Part::compactVoices() noexcept
{
    int kept = 0;
    for (int i = 0; i < numActiveVoices; ++i)
        if (owns(activeVoices[i]))
            activeVoices[kept++] = activeVoices[i];
    numActiveVoices = kept;
    if (!owns(monoVoice))
        monoVoice = nullptr;
}

void Part::process(const PartEvent* events, int numEvents, int numSamples, const HostInfo& host,
                   float referenceFrequency, float velocityCurve, bool mpe, float* left, float* right) noexcept
{
    // The exchange reads and clears the request in one step, so one raised meanwhile is kept for
    // the next block. It runs before the events, so they act on the cleared state.
    if (silenceRequested.exchange(false, std::memory_order_acq_rel))
        silenceAll();

    takeSnapshot();

    // Tempo and position take the same factor to stay in step: at Half, 120 bpm and ppq 8 become
    // 60 and 4. The clamp keeps the table index within 0..2.
    const int clock = std::clamp(static_cast<int>(snapshot[kClockSpeedOffset]), 0, 2);
    const double factor = kClockFactors[clock];
    clockTempo = host.bpm * factor;
    clockPosition = host.ppq * factor;
    clockPlaying = host.playing;
    fxContext = { clockTempo, clockPosition, clockPlaying };
    mpeEnabled = mpe;
    velocityCurveOffset = velocityCurve;

    context.snapshot = snapshot.data();
    context.sampleRate = sampleRate;
    context.tempo = clockTempo;
    context.position = clockPosition;
    context.playing = clockPlaying;
    context.referenceFrequency = referenceFrequency;
    context.pitchBend = pitchBend;

    for (int i = 0; i < numEvents; ++i)
        handleEvent(events[i]);

    // After the events, so the published count leaves out voices that have ended or changed owner.
    compactVoices();
    activeVoiceCount.store(numActiveVoices, std::memory_order_relaxed);
    if (numActiveVoices > 0)
        silentSamples = 0;
    else
        silentSamples = static_cast<int>(std::min<std::int64_t>(std::int64_t(silentSamples) + numSamples, kAsleepSamples));

    // Voice rendering, the racks and the output stage write here once the voice engine exists;
    // until then a part sounds nothing.
    std::fill(left, left + numSamples, 0.0f);
    std::fill(right, right + numSamples, 0.0f);

    float peakL = 0.0f;
    float peakR = 0.0f;
    for (int i = 0; i < numSamples; ++i) {
        peakL = std::max(peakL, std::abs(left[i]));
        peakR = std::max(peakR, std::abs(right[i]));
    }
    // The meter rises at once and falls by a tenth per call: 0.5 followed by silence reads 0.45,
    // then 0.405. The fall therefore depends on the block length.
    peakLeft.store(std::max(peakL, 0.9f * peakLeft.load(std::memory_order_relaxed)), std::memory_order_relaxed);
    peakRight.store(std::max(peakR, 0.9f * peakRight.load(std::memory_order_relaxed)), std::memory_order_relaxed);
}

void Part::handleEvent(const PartEvent& e) noexcept
{
    // Per-channel expression (MPE) on channels 2..16; channel 1 always acts on the whole part.
    const bool perChannel = mpeEnabled && e.channel > 1 && e.channel < kNumMpeChannels;
    // One loop serves the three expression fields through a member pointer. Events run before
    // compactVoices(), hence the owns() test on each entry.
    auto forChannelVoices = [&](float Voice::*field) {
        for (int i = 0; i < numActiveVoices; ++i)
            if (owns(activeVoices[i]) && activeVoices[i]->channel == e.channel)
                activeVoices[i]->*field = e.value;
    };

    switch (e.kind) {
    case PartEvent::controller: {
        if (perChannel && e.number == kMpeSlideController) {
            // Returning here keeps a per-channel slide out of ccValues; on channel 1, or with MPE
            // off, controller 74 is stored there like the others.
            mpeSlide[e.channel] = e.value;
            forChannelVoices(&Voice::mpeSlide);
            return;
        }
        // Bounds the index into ccValues, whatever number the event carries.
        const int cc = std::clamp(e.number, 0, 127);
        ccValues[cc] = e.value;
        if (cc == kAllSoundOff) {
            silenceAll();
        } else if (cc == kAllNotesOff) {
            clearHeld();
        } else if (cc == kSustainPedal) {
            sustain = e.value >= 0.5f;
        }
        return;
    }
    case PartEvent::pitchBend:
        if (perChannel) {
            mpeBend[e.channel] = e.value;
            forChannelVoices(&Voice::mpeBend);
        } else {
            pitchBend = e.value;
        }
        return;
    case PartEvent::channelPressure:
        if (perChannel) {
            mpePressure[e.channel] = e.value;
            forChannelVoices(&Voice::mpePressure);
        } else {
            pressure = e.value;
        }
        return;
    // Matched by note alone, so voices sounding the same note on different channels all take the
    // value.
    case PartEvent::polyPressure:
        for (int i = 0; i < numActiveVoices; ++i)
            if (owns(activeVoices[i]) && activeVoices[i]->note == e.number)
                activeVoices[i]->polyPressure = e.value;
        return;
    default:
        // Note-ons start voices; note-offs, all-notes-off and the pedal going up release them.
        // Starting and releasing voices is the voice engine's part of event handling.
        return;
    }
}

// Resets the part's own record of held notes and the pedal; the voices in the list are left
// untouched.
void Part::clearHeld() noexcept
{
    monoCount = 0;
    heldNotes = 0;
    monoVoice = nullptr;
    sustain = false;
}

// Marks voices as fading instead of deactivating them, so they stay in the list until they turn
// inactive or change owner.
void Part::silenceAll() noexcept
{
    for (int i = 0; i < numActiveVoices; ++i)
        if (owns(activeVoices[i]))
            activeVoices[i]->fading = true;
    clearHeld();
}

} // namespace orrery
