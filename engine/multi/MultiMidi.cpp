// MIDI of one sub-block: MIDI learn, then PartEvents for the parts that accept each message.
//
// Everything here runs on the audio thread without allocation or lock. Input is taken as it
// comes from the host, so nothing is trusted: system exclusive and other system messages,
// messages cut short, bytes that cannot be MIDI data (the high bit set) and orphan data bytes
// are ignored; counts and tables are bounded.
#include "engine/multi/Multi.h"

#include "params/ParamRead.h"
#include "params/ParamLayout.h"

#include <algorithm>

namespace orrery {

namespace {

constexpr int kGlobalFocusMode = kGlobalBase + 5;
constexpr int kGlobalFocusPart = kGlobalBase + 6;
constexpr int kGlobalSplitMode = kGlobalBase + 7;
constexpr int kGlobalMpe = kGlobalBase + 9;
constexpr int kMixChannel = kPartMixBase + 4;
constexpr int kMixKeyLo = kPartMixBase + 5;
constexpr int kMixKeyHi = kPartMixBase + 6;
constexpr int kMixVelLo = kPartMixBase + 7;
constexpr int kMixVelHi = kPartMixBase + 8;

constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;

// The number of bytes a channel message needs, by status nibble 0x8..0xE.
constexpr int kChannelMessageLength[7] = { 3, 3, 3, 3, 2, 2, 3 };

// Range values are compared as whole numbers, truncated toward zero.
int truncated(const ParamStore& store, int index) noexcept
{
    return static_cast<int>(loadParam(store, index));
}

} // namespace

void Multi::beginSubBlock() noexcept
{
    std::fill(std::begin(partEventCount), std::end(partEventCount), 0);
    routing.focus = loadParam(params, kGlobalFocusMode) >= 0.5f;
    routing.focusPart = truncated(params, kGlobalFocusPart);
    routing.split = loadParam(params, kGlobalSplitMode) >= 0.5f;
    routing.mpe = loadParam(params, kGlobalMpe) >= 0.5f;
    for (int p = 0; p < kNumParts; ++p) {
        const int base = p * kParamsPerPart;
        routing.channel[p] = truncated(params, base + kMixChannel);
        routing.keyLo[p] = truncated(params, base + kMixKeyLo);
        routing.keyHi[p] = truncated(params, base + kMixKeyHi);
        routing.velLo[p] = truncated(params, base + kMixVelLo);
        routing.velHi[p] = truncated(params, base + kMixVelHi);
    }
    if (numPendingNoteOffs > 0)
        deliverPendingNoteOffs();
}

bool Multi::addEvent(int part, const PartEvent& event) noexcept
{
    int& count = partEventCount[part];
    if (count >= kMaxPartEvents)
        return false;
    partEvents[part][static_cast<std::size_t>(count++)] = event;
    return true;
}

void Multi::deliverPendingNoteOffs() noexcept
{
    // At most 16 x 128 cells, each at most once per part: they always fit an empty buffer.
    for (int ch = 1; ch < kNumMidiChannelRows; ++ch)
        for (int note = 0; note < 128; ++note) {
            std::uint8_t& owed = pendingNoteOffs[ch][note];
            if (owed == 0)
                continue;
            for (int p = 0; p < kNumParts; ++p)
                if ((owed & (1u << p)) != 0)
                    addEvent(p, { PartEvent::noteOff, 0, ch, note, 0.0f });
            owed = 0;
        }
    numPendingNoteOffs = 0;
}

void Multi::handleMidi(const std::uint8_t* data, int numBytes, int offset) noexcept
{
    if (data == nullptr || numBytes < 1)
        return;
    const int status = data[0];
    if (status < 0x80)
        return;  // a data byte without status: a buffer carries no running status
    capture.pushMidi(data, numBytes, offset);  // keeps only short, non-system-exclusive messages
    if (status >= 0xF0)
        return;  // system exclusive and other system messages

    const int type = status >> 4;
    if (numBytes < kChannelMessageLength[type - 8])
        return;  // cut short
    const int d1 = data[1];
    const int d2 = kChannelMessageLength[type - 8] == 3 ? data[2] : 0;
    if (d1 > 127 || d2 > 127)
        return;  // not MIDI data
    const int channel = (status & 0x0F) + 1;

    switch (type) {
    case 0x9:
        if (d2 > 0) {
            keyHeld[d1].fetch_add(1, std::memory_order_relaxed);
            lastPlayedNote.store(d1, std::memory_order_relaxed);
            route({ PartEvent::noteOn, offset, channel, d1, static_cast<float>(d2) / 127.0f }, d2);
            return;
        }
        [[fallthrough]];
    case 0x8: {
        std::atomic<int>& held = keyHeld[d1];
        const int h = held.load(std::memory_order_relaxed);
        if (h >= 1)
            held.store(h - 1, std::memory_order_relaxed);
        route({ PartEvent::noteOff, offset, channel, d1, 0.0f }, 0);
        return;
    }
    case 0xA:
        route({ PartEvent::polyPressure, offset, channel, d1, static_cast<float>(d2) / 127.0f }, 0);
        return;
    case 0xB: {
        if (applyMidiLearn(d1, channel, d2))
            return;
        if (d1 == kAllNotesOff || d1 == kAllSoundOff)
            for (std::atomic<int>& k : keyHeld)
                k.store(0, std::memory_order_release);
        route({ PartEvent::controller, offset, channel, d1, static_cast<float>(d2) / 127.0f }, 0);
        return;
    }
    case 0xD:
        route({ PartEvent::channelPressure, offset, channel, 0, static_cast<float>(d1) / 127.0f }, 0);
        return;
    case 0xE:
        route({ PartEvent::pitchBend, offset, channel, 0, static_cast<float>((d2 * 128 + d1) - 8192) / 8192.0f }, 0);
        return;
    default:
        return;  // program change
    }
}

bool Multi::applyMidiLearn(int controller, int channel, int value) noexcept
{
    const bool writeNow = controllerMoves.enter();
    const LearnLayout& table = midiLearn.live();  // one whole table for the message
    if (int request = learnRequest.load(std::memory_order_acquire); request >= 0) {
        // What it learned, and its number, are written before the request is taken, so whoever
        // sees the request taken sees what it learned; when the request was replaced meanwhile
        // (armed anew, or disarmed), nothing was learned.
        const bool fits = learnTarget(table, request) >= 0;
        if (fits) {
            learnedAside = { controller, 0, request, 0.0f, 1.0f };
            learnedNumber.store(controllerMoves.learned(), std::memory_order_release);
            learnedController.store(controller, std::memory_order_release);
        }
        if (learnRequest.compare_exchange_strong(request, -1, std::memory_order_acq_rel)) {
            (fits ? learnedIndex : learnFullIndex).store(request, std::memory_order_release);
            if (fits)
                controllerMoves.bankSwitched();
        } else if (fits) {
            learnedAside = {};
            learnedController.store(-1, std::memory_order_release);
        }
    }
    // The mapping learned aside plays from the entry the processor places it in when it takes it
    // over, in whatever table stands meanwhile (a restore's, on which it then places it), until the
    // table holds it.
    if (learnedAside.active() && learnedController.load(std::memory_order_acquire) != learnedAside.cc)
        learnedAside = {};
    const int asideEntry = learnedAside.active() ? learnTarget(table, learnedAside.param) : -1;

    // Handed over first, mapped or not: a table that a change arriving before it puts in may map it.
    controllerMoves.moved(channel, controller, value, writeNow);
    bool applied = false;
    for (int i = 0; i < kNumMidiMappings; ++i) {
        const LearnEntry& m = i == asideEntry ? learnedAside : table[static_cast<std::size_t>(i)];
        if (!m.drives(controller, channel))
            continue;
        if (writeNow)
            params.set(m.param, m.plainFor(value));
        applied = true;
    }
    controllerMoves.leave();
    return applied;
}

void Multi::route(const PartEvent& event, int rawVelocity) noexcept
{
    const int routeChannel = routing.mpe ? 1 : event.channel;
    std::uint8_t& owners = noteOwners[event.channel][event.number & 0x7F];

    if (event.kind == PartEvent::noteOff) {
        // Every part that took the note-on hears its note-off, whatever its routing now; one
        // that has no room left in this sub-block gets it at the start of the next.
        for (int p = 0; p < kNumParts; ++p) {
            if ((owners & (1u << p)) == 0)
                continue;
            if (!addEvent(p, event)) {
                std::uint8_t& owed = pendingNoteOffs[event.channel][event.number];
                if (owed == 0)
                    ++numPendingNoteOffs;
                owed = static_cast<std::uint8_t>(owed | (1u << p));
            }
        }
        owners = 0;
        return;
    }

    for (int p = 0; p < kNumParts; ++p) {
        const bool passes = routing.focus ? p == routing.focusPart
                                          : (routing.split || routing.channel[p] == 0 || routing.channel[p] == routeChannel);
        if (!passes)
            continue;
        if (event.kind == PartEvent::noteOn) {
            const int note = event.number;
            if (note < routing.keyLo[p] || note > routing.keyHi[p] || rawVelocity < routing.velLo[p]
                || rawVelocity > routing.velHi[p])
                continue;
            // Ownership follows delivery: a note-on dropped for lack of room owes no note-off.
            if (addEvent(p, event))
                owners = static_cast<std::uint8_t>(owners | (1u << p));
        } else {
            addEvent(p, event);
        }
    }
}

} // namespace orrery
