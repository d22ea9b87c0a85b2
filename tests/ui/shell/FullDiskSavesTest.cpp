// Every save the editor offers, on a disk with too little room (a file size limit stands in for
// it) and into a folder that cannot be written, as a user meets it: the menu, the buttons and the
// choosers answered. The file saved over
// keeps its bytes, nothing is left beside it, and the status line says the save failed, naming the
// file as its question did (a capture: its file in its folder), and why; with room the same action
// writes the whole new file. A folder of the name a save through a chooser would write is not
// offered for replacing: the save says it cannot go there.
#include "tests/ui/pages/browser/BrowserTestKit.h"
#include "tests/ui/shell/EditorTestKit.h"

#include "engine/library/UserFolders.h"
#include "engine/patch/PatchFile.h"
#include "engine/patch/PatchIO.h"
#include "engine/patch/XmlFile.h"
#include "engine/voice/LayerOffsets.h"
#include "params/ParamIndex.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderPermissions.h"
#include "ui/pages/arp/ArpIO.h"
#include "ui/pages/arp/ArpPage.h"
#include "ui/pages/browser/BrowserPage.h"
#include "ui/pages/mixer/MultiPage.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace orrery::test {
namespace {

juce::MemoryBlock bytesOf(const juce::File& f)
{
    juce::MemoryBlock b;
    return f.loadFileAsData(b) ? b : juce::MemoryBlock();
}

bool isXmlWithTag(const juce::File& f, const char* tag)
{
    juce::String error;
    const auto xml = parseXmlFile(f, 16 << 20, error);
    return xml != nullptr && hasTag(*xml, tag);
}

bool isMidiFile(const juce::File& f)
{
    juce::MidiFile midi;
    juce::FileInputStream in(f);
    return in.openedOk() && midi.readFrom(in) && midi.getNumTracks() == 1;
}

// A stereo WAV of this many frames.
bool isWavOf(const juce::File& f, juce::int64 frames)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(f.createInputStream().release(), true));
    return reader != nullptr && reader->numChannels == 2 && reader->lengthInSamples == frames;
}

// The rooms left on the disk: none, where nothing can be written at all, and less than any of the
// files takes, where a writer that does not check each write leaves a cut file.
constexpr rlim_t kTooLittleRoom[] = { 0, 64 };
constexpr rlim_t kRoom = 64 << 20;
constexpr int kArpOctaves = 3;  // the arpeggiator's octave range, among its parameters

class FullDiskSaves : public EditorFixture {
protected:
    // One save as the user makes it. `old` is the file it replaces (none for a file of a new
    // name); `folder` is where it writes, which must hold nothing new after a failure.
    struct Save {
        const char* name;
        juce::File old;
        juce::File folder;
        std::function<void()> act;
        juce::String told;                              // the status line begins with it
        std::function<bool(const juce::File&)> whole;   // the file the save wrote, whole
    };

