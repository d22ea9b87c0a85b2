// Groove Match: MIDI files made here are chosen through the ARP page's button in the editor, and
// the groove tables of the edited part are read back from the store.
#include "engine/library/UserFolders.h"
#include "tests/support/SpecialFiles.h"
#include "tests/ui/pages/arp/ArpTestKit.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pages/arp/ArpIO.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace orrery::test {
namespace {

// One note to write, placed in quarter notes from the start of the file; writeMidi picks its
// track, channel and pitch.
struct Hit {
    double quarters;
    int velocity;  // 0 writes a note-on of velocity 0, which is a note-off
};

// A MIDI file of the hits at 480 ticks per quarter note (or in SMPTE frames, 25 a second of 40
// ticks each, when `frames`), split over two tracks so both are read, with note-offs after each.
juce::File writeMidi(const juce::File& file, const std::vector<Hit>& hits, bool frames = false)
{
    juce::MidiMessageSequence tracks[2];
    // Already raised by one when channel and pitch are worked out: the first hit goes to track 0
    // as pitch 37 on channel 2. Pitches climb with each hit, so hits at the same time, as in a
    // chord, stay separate notes with their own note-offs.
    int i = 0;
    for (const Hit& h : hits) {
        // 25 frames of 40 ticks make 1000 ticks a second, and a quarter note is taken as half a
        // second, so quarter 1.0 lands on tick 500 in frames and on tick 480 otherwise.
        const double t = frames ? h.quarters * 0.5 * 1000.0 : h.quarters * 480.0;
        auto& track = tracks[i++ % 2];
        track.addEvent(juce::MidiMessage::noteOn(1 + i % 3, 36 + i, static_cast<juce::uint8>(h.velocity)), t);
        track.addEvent(juce::MidiMessage::noteOff(1 + i % 3, 36 + i), t + 20.0);
    }
    juce::MidiFile midi;
    if (frames)
        midi.setSmpteTimeFormat(25, 40);
    else
        midi.setTicksPerQuarterNote(480);
    for (auto& track : tracks) {
        track.updateMatchedPairs();
        midi.addTrack(track);
    }
    // A file output stream starts at the end of an existing file. Tests write the same name
    // repeatedly, so without the delete a second call would add its data behind the first file's.
    file.deleteFile();
    juce::FileOutputStream out(file);
    // The fatal ASSERT form cannot be used in a function that returns a value, so a failure here
    // is recorded and the function goes on.
    EXPECT_TRUE(out.openedOk());
    midi.writeTo(out);
    // The stream is destroyed as the function returns, which flushes it, so a caller sees the
    // complete file.
    return file;
}

class GrooveMatch : public EditorFixture {
protected:
    GrooveMatch()
    {
        editor->showPage("ARP");
        // Tables away from what a match writes, so every entry a match writes shows.
        for (int j = 0; j < 32; ++j) {
            store().set(arp::grooveTiming(j), 0.5f);
            store().set(arp::grooveVelocity(j), 0.25f);
        }
    }

    ui::ArpPage& page() { return *dynamic_cast<ui::ArpPage*>(editor->page("ARP")); }

    void choose(const juce::File& file)
    {
        // The answer has to be queued before the click, because the click is what asks for a file.
        // Tests read the status text and the store straight after this call, so they rely on the
        // whole match being finished when the click returns.
        dialogs.queuedFiles.push_back(file);
        Mouse(*page().grooveButton).click(5.0f, 5.0f);
    }
    // Taken before and after a choice; an unchanged count is how the tests show that nothing was
    // written to the store.
    int changes() { return store().changeCount.load(); }
    juce::File file(const char* name) const { return folders.root.getChildFile(name); }

