// The MIDI render of the arpeggiator pattern ("MIDI CAPTURE").
#include "ui/pages/arp/ArpIO.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/WholeFileWriter.h"
#include "engine/processor/EditorPort.h"
#include "params/ChoiceLists.h"
#include "params/ParamIndex.h"
#include "params/ParamRead.h"
#include "ui/shell/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace orrery::ui {

namespace {

// Offsets into the 242 arpeggiator values that render reads. The blocks sit end to end: 32 steps
// of 5 values fill 18 to 177, then come 32 groove timings from 178 and 32 groove accents from 210,
// the last at 241.
enum Setting : int {
    kMode = 1,
    kRate = 2,
    kOctaves = 3,
    kGate = 4,
    kSwing = 5,
    kLength = 7,
    kStrum = 10,
    kChord = 11,
    kInversion = 12,
    kVelMode = 13,
    kGroove = 14,
    kGrooveAmt = 15,
    kSpeed = 17,
    kFirstStep = 18,
    kGrooveTimingFirst = 178,
    kGrooveVelocityFirst = 210,
};
// Step s begins at kFirstStep + 5 * s, so step 3 begins at 33. Within a step the render reads
// field 0 as the type, 1 as the velocity, 2 as the hit count and 4 as a transposition in
// semitones.
constexpr int kStepFields = 5;

// The order is the stored number of each type, so entries can't be moved. A number outside the
// list plays as a plain note.
enum StepType : int { kNote, kRest, kTie, kChordStep, kOctaveUp, kOctaveDown, kFifth, kRandom };
// Stored numbers as well. noteOrder has cases only for modes that rearrange the pool; render
// itself handles kRandomMode and kChordMode.
enum Mode : int { kUp, kDown, kUpDown, kDownUp, kUpDownPlus, kRandomMode, kAsPlayed, kChordMode, kConverge, kDiverge, kThumb };

// Only the first `size` offsets count, in semitones above the played note; the rest are zero
// filler.
struct ChordShape {
    int size;
    int offsets[4];
};
constexpr ChordShape kChords[] = {
    { 1, { 0 } },           { 2, { 0, 7 } },        { 2, { 0, 12 } },       { 3, { 0, 4, 7 } },     { 3, { 0, 3, 7 } },
    { 3, { 0, 5, 7 } },     { 4, { 0, 4, 7, 11 } }, { 4, { 0, 3, 7, 10 } }, { 4, { 0, 4, 7, 14 } }, { 4, { 0, 5, 10, 15 } },
};

// What a failed save of the render names.
constexpr const char* kWhat = "the MIDI capture";

// The held chord the render plays: C minor from middle C.
constexpr int kTriad[] = { 60, 63, 67 };

// A fixed seed, so two renders of one pattern give the same random notes.
class RenderRandom {
public:
    // Steps a 64-bit linear congruential generator, then scales 32 of its bits to 0..m-1 by
    // multiply and shift, without a modulo. With m = 6, a draw at half of the 32-bit range gives
    // 3. m must be positive.
    int below(int m)
    {
        seed = seed * 25214903917ull + 11ull;
        return static_cast<int>(((seed >> 16) & 0xffffffffull) * static_cast<std::uint64_t>(m) >> 32);
    }

private:
    std::uint64_t seed = 12345;
};

// Cuts toward zero, so 2.9 gives 2. The clamp comes before the cast because converting a float
// beyond the int range is undefined; NaN and infinities give 0.
int truncated(float v)
{
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0;
}

// The note order of a mode over the ascending pool.
std::vector<int> noteOrder(int mode, const std::vector<int>& pool)
{
    const int n = static_cast<int>(pool.size());
    std::vector<int> order;
    switch (mode) {
    case kDown: order.assign(pool.rbegin(), pool.rend()); break;
    // The turning points aren't repeated: 60 63 67 becomes 60 63 67 63, which loops smoothly.
    case kUpDown:
        order = pool;
        for (int i = n - 2; i >= 1; --i)
            order.push_back(pool[static_cast<std::size_t>(i)]);
        break;
    case kDownUp:
        order.assign(pool.rbegin(), pool.rend());
        for (int i = 1; i <= n - 2; ++i)
            order.push_back(pool[static_cast<std::size_t>(i)]);
        break;
    // Here both ends do repeat: 60 63 67 67 63 60.
    case kUpDownPlus:
        order = pool;
        order.insert(order.end(), pool.rbegin(), pool.rend());
        break;
    case kConverge:
        // Works from both ends inward: 60 63 67 72 75 79 becomes 60 79 63 75 67 72. The test on hi
        // keeps the middle note of an odd pool from sounding twice.
        for (int lo = 0, hi = n - 1; lo <= hi; ++lo, --hi) {
            order.push_back(pool[static_cast<std::size_t>(lo)]);
            if (hi != lo)
                order.push_back(pool[static_cast<std::size_t>(hi)]);
        }
        break;
    case kDiverge:
        // Works from the middle outward, upper note first: 60 63 67 gives 63 60 67. The two bounds
        // are checked separately because an odd pool has one more note on the upper side.
        for (int i = n / 2, j = n / 2 - 1; i < n || j >= 0; ++i, --j) {
            if (i < n)
                order.push_back(pool[static_cast<std::size_t>(i)]);
            if (j >= 0)
                order.push_back(pool[static_cast<std::size_t>(j)]);
        }
        break;
    case kThumb:
        // The lowest note comes before each of the others: 60 63 60 67.
        for (int i = 1; i < n; ++i) {
            order.push_back(pool[0]);
            order.push_back(pool[static_cast<std::size_t>(i)]);
        }
        break;
    default: order = pool; break;
    }
    // kThumb makes nothing from a pool of one note; the pool itself then stands in, since render
    // divides by the order's size.
    return order.empty() ? pool : order;
}

// The delay of a step by a groove, in steps, before the groove amount.
double grooveOffset(int groove, int s, const float* arp)
{
    const bool odd = s % 2 == 1;
    switch (groove) {
    case 1: return odd ? 0.08 : 0.0;
    case 2: return odd ? 0.16 : 0.0;
    case 3: return odd ? 0.24 : 0.0;
    case 4: return odd ? 0.32 : 0.0;
    case 5: return s % 4 == 2 ? 0.33 : 0.0;
    case 6: return odd ? 0.16 : 0.06;
    case 7: return odd ? 0.0 : 0.05;
    // Looks irregular but depends only on the step, so each pass through the pattern has the same
    // delays, from 0 to 0.15 of a step.
    case 8: return (std::sin(2.3 * s) * 0.5 + 0.5) * 0.15;
    case 9: return std::max(static_cast<double>(arp[kGrooveTimingFirst + s]), 0.0);
    default: return 0.0;
    }
}

// The chord's offsets, turned over by the inversion.
std::vector<int> chordOffsets(int chord, int inversion)
{
    // `chord` indexes the table unchecked; render clamps it to the ten rows first.
    const ChordShape& shape = kChords[chord];
    std::vector<int> offsets(shape.offsets, shape.offsets + shape.size);
    for (int k = 0; k < std::abs(inversion); ++k) {
        if (chord == 0) {
            offsets[0] += inversion > 0 ? 12 : -12;
        } else if (inversion > 0) {
            // Each turn moves the front offset up an octave to the back: 0 4 7 becomes 4 7 12, and
            // a second turn gives 7 12 16. Downward, 0 4 7 becomes -5 0 4.
            const int lowest = offsets.front();
            offsets.erase(offsets.begin());
            offsets.push_back(lowest + 12);
        } else {
            const int highest = offsets.back();
            offsets.pop_back();
            offsets.insert(offsets.begin(), highest - 12);
        }
    }
    return offsets;
}

} // namespace

