// What a part does with each event of a sub-block, how a note-on becomes a sounding voice and
// how a voice is taken from the pool the eight parts share. Audio thread only: called from
// Part::process at each event's offset, and for the arpeggiator's notes.
#include "engine/part/Part.h"

#include "dsp/XorShift32.h"
#include "engine/multi/Multi.h"
#include "params/ParamRead.h"
#include "engine/voice/VoicePool.h"

#include <algorithm>
#include <cmath>

namespace orrery {

namespace {

// These offsets index different arrays: those built on kPatchParamBase address the part's
// snapshot, kEnvMacro addresses context.patchValues, and kGlobalMaxVoices addresses the parameters
// of the whole multi.
constexpr int kVoicesOffset = kPatchParamBase + 2;     // "Voices", the part's polyphony
constexpr int kVoiceModeOffset = kPatchParamBase + 3;  // "Poly", "Mono", "Legato"
constexpr int kVelCurveOffset = kPatchParamBase + 4;
constexpr int kEnvMacro = 9;                           // patch-level "Envelope"
constexpr int kGlobalMaxVoices = kGlobalBase + 12;

// Positions within one layer's run of 333 values. The two LFOs take ten values each, so the second
// starts at 323 and ends exactly at the end of the layer.
constexpr int kLayerGlideOn = 69;
constexpr int kLayerGlideTime = 94;
constexpr int kLayerLfo1 = 313;
constexpr int kLfoParams = 10;

constexpr int kModeMono = 1;
constexpr int kModeLegato = 2;

constexpr int kSustainPedal = 64;
constexpr int kMpeSlideController = 74;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;

// An xorshift generator started at zero stays at zero, so a seed that comes out as zero is
// replaced by this one.
constexpr std::uint32_t kZeroSeed = 0x9E3779B9u;
constexpr float kArpSlideSeconds = 0.06f;

} // namespace

// Truncates the stored value to 0 for poly, 1 for mono or 2 for legato. A value that is not finite
// falls back to poly.
int Part::voiceMode() const noexcept
{
    const float v = snapshot[kVoiceModeOffset];
    return std::isfinite(v) ? std::clamp(static_cast<int>(v), 0, kModeLegato) : 0;
}

void Part::handleEvent(const PartEvent& e) noexcept
{
    // Per-channel expression (MPE) on channels 2..16; channel 1 always acts on the whole part.
    const bool perChannel = mpeEnabled && e.channel > 1 && e.channel < kNumMpeChannels;
    // The pointer to member lets one loop serve bend, slide and pressure. It updates voices
    // already sounding on the channel; the per-channel arrays written beside each call are what
    // startVoice copies into later notes.
    auto forChannelVoices = [&](float Voice::*field) {
        for (int i = 0; i < numActiveVoices; ++i)
            if (owns(activeVoices[i]) && activeVoices[i]->channel == e.channel)
                activeVoices[i]->*field = e.value;
    };

    switch (e.kind) {
    case PartEvent::controller: {
        // On an MPE channel this controller is consumed as slide and returns before ccValues is
        // written, so one finger's movement does not alter the part-wide controller value.
        if (perChannel && e.number == kMpeSlideController) {
            mpeSlide[e.channel] = e.value;
            forChannelVoices(&Voice::mpeSlide);
            return;
        }
        const int cc = std::clamp(e.number, 0, 127);
        ccValues[cc] = e.value;
        // Voices held only by the pedal are released too. clearHeld then drops the pedal state, so
        // the notes that follow do not sustain until the pedal is sent again.
        if (cc == kAllNotesOff) {
            for (int i = 0; i < numActiveVoices; ++i)
                if (owns(activeVoices[i]))
                    activeVoices[i]->release();
            clearHeld();
        } else if (cc == kAllSoundOff) {
            silenceAll();
        } else if (cc == kSustainPedal) {
            // Controller values arrive divided by 127, so 64 gives 0.504 and counts as down, while
            // 63 gives 0.496 and counts as up. Waiting voices are released only on the change from
            // down to up, which is why the old state is tested before it is overwritten below.
            if (sustain && e.value < 0.5f)
                for (int i = 0; i < numActiveVoices; ++i) {
                    Voice* v = activeVoices[i];
                    if (owns(v) && v->sustained) {
                        v->sustained = false;
                        v->release();
                    }
                }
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
    case PartEvent::polyPressure:
        for (int i = 0; i < numActiveVoices; ++i)
            if (owns(activeVoices[i]) && activeVoices[i]->note == e.number)
                activeVoices[i]->polyPressure = e.value;
        return;
    case PartEvent::noteOn:
        if (e.number < 0 || e.number > 127)
            return;
        // With the arpeggiator on, a key only feeds its held notes and starts no voice here. It is
        // given the key and velocity but not the channel.
        if (arpOn)
            arp.noteOn(snapshot.data() + kArpBase, e.number, e.value);
        else
            noteOn(e.number, e.value, e.channel, false);
        return;
    case PartEvent::noteOff:
        if (e.number < 0 || e.number > 127)
            return;
        if (arpOn)
            arp.noteOff(snapshot.data() + kArpBase, e.number);
        else
            noteOff(e.number, e.channel);
        return;
    default:
        return;
    }
}

// In the mono modes a key leaves the stack wherever it sits, and the voice moves only if that key
// was the one sounding. With 60, 64 and 67 held, releasing 64 leaves 60 and 67 with no audible
// change; releasing 67 then returns the voice to 60.
void Part::noteOff(int note, int channel) noexcept
{
    heldNotes = std::max(0, heldNotes - 1);
    if (voiceMode() != 0) {
        const int* end = monoStack + monoCount;
        if (int* found = std::find(monoStack, monoStack + monoCount, note); found != end) {
            std::copy(found + 1, monoStack + monoCount, found);
            --monoCount;
        }
        // Ownership is tested before the note is read because clearHeld leaves monoVoice null.
        if (!owns(monoVoice) || monoVoice->note != note)
            return;
        if (monoCount > 0) {
            // Back to the note still held on top, at its own glide; only "Mono" strikes it anew.
            monoVoice->retarget(context, monoStack[monoCount - 1], monoVoice->velocity, voiceMode() == kModeMono,
                                -1.0f);
        } else if (sustain) {
            monoVoice->sustained = true;
        } else {
            monoVoice->release();
        }
        return;
    }
    for (int i = 0; i < numActiveVoices; ++i) {
        Voice* v = activeVoices[i];
        // Key and channel must both match, since under MPE the same key can sound on two channels
        // at once. The loop does not stop at the first match, so no second voice on that key is
        // left hanging.
        if (!owns(v) || v->released || v->note != note || v->channel != channel)
            continue;
        if (sustain)
            v->sustained = true;
        else
            v->release();
    }
}

// Forgets keys and pedal without touching the voices, so callers release or fade those first. The
// zero count makes the next note restart the LFOs, and the null monoVoice makes the next mono note
// start a new voice.
void Part::clearHeld() noexcept
{
    arp.clearHeld();
    monoCount = 0;
    heldNotes = 0;
    monoVoice = nullptr;
    sustain = false;
}

// Voices are marked as fading instead of being stopped, which leaves them active while they die
// away.
void Part::silenceAll() noexcept
{
    for (int i = 0; i < numActiveVoices; ++i)
        if (owns(activeVoices[i]))
            activeVoices[i]->fading = true;
    clearHeld();
}

void Part::restartLfos() noexcept
{
    // A new phrase: each part LFO takes a generator state from the note seed; those that follow
    // notes (and any that never ran) start again from their start phase.
    for (int k = 0; k < 2 * kNumLayers; ++k) {
        Lfo& lfo = lfos[k];
        // Even k is a layer's first LFO and odd k its second. For k = 5 that is layer 2, second
        // LFO, at 2 * 333 + 313 + 10 = 989.
        const float* p = snapshot.data() + (k / 2) * kParamsPerLayer + kLayerLfo1 + (k % 2) * kLfoParams;
        const std::uint32_t seed = noteSeed + static_cast<std::uint32_t>(k);
        lfo.state = seed != 0 ? seed : kZeroSeed;
        // Trigger 0 means free running: the phase carries on, though the generator state was still
        // replaced above. A trigger value that is not finite counts as following notes.
        const bool free = std::isfinite(p[lfoparam::trigger]) && static_cast<int>(p[lfoparam::trigger]) == 0;
        if (!free || !lfo.started)
            lfo.restart(p[lfoparam::phase]);
    }
}

void Part::noteOn(int note, float velocity, int channel, bool slide) noexcept
{
    // A curve of 0 gives exponent 1 and leaves velocity unchanged. A velocity of 0.5 becomes about
    // 0.78 at b = 1 and about 0.14 at b = -1.
    float b = snapshot[kVelCurveOffset] + velocityCurveOffset;
    if (!std::isfinite(b))
        b = 0.0f;
    // b = 1 gives exponent 0.354 (soft playing sounds louder), b <= -1 gives 2.828.
    const float exponent = b < -1.0f ? 2.8284271f : std::exp2(-1.5f * std::min(b, 1.0f));
    const float v = std::isfinite(velocity) ? std::clamp(velocity, 0.0f, 1.0f) : 0.0f;
    lastVelocity = std::pow(v, exponent);
    lastNote = note;

    // Tested before the count rises, so only a note played with no other key held begins a new
    // phrase.
    if (heldNotes == 0)
        restartLfos();
    ++heldNotes;
    silentSamples = 0;

    // A slide bends the last voice to the new note without striking it again. It returns before
    // the mono stack, the alternation and the round robin are touched, so those do not advance on
    // slides.
    if (slide && owns(slideVoice)) {
        slideVoice->retarget(context, note, lastVelocity, false, kArpSlideSeconds);
        previousNote = static_cast<float>(note);
        return;
    }

    Voice* playing = nullptr;
    const int mode = voiceMode();
    if (mode != 0) {
        // Pressing a key already in the stack moves it to the top: 60, 64, 67 followed by 60
        // becomes 64, 67, 60. When the stack is full the note still sounds but is not remembered.
        if (monoCount <= kMaxMonoNotes - 1) {
            if (int* found = std::find(monoStack, monoStack + monoCount, note); found != monoStack + monoCount) {
                std::copy(found + 1, monoStack + monoCount, found);
                --monoCount;
            }
            monoStack[monoCount++] = note;
        }
        if (owns(monoVoice)) {
            // The new note is normally on the stack by now, so a count of 2 means another key is
            // still down. That overlap is what lets legato continue without a new attack.
            const bool retrigger = !(mode == kModeLegato && monoCount >= 2);
            monoVoice->retarget(context, note, lastVelocity, retrigger, -1.0f);
            // Without this, a voice left on the pedal and then played again would be released when
            // the pedal comes up, even with its key still down.
            monoVoice->sustained = false;
        } else {
            monoVoice = startVoice(note, channel, lastVelocity, previousNote);
        }
        playing = monoVoice;
    } else {
        // The same key struck again on its channel, for example while the pedal holds it, releases
        // the earlier voice so copies do not pile up.
        for (int i = 0; i < numActiveVoices; ++i) {
            Voice* other = activeVoices[i];
            if (owns(other) && !other->released && other->note == note && other->channel == channel)
                other->release();
        }
        playing = startVoice(note, channel, lastVelocity, previousNote);
    }

    slideVoice = playing;
    previousNote = static_cast<float>(note);
    // startVoice has already read both values, so these steps set up the next note. The round
    // robin runs 0, 1, 2 and reaches the voice as -1, 0, 1.
    alternate = -alternate;
    roundRobin = (roundRobin + 1) % 3;
}

Voice* Part::startVoice(int note, int channel, float velocity, float fromNote) noexcept
{
    // The part's own limit: the oldest of its voices, released ones first, fades out. Voices
    // already fading are on their way out and neither count nor get chosen again, so a quick
    // run of notes can never leave more voices held than the limit allows.
    int count = 0;
    Voice* candidate = nullptr;
    for (int i = 0; i < numActiveVoices; ++i) {
        Voice* v = activeVoices[i];
        if (!owns(v) || v->fading)
            continue;
        ++count;
        // Released voices win over held ones, and age decides between equals. With stamp 5 held
        // and stamps 7 and 9 released, 7 is chosen.
        if (candidate == nullptr || (v->released && !candidate->released)
            || (v->released == candidate->released && v->startStamp < candidate->startStamp))
            candidate = v;
    }
    const float limitValue = snapshot[kVoicesOffset];
    const int limit = std::isfinite(limitValue) ? std::clamp(static_cast<int>(limitValue), 1, 64) : 1;
    // The new voice is not counted yet, so reaching the limit is enough: with a limit of 4 and 4
    // sounding, one fades to make room.
    if (count >= limit && candidate != nullptr)
        candidate->fading = true;

    // The pool: the first free voice, else the oldest released one, else the oldest of all.
    const float maxValue = loadParam(multi->params, kGlobalMaxVoices);
    // The search covers at least 8 slots even if the setting is lower, but never more than the
    // pool holds. A setting that is not finite opens all kNumVoices.
    const int maxVoices = std::isfinite(maxValue) ? static_cast<int>(std::clamp(maxValue, 0.0f, 1024.0f)) : kNumVoices;
    const int size = std::min({ std::max(maxVoices, 8), static_cast<int>(pool->voices.size()), kNumVoices });
    Voice* voice = nullptr;
    Voice* oldestReleased = nullptr;
    Voice* oldest = nullptr;
    for (int i = 0; i < size; ++i) {
        Voice& v = pool->voices[static_cast<std::size_t>(i)];
        if (!v.active) {
            voice = &v;
            break;
        }
        if (v.released && (oldestReleased == nullptr || v.startStamp < oldestReleased->startStamp))
            oldestReleased = &v;
        // Stamps come from a counter in the shared pool, so ages compare correctly between parts
        // and the voice taken may belong to another one.
        if (oldest == nullptr || v.startStamp < oldest->startStamp)
            oldest = &v;
    }
    if (voice == nullptr) {
        voice = oldestReleased != nullptr ? oldestReleased : oldest;
        voice->stop();
    }
    pool->owners[static_cast<std::size_t>(pool->indexOf(voice))] = this;

    noteSeed = noteSeed * 1664525u + 1013904223u;
    // Mixing in the part number gives parts with equal note seeds different random values. The
    // unsigned arithmetic wraps by design.
    const std::uint32_t h = (static_cast<std::uint32_t>(partNumber) * 7919u) ^ noteSeed;
    voice->random = 2.0f * dsp::unitOf(dsp::xorshift32(h != 0 ? h : kZeroSeed)) - 1.0f;

    ++voiceStamp;
    voice->startStamp = ++pool->startCounter;
    voice->note = note;
    voice->channel = channel;
    voice->velocity = velocity;
    // Note 60 gives 0, note 120 gives 1 and note 0 gives -1; the highest note, 127, reaches about
    // 1.12.
    voice->keytrack = static_cast<float>(note - 60) / 60.0f;
    voice->alternating = alternate;
    voice->threeStep = static_cast<float>(roundRobin - 1);
    // MPE controllers may send bend, slide and pressure just before the note-on, so the new voice
    // starts from the channel's current values.
    const bool expressive = mpeEnabled && channel >= 1 && channel <= 16;
    voice->mpeBend = expressive ? mpeBend[channel] : 0.0f;
    voice->mpeSlide = expressive ? mpeSlide[channel] : 0.0f;
    voice->mpePressure = expressive ? mpePressure[channel] : 0.0f;
    voice->polyPressure = 0.0f;
    voice->active = true;
    voice->released = false;
    voice->fading = false;
    voice->fadeGain = 1.0f;
    voice->sustained = false;
    // Clears what the slot's previous note left behind, so its modulation cannot leak into this
    // one.
    std::fill(std::begin(voice->modSums), std::end(voice->modSums), 0.0f);
    std::fill(std::begin(voice->routeState), std::end(voice->routeState), 0.0f);
    voice->age = 0.0;
    voice->vibratoPhase = 0.0;
    // The macro is exponential: 0 gives a factor of 1, 1 gives about 5.66 and -1 about 0.18.
    voice->envTimeScale = std::exp2(2.5f * context.patchValues[kEnvMacro]);

    for (int l = 0; l < kNumLayers; ++l) {
        Voice::Layer& layer = voice->layers[l];
        std::uint32_t seed = h * 0x9E3779B1u + 40503u * static_cast<std::uint32_t>(l + 1);
        layer.rng = seed != 0 ? seed : kZeroSeed;
        const float* values = snapshot.data() + l * kParamsPerLayer;
        const float glide = values[kLayerGlideTime];
        // A glide needs the switch on, an earlier note (a negative fromNote means none) and more
        // than 0.1 ms. Otherwise the layer starts directly on its target pitch.
        const bool glides = values[kLayerGlideOn] >= 0.5f && fromNote >= 0.0f && glide > 0.0001f;
        layer.pitch = glides ? fromNote : static_cast<float>(note);
        layer.glideStart = layer.pitch;
        layer.glideTarget = static_cast<float>(note);
        layer.glideElapsed = 0.0;
        layer.glideTime = glides ? glide : 0.0;
        voice->startLayer(l, context, false);
    }
    voice->computeSources(context);

    // A voice this part took from itself may still be listed. A second entry would make the loops
    // above count and handle it twice.
    if (std::find(activeVoices, activeVoices + numActiveVoices, voice) == activeVoices + numActiveVoices
        && numActiveVoices < kNumVoices)
        activeVoices[numActiveVoices++] = voice;
    lastVoice = voice;
    return voice;
}

} // namespace orrery
