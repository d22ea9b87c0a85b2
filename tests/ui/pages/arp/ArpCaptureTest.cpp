// MIDI CAPTURE: the pattern rendered into a MIDI file, read back with the framework's MIDI file
// reader, and compared with what the engine's arpeggiator plays.
#include "engine/library/UserFolders.h"
#include "engine/part/Part.h"
#include "tests/ui/pages/arp/ArpTestKit.h"
#include "ui/pages/arp/ArpIO.h"

#include <algorithm>
#include <map>
#include <set>

namespace orrery::test {
namespace {

struct FileNote {
    int on = 0, off = -1;  // ticks
    int note = 0, velocity = 0;
};

// The notes of a rendered file in note-on order, each paired with the next note-off of its
// pitch; counts a note-on of a pitch that is still sounding and a note-off with no note-on.
struct ReadBack {
    juce::MidiFile file;
    int fileType = -1;
    std::vector<FileNote> notes;
    int overlaps = 0;
    int orphanOffs = 0;
};

ReadBack readBack(const juce::File& f)
{
    ReadBack r;
    juce::FileInputStream in(f);
    EXPECT_TRUE(in.openedOk());
    EXPECT_TRUE(r.file.readFrom(in, false, &r.fileType));
    EXPECT_EQ(r.file.getNumTracks(), 1);
    if (r.file.getNumTracks() < 1)
        return r;
    std::map<int, std::size_t> sounding;
    for (const auto* e : *r.file.getTrack(0)) {
        const juce::MidiMessage& m = e->message;
        const int tick = juce::roundToInt(m.getTimeStamp());
        if (m.isNoteOn()) {
            r.overlaps += sounding.count(m.getNoteNumber()) != 0 ? 1 : 0;
            sounding[m.getNoteNumber()] = r.notes.size();
            r.notes.push_back({ tick, -1, m.getNoteNumber(), m.getVelocity() });
        } else if (m.isNoteOff()) {
            const auto it = sounding.find(m.getNoteNumber());
            if (it == sounding.end()) {
                ++r.orphanOffs;
                continue;
            }
            r.notes[it->second].off = tick;
            sounding.erase(it);
        }
    }
    r.overlaps += static_cast<int>(sounding.size());  // never released
    return r;
}

class ArpCapture : public ArpFixture {
protected:
    juce::File captureFolder() const { return PatchIO::musicFolder().getChildFile("Tessella").getChildFile("Arp Captures"); }
    juce::Array<juce::File> captures() const
    {
        auto files = captureFolder().findChildFiles(juce::File::findFiles, false, "*.mid");
        files.sort();
        return files;
    }
    void clickCapture() { Mouse(*page->captureButton).click(20.0f, 10.0f); }