// Reads the settings, builds the note order, picks the clip length, then walks the steps. Notes
// may start or end beyond the clip here; toMidiFile fits them in.
ArpIO::Render ArpIO::render(const float* arp, double bpm)
{
    Render out;
    out.bpm = std::isfinite(bpm) ? std::clamp(bpm, 20.0, 400.0) : 120.0;

    const int mode = truncated(arp[kMode]);
    const int rate = truncated(arp[kRate]);
    const int octaves = std::clamp(truncated(arp[kOctaves]), 1, 4);
    const double gate = arp[kGate];
    const double swing = arp[kSwing];
    // At most 32, so that s stays inside the step and groove tables.
    const int length = std::clamp(truncated(arp[kLength]), 1, 32);
    const double strum = arp[kStrum];
    const int chord = std::clamp(truncated(arp[kChord]), 0, 9);
    const int inversion = std::clamp(truncated(arp[kInversion]), -3, 3);
    const int velocityMode = truncated(arp[kVelMode]);
    const int groove = truncated(arp[kGroove]);
    const double grooveAmount = arp[kGrooveAmt];
    const int speed = truncated(arp[kSpeed]);

    const double rateLength = rate >= 0 && rate < kNumArpRates ? kArpRates[rate].beats : 0.25;
    // Length of a step in quarter notes. Speed 0 doubles it and speed 2 halves it: a rate of 0.25
    // becomes 0.5 or 0.125.
    const double d = rateLength / (speed == 0 ? 0.5 : speed == 2 ? 2.0 : 1.0);

    std::vector<int> pool;
    for (int k = 0; k < octaves; ++k)
        for (int note : kTriad)
            pool.push_back(note + 12 * k);
    const std::vector<int> order = noteOrder(mode, pool);
    const int orderSize = static_cast<int>(order.size());

    // Whole bars in which the pattern repeats completely, if there are any up to 8.
    out.bars = 0;
    // b bars fit when they hold a whole number of steps and that number is a multiple of the
    // pattern length. With d = 0.25 and 12 steps, 16 and 32 fail but 48 passes, giving 3 bars. The
    // tolerance absorbs rounding in rates that have no exact binary value.
    for (int b = 1; b <= 8 && out.bars == 0; ++b) {
        const double x = 4.0 * b / d;
        const double r = std::round(x);
        if (std::abs(x - r) < 1e-6 && static_cast<std::int64_t>(r) % length == 0)
            out.bars = b;
    }
    // Otherwise one pass rounded up to bars: 11 steps of 0.25 make 2.75 quarters, so 1 bar, and
    // the second pass is cut off at its end.
    if (out.bars == 0)
        out.bars = std::clamp(static_cast<int>(std::ceil(d * length / 4.0)), 1, 16);
    out.lengthQuarters = 4.0 * out.bars;
    // The small addition keeps a quotient just under a whole number from losing the last step.
    const int steps = static_cast<int>(std::floor(out.lengthQuarters / d + 1e-6));

    RenderRandom random;
    // Position in the note order. Only steps that take their note from the order advance it;
    // rests, ties, chord steps and random steps leave it where it was.
    int counter = 0;
    std::vector<std::size_t> open;  // the notes a following Tie lengthens
    const std::vector<int> offsets = chordOffsets(chord, inversion);
    // Strum is in milliseconds: 10 ms at 120 BPM is 0.02 quarter notes.
    const double strumQuarters = strum * 0.001 * out.bpm / 60.0;

    for (int i = 0; i < steps; ++i) {
        const int s = i % length;
        const float* step = arp + kFirstStep + kStepFields * s;
        const int type = truncated(step[0]);
        if (type == kTie) {
            for (std::size_t k : open)
                out.notes[k].end += d;
            continue;
        }
        if (type == kRest)
            continue;

        std::vector<int> base;
        // Tested first, so a chord step sounds the whole triad even in random mode, in its base
        // octave whatever the octave setting.
        if (type == kChordStep || mode == kChordMode) {
            base.assign(std::begin(kTriad), std::end(kTriad));
        } else if (mode == kRandomMode || type == kRandom) {
            base.push_back(order[static_cast<std::size_t>(random.below(orderSize))]);
        } else {
            base.push_back(order[static_cast<std::size_t>(counter % orderSize)]);
            counter = (counter + 1) % orderSize;
        }

        const int transpose = truncated(step[4]) + (type == kOctaveUp ? 12 : type == kOctaveDown ? -12 : type == kFifth ? 7 : 0);
        const int hits = std::clamp(truncated(step[2]), 1, 8);
        const double swingDelay = s % 2 == 1 ? d * swing * 0.66 : 0.0;
        const double grooveDelay = grooveOffset(groove, s, arp) * grooveAmount;
        // The amount scales the accent's distance from 1: an accent of 1.4 at amount 0.5 gives
        // 1.2.
        const double velocityFactor = groove == 9 ? grooveAmount * (arp[kGrooveVelocityFirst + s] - 1.0) + 1.0 : 1.0;
        // The gate applies to one hit, not to the whole step: d = 0.25 with 2 hits and gate 0.5
        // gives 0.0625.
        const double noteLength = std::max(d / hits * gate, 0.01);
        const double baseVelocity = velocityMode == 0 ? step[1] : 0.8;

        open.clear();
        for (int h = 0; h < hits; ++h) {
            int q = 0;  // strum position among the notes of this hit that sound
            for (int b : base)
                for (int o : offsets) {
                    const int note = b + transpose + o;
                    // A skipped note doesn't advance q, so it leaves no gap in the strum.
                    if (note < 0 || note > 127)
                        continue;
                    Note n;
                    n.note = note;
                    n.velocity = static_cast<float>(std::clamp(velocityFactor * baseVelocity * (h > 0 ? 0.85 : 1.0), 0.02, 1.0));
                    n.start = d * i + swingDelay + d * grooveDelay + (d / hits) * h + q * strumQuarters;
                    n.end = n.start + noteLength;
                    ++q;
                    // Only the first hit's notes are extended by ties. They are kept as indices
                    // because push_back may move the notes in memory.
                    if (h == 0)
                        open.push_back(out.notes.size());
                    out.notes.push_back(n);
                }
        }
    }
    return out;
}

