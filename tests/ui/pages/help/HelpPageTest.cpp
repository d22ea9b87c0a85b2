// The HELP page: its 26 topics, each with its own text that matches what the instrument has
// (its pages, counts and menus), the search as a user types it, and picking a topic.
#include "tests/ui/UiTestKit.h"
#include "ui/pages/help/HelpPage.h"
#include "ui/pages/help/HelpTopics.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/IndexFunctions.h"

#include "dsp/filter/FilterTypes.h"
#include "params/ParamIndex.h"
#include "ui/shell/PageTable.h"

#include <set>

namespace orrery::test {
namespace {

class HelpPageTest : public UiFixture {
protected:
    HelpPageTest() { page.setBounds(0, 0, 1100, 678); }

    void search(const juce::String& text)
    {
        page.searchBox.selectAll();
        page.searchBox.insertTextAtCaret(text);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    std::vector<int> topicsContainingAll(std::initializer_list<const char*> words)
    {
        std::vector<int> rows;
        for (int t = 0; t < ui::kNumHelpTopics; ++t) {
            const juce::String text = (juce::String(ui::kTopics[t].category) + " " + ui::kTopics[t].title + " "
                                       + ui::kTopics[t].body)
                                          .toLowerCase();
            if (std::all_of(words.begin(), words.end(), [&text](const char* w) { return text.contains(w); }))
                rows.push_back(t);
        }
        return rows;
    }
    static juce::String body(const char* title)
    {
        for (const ui::HelpTopic& t : ui::kTopics)
            if (juce::String(t.title) == title)
                return t.body;
        ADD_FAILURE() << "no topic " << title;
        return {};
    }

    ui::HelpPage page { ctx };
};

TEST_F(HelpPageTest, TwentySixTopicsEachWithItsOwnText)
{
    const std::pair<const char*, const char*> expected[] = {
        { "Overview", "Welcome to Tessella" },
        { "Overview", "Pages" },
        { "Sources", "Synth oscillator" },
        { "Sources", "Sample sources & audio import" },
        { "Sources", "Zone Mix" },
        { "Sources", "Source Morph" },
        { "Sources", "Granular" },
        { "Synthesis", "FM, Ring Mod, Shaper, Crush" },
        { "Synthesis", "Unison & Harmony" },
        { "Synthesis", "Frequency shifter" },
        { "Filters", "Dual filters" },
        { "Modulation", "Envelopes" },
        { "Modulation", "LFOs" },
        { "Modulation", "Mod matrix" },
        { "Performance", "Global Controls" },
        { "Performance", "Patch Variations" },
        { "Performance", "Glide, Bend, MPE" },
        { "Performance", "Arpeggiator" },
        { "Performance", "The Vortex" },
        { "Effects", "FX racks" },
        { "Multi", "Parts, outputs, Split & Focus" },
        { "Browser", "Browsing, Patch Lock, Find Similar" },
        { "Workflow", "Capture" },
        { "Workflow", "MIDI learn & hardware" },
        { "Workflow", "Host automation" },
        { "Workflow", "Saving & sharing" },
    };
    ASSERT_EQ(std::size(expected), static_cast<std::size_t>(ui::kNumHelpTopics));
    std::set<std::string> bodies;
    for (int t = 0; t < ui::kNumHelpTopics; ++t) {
        EXPECT_STREQ(ui::kTopics[t].category, expected[t].first) << t;
        EXPECT_STREQ(ui::kTopics[t].title, expected[t].second) << t;
        const std::string text = ui::kTopics[t].body;
        EXPECT_GT(text.size(), 150u) << ui::kTopics[t].title;
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0; })) << ui::kTopics[t].title;
        bodies.insert(text);
    }
    EXPECT_EQ(bodies.size(), static_cast<std::size_t>(ui::kNumHelpTopics));

    // The page starts with every topic listed and the first one shown.
    EXPECT_EQ(page.getNumRows(), 26);
    EXPECT_EQ(page.selected, 0);
    EXPECT_EQ(page.bodyBox.getText(), ui::kTopics[0].body);
}