    // The render of part 0's current values at a tempo.
    ui::ArpIO::Render render(double bpm = 120.0)
    {
        float values[kNumArpParams];
        for (int a = 0; a < kNumArpParams; ++a)
            values[a] = value(arp::at(a));
        return ui::ArpIO::render(values, bpm);
    }
    void steps(std::initializer_list<int> types)
    {
        int s = 0;
        for (int t : types)
            set(arp::step(s++, arp::type), static_cast<float>(t));
        set(arp::at(arp::length), static_cast<float>(types.size()));
    }
};

TEST_F(ArpCapture, TheDefaultPatternIsOneBarOfSixteenNotesAndAClickSavesIt)
{
    clickCapture();
    const auto files = captures();
    ASSERT_EQ(files.size(), 1);
    const juce::File f = files[0];
    EXPECT_TRUE(f.getFileName().startsWith("Tessella Arp "));
    EXPECT_EQ(notices.strings.getLast(),
              "MIDI Capture: 1 bar at 120.0 BPM -> \"" + f.getFileName() + "\"  (drag the button into your DAW)");

    const ReadBack r = readBack(f);
    EXPECT_EQ(r.fileType, 1);
    EXPECT_EQ(r.file.getTimeFormat(), 960);
    const juce::MidiMessageSequence& track = *r.file.getTrack(0);
    ASSERT_GE(track.getNumEvents(), 3);
    const juce::MidiMessage& name = track.getEventPointer(0)->message;
    EXPECT_TRUE(name.isTextMetaEvent());
    EXPECT_EQ(name.getMetaEventType(), 3);
    EXPECT_EQ(name.getTextFromTextMetaEvent(), "Tessella Arp");
    EXPECT_TRUE(track.getEventPointer(1)->message.isTempoMetaEvent());
    EXPECT_DOUBLE_EQ(track.getEventPointer(1)->message.getTempoSecondsPerQuarterNote(), 0.5);
    const juce::MidiMessage& sig = track.getEventPointer(2)->message;
    ASSERT_TRUE(sig.isTimeSignatureMetaEvent());
    const juce::uint8 expectedSig[] = { 0xff, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60 };
    EXPECT_EQ(std::vector<juce::uint8>(sig.getRawData(), sig.getRawData() + sig.getRawDataSize()),
              std::vector<juce::uint8>(std::begin(expectedSig), std::end(expectedSig)));
    const juce::MidiMessage& last = track.getEventPointer(track.getNumEvents() - 1)->message;
    EXPECT_TRUE(last.isEndOfTrackMetaEvent());
    EXPECT_EQ(last.getTimeStamp(), 3840.0);

    ASSERT_EQ(r.notes.size(), 16u);
    const int pitches[] = { 60, 63, 67 };
    for (int i = 0; i < 16; ++i) {
        const FileNote& n = r.notes[static_cast<std::size_t>(i)];
        EXPECT_EQ(n.note, pitches[i % 3]) << i;
        EXPECT_EQ(n.on, 240 * i) << i;
        EXPECT_EQ(n.off - n.on, 192) << i;  // 0.2 quarter notes
        EXPECT_EQ(n.velocity, i % 4 == 0 ? 127 : 95) << i;
    }
    EXPECT_EQ(r.overlaps, 0);
}

TEST_F(ArpCapture, TheTempoIsTheLastBlocksClampedToTwentyToFourHundred)
{
    proc->hostBpm = 500.0;
    clickCapture();
    const juce::File f = captures()[0];
    EXPECT_TRUE(notices.strings.getLast().startsWith("MIDI Capture: 1 bar at 400.0 BPM -> "));
    const ReadBack r = readBack(f);
    EXPECT_EQ(r.file.getTrack(0)->getEventPointer(1)->message.getTempoSecondsPerQuarterNote(), 0.15);
    EXPECT_EQ(ui::ArpIO::render(std::vector<float>(kNumArpParams, 0.0f).data(), 3.0).bpm, 20.0);
}

TEST_F(ArpCapture, ClipLengthsCoverWholePassesOfThePatternWherePossible)
{
    struct Case {
        int rate, length, speed;
        int bars, steps;
    };
    const Case cases[] = {
        { 10, 16, 1, 1, 16 }, { 10, 12, 1, 3, 48 }, { 10, 13, 1, 1, 16 },  // 13 ends inside the second pass
        { 8, 3, 1, 1, 12 },   { 4, 32, 0, 16, 32 },  { 14, 7, 2, 7, 896 },
    };
    for (const Case& c : cases) {
        set(arp::at(arp::rate), static_cast<float>(c.rate));
        set(arp::at(arp::length), static_cast<float>(c.length));
        set(arp::at(arp::speed), static_cast<float>(c.speed));
        const ui::ArpIO::Render r = render();
        EXPECT_EQ(r.bars, c.bars) << c.rate << " " << c.length;
        EXPECT_EQ(static_cast<int>(r.notes.size()), c.steps) << c.rate << " " << c.length;
        EXPECT_EQ(r.lengthQuarters, 4.0 * c.bars);
    }
}

TEST_F(ArpCapture, NoteOrdersOfTheModes)
{
    set(arp::at(arp::octaves), 2.0f);  // 60 63 67 72 75 79
    struct Case {
        int mode;
        std::vector<int> first;
    };
    const Case cases[] = {
        { 0, { 60, 63, 67, 72, 75, 79, 60 } },
        { 1, { 79, 75, 72, 67, 63, 60, 79 } },
        { 2, { 60, 63, 67, 72, 75, 79, 75, 72, 67, 63, 60 } },
        { 3, { 79, 75, 72, 67, 63, 60, 63, 67, 72, 75, 79 } },
        { 4, { 60, 63, 67, 72, 75, 79, 79, 75, 72, 67, 63, 60, 60 } },
        { 6, { 60, 63, 67, 72 } },
        { 8, { 60, 79, 63, 75, 67, 72, 60 } },
        { 9, { 72, 67, 75, 63, 79, 60, 72 } },
        { 10, { 60, 63, 60, 67, 60, 72, 60, 75, 60, 79, 60 } },
        { 7, { 60, 63, 67, 60, 63, 67 } },  // Chord: the triad on every step
    };
    for (const Case& c : cases) {
        set(arp::at(arp::mode), static_cast<float>(c.mode));
        const ui::ArpIO::Render r = render();
        ASSERT_GE(r.notes.size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(r.notes[i].note, c.first[i]) << "mode " << c.mode << " note " << i;
    }
}

TEST_F(ArpCapture, TiesRatchetsAndTheTopOfTheKeyboard)
{
    // A Tie after a Rest lengthens the last sounding step before the Rest.
    steps({ 0, 1, 2, 0 });
    ui::ArpIO::Render r = render();
    ASSERT_GE(r.notes.size(), 2u);
    EXPECT_NEAR(r.notes[0].end, 0.2 + 0.25, 1e-6);
    EXPECT_DOUBLE_EQ(r.notes[1].start, 0.75);

    // Four hits at 1/16 with gate 1: 0.0625 each, the later ones at 85 %.
    steps({ 0 });
    set(arp::at(arp::gate), 1.0f);
    set(arp::step(0, arp::ratchet), 4.0f);
    r = render();
    for (int h = 0; h < 4; ++h) {
        EXPECT_DOUBLE_EQ(r.notes[static_cast<std::size_t>(h)].start, 0.0625 * h);
        EXPECT_DOUBLE_EQ(r.notes[static_cast<std::size_t>(h)].end - r.notes[static_cast<std::size_t>(h)].start, 0.0625);
        EXPECT_FLOAT_EQ(r.notes[static_cast<std::size_t>(h)].velocity, h == 0 ? 1.0f : 0.85f);
    }

    // Four octaves, +24 and Major 7: only what stays at or below 127 sounds, and the strum
    // delays of a hit stay consecutive.
    steps({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    set(arp::step(0, arp::ratchet), 1.0f);
    set(arp::at(arp::octaves), 4.0f);
    set(arp::at(arp::chord), 6.0f);
    set(arp::at(arp::strum), 100.0f);
    for (int s = 0; s < 12; ++s)
        set(arp::step(s, arp::transpose), 24.0f);
    set(arp::at(arp::gate), 0.1f);
    r = render();
    const double strum = 0.1 * 120.0 / 60.0;  // 100 ms in quarter notes
    // The notes a step starts: at the step's time plus whole strum delays.
    const auto notesAt = [&](int step) {
        std::vector<ui::ArpIO::Note> out;
        for (const auto& n : r.notes) {
            const double q = (n.start - 0.25 * step) / strum;
            if (q > -1e-6 && q < 3.5 && std::abs(q - std::round(q)) < 1e-6)
                out.push_back(n);
        }
        return out;
    };
    const auto top = notesAt(11);  // pool note 103
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].note, 127);
    const auto nextToTop = notesAt(10);  // pool note 99: 123 and 127
    ASSERT_EQ(nextToTop.size(), 2u);
    EXPECT_EQ(nextToTop[0].note, 123);
    EXPECT_EQ(nextToTop[1].note, 127);
    EXPECT_NEAR(nextToTop[1].start - nextToTop[0].start, strum, 1e-9);
}

// Each groove's timing offsets at half the groove amount: with eight 1/16 steps and no swing, clip
// step i starts at 0.25 i + 0.25 x 0.5 x (the offset of pattern step i mod 8) quarter notes.
TEST_F(ArpCapture, GroovesShiftTheirStepsByTheirOffsets)
{
    struct Case {
        int groove;
        double offset[8];  // in steps, at Groove Amt 1
    };
    const Case cases[] = {
        { 1, { 0, 0.08, 0, 0.08, 0, 0.08, 0, 0.08 } },
        { 2, { 0, 0.16, 0, 0.16, 0, 0.16, 0, 0.16 } },
        { 3, { 0, 0.24, 0, 0.24, 0, 0.24, 0, 0.24 } },
        { 4, { 0, 0.32, 0, 0.32, 0, 0.32, 0, 0.32 } },
        { 5, { 0, 0, 0.33, 0, 0, 0, 0.33, 0 } },                   // "Shuffle 8ths"
        { 6, { 0.06, 0.16, 0.06, 0.16, 0.06, 0.16, 0.06, 0.16 } },  // "Laid Back"
        { 7, { 0.05, 0, 0.05, 0, 0.05, 0, 0.05, 0 } },              // "Push"
        // "Drunk": (sin(2.3 s) x 0.5 + 0.5) x 0.15
        { 8, { 0.075, 0.130927891, 0.000473175, 0.118382982, 0.091716744, 0.009341087, 0.145777175, 0.046344644 } },
    };
    steps({ 0, 0, 0, 0, 0, 0, 0, 0 });
    set(arp::at(arp::grooveAmt), 0.5f);
    for (const Case& c : cases) {
        set(arp::at(arp::groove), static_cast<float>(c.groove));
        const ui::ArpIO::Render r = render();
        ASSERT_EQ(r.notes.size(), 16u) << c.groove;
        for (int i = 0; i < 16; ++i) {
            const ui::ArpIO::Note& n = r.notes[static_cast<std::size_t>(i)];
            const double start = 0.25 * i + 0.25 * 0.5 * c.offset[i % 8];
            EXPECT_NEAR(n.start, start, 1e-6) << "groove " << c.groove << " step " << i;
            EXPECT_NEAR(n.end - n.start, 0.2, 1e-6) << "groove " << c.groove << " step " << i;
            EXPECT_FLOAT_EQ(n.velocity, i % 4 == 0 ? 1.0f : 0.75f) << "groove " << c.groove << " step " << i;
        }
    }
}

// The velocity of a note: the step's velocity in mode 0 ("Pattern"), 0.8 in modes 1 and 2; later
// ratchet hits at 85 %; with "Groove Match (MIDI)" scaled by Amt x (groove velocity - 1) + 1 and
// clamped to 0.02..1, and moved by max(groove timing, 0) x Amt steps.
TEST_F(ArpCapture, VelocityModesAndTheGrooveMatchVelocities)
{
    steps({ 0, 0, 0, 0 });
    const float stepVelocity[] = { 1.0f, 0.3f, 0.75f, 0.03f };
    for (int s = 0; s < 4; ++s)
        set(arp::step(s, arp::velocity), stepVelocity[s]);
    set(arp::step(1, arp::ratchet), 2.0f);

    struct Case {
        int velMode, groove;
        float velocity[5];  // step 0, step 1 hits 0 and 1, steps 2 and 3
        double start[5];
    };
    const Case cases[] = {
        { 0, 0, { 1.0f, 0.3f, 0.255f, 0.75f, 0.03f }, { 0, 0.25, 0.375, 0.5, 0.75 } },
        { 1, 0, { 0.8f, 0.8f, 0.68f, 0.8f, 0.8f }, { 0, 0.25, 0.375, 0.5, 0.75 } },
        { 2, 0, { 0.8f, 0.8f, 0.68f, 0.8f, 0.8f }, { 0, 0.25, 0.375, 0.5, 0.75 } },
        // Amt 0.5, groove timings 0.4, -0.6, 1, 0 and velocities 0.5, 1.2, 2, 0: the factors 0.75, 1.1,
        // 1.5, 0.5; the fourth step's 0.03 x 0.5 is held at 0.02.
        { 0, 9, { 0.75f, 0.33f, 0.2805f, 1.0f, 0.02f }, { 0.05, 0.25, 0.375, 0.625, 0.75 } },
        { 2, 9, { 0.6f, 0.88f, 0.748f, 1.0f, 0.4f }, { 0.05, 0.25, 0.375, 0.625, 0.75 } },
    };
    const float timing[] = { 0.4f, -0.6f, 1.0f, 0.0f };
    const float grooveVelocity[] = { 0.5f, 1.2f, 2.0f, 0.0f };
    for (int s = 0; s < 4; ++s) {
        set(arp::grooveTiming(s), timing[s]);
        set(arp::grooveVelocity(s), grooveVelocity[s]);
    }
    set(arp::at(arp::grooveAmt), 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE("velocity mode " + std::to_string(c.velMode) + ", groove " + std::to_string(c.groove));
        set(arp::at(arp::velMode), static_cast<float>(c.velMode));
        set(arp::at(arp::groove), static_cast<float>(c.groove));
        const ui::ArpIO::Render r = render();
        ASSERT_GE(r.notes.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(r.notes[i].velocity, c.velocity[i]) << "note " << i;
            EXPECT_NEAR(r.notes[i].start, c.start[i], 1e-6) << "note " << i;
        }
    }
}

// Inversions of the chord a step plays (the first step: base note 60).
TEST_F(ArpCapture, InversionsRaiseTheLowestOrLowerTheHighestChordNotes)
{
    struct Case {
        int chord, inversion;
        std::vector<int> notes;
    };
    const Case cases[] = {
        // Major: 0 4 7.
        { 3, 0, { 60, 64, 67 } }, { 3, 1, { 64, 67, 72 } }, { 3, 2, { 67, 72, 76 } },
        { 3, -1, { 55, 60, 64 } }, { 3, -3, { 48, 52, 55 } },
        { 7, 1, { 63, 67, 70, 72 } },   // Minor 7: 0 3 7 10
        { 9, -2, { 58, 63, 60, 65 } },  // Stacked 4ths: 15 and then 10 go first, an octave lower
        { 0, 2, { 84 } }, { 0, -1, { 48 } }, { 0, 3, { 96 } },  // Off: the one note moves by octaves
    };
    steps({ 0 });
    for (const Case& c : cases) {
        set(arp::at(arp::chord), static_cast<float>(c.chord));
        set(arp::at(arp::inversion), static_cast<float>(c.inversion));
        const ui::ArpIO::Render r = render();
        std::vector<int> first;
        for (const ui::ArpIO::Note& n : r.notes)
            if (n.start == 0.0)
                first.push_back(n.note);
        EXPECT_EQ(first, c.notes) << "chord " << c.chord << " inversion " << c.inversion;
    }
}

TEST_F(ArpCapture, RandomNotesRepeatFromRenderToRender)
{
    set(arp::at(arp::mode), 5.0f);
    set(arp::at(arp::octaves), 3.0f);
    set(arp::step(3, arp::type), 7.0f);
    const ui::ArpIO::Render a = render();
    const ui::ArpIO::Render b = render();
    ASSERT_EQ(a.notes.size(), b.notes.size());
    std::set<int> pitches;
    for (std::size_t i = 0; i < a.notes.size(); ++i) {
        EXPECT_EQ(a.notes[i].note, b.notes[i].note);
        pitches.insert(a.notes[i].note);
    }
    EXPECT_GT(pitches.size(), 3u);
}

TEST_F(ArpCapture, NotesOfOnePitchNeverOverlapInTheFile)
{
    // Long gates, ties, repeated chords with a doubled note and strummed ratchets.
    set(arp::at(arp::gate), 1.5f);
    set(arp::at(arp::mode), 7.0f);      // Chord
    set(arp::at(arp::chord), 1.0f);     // Fifth: 60 67 63 70 67 74, 67 twice at once
    set(arp::at(arp::strum), 30.0f);
    set(arp::at(arp::swing), 0.75f);
    steps({ 0, 2, 0, 0, 2, 2, 0, 0 });
    set(arp::step(3, arp::ratchet), 3.0f);
    set(arp::step(7, arp::ratchet), 8.0f);
    clickCapture();
    const ReadBack r = readBack(captures()[0]);
    EXPECT_GT(r.notes.size(), 40u);
    EXPECT_EQ(r.overlaps, 0);
    EXPECT_EQ(r.orphanOffs, 0);
    for (const FileNote& n : r.notes) {
        EXPECT_LT(n.on, n.off);
        EXPECT_LE(n.off, 3840);
    }
}

TEST_F(ArpCapture, ADragRendersOnceStartsTheDragAndTheReleaseWritesNothingMore)
{
    juce::Array<juce::File> dragged;
    page->captureButton->startExternalDrag = [&](const juce::File& f) { dragged.add(f); };
    Mouse mouse(*page->captureButton);
    mouse.press(20.0f, 10.0f);
    mouse.drag(24.0f, 12.0f);  // under 6 px
    EXPECT_TRUE(captures().isEmpty());
    mouse.drag(27.0f, 12.0f);
    mouse.drag(60.0f, 40.0f);
    mouse.release(60.0f, 40.0f);
    ASSERT_EQ(captures().size(), 1);
    ASSERT_EQ(dragged.size(), 1);
    EXPECT_EQ(dragged[0], captures()[0]);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_FALSE(notices[0].contains("drag the button"));

    // Released outside without a drag: nothing.
    mouse.press(20.0f, 10.0f);
    mouse.release(200.0f, 10.0f);
    EXPECT_EQ(captures().size(), 1);
}

TEST_F(ArpCapture, ASecondCaptureInTheSameSecondGetsANumber)
{
    // Captures made at given moments (local time): two within one second, then one in the next.
    const juce::Time moment(2024, 2, 9, 14, 21, 7, 250);  // 9 March 2024, 14:21:07.250
    struct Case {
        juce::RelativeTime later;
        const char* name;
    };
    const Case cases[] = {
        { juce::RelativeTime::milliseconds(0), "Tessella Arp 2024-03-09 142107.mid" },
        { juce::RelativeTime::milliseconds(700), "Tessella Arp 2024-03-09 142107(2).mid" },  // the framework's numbering
        { juce::RelativeTime::seconds(1.0), "Tessella Arp 2024-03-09 142108.mid" },
    };
    for (const Case& c : cases) {
        juce::String message;
        const juce::File f = ui::ArpIO::writeCapture(ctx, message, moment + c.later);
        EXPECT_EQ(f.getFileName(), c.name);
        EXPECT_EQ(message, "MIDI Capture: 1 bar at 120.0 BPM -> \"" + juce::String(c.name) + "\"");
    }
    EXPECT_EQ(captures().size(), 3);
}

TEST_F(ArpCapture, AFolderThatCannotBeMadeIsReportedAndNothingIsDragged)
{
    captureFolder().getParentDirectory().createDirectory();
    captureFolder().replaceWithText("in the way");
    juce::String message;
    const juce::File f = ui::ArpIO::writeCapture(ctx, message);
    EXPECT_EQ(f, juce::File());
    EXPECT_EQ(message, "Could not save the MIDI capture to \"Arp Captures\" in \"" + captureFolder().getParentDirectory().getFileName()
                           + "\": a file stands where its folder should be");

    bool dragged = false;
    page->captureButton->startExternalDrag = [&](const juce::File&) { dragged = true; };
    Mouse(*page->captureButton).dragBy(20.0f, 10.0f, 30.0f, 0.0f);
    EXPECT_FALSE(dragged);
    clickCapture();
    EXPECT_EQ(notices.strings.getLast(), message);
}

// A play head at 120 BPM, playing from the start.
class Transport : public juce::AudioPlayHead {
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

TEST_F(ArpCapture, TheFileHoldsTheNotesTheArpeggiatorPlays)
{
    // A pattern with most of what the render and the engine share: rests, a chord step, octave
    // and fifth steps, a ratchet, a transposed step tied over the next, swing and a groove.
    set(arp::at(arp::on), 1.0f);
    set(arp::at(arp::octaves), 2.0f);
    set(arp::at(arp::gate), 0.5f);
    set(arp::at(arp::swing), 0.3f);
    set(arp::at(arp::groove), 2.0f);  // Classic 58%
    set(arp::at(arp::grooveAmt), 0.5f);
    steps({ 0, 1, 3, 4, 0, 6, 0, 2 });
    const float velocities[] = { 1.0f, 0.5f, 0.6f, 0.7f, 0.9f, 0.45f, 0.8f, 0.3f };
    for (int s = 0; s < 8; ++s)
        set(arp::step(s, arp::velocity), velocities[s]);
    set(arp::step(4, arp::ratchet), 2.0f);
    set(arp::step(6, arp::transpose), -5.0f);

    // The engine, holding C minor from middle C, one bar at 120 BPM.
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    proc->prepareToPlay(rate, block);
    Transport transport;
    transport.info.setBpm(120.0);
    transport.info.setIsPlaying(true);
    proc->setPlayHead(&transport);
    struct Played {
        std::int64_t sample;
        int note;
        float velocity;
        bool on;
    };
    std::vector<Played> played;
    std::int64_t blockStart = 0;
    proc->multi.parts[0]->captureCallback = [&](int note, float velocity, bool on, int offset) {
        played.push_back({ blockStart + offset, note, velocity, on });
    };
    juce::AudioBuffer<float> buffer(2, block);
    for (int b = 0; blockStart < static_cast<std::int64_t>(rate * 2.5); ++b, blockStart += block) {
        transport.info.setPpqPosition(static_cast<double>(blockStart) / rate * 2.0);
        juce::MidiBuffer midi;
        if (b == 0)
            for (int n : { 60, 63, 67 })
                midi.addEvent(juce::MidiMessage::noteOn(1, n, static_cast<juce::uint8>(100)), 0);
        proc->processBlock(buffer, midi);
    }
    proc->setPlayHead(nullptr);
    ASSERT_EQ(proc->hostBpm.load(), 120.0);

    // The engine's notes of the first bar, with their lengths, in the order they started.
    std::vector<FileNote> engine;
    for (std::size_t i = 0; i < played.size(); ++i) {
        if (!played[i].on || played[i].sample >= static_cast<std::int64_t>(rate * 2.0))
            continue;
        FileNote n { static_cast<int>(played[i].sample), -1, played[i].note, juce::roundToInt(played[i].velocity * 127.0f) };
        for (std::size_t j = i + 1; j < played.size(); ++j)
            if (!played[j].on && played[j].note == n.note) {
                n.off = static_cast<int>(played[j].sample);
                break;
            }
        engine.push_back(n);
    }

    juce::String message;
    const juce::File f = ui::ArpIO::writeCapture(ctx, message);
    ASSERT_TRUE(f.existsAsFile()) << message;
    const ReadBack r = readBack(f);
    EXPECT_EQ(r.overlaps, 0);
    ASSERT_EQ(r.notes.size(), engine.size());
    ASSERT_EQ(engine.size(), 18u);  // two passes of nine notes
    constexpr double samplesPerTick = rate * 0.5 / 960.0;  // 25
    for (std::size_t i = 0; i < engine.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.notes[i].note, engine[i].note);
        EXPECT_EQ(r.notes[i].velocity, engine[i].velocity);
        EXPECT_NEAR(r.notes[i].on, engine[i].on / samplesPerTick, 1.0);
        EXPECT_NEAR(r.notes[i].off, engine[i].off / samplesPerTick, 1.0);
    }
}

} // namespace
} // namespace orrery::test