    void menu(const juce::String& item)
    {
        Mouse(editor->topBar->menuButton).click(5, 5);
        menus.chooseText(item);
    }
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }
    // The question before replacing a file, answered Replace.
    void replace()
    {
        if (!dialogs.questions.isEmpty()) {
            ++asked;
            dialogs.questions.clear();
            dialogs.answerConfirm(1);
        }
    }
    int asked = 0;  // questions answered by replace()
    ui::BrowserPage& browser() { return *dynamic_cast<ui::BrowserPage*>(editor->page("BROWSER")); }
    ui::ArpPage& arp() { return *dynamic_cast<ui::ArpPage*>(editor->page("ARP")); }
    juce::Component& browserRow(int row)
    {
        browser().resultList.scrollToEnsureRowIsOnscreen(row);
        return *browser().resultList.getComponentForRowNumber(row);
    }

    // Ten seconds of a quiet tone and twenty notes into the capture's history.
    void play()
    {
        FlowCapture& capture = proc->multi.capture;
        capture.prepare(kRate);
        std::vector<float> left(kBlock), right(kBlock);
        for (int block = 0; block < kBlocks; ++block) {
            for (int i = 0; i < kBlock; ++i)
                left[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(i)]
                    = 0.25f * std::cos(0.01f * static_cast<float>(block * kBlock + i));
            if (block % 4 == 0) {
                const std::uint8_t on[] = { 0x90, static_cast<std::uint8_t>(40 + block / 4), 100 };
                capture.pushMidi(on, 3, 0);
            }
            capture.pushAudio(left.data(), right.data(), kBlock);
            capture.drain();
        }
    }

    std::vector<Save> saves()
    {
        const juce::File multi = PatchIO::userMultiFolder().getChildFile("Live").getChildFile("Set.orrmulti");
        const juce::File patch = PatchIO::userPatchFolder().getChildFile("Pads").getChildFile("Night Drive.orrpatch");
        const juce::File exported = PatchIO::userPatchFolder().getChildFile("Warm Pad.orrpatch");
        const juce::File pattern = ui::ArpIO::patternFolder().getChildFile("Groove.xml");
        const juce::File ratings = PatchIO::userDataFolder().getChildFile("Browser.xml");
        const juce::String metaNotSaved = "Could not write \"Browser.xml\"";
        return {
            { "Save Multi from the menu", multi, multi.getParentDirectory(),
              [this, multi] {
                  menu("Save Multi...");
                  dialogs.answerFile(multi);
                  replace();
              },
              "Could not save the multi to \"Live/Set.orrmulti\"", [](const juce::File& f) { return isXmlWithTag(f, "OrreryMulti"); } },
            { "Save Multi on the MIXER page", multi, multi.getParentDirectory(),
              [this, multi] {
                  editor->showPage("MIXER");
                  dialogs.queuedFiles.push_back(multi);
                  Mouse(dynamic_cast<ui::MultiPage*>(editor->page("MIXER"))->saveMultiButton).click(10, 10);
                  replace();
              },
              "Could not save the multi to \"Live/Set.orrmulti\"", [](const juce::File& f) { return isXmlWithTag(f, "OrreryMulti"); } },
            { "Save Patch As", patch, patch.getParentDirectory(),
              [this] {
                  menu("Save Patch As...");
                  ui::Dialogs::PatchForm filled = dialogs.form;
                  filled.name = "Night Drive";
                  filled.category = "Pads";
                  dialogs.answerForm(1, filled);
              },
              "Could not save \"Night Drive\" in \"Pads\"",
              [this](const juce::File& f) {
                  PatchData back;
                  return PatchIO::loadFromFile(f, proc->multi, back) && back.name == "Night Drive";
              } },
            { "Export Patch File", exported, exported.getParentDirectory(),
              [this, exported] {
                  menu("Export Patch File...");
                  dialogs.answerFile(exported);
                  replace();
              },
              "Could not save Part 1 to \"Warm Pad.orrpatch\"",
              [this](const juce::File& f) {
                  PatchData back;
                  return PatchIO::loadFromFile(f, proc->multi, back);
              } },
            { "a variation", {}, PatchIO::userPatchFolder().getChildFile("Variations"),
              [this] {
                  editor->patchPanel->mutateMenu();
                  menus.chooseText("Subtle Variation");
              },
              "Could not write the variation",
              [this](const juce::File& f) {
                  PatchData back;
                  return PatchIO::loadFromFile(f, proc->multi, back)
                         && juce::String(back.name).endsWith(" (Subtle Variation)");
              } },
            { "an ARP pattern", pattern, pattern.getParentDirectory(),
              [this, pattern] {
                  editor->showPage("ARP");
                  dialogs.queuedFiles.push_back(pattern);
                  Mouse(*arp().saveButton).click(5, 5);
                  replace();
              },
              "Could not save the pattern to \"Groove.xml\"", [](const juce::File& f) { return isXmlWithTag(f, "OrreryArpPattern"); } },
            { "a rating in the BROWSER's list", ratings, ratings.getParentDirectory(),
              [this] {
                  editor->showPage("BROWSER");
                  Mouse(browserRow(1)).click(static_cast<float>(browser().ratingX + 50), 10.0f);
              },
              metaNotSaved, [](const juce::File& f) { return isXmlWithTag(f, "OrreryBrowser"); } },
            { "a rating from the row menu", ratings, ratings.getParentDirectory(),
              [this] {
                  editor->showPage("BROWSER");
                  Mouse(browserRow(1)).click(20.0f, 10.0f, kRight);
                  menus.chooseText(juce::String::fromUTF8("\xe2\x98\x85\xe2\x98\x85"), "Rating");
              },
              metaNotSaved, [](const juce::File& f) { return isXmlWithTag(f, "OrreryBrowser"); } },
            { "HIDE in the BROWSER's info panel", ratings, ratings.getParentDirectory(),
              [this] {
                  editor->showPage("BROWSER");
                  Mouse(browserRow(1)).click(20.0f, 10.0f);  // loads it: the panel shows it
                  settle();
                  Mouse(browser().hideButton).click(10.0f, 10.0f);
              },
              metaNotSaved, [](const juce::File& f) { return isXmlWithTag(f, "OrreryBrowser"); } },
            { "the capture export", {}, FlowCapture::userFolder(),
              [this] {
                  play();
                  Mouse(editor->topBar->captureButton).click(10, 10);
              },
              // Both files, or the folder they go in ("Capture <date time>").
              "Could not save the capture to \"Capture",
              [](const juce::File& f) {
                  return f.isDirectory() && isWavOf(f.getChildFile("Capture.wav"), kBlocks * kBlock)
                         && isMidiFile(f.getChildFile("Capture.mid"));
              } },
            { "the ARP page's MIDI capture", {}, PatchIO::renamedFolder(PatchIO::musicFolder()).getChildFile("Arp Captures"),
              [this] {
                  editor->showPage("ARP");
                  Mouse(*arp().captureButton).click(20.0f, 10.0f);
              },
              "Could not save the MIDI capture to \"Tessella Arp ", isMidiFile },
        };
    }

    // The user's files the saves replace, each as an earlier save left it.
    void writeOldFiles()
    {
        fillLibrary(*proc, 8);  // the browser's patches, with ratings in Browser.xml
        editor->refreshAll();
        PatchData old;
        old.name = "Night Drive";
        old.category = "Pads";
        ASSERT_TRUE(PatchIO::saveToFile(old, proc->multi, PatchIO::userPatchFolder().getChildFile("Pads/Night Drive.orrpatch")));
        old.name = "Warm Pad";
        ASSERT_TRUE(PatchIO::saveToFile(old, proc->multi, PatchIO::userPatchFolder().getChildFile("Warm Pad.orrpatch")));
        ASSERT_TRUE(proc->saveMultiFile(PatchIO::userMultiFolder().getChildFile("Live/Set.orrmulti")));
        ASSERT_TRUE(writeXmlFile(*ui::ArpIO::toXml(editor->context, "Groove"), ui::ArpIO::patternFolder().getChildFile("Groove.xml")));
        for (const juce::File& folder : { PatchIO::userPatchFolder().getChildFile("Variations"), FlowCapture::userFolder(),
                                          PatchIO::renamedFolder(PatchIO::musicFolder()).getChildFile("Arp Captures") })
            ASSERT_TRUE(folder.createDirectory().wasOk());
        // What the saves write differs from the old files: every part's sound, the ARP pattern.
        for (int p = 0; p < kNumParts; ++p)
            proc->uiSetParam(p * kParamsPerPart + layerparam::shape, 0.42f);
        proc->uiSetParam(arpParamIndex(0, kArpOctaves), 3.0f);
    }

    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 4800;
    static constexpr int kBlocks = 100;
};

