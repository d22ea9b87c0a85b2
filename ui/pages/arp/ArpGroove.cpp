// Groove match: the feel of a played rhythm (timing and accents of the note-ons in the first two
// bars of a MIDI file, on a sixteenth grid) into the edited part's groove tables.
#include "ui/pages/arp/ArpIO.h"

#include "engine/patch/OutsideFile.h"
#include "engine/processor/OrreryProcessor.h"
#include "params/ParamIndex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orrery::ui {

namespace {

constexpr int kGroove = 14;
constexpr int kGrooveMatch = 9;
constexpr int kGrooveTimingFirst = 178, kGrooveVelocityFirst = 210;
constexpr int kSlots = 32;  // two bars of sixteenths
constexpr int kSlotsPerBar = 16;
constexpr double kMaxTiming = 0.95;

struct Hit {
    double time;  // quarter notes from the start of the file
    float velocity;
};

} // namespace

juce::String ArpIO::loadGroove(UiContext& ctx, const juce::File& file)
{
    const juce::String fileName = file.getFileName();
    const juce::String unreadable = "Groove Match: could not read " + fileName;
    juce::MemoryBlock data;
    if (ctx.processor == nullptr || readOutsideFile(file, kMaxGrooveFileBytes, data) != OutsideRead::ok)
        return unreadable;

    juce::MidiFile midi;
    {
        juce::MemoryInputStream stream(data, false);
        // Only note-ons count, so no note-offs are paired up (that pass is slow on odd files).
        if (!midi.readFrom(stream, false))
            return unreadable;
    }

    // Ticks per quarter note, or frame-based time read in seconds at 120 beats per minute.
    const short format = midi.getTimeFormat();
    double toQuarters = 2.0;
    if (format > 0)
        toQuarters = 1.0 / format;
    else
        midi.convertTimestampTicksToSeconds();

    std::vector<Hit> hits;
    for (int t = 0; t < midi.getNumTracks(); ++t) {
        const juce::MidiMessageSequence& track = *midi.getTrack(t);
        for (const juce::MidiMessageSequence::MidiEventHolder* e : track) {
            const juce::MidiMessage& m = e->message;
            if (m.isNoteOn())  // velocity above 0
                hits.push_back({ m.getTimeStamp() * toQuarters, m.getFloatVelocity() });
        }
    }
    if (hits.empty())
        return "Groove Match: no notes found in " + fileName;
    // Hits at the same time keep their file order, so the same file always gives the same groove.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.time < b.time; });

    // The grid starts at the bar (of 4/4) that holds the first note.
    const double barOrigin = 4.0 * std::floor(hits.front().time / 4.0);
    bool taken[kSlots] {};
    float timing[kSlots] {};
    float velocity[kSlots] {};
    int count = 0;
    int highest = -1;
    double sum = 0.0;
    for (const Hit& h : hits) {
        const double w = (h.time - barOrigin) * 4.0;
        const double k = std::round(w);  // halves away from zero
        if (!(k >= 0.0 && k < kSlots))
            continue;
        const int slot = static_cast<int>(k);
        if (taken[slot])
            continue;
        taken[slot] = true;
        timing[slot] = static_cast<float>(std::clamp(w - k, 0.0, kMaxTiming));
        velocity[slot] = h.velocity;
        ++count;
        highest = std::max(highest, slot);
        sum += h.velocity;
    }
    if (count == 0)
        return "Groove Match: no notes in the first two bars of " + fileName;

    const double mean = std::max(sum / count, 0.01);
    const bool twoBars = highest >= kSlotsPerBar;
    const int first = ctx.processor->editedPart.load(std::memory_order_acquire) * kParamsPerPart + kArpBase;
    const auto write = [&](int a, double v) {
        if (first + a >= 0)
            ctx.processor->uiSetParam(first + a, static_cast<float>(v));
    };
    for (int k = 0; k < kSlots; ++k) {
        const int slot = twoBars ? k : k % kSlotsPerBar;
        write(kGrooveTimingFirst + k, taken[slot] ? timing[slot] : 0.0);
        write(kGrooveVelocityFirst + k, taken[slot] ? std::clamp(velocity[slot] / mean, 0.0, 2.0) : 1.0);
    }
    write(kGroove, kGrooveMatch);

    return "Groove Match: " + juce::String(count) + " notes from \"" + fileName + "\" (" + (twoBars ? "2 bars" : "1 bar") + ")";
}

} // namespace orrery::ui
