// The standalone programs' settings written on a disk with too little room (a file size limit
// stands in for it): the file, or the file a link leads to, keeps its bytes, the link stays,
// nothing is left beside either, and the save reports failure (the program says so as it quits);
// with room the whole new settings are written.
#include "plugin/standalone/StandaloneSettings.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace orrery::test {
namespace {

juce::MemoryBlock bytesOf(const juce::File& f)
{
    juce::MemoryBlock b;
    return f.loadFileAsData(b) ? b : juce::MemoryBlock();
}

const juce::String kStateFile = "/home/someone/" + juce::String::repeatedString("Sessions/", 20) + "Tessella.orrstate";

TEST(StandaloneSettingsSave, TooLittleRoomKeepsTheOldSettingsAndReportsIt)
{
    const juce::File folder = uniqueTempFolder("tessella-settings-save");
    const juce::File config = folder.getChildFile(".config");
    const juce::File dotfiles = folder.getChildFile("dotfiles");
    const juce::File file = config.getChildFile("Tessella.settings");
    const juce::File kept = dotfiles.getChildFile("Tessella.settings");
    for (const bool linked : { false, true }) {
        SCOPED_TRACE(linked ? "kept as a link" : "a file");
        ASSERT_TRUE(config.createDirectory().wasOk() && dotfiles.createDirectory().wasOk());
        const juce::File written = linked ? kept : file;
        {
            StandaloneSettings first(written);
            first.setValue("windowX", 10);
            first.setValue("lastStateFile", kStateFile);
            ASSERT_TRUE(first.save());
        }
        if (linked) {
            ASSERT_TRUE(kept.createSymbolicLink(file, false));
        }
        const juce::MemoryBlock old = bytesOf(written);

        StandaloneSettings settings(file);
        ASSERT_FALSE(settings.load().setAside);
        settings.setValue("windowX", 20);
        for (const rlim_t room : { rlim_t { 0 }, rlim_t { 64 } }) {
            SCOPED_TRACE(room);
            bool saved = true;
            {
                const FileSizeLimit limit(room);
                ASSERT_TRUE(limit.applied);
                saved = settings.save();
            }
            EXPECT_FALSE(saved);
            EXPECT_TRUE(bytesOf(written) == old) << "the old settings, byte for byte";
            EXPECT_EQ(file.isSymbolicLink(), linked);
            EXPECT_EQ(folderEntries(config), juce::StringArray("Tessella.settings"));
            EXPECT_EQ(folderEntries(dotfiles), linked ? juce::StringArray("Tessella.settings") : juce::StringArray());
        }
        // A save that failed is tried again: the values are still to be written.
        ASSERT_TRUE(settings.save());
        EXPECT_EQ(file.isSymbolicLink(), linked);
        StandaloneSettings read(written);
        EXPECT_FALSE(read.load().setAside);
        EXPECT_EQ(read.getIntValue("windowX"), 20);
        EXPECT_EQ(read.getValue("lastStateFile"), kStateFile);
        ASSERT_TRUE(folder.deleteRecursively());
    }
}

} // namespace
} // namespace orrery::test