    std::vector<float> timing()
    {
        std::vector<float> v;
        for (int j = 0; j < 32; ++j)
            v.push_back(value(arp::grooveTiming(j)));
        return v;
    }
    std::vector<float> velocity()
    {
        std::vector<float> v;
        for (int j = 0; j < 32; ++j)
            v.push_back(value(arp::grooveVelocity(j)));
        return v;
    }
};

// What a match should give: the taken entries (timing, velocity factor); every other entry is
// timing 0 and factor 1.
struct Entry {
    // A sixteenth-note slot, 0 to 31 over two bars: slot 20 is the second beat of the second bar.
    // A one-bar groove is listed twice, at k and at k + 16.
    int k;
    // Timing is the delay in sixteenths, so 0.2 is a fifth of a slot late; velocity is a factor
    // around 1, not a MIDI velocity.
    float timing, velocity;
};

struct Case {
    const char* what;
    std::vector<Hit> hits;
    bool frames;
    const char* message;  // after "Groove Match: "
    std::vector<Entry> taken;
};

TEST_F(GrooveMatch, TakesTheTimingAndAccentsOfTheFirstTwoBars)
{
    // A sixteenth is 120 ticks at 480 per quarter note, so 10 ticks are 10 / 120, about 0.083 of a
    // slot.
    constexpr float late = 10.0f / 480.0f * 4.0f;  // 10 ticks, in sixteenths
    // Velocities 64 and 127 average 95.5, which gives factors of about 0.67 for the soft hits and
    // 1.33 for the accents.
    const float lo = 64.0f / 127.0f, hi = 1.0f, mean = (lo + hi) / 2.0f;
    // Slots follow from quarters times four. 0.6 is 2.4 sixteenths: slot 2, 0.4 late. 0.625 is
    // 2.5, which rounds up to slot 3 and would be early, so its timing is 0; 1.2 is 4.8 and goes
    // to slot 5 the same way. A first note at 5.0 lies in the second bar, so the grid begins at
    // quarter 4 and the note takes slot 4. A note at 5.05 after one at 0 is 20.2 sixteenths: slot
    // 20, 0.2 late.
    const Case cases[] = {
        { "four beats, each 10 ticks late: one bar, repeated",
          { { 10 / 480.0, 100 }, { 1 + 10 / 480.0, 100 }, { 2 + 10 / 480.0, 100 }, { 3 + 10 / 480.0, 100 } },
          false,
          "4 notes from \"g.mid\" (1 bar)",
          { { 0, late, 1 }, { 4, late, 1 }, { 8, late, 1 }, { 12, late, 1 },
            { 16, late, 1 }, { 20, late, 1 }, { 24, late, 1 }, { 28, late, 1 } } },
        { "the grid starts at the bar of the first note",
          { { 5.0, 90 }, { 5.5, 90 } },
          false,
          "2 notes from \"g.mid\" (1 bar)",
          { { 4, 0, 1 }, { 6, 0, 1 }, { 20, 0, 1 }, { 22, 0, 1 } } },
        { "halves round up and are on time; an early note is on time, a late one keeps its delay",
          { { 0.0, 100 }, { 0.6, 100 }, { 0.625, 100 }, { 1.2, 100 } },
          false,
          "4 notes from \"g.mid\" (1 bar)",
          { { 0, 0, 1 }, { 2, 0.4f, 1 }, { 3, 0, 1 }, { 5, 0, 1 },
            { 16, 0, 1 }, { 18, 0.4f, 1 }, { 19, 0, 1 }, { 21, 0, 1 } } },
        { "a chord fills one slot and counts once; velocity 0 is no hit",
          { { 0.0, 127 }, { 0.0, 127 }, { 0.0, 127 }, { 1.0, 0 }, { 2.0, 127 } },
          false,
          "2 notes from \"g.mid\" (1 bar)",
          { { 0, 0, 1 }, { 8, 0, 1 }, { 16, 0, 1 }, { 24, 0, 1 } } },
        { "accents are relative to the mean velocity",
          { { 0.0, 64 }, { 0.5, 127 }, { 1.0, 64 }, { 1.5, 127 }, { 2.0, 64 }, { 2.5, 127 }, { 3.0, 64 }, { 3.5, 127 } },
          false,
          "8 notes from \"g.mid\" (1 bar)",
          { { 0, 0, lo / mean }, { 2, 0, hi / mean }, { 4, 0, lo / mean }, { 6, 0, hi / mean },
            { 8, 0, lo / mean }, { 10, 0, hi / mean }, { 12, 0, lo / mean }, { 14, 0, hi / mean },
            { 16, 0, lo / mean }, { 18, 0, hi / mean }, { 20, 0, lo / mean }, { 22, 0, hi / mean },
            { 24, 0, lo / mean }, { 26, 0, hi / mean }, { 28, 0, lo / mean }, { 30, 0, hi / mean } } },
        { "notes of the third bar are ignored",
          { { 1.0, 100 }, { 8.0, 100 }, { 9.0, 100 } },
          false,
          "1 notes from \"g.mid\" (1 bar)",
          { { 4, 0, 1 }, { 20, 0, 1 } } },
        { "a note in the second bar makes two bars",
          { { 0.0, 100 }, { 5.0 + 0.05, 100 } },
          false,
          "2 notes from \"g.mid\" (2 bars)",
          { { 0, 0, 1 }, { 20, 0.2f, 1 } } },
        { "a frame-based file is read at two quarter notes a second",
          { { 0.0, 100 }, { 1.0, 100 } },
          true,
          "2 notes from \"g.mid\" (1 bar)",
          { { 0, 0, 1 }, { 4, 0, 1 }, { 16, 0, 1 }, { 20, 0, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the 9 expected below must come from this match and not
        // from the one before.
        store().set(arp::at(arp::groove), 0.0f);
        choose(writeMidi(file("g.mid"), c.hits, c.frames));
        EXPECT_EQ(editor->statusText, juce::String("Groove Match: ") + c.message);
        EXPECT_EQ(value(arp::at(arp::groove)), 9.0f);
        // Untaken slots are expected at 0 and 1, not at their earlier contents. From the second
        // case on, the tables still hold the previous case's groove, so comparing all 32 entries
        // also catches a slot that a match left stale.
        std::vector<float> t(32, 0.0f), v(32, 1.0f);
        for (const Entry& e : c.taken) {
            t[static_cast<std::size_t>(e.k)] = e.timing;
            v[static_cast<std::size_t>(e.k)] = e.velocity;
        }
        const std::vector<float> gotT = timing(), gotV = velocity();
        for (std::size_t k = 0; k < 32; ++k) {
            EXPECT_NEAR(gotT[k], t[k], 1e-4f) << k;
            EXPECT_NEAR(gotV[k], v[k], 1e-4f) << k;
        }
    }
    EXPECT_TRUE(page().summaryText().endsWith("   |   Groove Match active"));
}

TEST_F(GrooveMatch, TheChooserAsksForAMidiFileAndOnlyTheGrooveChanges)
{
    // Values in the neighbourhood of the groove, and a pattern name, that a match must leave as
    // they are.
    store().set(arp::at(arp::grooveAmt), 0.3f);
    store().set(arp::step(2, arp::velocity), 0.4f);
    page().patternName = "Mine";
    std::vector<float> before;
    // The same range is read again after the match, with only the groove selector exempt. The
    // timing and velocity tables are rewritten by a match, so this comparison holds only while
    // they lie outside the range.
    for (int a = 0; a < 178; ++a)
        before.push_back(value(arp::at(a)));

    // A single hit is enough for a groove: it sits on slot 0, and as its velocity is also the
    // mean, its factor is 1.
    choose(writeMidi(file("beat.mid"), { { 0.0, 100 } }));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Groove Match: choose a MIDI file");
    EXPECT_EQ(dialogs.fileRequests[0].pattern, "*.mid;*.midi;*.smf");
    EXPECT_EQ(dialogs.fileRequests[0].initial, PatchIO::musicFolder());
    EXPECT_FALSE(dialogs.fileRequests[0].save);
    EXPECT_EQ(editor->statusText, "Groove Match: 1 notes from \"beat.mid\" (1 bar)");
    for (int a = 0; a < 178; ++a)
        if (a != arp::groove) {
            EXPECT_EQ(value(arp::at(a)), before[static_cast<std::size_t>(a)]) << a;
        }
    EXPECT_EQ(page().patternName, "Mine");
}

TEST_F(GrooveMatch, FilesWithoutAGrooveAreReportedAndChangeNothing)
{
    file("words.mid").replaceWithText("not a MIDI file at all");
    const juce::File huge = file("huge.mid");
    {
        // A valid header, then more data than a groove file may hold.
        writeMidi(huge, { { 0.0, 100 } });
        // Opening the existing file continues at its end, so the valid MIDI data stays in front.
        // The zeros alone come up to the size limit, which puts the file over it by the length of
        // that data. The enclosing block closes the stream before the file is chosen.
        juce::FileOutputStream out(huge);
        juce::MemoryBlock zeros(static_cast<std::size_t>(ui::ArpIO::kMaxGrooveFileBytes), true);
        out.write(zeros.getData(), zeros.getSize());
    }
    struct Refusal {
        juce::File file;
        juce::String message;
    };
    // Two kinds of refusal: a file that cannot be read as MIDI or is too large, and a readable one
    // without a note. The one with velocity 0 hits belongs to the second kind, since those are
    // note-offs.
    const Refusal cases[] = {
        { file("words.mid"), "Groove Match: could not read words.mid" },
        { huge, "Groove Match: could not read huge.mid" },
        { writeMidi(file("silent.mid"), { { 0.0, 0 }, { 1.0, 0 } }), "Groove Match: no notes found in silent.mid" },
        { writeMidi(file("empty.mid"), {}), "Groove Match: no notes found in empty.mid" },
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.file.getFileName().toStdString());
        // Counted anew for each case, right before the choice, so a write is pinned to the file
        // that caused it.
        const int before = changes();
        choose(c.file);
        EXPECT_EQ(editor->statusText, c.message);
        EXPECT_EQ(changes(), before);
    }

    // A FIFO with a groove waiting behind it, or a device that never ends: refused unopened.
    {
        juce::MemoryBlock fed;
        // The bytes fed to the FIFO are a good groove file, so a reader that did open it would
        // find something to load and the checks below would notice.
        ASSERT_TRUE(writeMidi(file("fed.mid"), { { 0.0, 100 } }).loadFileAsData(fed));
        FeedingFifo fifo(file("fifo.mid"), std::string(static_cast<const char*>(fed.getData()), fed.getSize()));
        ASSERT_TRUE(fifo.exists());
        ASSERT_TRUE(linkTo(file("zero.mid"), "/dev/zero"));
        for (const juce::File& f : { fifo.file, file("zero.mid") }) {
            SCOPED_TRACE(f.getFileName().toStdString());
            const int before = changes();
            choose(f);
            EXPECT_EQ(editor->statusText, "Groove Match: could not read " + f.getFileName());
            EXPECT_EQ(changes(), before);
        }
        // The message alone would not tell a refusal before opening from one after a failed read.
        EXPECT_FALSE(fifo.wasOpened());
    }

    // A cancelled chooser, a folder or a file that is gone: nothing at all.
    const juce::String notice = editor->statusText;
    // Both values date from after the refusals above. Messages name their file, so a new one for a
    // folder or a missing file would differ from the notice kept here.
    const int before = changes();
    // The empty File stands for a cancelled chooser.
    for (const juce::File& f : { juce::File(), folders.root, file("gone.mid") })
        choose(f);
    EXPECT_EQ(editor->statusText, notice);
    EXPECT_EQ(changes(), before);
}

// ---- MIDI files made byte by byte ----------------------------------------------------------

std::string be32(std::uint32_t v)
{
    // The braces build the string from a list of characters, so zero bytes are kept; a C string
    // would end at the first one. The most significant byte comes first, as MIDI files need: 1000
    // becomes 00 00 03 e8.
    return { static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v) };
}

std::string be16(std::uint16_t v)
{
    return { static_cast<char>(v >> 8), static_cast<char>(v) };
}

// Takes ints so that values from 0x80 up can be written without a narrowing error where char is
// signed.
std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (const int b : list)
        out += static_cast<char>(b);
    return out;
}

// The length is taken from the body as passed, so a cut or altered track still sits in a sound
// chunk. Cases that need a false length spell the chunk out by hand.
std::string chunk(const char* type, const std::string& body)
{
    return type + be32(static_cast<std::uint32_t>(body.size())) + body;
}

// The length is only what the header claims: six bytes of fields are written whatever it says. A
// time format with its top bit set means frames, with the negated frame rate in the high byte and
// ticks per frame in the low one: 0xe728 is -25 and 40.
std::string header(int fileType, int tracks, int timeFormat, std::uint32_t length = 6)
{
    return "MThd" + be32(length) + be16(static_cast<std::uint16_t>(fileType)) + be16(static_cast<std::uint16_t>(tracks))
           + be16(static_cast<std::uint16_t>(timeFormat));
}

// Notes with running status, a note-on of velocity 0, a system-exclusive message, text and tempo
// events, and two note-ons at one time.
const std::string kTrackA = bytes({ 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0x90, 0x3c, 0x64, 0x30, 0x3e, 0x50,
                                    0x00, 0x40, 0x00, 0x18, 0xf0, 0x03, 0x7e, 0x09, 0xf7, 0x10, 0x43, 0x7f, 0x00, 0x45,
                                    0x20, 0x60, 0xff, 0x01, 0x02, 0x68, 0x69, 0x05, 0x80, 0x3c, 0x00, 0x00, 0xff, 0x2f,
                                    0x00 });
// Some of the files below cut the two tracks at fixed byte positions, so inserting or removing
// bytes here moves where those cuts fall.
const std::string kTrackB = bytes({ 0x00, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40, 0x08, 0x91, 0x24, 0x70, 0x00, 0xc1, 0x05,
                                    0x48, 0x91, 0x26, 0x30, 0x83, 0x00, 0x99, 0x28, 0x7f, 0x00, 0xff, 0x2f, 0x00 });

// A variable-length number as MIDI files write it (at most 0x0fffffff).
std::string variableLength(std::uint32_t v)
{
    // Built from the last byte to the first: seven bits each, with the top bit set on every byte
    // but the last. 300 gives 0x2c, then 0x82 in front of it, so 82 2c; 0 gives a single zero
    // byte.
    std::string out(1, static_cast<char>(v & 0x7f));
    while ((v >>= 7) != 0)
        out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7f)));
    return out;
}