TEST_F(FullDiskSaves, TooLittleRoomKeepsTheOldFileLeavesNothingAndSaysSo)
{
    writeOldFiles();
    const std::vector<Save> all = saves();
    std::vector<juce::MemoryBlock> olds;
    for (const Save& save : all)
        olds.push_back(bytesOf(save.old));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Save& save = all[i];
        const juce::MemoryBlock& old = olds[i];
        if (save.old != juce::File()) {
            ASSERT_GT(old.getSize(), kTooLittleRoom[1]) << save.name;
            // As the earlier saves should have left it; a failure there is theirs.
            ASSERT_TRUE(bytesOf(save.old) == old || save.old.replaceWithData(old.getData(), old.getSize()));
        }
        for (const rlim_t room : kTooLittleRoom) {
            SCOPED_TRACE(juce::String(save.name) + " with " + juce::String(room) + " bytes of room");
            const juce::StringArray before = folderEntries(save.folder);
            editor->notify({});
            {
                const FileSizeLimit limit(room);
                ASSERT_TRUE(limit.applied);
                save.act();
                settle();
            }
            EXPECT_TRUE(editor->statusLine.getText().startsWith(save.told)) << editor->statusLine.getText();
            EXPECT_TRUE(editor->statusLine.getText().contains("there is no room left on the disk"))
                << editor->statusLine.getText();
            EXPECT_TRUE(editor->statusLine.isVisible());
            if (save.old != juce::File()) {
                EXPECT_TRUE(bytesOf(save.old) == old) << "the old file, byte for byte";
            }
            EXPECT_EQ(folderEntries(save.folder), before) << "nothing new, no temporary file";
        }
    }
}