// Fits the notes to the clip, shortens overlaps pitch by pitch, then merges everything into one
// ordered list of events.
juce::MidiFile ArpIO::toMidiFile(const Render& render)
{
    const double clipEnd = render.lengthQuarters;
    const auto ticks = [](double quarters) { return static_cast<std::int64_t>(std::llround(quarters * kTicksPerQuarter)); };

    struct Timed {
        std::int64_t on, off;
        int note, velocity;
        std::size_t order;
    };
    // Notes inside the clip, by pitch; a note that would start in the clip's last 0.01 quarter
    // note or later is squeezed into it.
    std::map<int, std::vector<Timed>> byPitch;
    for (std::size_t k = 0; k < render.notes.size(); ++k) {
        const Note& n = render.notes[k];
        const double start = std::min(n.start, clipEnd - 0.01);
        const double end = std::min(n.end, clipEnd);
        // Written as a negation so that a NaN time also drops the note.
        if (!(start < end))
            continue;
        // A note-on with velocity 0 means a release in MIDI, hence the minimum of 1.
        byPitch[n.note].push_back({ ticks(start), ticks(end), n.note,
                                    std::clamp(juce::roundToInt(n.velocity * 127.0f), 1, 127), k });
    }

    // One pitch sounds once at a time: an earlier note ends where the next one starts, and a
    // note left with no length is dropped.
    struct Event {
        std::int64_t tick;
        bool on;
        int note, velocity;
        std::size_t order;
    };
    std::vector<Event> events;
    for (auto& [pitch, notes] : byPitch) {
        // Of several notes starting on the same tick, the stable sort keeps the last made in last
        // place; the earlier ones are cut to no length and dropped.
        std::stable_sort(notes.begin(), notes.end(), [](const Timed& a, const Timed& b) { return a.on < b.on; });
        for (std::size_t k = 0; k < notes.size(); ++k) {
            Timed& n = notes[k];
            if (k + 1 < notes.size())
                n.off = std::min(n.off, notes[k + 1].on);
            if (n.on >= n.off)
                continue;
            events.push_back({ n.on, true, pitch, n.velocity, n.order });
            events.push_back({ n.off, false, pitch, 0, n.order });
        }
    }
    // In time; at one tick a release before a start, otherwise in the order the notes were made.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        // If the start came first, the release of the previous note at that tick would silence the
        // new one of the same pitch.
        if (a.on != b.on)
            return !a.on;
        return a.order < b.order;
    });

    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::textMetaEvent(3, "Tessella Arp"), 0.0);
    // Tempo is stored as microseconds per quarter note: 120 BPM gives 500000.
    track.addEvent(juce::MidiMessage::tempoMetaEvent(juce::roundToInt(60000000.0 / render.bpm)), 0.0);
    track.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0.0);
    for (const Event& e : events) {
        const auto at = static_cast<double>(e.tick);
        track.addEvent(e.on ? juce::MidiMessage::noteOn(1, e.note, static_cast<juce::uint8>(e.velocity))
                            : juce::MidiMessage::noteOff(1, e.note, static_cast<juce::uint8>(0)),
                       at);
    }
    // Placed at the clip's end rather than after the last note, so a pattern that ends in rests
    // still fills its bars.
    track.addEvent(juce::MidiMessage::endOfTrack(), static_cast<double>(ticks(clipEnd)));
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(kTicksPerQuarter);
    file.addTrack(track);
    return file;
}