// The note-ons the framework's MIDI file reader finds in the bytes, alone in a file of the same
// time format and tracks, each with its status byte; nothing when the framework refuses the
// bytes, or when a time is past what a file can write.
std::optional<std::string> frameworkNoteOns(const std::string& file, bool& refused)
{
    juce::MidiFile midi;
    juce::MemoryInputStream in(file.data(), file.size(), false);
    // The false keeps the reader from adding note-offs of its own.
    refused = !midi.readFrom(in, false);
    if (refused)
        return std::nullopt;
    std::string tracks;
    for (int t = 0; t < midi.getNumTracks(); ++t) {
        std::string events;
        // Starts again for each track, as delays count within a track. It moves on at note-ons
        // alone, so the delays of the events left out are absorbed into the next note-on's delay
        // and its absolute time is kept.
        double last = 0.0;
        for (const auto* e : *midi.getTrack(t)) {
            const juce::MidiMessage& m = e->message;
            // A note-on of velocity 0 does not count as one here, so it is dropped along with
            // tempo, text and the rest.
            if (!m.isNoteOn())
                continue;
            // Returns nothing while refused stays false, which tells the caller to make no
            // comparison.
            if (m.getTimeStamp() - last > 0x0fffffff)
                return std::nullopt;
            events += variableLength(static_cast<std::uint32_t>(m.getTimeStamp() - last));
            // A note-on is three bytes with its status, so the rebuilt track does not depend on
            // running status.
            events.append(reinterpret_cast<const char*>(m.getRawData()), 3);
            last = m.getTimeStamp();
        }
        tracks += chunk("MTrk", events);
    }
    // The cast to 16 bits carries a negative, frame-based time format through unchanged. The type
    // is always written as 1, and no tempo survives, so equal grooves also mean that neither
    // affects the result.
    return header(1, midi.getNumTracks(), static_cast<std::uint16_t>(midi.getTimeFormat())) + tracks;
}