// The folder each save writes in is read-only: the old file stays, nothing appears beside it, and
// the status line says the folder cannot be written.
TEST_F(FullDiskSaves, AFolderThatCannotBeWrittenKeepsTheOldFileAndSaysWhy)
{
    writeOldFiles();
    for (const Save& save : saves()) {
        SCOPED_TRACE(save.name);
        const juce::MemoryBlock old = bytesOf(save.old);
        const juce::StringArray before = folderEntries(save.folder);
        editor->notify({});
        ASSERT_EQ(::chmod(save.folder.getFullPathName().toRawUTF8(), 0555), 0);
        {
            const FolderPermissionsHold bound;
            save.act();
            settle();
        }
        ASSERT_EQ(::chmod(save.folder.getFullPathName().toRawUTF8(), 0755), 0);
        EXPECT_TRUE(editor->statusLine.getText().startsWith(save.told)) << editor->statusLine.getText();
        EXPECT_TRUE(editor->statusLine.getText().contains("the folder cannot be written")) << editor->statusLine.getText();
        if (save.old != juce::File()) {
            EXPECT_TRUE(bytesOf(save.old) == old) << "the old file, byte for byte";
        }
        EXPECT_EQ(folderEntries(save.folder), before);
    }
}

// A folder stands where a save through a chooser would write its file: nothing is asked, the
// folder and what it holds stay, and the status line says the save cannot go there.
TEST_F(FullDiskSaves, AFolderOfTheNameIsNotOfferedForReplacing)
{
    writeOldFiles();
    const std::map<juce::String, juce::String> shown = { { "Save Multi from the menu", "Live/Set.orrmulti" },
                                                         { "Save Multi on the MIXER page", "Live/Set.orrmulti" },
                                                         { "Export Patch File", "Warm Pad.orrpatch" },
                                                         { "an ARP pattern", "Groove.xml" } };
    int checked = 0;
    for (const Save& save : saves()) {
        const auto found = shown.find(save.name);
        if (found == shown.end())
            continue;
        SCOPED_TRACE(save.name);
        ++checked;
        ASSERT_TRUE(save.old.deleteFile());
        ASSERT_TRUE(save.old.createDirectory().wasOk());
        ASSERT_TRUE(save.old.getChildFile("kept").replaceWithText("kept"));
        editor->notify({});
        asked = 0;
        save.act();
        settle();
        EXPECT_EQ(asked, 0) << "no question";
        EXPECT_EQ(editor->statusLine.getText(), "Not saved: \"" + found->second + "\" is a folder, which a save cannot replace");
        EXPECT_EQ(save.old.getChildFile("kept").loadFileAsString(), "kept");
        ASSERT_TRUE(save.old.deleteRecursively());
    }
    EXPECT_EQ(checked, static_cast<int>(shown.size()));
}

TEST_F(FullDiskSaves, WithRoomEachSaveWritesTheWholeNewFile)
{
    writeOldFiles();
    float globalValue = -1.0f;
    for (const Save& save : saves()) {
        SCOPED_TRACE(save.name);
        proc->uiSetParam(kGlobalBase, globalValue -= 0.5f);  // each multi saved differs from the last
        const juce::MemoryBlock old = bytesOf(save.old);
        const juce::StringArray before = folderEntries(save.folder);
        editor->notify({});
        {
            const FileSizeLimit limit(kRoom);
            save.act();
            settle();
        }
        EXPECT_FALSE(editor->statusLine.getText().containsIgnoreCase("could not")) << editor->statusLine.getText();
        juce::File written = save.old;
        if (written == juce::File()) {
            const juce::StringArray after = folderEntries(save.folder);
            ASSERT_EQ(after.size(), before.size() + 1) << after.joinIntoString(", ");
            for (const juce::String& name : after)
                if (!before.contains(name))
                    written = save.folder.getChildFile(name);
        } else {
            EXPECT_FALSE(bytesOf(written) == old) << "a new file";
            EXPECT_EQ(folderEntries(save.folder), before);
        }
        EXPECT_TRUE(save.whole(written)) << written.getFullPathName();
    }
}

} // namespace
} // namespace orrery::test
