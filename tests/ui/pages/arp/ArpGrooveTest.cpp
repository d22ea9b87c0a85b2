// Groove Match: MIDI files made here are chosen through the ARP page's button in the editor, and
// the groove tables of the edited part are read back from the store.
#include "engine/library/UserFolders.h"
#include "tests/support/SpecialFiles.h"
#include "tests/ui/pages/arp/ArpTestKit.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pages/arp/ArpIO.h"

#include <vector>

namespace orrery::test {
namespace {

struct Hit {
    double quarters;
    int velocity;  // 0 writes a note-on of velocity 0, which is a note-off
};

// A MIDI file of the hits at 480 ticks per quarter note (or in SMPTE frames, 25 a second of 40
// ticks each, when `frames`), split over two tracks so both are read, with note-offs after each.
juce::File writeMidi(const juce::File& file, const std::vector<Hit>& hits, bool frames = false)
{
    juce::MidiMessageSequence tracks[2];
    int i = 0;
    for (const Hit& h : hits) {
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
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(out.openedOk());
    midi.writeTo(out);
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
        dialogs.queuedFiles.push_back(file);
        Mouse(*page().grooveButton).click(5.0f, 5.0f);
    }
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
    int k;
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
    constexpr float late = 10.0f / 480.0f * 4.0f;  // 10 ticks, in sixteenths
    const float lo = 64.0f / 127.0f, hi = 1.0f, mean = (lo + hi) / 2.0f;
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
        store().set(arp::at(arp::groove), 0.0f);
        choose(writeMidi(file("g.mid"), c.hits, c.frames));
        EXPECT_EQ(editor->statusText, juce::String("Groove Match: ") + c.message);
        EXPECT_EQ(value(arp::at(arp::groove)), 9.0f);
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
    store().set(arp::at(arp::grooveAmt), 0.3f);
    store().set(arp::step(2, arp::velocity), 0.4f);
    page().patternName = "Mine";
    std::vector<float> before;
    for (int a = 0; a < 178; ++a)
        before.push_back(value(arp::at(a)));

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
        juce::FileOutputStream out(huge);
        juce::MemoryBlock zeros(static_cast<std::size_t>(ui::ArpIO::kMaxGrooveFileBytes), true);
        out.write(zeros.getData(), zeros.getSize());
    }
    struct Refusal {
        juce::File file;
        juce::String message;
    };
    const Refusal cases[] = {
        { file("words.mid"), "Groove Match: could not read words.mid" },
        { huge, "Groove Match: could not read huge.mid" },
        { writeMidi(file("silent.mid"), { { 0.0, 0 }, { 1.0, 0 } }), "Groove Match: no notes found in silent.mid" },
        { writeMidi(file("empty.mid"), {}), "Groove Match: no notes found in empty.mid" },
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.file.getFileName().toStdString());
        const int before = changes();
        choose(c.file);
        EXPECT_EQ(editor->statusText, c.message);
        EXPECT_EQ(changes(), before);
    }

    // A FIFO with a groove waiting behind it, or a device that never ends: refused unopened.
    {
        juce::MemoryBlock fed;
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
        EXPECT_FALSE(fifo.wasOpened());
    }

    // A cancelled chooser, a folder or a file that is gone: nothing at all.
    const juce::String notice = editor->statusText;
    const int before = changes();
    for (const juce::File& f : { juce::File(), folders.root, file("gone.mid") })
        choose(f);
    EXPECT_EQ(editor->statusText, notice);
    EXPECT_EQ(changes(), before);
}

} // namespace
} // namespace orrery::test
