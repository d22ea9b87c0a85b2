// Damaged files and host states (tests/data/damaged-inputs, named by their reader), each fed to
// its reader through the entry points a user or a host reaches: Import Patch File..., the library
// rescan and the start-up scan of the user patch folder, Load Multi... (the utility menu's and
// MIXER's), the ARP page's Load Pattern... and pattern menu, Browser.xml at start-up, and
// setStateInformation of both plug-ins. Each is refused at once with a message naming what was not
// read, and nothing already loaded changes; or, where the text is well-formed, read for what it
// holds. The peak memory of the process may grow only a little while one is read; a host's state
// ends where readable memory ends, so a reader looking past it stops the test.
#include "engine/library/PatchLibrary.h"
#include "engine/library/UserFolders.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/voice/LayerOffsets.h"
#include "rack/FxRackProcessor.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pages/arp/ArpIO.h"
#include "ui/pages/arp/ArpPage.h"
#include "ui/pages/mixer/MultiPage.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orrery::test {
namespace {

const juce::File kFolder = juce::File(ORRERY_TEST_DATA_DIR).getChildFile("damaged-inputs");

enum class Outcome { refused, read };

struct Expected {
    Outcome outcome;
    const char* why = "";  // what a refusal's message ends with, where it is the reader's own text
};

// What each input does now: refused, or read for what its well-formed text holds (a processing
// instruction followed by text once hung the reader; an exponent past any double is dropped).
const std::map<std::string, Expected> kOutcomes = {
    { "patch-pi-then-text.orrpatch", { Outcome::read } },
    { "patch-comment-nesting-30000.orrpatch", { Outcome::refused } },
    { "patch-truncated-char-ref.orrpatch", { Outcome::refused } },
    { "patch-huge-exponent.orrpatch", { Outcome::read } },
    { "multi-pi-then-text.orrmulti", { Outcome::read } },
    { "arp-pi-then-text.xml", { Outcome::read } },
    { "browser-pi-then-text.xml", { Outcome::read } },
    { "state-pi-then-text.bin", { Outcome::read } },
    { "state-invalid-utf8.bin", { Outcome::refused, "the text is not valid UTF-8" } },
    { "rack-pi-then-text.bin", { Outcome::read } },
    { "rack-nesting-30000.bin", { Outcome::refused } },
    { "rack-invalid-utf8.bin", { Outcome::refused, "the text is not valid UTF-8" } },
};

// The inputs of one reader, by the prefix of their names, sorted.
std::vector<juce::File> inputs(const juce::String& prefix)
{
    std::vector<juce::File> found;
    for (const juce::File& f : kFolder.findChildFiles(juce::File::findFiles, false, prefix + "*"))
        found.push_back(f);
    std::sort(found.begin(), found.end());
    EXPECT_FALSE(found.empty()) << prefix;
    return found;
}

Expected expectedOf(const juce::File& f)
{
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

// The process's peak resident memory, in megabytes.
long peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// How far the process's peak memory rises while one input is read.
class MemoryBound {
public:
    ~MemoryBound() { EXPECT_LT(peakMegabytes() - start, 64) << "megabytes more at the peak"; }

private:
    long start = peakMegabytes();
};

// What the framework's log receives meanwhile.
class LogRecorder : public juce::Logger {
public:
    LogRecorder() : previous(juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger(this); }
    ~LogRecorder() override { juce::Logger::setCurrentLogger(previous); }
    void logMessage(const juce::String& message) override { lines.add(message); }
    bool has(const juce::String& start, const juce::String& part = {}) const
    {
        for (const juce::String& l : lines)
            if (l.startsWith(start) && l.contains(part))
                return true;
        return false;
    }
    juce::StringArray lines;

private:
    juce::Logger* previous;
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
        proc->multi.midiLearn[0].paramIndex = 104;
        proc->multi.midiLearn[0].cc = 74;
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
        s.values.assign(store().values, store().values + kNumParams);
        for (const PatchData& r : proc->partRecords)
            s.records.push_back(r.name + "|" + r.category + "|" + r.library + "|" + r.filePath);
        for (int i = 0; i < proc->library->size(); ++i) {
            s.library.push_back((*proc->library)[i].key() + "|" + (*proc->library)[i].filePath);
            s.ratings.push_back(proc->library->getRating(i));
        }
        for (BridgeParam* p : proc->autoParams)
            s.bindings.push_back(p->boundIndex.load());
        for (const MidiMapping& m : proc->multi.midiLearn) {
            s.learn.push_back(m.cc.load());
            s.learn.push_back(m.paramIndex.load());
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

int levelOf(const PatchData& p)
{
    return static_cast<int>(p.get(layerparam::level));
}

TEST(DamagedInputs, EveryInputHasItsReaderAndOutcome)
{
    const juce::StringArray prefixes { "patch-", "multi-", "arp-", "browser-", "state-", "rack-", "import-" };
    int ours = 0;
    for (const juce::File& f : kFolder.findChildFiles(juce::File::findFiles, false)) {
        const juce::String name = f.getFileName();
        if (name == "README.md")
            continue;
        bool known = false;
        for (const juce::String& p : prefixes)
            known = known || name.startsWith(p);
        EXPECT_TRUE(known) << name;
        if (!name.startsWith("import-")) {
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
    (void) std::make_unique<OrreryProcessor>();  // the peak of one more instance, before measuring
    for (const juce::File& input : inputs("patch-")) {
        SCOPED_TRACE(input.getFileName());
        const bool read = outcomeOf(input) == Outcome::read;

        // Import Patch File...: the status line says why; a patch read replaces the edited part.
        const InstrumentState before = in.state();
        {
            MemoryBound memory;
            in.menu("Import Patch File...", in.place(input, in.folders.root.getChildFile("chosen")));
        }
        if (read) {
            EXPECT_EQ(in.status(), juce::String());
            EXPECT_EQ(in.value(layerparam::level), defaultLevel);  // a number past any double is dropped
        } else {
            EXPECT_TRUE(in.status().startsWith("\"" + input.getFileName() + "\" cannot be read: ")) << in.status();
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
                MemoryBound memory;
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
                EXPECT_TRUE(log.has("Tessella: \"" + input.getFileName() + "\" cannot be read: ")) << log.lines.joinIntoString("\n");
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
            const InstrumentState before = in.state();
            {
                MemoryBound memory;
                if (mixer != 0) {
                    in.editor->showPage("MIXER");
                    in.dialogs.queuedFiles.push_back(chosen);
                    Mouse(in.mixerPage().loadMultiButton).click(10, 10);
                } else {
                    in.menu("Load Multi...", chosen);
                }
            }
            if (read) {
                EXPECT_EQ(in.proc->multiName, input.getFileNameWithoutExtension());
            } else {
                EXPECT_TRUE(in.status().isNotEmpty());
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
                MemoryBound memory;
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
    (void) std::make_unique<OrreryProcessor>();  // the peak of one more instance, before measuring
    for (const juce::File& input : inputs("browser-")) {
        SCOPED_TRACE(input.getFileName());
        const bool read = outcomeOf(input) == Outcome::read;
        ASSERT_TRUE(meta.deleteFile());
        in.place(input, meta.getParentDirectory(), meta.getFileName());
        LogRecorder log;
        std::unique_ptr<OrreryProcessor> other;
        {
            MemoryBound memory;
            other = std::make_unique<OrreryProcessor>();
        }
        // The instance starts without ratings; the file stays as it was.
        for (int i = 0; i < other->library->size(); ++i)
            EXPECT_EQ(other->library->getRating(i), 0);
        EXPECT_TRUE(meta.hasIdenticalContentTo(input));
        if (!read) {
            EXPECT_TRUE(log.has("Tessella: ratings and hidden patches not read, \"Browser.xml\"")) << log.lines.joinIntoString("\n");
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
            MemoryBound memory;
            in.proc->setStateInformation(chunk.start, chunk.size);
        }
        if (read) {
            // A state with nothing in it: the multi stays, the automation slots are unbound and the
            // MIDI-learn table is cleared.
            std::fill(before.bindings.begin(), before.bindings.end(), -1);
            std::fill(before.learn.begin(), before.learn.end(), -1);
            EXPECT_TRUE(in.state() == before);
        } else {
            EXPECT_TRUE(in.state() == before);
            EXPECT_TRUE(log.has("Tessella: state refused, the state is not readable: ", expected.why))
                << log.lines.joinIntoString("\n");
        }
        in.proc->multi.midiLearn[0].paramIndex = 104;
        in.proc->multi.midiLearn[0].cc = 74;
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
            MemoryBound memory;
            rack.setStateInformation(chunk.start, chunk.size);
        }
        juce::MemoryBlock after;
        rack.getStateInformation(after);
        if (read) {
            // A rack state with nothing in it: every slot empty, every value at its default.
            for (int s = 0; s < FxRackProcessor::kNumSlots; ++s) {
                EXPECT_EQ(rack.slotTypeIndex(s), 0);
                EXPECT_EQ(rack.parameters.getRawParameterValue(FxRackProcessor::valueId(s, 2))->load(), 0.5f);
            }
        } else {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(log.has("Tessella FX Rack: state refused, ", expected.why)) << log.lines.joinIntoString("\n");
        }
    }
}

} // namespace
} // namespace orrery::test