class GrooveMatchReader : public GrooveMatch {
protected:
    // Compared exactly, without a tolerance: the same note-ons at the same ticks must give the
    // same floats. The status takes part too, and with it the counts of notes and bars.
    struct Groove {
        juce::String status;
        std::vector<float> timing, velocity;
        float selector = 0.0f;
        bool operator==(const Groove&) const = default;
    };

    // The groove a file gives: its tables and selector, from tables set away from any result.
    Groove load(const juce::String& folder, const std::string& content)
    {
        // Set again on every load, so that two loads in one test start alike and a refused file
        // leaves recognisable values.
        for (int j = 0; j < 32; ++j) {
            store().set(arp::grooveTiming(j), 0.5f);
            store().set(arp::grooveVelocity(j), 0.25f);
        }
        store().set(arp::at(arp::groove), 0.0f);
        // The folder varies but the name does not, because the status quotes the name and would
        // otherwise make two equal grooves compare as different.
        const juce::File f = folders.root.getChildFile(folder).getChildFile("g.mid");
        EXPECT_TRUE(f.getParentDirectory().createDirectory());
        EXPECT_TRUE(f.deleteFile() && f.create());  // written over, even when empty
        EXPECT_TRUE(f.appendData(content.data(), content.size()));
        choose(f);
        // A copy of the results, so a later load cannot change it.
        return { editor->statusText, timing(), velocity(), value(arp::at(arp::groove)) };
    }