juce::File ArpIO::writeCapture(UiContext& ctx, juce::String& message, juce::Time now)
{
    // Without a port these zeros are rendered at 120 BPM.
    float arp[kNumArpParams] {};
    double bpm = 120.0;
    if (ctx.port != nullptr) {
        const int first = ctx.port->editedPart() * kParamsPerPart + kArpBase;
        for (int a = 0; a < kNumArpParams; ++a)
            arp[a] = first + a >= 0 && first + a < kNumParams ? loadParam(ctx.port->multi().params, first + a) : 0.0f;
        bpm = ctx.port->hostBpm();
    }
    const Render clip = render(arp, bpm);

    const juce::File folder = PatchIO::renamedFolder(PatchIO::musicFolder()).getChildFile("Arp Captures");
    if (const int error = makeFolders(folder); error != 0) {
        message = Dialogs::notSaved(kWhat, folder, whyNotWritten(error));
        return {};
    }

    const juce::String name = "Tessella Arp " + now.formatted("%Y-%m-%d %H%M%S");
    const juce::File file = folder.getNonexistentChildFile(name, ".mid", true);

    // Written whole or not at all: no half-written clip is left for the host to pick up.
    WholeFileWriter stream(file);
    // The order matters: commit is reached only once the file has opened and all of the MIDI data
    // has been written. The 1 is the MIDI file type.
    if (!stream.openedOk() || !toMidiFile(clip).writeTo(stream, 1) || !stream.commit()) {
        message = Dialogs::notSaved(kWhat, file, whyNotWritten(stream.error()));
        return {};
    }
    message = "MIDI Capture: " + juce::String(clip.bars) + (clip.bars == 1 ? " bar" : " bars") + " at "
              + juce::String(clip.bpm, 1) + " BPM -> \"" + file.getFileName() + "\"";
    return file;
}

} // namespace orrery::ui
