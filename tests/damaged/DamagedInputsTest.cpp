// Damaged files and host states (tests/data/damaged-inputs, named by their reader, and the large
// ones made here), each fed to its reader through the entry points a user or a host reaches:
// Import Patch File..., the library rescan and the start-up scan of the user patch folder, Load
// Multi... (the utility menu's and MIXER's), the ARP page's Load Pattern..., pattern menu and
// Groove Match, Browser.xml at start-up, and setStateInformation of both plug-ins. Each is
// refused at once with a message naming what was not read, and nothing already loaded changes;
// or, where the text is well-formed, read for what it holds. Every read has a time bound of its
// own, which a watchdog holds it to, and the peak memory of the process may grow only a little
// while one is read; a host's state ends where readable memory ends, so a reader looking past it
// stops the test.
#include "engine/processor/EditorPort.h"
#include "engine/audio/SampleImport.h"
#include "engine/library/PatchLibrary.h"
#include "engine/library/UserFolders.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/XmlFile.h"
#include "engine/voice/LayerOffsets.h"
#include "rack/FxRackProcessor.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ReadBounds.h"
#include "tests/support/ThreadTime.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pages/arp/ArpIO.h"
#include "ui/pages/arp/ArpPage.h"
#include "ui/pages/mixer/MultiPage.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orrery::test {
namespace {

const juce::File kFolder = juce::File(ORRERY_TEST_DATA_DIR).getChildFile("damaged-inputs");

enum class Outcome { refused, read };

const juce::String kTooDeep = "the XML nests too deeply";
// Text that is not well-formed, in a user's words.
const juce::String kCutShort = "it is cut short";
const juce::String kGarbled = "its text is garbled";
const juce::String kTooManyNodes = "it holds far more than any Tessella file does";

struct Expected {
    Outcome outcome;
    juce::String why = {};  // what a refusal's message ends with, where it is the reader's own text
    std::vector<int> rackTypes = {};  // a rack state read: the type index of its first slots
};

// What each stored input does: refused, or read for what its well-formed text holds.
const std::map<std::string, Expected> kOutcomes = {
    { "patch-pi-then-text.orrpatch", { Outcome::read } },
    { "patch-comment-nesting-30000.orrpatch", { Outcome::refused, kGarbled } },
    { "patch-nesting-at-limit.orrpatch", { Outcome::read } },
    { "patch-nesting-past-limit.orrpatch", { Outcome::refused, kTooDeep } },
    { "patch-truncated-char-ref.orrpatch", { Outcome::refused, kCutShort } },
    { "patch-huge-exponent.orrpatch", { Outcome::read } },
    { "multi-pi-then-text.orrmulti", { Outcome::read } },
    { "arp-pi-then-text.xml", { Outcome::read } },
    { "browser-pi-then-text.xml", { Outcome::read } },
    { "state-pi-then-text.bin", { Outcome::read } },
    { "state-invalid-utf8.bin", { Outcome::refused, kGarbled } },
    { "state-cut-short.bin", { Outcome::refused, kCutShort } },
    { "rack-cut-short.bin", { Outcome::refused, kCutShort } },
    { "rack-pi-then-text.bin", { Outcome::read } },
    { "rack-nesting-30000.bin", { Outcome::refused, kCutShort } },  // 30,000 elements never closed
    { "rack-nesting-at-limit.bin", { Outcome::read } },
    { "rack-nesting-past-limit.bin", { Outcome::refused, kTooDeep } },
    { "rack-invalid-utf8.bin", { Outcome::refused, kGarbled } },
    { "rack-knob-nan-outside-param.bin", { Outcome::read, {}, { 3, 10, 20 } } },
    { "rack-knob-huge-exponent-outside-param.bin", { Outcome::read, {}, { 3, 10, 20 } } },
    { "patch-text-then-element.orrpatch", { Outcome::read } },
    { "multi-text-then-element.orrmulti", { Outcome::read } },
    { "state-text-then-element.bin", { Outcome::read } },
    { "rack-text-then-element.bin", { Outcome::read, {}, { 3, 10, 20 } } },
    { "groove-track-past-the-end.mid", { Outcome::refused } },
};

// ---- inputs made here ------------------------------------------------------------------------

std::string repeated(const std::string& s, std::size_t times)
{
    std::string out;
    out.reserve(s.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

// A document element holding "x<a/>" repeated to about `bytes`.
std::string textAndEmptyElements(const std::string& root, std::size_t bytes)
{
    return "<" + root + ">" + repeated("x<a/>", bytes / 5) + "</" + root + ">";
}

// A document element holding `count` empty elements.
std::string emptyElements(const std::string& root, std::size_t count)
{
    return "<" + root + ">" + repeated("<a/>", count) + "</" + root + ">";
}

// A document element holding runs of text and empty elements, the costliest nodes per byte, to
// `nodes` nodes in all.
std::string nodes(const std::string& root, std::size_t count)
{
    return "<" + root + ">" + repeated("x<a/>", (count - 1) / 2) + ((count - 1) % 2 != 0 ? "x" : "") + "</" + root + ">";
}

// Text as a host's state chunk: "VC2!", the length, the text and a zero byte.
std::string stateChunk(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write("VC2!", 4);
    out.writeInt(static_cast<int>(text.size() + 1));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

// A standard MIDI file timed in frames (25 a second of 40 ticks) with two tracks of tempo events,
// as many as fit under Groove Match's size cap, and one note.
std::string grooveTempoMaps()
{
    const std::string tempo("\x00\xff\x51\x03\x07\xa1\x20", 7);
    const std::string note("\x00\x90\x3c\x64\x10\x80\x3c\x00", 8);
    const std::string end("\x00\xff\x2f\x00", 4);
    const std::size_t perTrack = (static_cast<std::size_t>(ui::ArpIO::kMaxGrooveFileBytes) - 100) / 2 / tempo.size();
    const auto track = [&](const std::string& body) {
        juce::MemoryOutputStream out;
        out.write("MTrk", 4);
        out.writeIntBigEndian(static_cast<int>(body.size()));
        out.write(body.data(), body.size());
        return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
    };
    const std::string header("MThd\x00\x00\x00\x06\x00\x01\x00\x02\xe7\x28", 14);
    return header + track(note + repeated(tempo, perTrack) + end) + track(repeated(tempo, perTrack) + end);
}

struct Generated {
    const char* name;
    std::function<std::string()> make;
    Expected expected;
};

constexpr std::size_t kMegabytes16 = (16 << 20) - 100;  // under the 16 MB caps of these readers

const Generated kGenerated[] = {
    { "browser-text-and-empty-elements.xml", [] { return textAndEmptyElements("OrreryBrowser", kMegabytes16); },
      { Outcome::refused, kTooManyNodes } },
    { "browser-nodes-at-limit.xml", [] { return nodes("OrreryBrowser", kMaxXmlNodes); }, { Outcome::read } },
    { "browser-nodes-past-limit.xml", [] { return nodes("OrreryBrowser", kMaxXmlNodes + 1); },
      { Outcome::refused, kTooManyNodes } },
    // Counts of their own, whatever the bound is set to: it lies between them.
    { "browser-400000-empty-elements.xml", [] { return emptyElements("OrreryBrowser", 400000); }, { Outcome::read } },
    { "browser-600000-empty-elements.xml", [] { return emptyElements("OrreryBrowser", 600000); },
      { Outcome::refused, kTooManyNodes } },
    { "multi-text-and-empty-elements.orrmulti", [] { return textAndEmptyElements("OrreryMulti", kMegabytes16); },
      { Outcome::refused, kTooManyNodes } },
    { "state-text-and-empty-elements.bin", [] { return stateChunk(textAndEmptyElements("OrreryState", kMegabytes16)); },
      { Outcome::refused, kTooManyNodes } },
    { "state-nodes-at-limit.bin", [] { return stateChunk(nodes("OrreryState", kMaxXmlNodes)); }, { Outcome::read } },
    { "state-nodes-past-limit.bin", [] { return stateChunk(nodes("OrreryState", kMaxXmlNodes + 1)); },
      { Outcome::refused, kTooManyNodes } },
    { "state-400000-empty-elements.bin", [] { return stateChunk(emptyElements("OrreryState", 400000)); }, { Outcome::read } },
    { "state-600000-empty-elements.bin", [] { return stateChunk(emptyElements("OrreryState", 600000)); },
      { Outcome::refused, kTooManyNodes } },
    { "groove-smpte-tempo-maps.mid", grooveTempoMaps, { Outcome::read } },
    // A root attribute of another writer that the framework's writer multiplies: a `"` into six
    // bytes, a character past ASCII into its number.
    { "rack-attribute-of-1mb-quotes.bin", [] { return stateChunk("<OrreryFxRack big='" + std::string(1 << 20, '"') + "'/>"); },
      { Outcome::read } },
    { "rack-attribute-of-700000-e-acute.bin",
      [] { return stateChunk("<OrreryFxRack big='" + repeated("\xc3\xa9", 700000) + "'/>"); }, { Outcome::read } },
};

// A large input, written when first asked for into a folder of this run's, which goes at exit.
juce::File generated(const Generated& input)
{
    struct Folder {
        Folder() { EXPECT_TRUE(folder.createDirectory()); }
        ~Folder() { folder.deleteRecursively(); }
        juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getNonexistentChildFile("tessella-damaged-inputs", "", false);
    };
    static const Folder run;
    const juce::File file = run.folder.getChildFile(input.name);
    if (!file.existsAsFile()) {
        const std::string bytes = input.make();
        EXPECT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
    }
    return file;
}

// The inputs of one reader, by the prefix of their names: the stored ones, sorted, then the ones
// made here.
std::vector<juce::File> inputs(const juce::String& prefix)
{
    std::vector<juce::File> found;
    for (const juce::File& f : kFolder.findChildFiles(juce::File::findFiles, false, prefix + "*"))
        found.push_back(f);
    std::sort(found.begin(), found.end());
    for (const Generated& g : kGenerated)
        if (juce::String(g.name).startsWith(prefix))
            found.push_back(generated(g));
    EXPECT_FALSE(found.empty()) << prefix;
    return found;
}

bool isGenerated(const juce::File& f)
{
    return f.getParentDirectory() != kFolder;
}

Expected expectedOf(const juce::File& f)
{
    for (const Generated& g : kGenerated)
        if (f.getFileName() == g.name)
            return g.expected;
    const auto it = kOutcomes.find(f.getFileName().toStdString());
    EXPECT_NE(it, kOutcomes.end()) << f.getFileName();
    return it != kOutcomes.end() ? it->second : Expected { Outcome::refused };
}

Outcome outcomeOf(const juce::File& f)
{
    return expectedOf(f).outcome;
}

// A host's chunk as the last bytes of readable memory: the page after it cannot be read, so a
// reader that looks past the host's bytes stops the test at once, in any build.
class ChunkAtTheEdge {
public:
    explicit ChunkAtTheEdge(const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE(file.loadFileAsData(bytes));
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t readable = std::max<std::size_t>(1, (bytes.getSize() + page - 1) / page) * page;
        mapped = readable + page;
        void* pages = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(pages, MAP_FAILED);
        base = static_cast<char*>(pages);
        EXPECT_EQ(mprotect(base + readable, page, PROT_NONE), 0);
        start = base + readable - bytes.getSize();
        size = static_cast<int>(bytes.getSize());
        std::memcpy(base + readable - bytes.getSize(), bytes.getData(), bytes.getSize());
    }
    ~ChunkAtTheEdge() { munmap(base, mapped); }
    ChunkAtTheEdge(const ChunkAtTheEdge&) = delete;
    ChunkAtTheEdge& operator=(const ChunkAtTheEdge&) = delete;

    const char* start = nullptr;
    int size = 0;

private:
    char* base = nullptr;
    std::size_t mapped = 0;
};

// Everything of the instrument a refused read must leave as it was.
struct InstrumentState {
    std::vector<float> values;
    std::vector<std::string> records;
    std::vector<std::string> library;
    std::vector<int> ratings;
    std::vector<int> bindings;
    std::vector<int> learn;
    juce::String multiName, page, arpPattern;
    int part = 0;
    float zoom = 0.0f;
    bool operator==(const InstrumentState&) const = default;
};

// The instrument with an editor (user folders in a temporary place), something loaded in every
// part of it and a user patch in the library, rated.
class Instrument : public EditorFixture {
public:
    Instrument()
    {
        for (int i = 0; i < kNumParams; i += 7)
            proc->uiSetParam(i, ParamLayout::get().def(i).fromNormalised(0.3f));
        for (int p = 0; p < kNumParts; ++p)
            proc->partRecords[static_cast<std::size_t>(p)].name = "Loaded " + std::to_string(p);
        proc->multiName = "Loaded Set";
        proc->autoParams[3]->boundIndex = 104;
        writeMappings(proc->multi, { { 74, 0, 104, 0.0f, 1.0f } });
        PatchData kept;
        kept.name = "Kept";
        kept.set(layerparam::level, -20.0f);
        EXPECT_TRUE(PatchIO::saveToFile(kept, proc->multi, PatchIO::userPatchFolder().getChildFile("Kept.orrpatch")));
        proc->library->rescanUser();
        EXPECT_TRUE(proc->library->setRating(proc->library->size() - 1, 4));
        editor->showPage("ARP");
    }
    void TestBody() override {}
    using EditorFixture::dialogs;
    using EditorFixture::editor;
    using EditorFixture::folders;
    using EditorFixture::menus;
    using EditorFixture::proc;
    using EditorFixture::value;

    InstrumentState state()
    {
        InstrumentState s;
        s.values.assign(store().values.data(), store().values.data() + kNumParams);
        for (const PatchData& r : proc->partRecords)
            s.records.push_back(r.name + "|" + r.category + "|" + r.library + "|" + r.filePath);
        for (int i = 0; i < proc->library->size(); ++i) {
            s.library.push_back((*proc->library)[i].key() + "|" + (*proc->library)[i].filePath);
            s.ratings.push_back(proc->library->getRating(i));
        }
        for (BridgeParam* p : proc->autoParams)
            s.bindings.push_back(p->boundIndex.load());
        for (const LearnEntry& m : readLearnTable(proc->multi)) {
            s.learn.push_back(m.cc);
            s.learn.push_back(m.param);
        }
        s.multiName = proc->multiName;
        s.page = proc->pageName;
        s.arpPattern = arpPage().patternName;
        s.part = proc->editedPart.load();
        s.zoom = proc->zoom;
        return s;
    }

    void menu(const juce::String& item, const juce::File& answer)
    {
        dialogs.queuedFiles.push_back(answer);
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    }
    ui::ArpPage& arpPage() { return *dynamic_cast<ui::ArpPage*>(editor->page("ARP")); }
    ui::MultiPage& mixerPage() { return *dynamic_cast<ui::MultiPage*>(editor->page("MIXER")); }
    juce::String status() const { return editor->statusText; }

    // A copy of the input where a chooser or a scan finds it.
    juce::File place(const juce::File& input, const juce::File& folder, const juce::String& name = {})
    {
        const juce::File copy = folder.getChildFile(name.isEmpty() ? input.getFileName() : name);
        EXPECT_TRUE(folder.createDirectory());
        EXPECT_TRUE(input.copyFileTo(copy));
        return copy;
    }

    int libraryIndexOf(const juce::File& file) const
    {
        for (int i = 0; i < proc->library->size(); ++i)
            if ((*proc->library)[i].filePath == file.getFullPathName().toStdString())
                return i;
        return -1;
    }
};

// The instrument's state saved now, as a host saves it, and read back by the state's own reader:
// whatever it read, the instrument writes a whole document.
bool savesItsState(OrreryProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    juce::String why;
    return saved.getSize() > 9
           && parseXmlUtf8(static_cast<const char*>(saved.getData()) + 8, saved.getSize() - 9, why) != nullptr;
}

int levelOf(const PatchData& p)
{
    return static_cast<int>(p.get(layerparam::level));
}

// The processor seconds this machine takes to build and free a tree of kMaxXmlNodes elements,
// the least any reader of a document at the node bound does. Its memory is touched for the first
// time, as a reader's is, so what a page costs the machine (a few times more on some virtual
// machines) is in it.
double treeSeconds()
{
    static const double seconds = threadSecondsOf([] {
        juce::XmlElement root("Root");
        for (std::size_t i = 0; i < kMaxXmlNodes; ++i)
            root.prependChildElement(new juce::XmlElement("a"));
    });
    return seconds;
}

// How long a read of one input may take beyond what its entry point costs with nothing to read:
// the stored inputs take milliseconds; the generated ones, of 16 MB or at the node bound, a few
// hundred, and some multiple of what building a tree that size costs the machine.
double secondsFor(const juce::File& input)
{
    return isGenerated(input) ? 1.0 + 10.0 * treeSeconds() : 0.5;
}

// How far the process's peak may rise while one input is read: a little, or for a document at
// the node bound, what such a document may cost.
long megabytesFor(const juce::File& input)
{
    return isGenerated(input) ? 256 : 64;
}

// What an instance's start-up costs with nothing damaged in its way (it builds its factory
// patches and scans the user folders whatever it then reads); also the peak of one more
// instance, before measuring.
double emptyStartUpSeconds()
{
    return threadSecondsOf([] { (void) std::make_unique<OrreryProcessor>(); });
}

TEST(DamagedInputs, EveryInputHasItsReaderAndOutcome)
{
    // Read here, or by the tests of their own readers: "import-" by the sample import's
    // (tests/engine/audio), "settings-" (the standalone program's settings file) by
    // tests/plugin/StandaloneSettingsTest.cpp, which starts the program on it.
    const juce::StringArray prefixes { "patch-", "multi-", "arp-", "browser-", "state-", "rack-", "groove-" };
    const juce::StringArray elsewhere { "import-", "settings-" };
    int ours = 0;
    for (const juce::File& f : kFolder.findChildFiles(juce::File::findFiles, false)) {
        const juce::String name = f.getFileName();
        if (name == "README.md")
            continue;
        bool known = false, theirs = false;
        for (const juce::String& p : prefixes)
            known = known || name.startsWith(p);
        for (const juce::String& p : elsewhere)
            theirs = theirs || name.startsWith(p);
        EXPECT_TRUE(known || theirs) << name;
        if (known) {
            EXPECT_EQ(kOutcomes.count(name.toStdString()), 1u) << name;
            ++ours;
        }
    }
    EXPECT_EQ(ours, static_cast<int>(kOutcomes.size()));
}

TEST(DamagedInputs, PatchFilesOnImportRescanAndStartUp)
{
    Instrument in;
    const float defaultLevel = ParamLayout::get().def(layerparam::level).defaultValue;
    const double startUpSeconds = emptyStartUpSeconds();
    for (const juce::File& input : inputs("patch-")) {
        SCOPED_TRACE(input.getFileName());
        const bool read = outcomeOf(input) == Outcome::read;

        // Import Patch File...: the status line says why; a patch read replaces the edited part.
        const InstrumentState before = in.state();
        const juce::File chosen = in.place(input, in.folders.root.getChildFile("chosen"));
        {
            const ReadBounds bounds(input, secondsFor(input), megabytesFor(input));
            in.menu("Import Patch File...", chosen);
        }
        if (read) {
            EXPECT_EQ(in.status(), juce::String());
            EXPECT_EQ(in.value(layerparam::level), defaultLevel);  // a number past any double is dropped
            EXPECT_TRUE(savesItsState(*in.proc));
        } else {
            EXPECT_TRUE(in.status().startsWith("\"" + input.getFileName() + "\" cannot be read: ")) << in.status();
            EXPECT_TRUE(in.status().endsWith(expectedOf(input).why)) << in.status();
            EXPECT_TRUE(in.state() == before);
        }
        in.editor->notify({});

        // The rescan after a save, and the start-up of another instance, with the file among the
        // user's patches: left out with a message, the scan going on; or listed as it reads.
        const juce::File placed = in.place(input, PatchIO::userPatchFolder());
        for (int startUp = 0; startUp < 2; ++startUp) {
            SCOPED_TRACE(startUp != 0 ? "start-up" : "rescan");
            const InstrumentState loaded = in.state();
            LogRecorder log;
            std::unique_ptr<OrreryProcessor> other;
            {
                const ReadBounds bounds(input, secondsFor(input) + (startUp != 0 ? 2.0 * startUpSeconds : 0.0), megabytesFor(input));
                if (startUp != 0)
                    other = std::make_unique<OrreryProcessor>();
                else
                    in.proc->library->rescanUser();
            }
            const PatchLibrary& library = startUp != 0 ? *other->library : *in.proc->library;
            int index = -1, kept = -1;
            for (int i = 0; i < library.size(); ++i) {
                if (library[i].filePath == placed.getFullPathName().toStdString())
                    index = i;
                if (library[i].name == "Kept")
                    kept = i;
            }
            EXPECT_GE(kept, 0);
            if (read) {
                ASSERT_GE(index, 0);
                EXPECT_EQ(levelOf(library[index]), static_cast<int>(defaultLevel));
            } else {
                EXPECT_EQ(index, -1);
                EXPECT_TRUE(log.has("Tessella: \"" + input.getFileName() + "\" cannot be read: ")) << log.lines().joinIntoString("\n");
                if (startUp == 0) {
                    EXPECT_TRUE(in.state() == loaded);
                }
            }
        }
        ASSERT_TRUE(placed.deleteFile());
        in.proc->library->rescanUser();
    }
}

TEST(DamagedInputs, MultiFilesOnLoadMulti)
{
    Instrument in;
    for (const juce::File& input : inputs("multi-")) {
        SCOPED_TRACE(input.getFileName());
        const bool read = outcomeOf(input) == Outcome::read;
        const juce::File chosen = in.place(input, in.folders.root.getChildFile("chosen"));
        for (int mixer = 0; mixer < 2; ++mixer) {
            if (mixer != 0)
                in.editor->showPage("MIXER");
            const InstrumentState before = in.state();
            {
                const ReadBounds bounds(input, secondsFor(input), megabytesFor(input));
                if (mixer != 0) {
                    in.dialogs.queuedFiles.push_back(chosen);
                    Mouse(in.mixerPage().loadMultiButton).click(10, 10);
                } else {
                    in.menu("Load Multi...", chosen);
                }
            }
            if (read) {
                EXPECT_EQ(in.proc->multiName, input.getFileNameWithoutExtension());
                EXPECT_TRUE(savesItsState(*in.proc));
            } else {
                EXPECT_TRUE(in.status().isNotEmpty());
                if (mixer == 0) {  // the utility menu's says why
                    EXPECT_TRUE(in.status().endsWith(expectedOf(input).why)) << in.status();
                }
                EXPECT_TRUE(in.state() == before);
            }
            in.proc->multiName = "Loaded Set";
            in.editor->notify({});
            in.editor->showPage("ARP");
        }
    }
}

TEST(DamagedInputs, ArpPatternFilesOnLoadPatternAndThePatternMenu)
{
    Instrument in;
    for (const juce::File& input : inputs("arp-")) {
        SCOPED_TRACE(input.getFileName());
        const bool read = outcomeOf(input) == Outcome::read;
        const juce::File placed = in.place(input, ui::ArpIO::patternFolder());
        for (int fromMenu = 0; fromMenu < 2; ++fromMenu) {
            InstrumentState before = in.state();
            {
                const ReadBounds bounds(input, secondsFor(input), megabytesFor(input));
                if (fromMenu != 0) {
                    Mouse(*in.arpPage().patternsButton).click(5.0f, 5.0f);
                    in.menus.chooseText(placed.getFileNameWithoutExtension(), "User Patterns");
                } else {
                    in.dialogs.queuedFiles.push_back(placed);
                    Mouse(*in.arpPage().loadButton).click(5.0f, 5.0f);
                }
            }
            if (read) {
                // The file holds no setting: only the pattern's name changes.
                EXPECT_EQ(in.status(), "Loaded arp pattern \"" + placed.getFileNameWithoutExtension() + "\"");
                before.arpPattern = placed.getFileNameWithoutExtension();
            } else {
                EXPECT_EQ(in.status(), "Not a Tessella arp pattern: " + placed.getFileName());
            }
            EXPECT_TRUE(in.state() == before);
            in.arpPage().patternName = {};
            in.editor->notify({});
        }
        ASSERT_TRUE(placed.deleteFile());
    }
}

TEST(DamagedInputs, BrowserMetadataAtStartUp)
{
    Instrument in;
    const juce::File meta = PatchIO::userDataFolder().getChildFile("Browser.xml");
    const double startUpSeconds = emptyStartUpSeconds();
    for (const juce::File& input : inputs("browser-")) {
        SCOPED_TRACE(input.getFileName());
        const Expected expected = expectedOf(input);
        const bool read = expected.outcome == Outcome::read;
        ASSERT_TRUE(meta.deleteFile());
        in.place(input, meta.getParentDirectory(), meta.getFileName());
        LogRecorder log;
        std::unique_ptr<OrreryProcessor> other;
        {
            const ReadBounds bounds(input, secondsFor(input) + 2.0 * startUpSeconds, megabytesFor(input));
            other = std::make_unique<OrreryProcessor>();
        }
        // The instance starts without ratings; the file stays as it was.
        for (int i = 0; i < other->library->size(); ++i)
            EXPECT_EQ(other->library->getRating(i), 0);
        EXPECT_TRUE(meta.hasIdenticalContentTo(input));
        if (!read) {
            EXPECT_TRUE(log.has("Tessella: ratings and hidden patches not read, \"Browser.xml\"", expected.why))
                << log.lines().joinIntoString("\n");
        }
    }
}

TEST(DamagedInputs, InstrumentStatesOnSetStateInformation)
{
    Instrument in;
    for (const juce::File& input : inputs("state-")) {
        SCOPED_TRACE(input.getFileName());
        const Expected expected = expectedOf(input);
        const bool read = expected.outcome == Outcome::read;
        const ChunkAtTheEdge chunk(input);
        in.proc->autoParams[3]->boundIndex = 104;
        InstrumentState before = in.state();
        LogRecorder log;
        {
            const ReadBounds bounds(input, secondsFor(input), megabytesFor(input));
            in.proc->setStateInformation(chunk.start, chunk.size);
        }
        if (read) {
            // A state with nothing in it: the multi stays, the automation slots are unbound and the
            // MIDI-learn table is cleared.
            std::fill(before.bindings.begin(), before.bindings.end(), -1);
            std::fill(before.learn.begin(), before.learn.end(), -1);
            EXPECT_TRUE(in.state() == before);
            EXPECT_TRUE(savesItsState(*in.proc));
        } else {
            EXPECT_TRUE(in.state() == before);
            EXPECT_TRUE(log.has("Tessella: the host's state is damaged: ", expected.why))
                << log.lines().joinIntoString("\n");
        }
        writeMappings(in.proc->multi, { { 74, 0, 104, 0.0f, 1.0f } });
    }
}

// The sample import's inputs ("import-") named as a layer's user sample by what a host and a
// user load: a host's state (its restore imports the samples it names before it applies them), a
// multi on Load Multi... and a patch on Import Patch File.... Each loads within its bound, the
// layer playing the sample where the import reads it and nothing where it does not, and the
// instance saves a whole state after it.
// The inputs the import reads, and where the frames it keeps lie in the file: 16-bit samples,
// interleaved, from `start` (tests/engine/audio/DamagedImportTest.cpp reads them to the frame).
struct HeldSamples {
    const char* name;
    std::size_t start;
    int channels;
    std::size_t frames;
    bool bigEndian;
};
constexpr HeldSamples kReadImports[] = {
    // The frames its sound chunk holds, not the 2,000,000 its common chunk claims.
    { "import-aiff-count-past-chunk.aiff", 58, 2, 1000, true },
    { "import-rf64-ds64-size-past-2-63.wav", 80, 2, 795, false },
    { "import-rf64-second-data-chunk.wav", 80, 1, 61036, false },
    { "import-rf64-size-overflow.wav", 80, 1, 48000, false },
};

// The zone an import of those samples gives: each channel normalised to the import's peak.
std::array<std::vector<float>, 2> zoneOf(const juce::File& file, const HeldSamples& held)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE(file.loadFileAsData(bytes));
    const auto* b = static_cast<const unsigned char*>(bytes.getData()) + held.start;
    std::array<std::vector<float>, 2> zone;
    float peak = 0.0f;
    for (std::size_t i = 0; i < held.frames * static_cast<std::size_t>(held.channels); ++i) {
        const unsigned hi = b[2 * i + (held.bigEndian ? 0 : 1)], lo = b[2 * i + (held.bigEndian ? 1 : 0)];
        const float v = static_cast<float>(static_cast<std::int16_t>((hi << 8) | lo));
        zone[i % static_cast<std::size_t>(held.channels)].push_back(v);
        peak = std::max(peak, std::abs(v));
    }
    for (std::vector<float>& channel : zone)
        for (float& v : channel)
            v *= kImportPeak / peak;
    return zone;
}

TEST(DamagedInputs, ImportFilesNamedAsUserSamplesByStatesMultisAndPatches)
{
    Instrument in;
    const juce::Array<juce::File> files = kFolder.findChildFiles(juce::File::findFiles, false, "import-*");
    ASSERT_GE(files.size(), static_cast<int>(std::size(kReadImports)));
    for (const juce::File& input : files) {
        SCOPED_TRACE(input.getFileName());
        for (const char* entry : { "state", "multi", "patch" }) {
            SCOPED_TRACE(entry);
            // A folder of its own for each way in: the library reads a path once.
            const juce::File sample = in.place(input, in.folders.root.getChildFile(juce::String("samples-") + entry));
            const std::string id = "user:" + sample.getFullPathName().toStdString();
            const juce::String patch = "<OrreryPatch version=\"1\" name=\"Named\"><Source layer=\"0\" id=\""
                                       + juce::String(id).replace("&", "&amp;").replace("\"", "&quot;") + "\"/></OrreryPatch>";
            const juce::String multi = "<OrreryMulti version=\"1\"><Part index=\"0\">" + patch + "</Part></OrreryMulti>";
            const juce::File file = in.folders.root.getChildFile("chosen").getChildFile(
                juce::String("Named") + (juce::String(entry) == "patch" ? ".orrpatch" : ".orrmulti"));
            ASSERT_TRUE(file.getParentDirectory().createDirectory());
            ASSERT_TRUE(file.replaceWithText(juce::String(entry) == "patch" ? patch : multi));
            const std::string state = stateChunk(("<OrreryState version=\"1\">" + multi + "</OrreryState>").toStdString());
            int part = 0;
            {
                const ReadBounds bounds(input, secondsFor(input));
                if (juce::String(entry) == "state") {
                    in.proc->setStateInformation(state.data(), static_cast<int>(state.size()));
                } else if (juce::String(entry) == "multi") {
                    in.menu("Load Multi...", file);
                } else {
                    part = in.proc->editedPart.load();
                    in.menu("Import Patch File...", file);
                }
            }
            const int index = in.proc->multi.sourceLibrary->findIndexById(id);
            for (const HeldSamples& held : kReadImports)
                if (input.getFileName() == held.name) {
                    ASSERT_GE(index, 0);
                    const dsp::SampleZone& zone = in.proc->multi.sourceLibrary->getSource(index)->zones.at(0);
                    const auto expected = zoneOf(input, held);
                    ASSERT_EQ(zone.left.size(), held.frames);
                    EXPECT_EQ(zone.right.size(), held.channels == 2 ? held.frames : 0u);
                    for (const auto& [kept, made] : { std::pair(&zone.left, &expected[0]), std::pair(&zone.right, &expected[1]) })
                        for (std::size_t i = 0; i < kept->size(); ++i)
                            ASSERT_NEAR((*kept)[i], (*made)[i], 1e-6f) << "frame " << i;
                }
            EXPECT_EQ(in.proc->multi.requestedSource[part][0][0].load(), index);
            EXPECT_TRUE(savesItsState(*in.proc));
            in.editor->notify({});
        }
    }
}

TEST(DamagedInputs, RackStatesOnSetStateInformation)
{
    juce::ScopedJuceInitialiser_GUI gui;
    FxRackProcessor rack;
    rack.prepareToPlay(48000.0, 256);
    for (const juce::File& input : inputs("rack-")) {
        SCOPED_TRACE(input.getFileName());
        const Expected expected = expectedOf(input);
        const bool read = expected.outcome == Outcome::read;
        for (int s = 0; s < FxRackProcessor::kNumSlots; ++s) {
            auto* type = rack.parameters.getParameter(FxRackProcessor::typeId(s));
            type->setValueNotifyingHost(type->convertTo0to1(static_cast<float>(1 + 7 * s)));
            auto* value = rack.parameters.getParameter(FxRackProcessor::valueId(s, 2));
            value->setValueNotifyingHost(0.25f);
        }
        rack.syncSlots();
        juce::MemoryBlock before;
        rack.getStateInformation(before);

        const ChunkAtTheEdge chunk(input);
        LogRecorder log;
        {
            const ReadBounds bounds(input, secondsFor(input), megabytesFor(input));
            rack.setStateInformation(chunk.start, chunk.size);
        }
        juce::MemoryBlock after;
        rack.getStateInformation(after);
        // What the rack saves after it restores, and saves again byte for byte.
        FxRackProcessor again;
        juce::String error;
        EXPECT_TRUE(again.restoreState(after.getData(), static_cast<int>(after.getSize()), error)) << error;
        juce::MemoryBlock savedAgain;
        again.getStateInformation(savedAgain);
        EXPECT_TRUE(savedAgain == after);
        if (read) {
            // The types its "PARAM" children hold, every other slot empty, every value at its
            // default: the state holds no value the rack takes.
            for (int s = 0; s < FxRackProcessor::kNumSlots; ++s) {
                const std::size_t k = static_cast<std::size_t>(s);
                EXPECT_EQ(rack.slotTypeIndex(s), k < expected.rackTypes.size() ? expected.rackTypes[k] : 0);
                for (int m = 0; m < FxRackProcessor::kValuesPerSlot; ++m)
                    EXPECT_EQ(rack.parameters.getRawParameterValue(FxRackProcessor::valueId(s, m))->load(), 0.5f)
                        << FxRackProcessor::valueId(s, m);
            }
        } else {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(log.has("Tessella FX Rack: the host's state is damaged: ", expected.why)) << log.lines().joinIntoString("\n");
        }
    }
}

TEST(DamagedInputs, MidiFilesOnGrooveMatch)
{
    Instrument in;
    EditorPort port(*in.proc);
    ui::UiContext bytesOnly;
    bytesOnly.port = &port;
    for (const juce::File& input : inputs("groove-")) {
        SCOPED_TRACE(input.getFileName());
        const bool read = outcomeOf(input) == Outcome::read;
        const juce::String said = read ? "Groove Match: 1 notes from \"" + input.getFileName() + "\" (1 bar)"
                                       : "Groove Match: could not read " + input.getFileName();
        const InstrumentState before = in.state();
        const juce::File chosen = in.place(input, in.folders.root.getChildFile("chosen"));
        in.dialogs.queuedFiles.push_back(chosen);
        {
            const ReadBounds bounds(input, secondsFor(input), megabytesFor(input));
            Mouse(*in.arpPage().grooveButton).click(5.0f, 5.0f);
        }
        EXPECT_EQ(in.status(), said);
        if (!read) {
            EXPECT_TRUE(in.state() == before);
        }

        // The same bytes as the last of readable memory: a reader looking past the file's end
        // stops the test.
        const ChunkAtTheEdge bytes(input);
        const ReadBounds bounds(input, secondsFor(input), megabytesFor(input));
        const auto size = static_cast<std::size_t>(bytes.size);
        EXPECT_EQ(ui::ArpIO::loadGroove(bytesOnly, bytes.start, size, input.getFileName()), said);
    }
}

} // namespace
} // namespace orrery::test