    // The file gives the groove of its note-ons as the framework's reader finds them, or is
    // refused where that reader refuses it.
    void expectTheFrameworksNoteOns(const std::string& file)
    {
        bool refused = false;
        const std::optional<std::string> noteOns = frameworkNoteOns(file, refused);
        // Loaded even when there is nothing to compare with, so the bytes still go through the
        // whole match.
        const Groove got = load("file", file);
        if (refused) {
            EXPECT_EQ(got.status, "Groove Match: could not read g.mid");
        } else if (noteOns) {
            // The rebuilt file takes the same path through the chooser as the original, so any
            // difference must come from how the original's bytes were read.
            EXPECT_TRUE(got == load("note-ons", *noteOns)) << got.status;
        }
    }
};

TEST_F(GrooveMatchReader, FilesAreTakenAndRefusedAsTheFrameworksReaderTakesAndRefusesThem)
{
    const std::string twoTracks = chunk("MTrk", kTrackA) + chunk("MTrk", kTrackB);
    struct File {
        const char* what;
        std::string bytes;
    };
    // No row says whether its file should be accepted; the framework's reader decides that when
    // the test runs, and the text only describes the bytes. A whole header is 14 bytes, so the
    // last row stops inside the time format.
    const File files[] = {
        { "ticks per quarter note", header(1, 2, 96) + twoTracks },
        { "frames: 25 a second of 40 ticks", header(1, 2, 0xe728) + twoTracks },
        { "frames: 30 a second of 80 ticks", header(1, 2, 0xe250) + twoTracks },
        { "frames of no ticks", header(1, 2, 0xe700) + twoTracks },
        { "a time format of 0", header(1, 2, 0) + twoTracks },
        { "one track of a single-track file", header(0, 1, 480) + chunk("MTrk", kTrackA) },
        { "two tracks in a single-track file", header(0, 2, 480) + twoTracks },
        { "a file type past 2", header(3, 2, 480) + twoTracks },
        { "in a RIFF file", "RIFF" + be32(100) + "RMID" + "data" + be32(80) + header(1, 2, 96) + twoTracks },
        { "a RIFF file without a header", "RIFF" + be32(100) + "RMIDdata" + be32(80) + std::string(40, 'x') },
        { "a header longer than its fields", header(1, 2, 96, 8) + be16(0) + twoTracks },
        { "a header claiming more than the file", header(1, 2, 96, 1000) + twoTracks },
        { "a chunk of another kind between the tracks",
          header(1, 3, 96) + chunk("MTrk", kTrackA) + chunk("XFIH", "abc") + chunk("MTrk", kTrackB) },
        { "fewer tracks than the header says", header(1, 3, 96) + twoTracks },
        { "a track past the end of the file", header(1, 2, 96) + chunk("MTrk", kTrackA) + "MTrk" + be32(1000) + kTrackB },
        { "bytes after the last track", header(1, 2, 96) + twoTracks + "xyz" },
        { "a track count past 32767", header(1, 0x8001, 96) },
        { "a track cut inside a message", header(1, 2, 96) + chunk("MTrk", kTrackA.substr(0, 10)) + chunk("MTrk", kTrackB) },
        { "a delay that never ends", header(1, 1, 96) + chunk("MTrk", kTrackB + bytes({ 0x81, 0x82, 0x83, 0x84, 0x00, 0x90 })) },
        { "data before any status", header(1, 1, 96) + chunk("MTrk", bytes({ 0x00, 0x3c, 0x40 }) + kTrackB) },
        { "a system-exclusive message without its end",
          header(1, 1, 96) + chunk("MTrk", kTrackB.substr(0, 20) + bytes({ 0x00, 0xf0, 0x05, 0x01, 0x02, 0x90, 0x3c, 0x40 })) },
        { "a meta event longer than its track", header(1, 1, 96) + chunk("MTrk", kTrackB.substr(0, 20) + bytes({ 0x00, 0xff, 0x01, 0x7f, 0x41 })) },
        { "an empty file", "" },
        { "half a header", header(1, 2, 96).substr(0, 11) },
    };
    for (const File& f : files) {
        SCOPED_TRACE(f.what);
        expectTheFrameworksNoteOns(f.bytes);
    }

    // Tracks changed at random, a byte or a few at a time, in files of sound chunks; and whole
    // files changed so.
    std::mt19937 random(7);
    // Works on its own copy, leaving the shared tracks intact. The generator has a fixed seed, so
    // a failing round comes up again when the same build is rerun.
    const auto mutated = [&](std::string bytes) {
        // One to four changes. The test for empty ends the loop once deletions have used up the
        // bytes, which also keeps the modulo below from dividing by zero.
        for (int n = 1 + static_cast<int>(random() % 4); n > 0 && !bytes.empty(); --n) {
            const std::size_t at = random() % bytes.size();
            // Overwrite a byte, insert one, delete one, or flip a single bit.
            switch (random() % 4) {
            case 0: bytes[at] = static_cast<char>(random()); break;
            case 1: bytes.insert(at, 1, static_cast<char>(random())); break;
            case 2: bytes.erase(at, 1); break;
            default: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
            }
        }
        return bytes;
    };
    const int formats[] = { 96, 0xe728, 0 };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // The tracks are changed before chunk measures them, so the lengths stay right and the
        // damage is confined to the events.
        const std::string file = header(1, 2, formats[round % 3]) + chunk("MTrk", mutated(kTrackA)) + chunk("MTrk", mutated(kTrackB));
        // Every fourth round also damages the finished file, headers and lengths included. With
        // three formats taken in turn, each format meets this within twelve rounds.
        expectTheFrameworksNoteOns(round % 4 == 3 ? mutated(file) : file);
    }
}

} // namespace
} // namespace orrery::test