TEST_F(HelpPageTest, TheTextsNameWhatTheInstrumentHas)
{
    // Every page the editor has.
    const juce::String pages = body("Pages");
    for (const ui::PageRow& row : ui::pageTable()) {
        const juce::String key(row.key);
        const juce::String written = key.startsWith("LAYER ") ? juce::String("LAYER A-D") : key;
        EXPECT_TRUE(pages.contains(written + ":") || pages.contains(written + " (")) << row.key;
    }
    // The counts the instrument reports.
    EXPECT_TRUE(body("Synth oscillator").contains(juce::String(proc->multi.waveBank->getNumWaves()) + " wavetables"));
    EXPECT_TRUE(body("Sample sources & audio import").contains(juce::String(proc->multi.sourceLibrary->numSources())
                                                               + " factory sources"));
    EXPECT_TRUE(body("FX racks").contains(juce::String(fx::fxTypeCount() - 1) + " effect units"));
    EXPECT_TRUE(body("Dual filters").contains(juce::String(dsp::detail::kNumFilterTypes - 1) + " types"));
    EXPECT_TRUE(body("Host automation").contains(juce::String(static_cast<int>(proc->autoParams.size())) + " \"Auto\" slots"));
    EXPECT_TRUE(body("Mod matrix").contains(juce::String(kModSlots) + " modulation slots"));

    // The right-click menu as a knob really offers it.
    ui::Knob knob(ctx, ui::layerParam(ctx, 0, 104), "Cutoff", juce::Colours::white);
    knob.setBounds(0, 0, 60, 70);
    Mouse(knob).click(30.0f, 30.0f, kRight);
    ASSERT_TRUE(menus.isOpen());
    const juce::String welcome = body("Welcome to Tessella");
    for (const char* item : { "Reset to Default", "Enter Value...", "MIDI Learn", "Assign Host Automation", "Modulate with" }) {
        EXPECT_TRUE(menus.topLevel().contains(item)) << item;
        EXPECT_TRUE(welcome.contains(juce::String(item).upToFirstOccurrenceOf("...", false, false))) << item;
    }
    menus.dismiss();
}

TEST_F(HelpPageTest, SearchMatchesEveryWordAnywhereInAnyCase)
{
    search("mpe  slide");
    const std::vector<int> both = topicsContainingAll({ "mpe", "slide" });
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(page.visible, both);
    EXPECT_EQ(page.selected, both.front());
    search("SLIDE mpe");
    EXPECT_EQ(page.visible, both);

    search("arp");
    const std::vector<int> arp = topicsContainingAll({ "arp" });
    EXPECT_EQ(page.visible, arp);
    EXPECT_TRUE(std::find(arp.begin(), arp.end(), 17) != arp.end());  // "Arpeggiator"

    search("qqzx");
    EXPECT_TRUE(page.visible.empty());
    EXPECT_EQ(page.getNumRows(), 0);
    EXPECT_EQ(page.selected, -1);
    EXPECT_EQ(page.bodyBox.getText(), "No topic matches your search.");

    search("");
    EXPECT_EQ(page.getNumRows(), 26);
    EXPECT_EQ(page.selected, 0);
    EXPECT_EQ(page.topicList.getSelectedRow(), 0);
}

TEST_F(HelpPageTest, ClickingATopicShowsIt)
{
    search("workflow");
    ASSERT_EQ(page.visible.size(), 4u);
    juce::ListBox& list = page.topicList;
    juce::Component* row2 = nullptr;
    for (juce::Component* c : list.getViewport()->getViewedComponent()->getChildren())
        if (list.getRowNumberOfComponent(c) == 2)
            row2 = c;
    ASSERT_NE(row2, nullptr);
    Mouse(*row2).click(50.0f, 10.0f);
    EXPECT_EQ(page.selected, 24);
    EXPECT_EQ(page.bodyBox.getText(), ui::kTopics[24].body);
}

} // namespace
} // namespace orrery::test
