// Save Pattern... answered while a state the host restored arrived after its chooser opened: the
// file holds what the user hears at the answer, as Save Patch As and Export write. While the restore
// still reads its files, that is the part's pattern with the edits made while the chooser was open;
// once the restore replaced the part, the pattern as the chooser opened on it, as the status line
// says. The restored state plays on either way.
#include "tests/ui/shell/BehindARestoreKit.h"

#include "params/ParamIndex.h"
#include "ui/pages/arp/ArpIO.h"
#include "ui/pages/arp/ArpPage.h"

#include <thread>

namespace orrery::test {
namespace {

class ArpSaveBehindARestore : public BehindARestore {
protected:
    static constexpr int kGate = 4;  // the arpeggiator's gate, a setting the pattern file holds
    static constexpr int kActedGate = arpParamIndex(kActedOn, kGate);

    ui::ArpPage& arp() { return *dynamic_cast<ui::ArpPage*>(editor->page("ARP")); }
    static double gateIn(const juce::File& file)
    {
        const auto xml = juce::XmlDocument::parse(file);
        return xml != nullptr ? xml->getDoubleAttribute("gate", -1.0) : -1.0;
    }
};

TEST_F(ArpSaveBehindARestore, ThePatternSavedIsWhatPlaysAtTheAnswer)
{
    const juce::File folder = ui::ArpIO::patternFolder();
    struct Case {
        const char* what;
        bool heldAtTheAnswer;
        const char* file;
        bool editedSaved;  // the edit made while the chooser was open is in the file
        juce::String said;
    };
    const Case cases[] = {
        { "a restore still reading its files at the answer", true, "Held.xml", true, "Saved arp pattern to \"Held.xml\"" },
        { "a restore applied before the answer", false, "Applied.xml", false,
          "Saved \"Applied.xml\" as Part 3's pattern was before a restore replaced it" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leadOnPartThreeShown();
        proc->uiSetParam(kActedGate, 0.3f);
        const float opened = value(kActedGate);
        editor->showPage("ARP");
        Mouse(*arp().saveButton).click(5, 5);
        ASSERT_TRUE(dialogs.pendingFile);
        proc->uiSetParam(kActedGate, 0.7f);  // the user's edit while the chooser is open
        const float edited = value(kActedGate);
        ASSERT_NE(opened, edited);

        if (c.heldAtTheAnswer) {
            held.hold(restoring());
        } else {
            std::thread(restoring()).join();
            proc->timerCallback();
            ticks(1);
        }
        dialogs.answerFile(folder.getChildFile(c.file));
        const juce::String said = status();
        held.letGo();
        proc->timerCallback();

        EXPECT_NEAR(gateIn(folder.getChildFile(c.file)), c.editedSaved ? edited : opened, 1e-4);
        EXPECT_EQ(said, c.said);
        expectRestoredPartOne();
        EXPECT_EQ(name(kActedOn), "Pad X");
        EXPECT_NE(value(kActedGate), edited) << "the restored part plays its own pattern";
        editor->notify({});
    }
}

} // namespace
} // namespace orrery::test
