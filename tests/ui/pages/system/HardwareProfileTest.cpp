// Hardware controller profiles and the mapped-controller warning on the SYSTEM page: every
// profile maps exactly its controllers onto its targets of the edited part (against the reference
// tables in tests/data, and through the engine), and the replace warning, the result text and the
// CC warning say what happens.
#include "tests/support/TsvFile.h"
#include "tests/ui/UiTestKit.h"
#include "tests/ui/pages/system/EngineDriver.h"
#include "ui/pages/system/CcStopWarning.h"
#include "ui/pages/system/SystemPage.h"

#include "params/ParamIndex.h"

namespace orrery::test {
namespace {

constexpr int kMpeOn = kGlobalBase + 9;
constexpr int kMpeBend = kGlobalBase + 10;

class HardwareProfileTest : public UiFixture {
protected:
    HardwareProfileTest()
    {
        page.setBounds(0, 0, 1100, 678);
        // Parts listen to controllers of their own for "CC A".."CC D"; moved out of the way here so
        // each warning case names only what it sets up.
        for (int p = 0; p < kNumParts; ++p)
            for (int letter = 0; letter < 4; ++letter)
                set(p * kParamsPerPart + kPatchParamBase + 13 + letter, 127.0f);
    }

    // Chooses a profile from the profile box's menu, as a user does.
    void choose(const juce::String& name)
    {
        Mouse(page.profileBox).click(10.0f, 10.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        ASSERT_TRUE(menus.isOpen()) << name;
        menus.chooseText(name);
        ASSERT_EQ(page.profileBox.getText(), name);
    }
    void apply() { Mouse(page.applyProfileButton).click(10.0f, 10.0f); }
    void setEntry(int i, int cc, int channel, int param)
    {
        proc->multi.midiLearn.edit([&](LearnLayout& t) { return t[static_cast<std::size_t>(i)] = { cc, channel, param, 0.0f, 1.0f }; });
    }
    std::vector<LearnEntry> table() { return activeMappings(proc->multi); }
    static juce::String name(int param) { return juce::String(ParamLayout::get().displayName(param)); }

    EngineDriver engine { *proc };
    ui::SystemPage page { ctx };
};

std::vector<int> numbers(const std::string& list)
{
    std::vector<int> out;
    juce::StringArray items;
    items.addTokens(juce::String(list), ",", "");
    for (const juce::String& item : items)
        out.push_back(tsvInt(item.toStdString()));
    return out;
}

// The 35 profiles and 16 targets against the reference tables in tests/data, kept apart from this
// code, field by field; the profile menu lists them in that order under their group headings.
TEST_F(HardwareProfileTest, TheProfileAndTargetTables)
{
    const auto& list = ui::profiles();
    const auto rows = readTsv("hw_profiles.tsv", { "number", "group", "name", "ccs", "targets", "mpe_bend" });
    ASSERT_EQ(rows.size(), 35u);
    ASSERT_EQ(list.size(), rows.size());
    std::vector<std::pair<juce::String, int>> menu;  // headings (id 0) and items, in menu order
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TsvRow& r = rows[i];
        const ui::Profile& p = list[i];
        SCOPED_TRACE(r[2]);
        EXPECT_EQ(tsvInt(r[0]), static_cast<int>(i) + 1);
        EXPECT_STREQ(p.group, r[1].c_str());
        EXPECT_STREQ(p.name, r[2].c_str());
        EXPECT_EQ(p.ccs, numbers(r[3]));
        EXPECT_EQ(p.targets, numbers(r[4]));
        EXPECT_EQ(p.mpeBendRange, tsvInt(r[5]));
        if (i == 0 || r[1] != rows[i - 1][1])
            menu.emplace_back(juce::String(r[1]), 0);
        menu.emplace_back(juce::String(r[2]), tsvInt(r[0]));
    }
    std::vector<std::pair<juce::String, int>> shown;
    for (juce::PopupMenu::MenuItemIterator it(*page.profileBox.getRootMenu()); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        shown.emplace_back(item.text, item.isSectionHeader ? 0 : item.itemID);
    }
    EXPECT_EQ(shown, menu);

    const auto targets = readTsv("hw_profile_targets.tsv", { "row", "kind", "offset", "name", "part_offset" });
    ASSERT_EQ(targets.size(), static_cast<std::size_t>(ui::kNumProfileTargets));
    for (int row = 0; row < ui::kNumProfileTargets; ++row) {
        const TsvRow& r = targets[static_cast<std::size_t>(row)];
        const ui::ProfileTarget& t = ui::kTargets[row];
        SCOPED_TRACE(r[3]);
        EXPECT_EQ(tsvInt(r[0]), row);
        EXPECT_EQ(t.kind, tsvInt(r[1]));
        EXPECT_EQ(t.offset, tsvInt(r[2]));
        EXPECT_STREQ(t.name, r[3].c_str());
        for (const int part : { 0, 7 })
            EXPECT_EQ(ui::targetParam(part, row), part * 2573 + tsvInt(r[4])) << part;
    }
}

// Every profile chosen and applied from the page as a user does, against the reference tables:
// exactly its controllers, in control order, each onto its target in the edited part, and each
// moving that target through the engine.
TEST_F(HardwareProfileTest, EveryProfileMapsExactlyItsControllersOntoItsTargets)
{
    std::vector<int> targetOffsets;
    for (const TsvRow& r : readTsv("hw_profile_targets.tsv", { "row", "kind", "offset", "name", "part_offset" }))
        targetOffsets.push_back(tsvInt(r[4]));
    ASSERT_EQ(targetOffsets.size(), 16u);
    const auto rows = readTsv("hw_profiles.tsv", { "number", "group", "name", "ccs", "targets", "mpe_bend" });
    ASSERT_EQ(rows.size(), 35u);

    proc->editedPart = 2;
    const ParamLayout& layout = ParamLayout::get();
    for (const TsvRow& r : rows) {
        const juce::String profile(r[2]);
        const std::vector<int> ccs = numbers(r[3]);
        const std::vector<int> targets = numbers(r[4]);
        const int mpeBend = tsvInt(r[5]);
        SCOPED_TRACE(r[2]);
        Mouse(page.clearMappingsButton).click(5.0f, 5.0f);
        choose(profile);
        apply();

        const std::vector<LearnEntry> mapped = table();
        ASSERT_EQ(mapped.size(), ccs.size());
        for (std::size_t i = 0; i < ccs.size(); ++i) {
            const int row = targets.empty() ? static_cast<int>(i % 16) : targets[i];
            const int param = 2 * kParamsPerPart + targetOffsets[static_cast<std::size_t>(row)];
            EXPECT_EQ(mapped[i].cc, ccs[i]) << i;
            EXPECT_EQ(mapped[i].channel, 0) << i;
            EXPECT_EQ(mapped[i].param, param) << i;
            // The controller moves its own target, at both ends of its travel.
            const ParamDef& def = layout.def(param);
            engine.cc(1, ccs[i], 0);
            EXPECT_FLOAT_EQ(value(param), def.fromNormalised(0.0f)) << "CC " << ccs[i];
            engine.cc(1, ccs[i], 127);
            EXPECT_FLOAT_EQ(value(param), def.fromNormalised(1.0f)) << "CC " << ccs[i];
        }
        juce::String expected = "Applied " + profile + ": ";
        expected << (ccs.empty() ? juce::String("no controls mapped")
                                 : juce::String(static_cast<int>(ccs.size())) + " controls mapped to Part 3");
        if (mpeBend > 0) {
            expected << ", MPE on";
            EXPECT_EQ(value(kMpeOn), 1.0f);
            EXPECT_EQ(value(kMpeBend), static_cast<float>(mpeBend));
        }
        EXPECT_EQ(page.profileResult.getText(), expected);
        EXPECT_TRUE(page.profileResult.isVisible());
        EXPECT_EQ(notices[notices.size() - 1], expected);
    }
}

TEST_F(HardwareProfileTest, ReplacedMappingsAreNamedInTheWarningAndTheResult)
{
    const int outside[] = { kGlobalBase + 12, kGlobalBase + 8, kGlobalBase + 11 };
    for (int i = 0; i < 3; ++i)
        setEntry(i, 21 + i, 0, outside[i]);
    setEntry(3, 21, 5, kGlobalBase + 1);  // channel 5: collides only through its parameter, so it stays
    page.refresh();
    choose("Generic 8-Knob (CC 21-28)");
    const juce::String three = "CC 21 " + name(outside[0]) + ", CC 22 " + name(outside[1]) + ", CC 23 " + name(outside[2]);
    EXPECT_TRUE(page.profileWarning.isVisible());
    EXPECT_EQ(page.profileWarning.getText(), "APPLY PROFILE replaces your mappings " + three);

    apply();
    EXPECT_EQ(page.profileResult.getText(),
              "Applied Generic 8-Knob (CC 21-28): 8 controls mapped to Part 1. Replaced " + three);
    const auto mapped = table();
    ASSERT_EQ(mapped.size(), 9u);
    EXPECT_EQ(mapped[0].cc, 21);
    EXPECT_EQ(mapped[0].channel, 5);  // kept mappings come first
    EXPECT_FALSE(page.profileWarning.isVisible());

    // Applied again: its own entries are exact, nothing is replaced.
    apply();
    EXPECT_EQ(page.profileResult.getText(), "Applied Generic 8-Knob (CC 21-28): 8 controls mapped to Part 1");
    EXPECT_EQ(table().size(), 9u);
}

TEST_F(HardwareProfileTest, OneReplacedMappingAndTheTargetParameterOnAnyChannel)
{
    const int tone = kPatchParamBase + 6;
    setEntry(0, 99, 7, tone);  // the first control's target, from another controller and channel
    page.refresh();
    choose("Generic 8-Knob (CC 21-28)");
    EXPECT_EQ(page.profileWarning.getText(), "APPLY PROFILE replaces your mapping CC 99 " + name(tone));
    apply();
    const auto mapped = table();
    ASSERT_EQ(mapped.size(), 8u);
    EXPECT_EQ(mapped[0].cc, 21);
    EXPECT_EQ(mapped[0].param, tone);
}

TEST_F(HardwareProfileTest, AFullTableMapsWhatFits)
{
    for (int i = 0; i < 126; ++i)
        setEntry(i, i, 1 + i % 16, kGlobalBase + 100 + i);
    page.refresh();
    choose("Generic 8-Knob (CC 21-28)");
    apply();
    EXPECT_EQ(page.profileResult.getText(), "Applied Generic 8-Knob (CC 21-28): 2 of 8 controls mapped to Part 1 because "
                                            "all 128 MIDI learn slots are in use");
    EXPECT_EQ(table().size(), 128u);
}

TEST_F(HardwareProfileTest, AProfileWithoutControlsKeepsTheTableAndSwitchesMpeOn)
{
    setEntry(0, 21, 0, kGlobalBase + 8);
    setEntry(5, 64, 2, kGlobalBase + 12);
    page.refresh();
    choose("K-Board Pro 4 (MPE)");
    apply();
    EXPECT_EQ(page.profileResult.getText(), "Applied K-Board Pro 4 (MPE): no controls mapped, MPE on");
    const auto mapped = table();
    ASSERT_EQ(mapped.size(), 2u);
    EXPECT_EQ(mapped[1].cc, 64);
    EXPECT_EQ(value(kMpeOn), 1.0f);
    EXPECT_EQ(value(kMpeBend), 12.0f);
}

TEST_F(HardwareProfileTest, DescribeMappingsLimit)
{
    std::vector<LearnEntry> five;
    for (int i = 0; i < 5; ++i)
        five.push_back({ 10 + i, 0, kGlobalBase + 8, 0.0f, 1.0f });
    const juce::String item = " " + name(kGlobalBase + 8);
    EXPECT_EQ(ui::describeMappings(five, 3), "CC 10" + item + ", CC 11" + item + ", CC 12" + item + " and 2 more");
    EXPECT_EQ(ui::describeMappings(five, 0).upToLastOccurrenceOf("CC 14", true, false),
              "CC 10" + item + ", CC 11" + item + ", CC 12" + item + ", CC 13" + item + ", CC 14");
}

TEST_F(HardwareProfileTest, StoppedSources)
{
    const int ccA = kPatchParamBase + 13;
    const int ccB = kPatchParamBase + 14;
    set(2 * kParamsPerPart + ccA, 1.0f);  // part 3's "CC A" listens to the mod wheel
    for (int p = 0; p < kNumParts; ++p)
        set(p * kParamsPerPart + ccB, 20.0f);
    struct Case {
        std::vector<std::pair<int, int>> sources;
        bool mpe;
        juce::String text;
    };
    const Case cases[] = {
        { { { 64, 0 }, { 1, 2 } }, false,
          "CC 1 on channel 2 stops Mod Wheel and the Split crossfade and CC A (Part 3); CC 64 stops Sustain" },
        { { { 64, 0 }, { 64, 0 } }, false, "CC 64 stops Sustain" },
        { { { 20, 0 } }, false, "CC 20 stops CC B" },
        { { { 74, 1 } }, true, "" },
        { { { 74, 0 } }, true, "CC 74 stops MPE Slide" },
        { { { 74, 9 } }, true, "CC 74 on channel 9 stops MPE Slide" },
        { { { 74, 0 } }, false, "" },
        { { { 123, 0 }, { 120, 3 }, { 30, 0 } }, false, "CC 120 on channel 3 stops All Sound Off; CC 123 stops All Notes Off" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::describeStoppedSources(c.sources, store(), c.mpe), c.text);
}

TEST_F(HardwareProfileTest, TheCcWarningOnThePage)
{
    // Nothing mapped and no profile: no warning.
    page.profileBox.setSelectedId(0, juce::sendNotificationSync);
    page.updateCcStopWarning();
    EXPECT_FALSE(page.ccStopWarning.isVisible());

    // MPE on and a profile whose first control is CC 74.
    set(kMpeOn, 1.0f);
    choose("Arturia MiniLab 3");
    EXPECT_EQ(page.ccStopWarning.getText(), "APPLY PROFILE would add: CC 74 stops MPE Slide.");
    EXPECT_TRUE(page.ccStopWarning.isVisible());

    // A profile with CC 2 names Breath unless CC 2 is already mapped on any channel.
    set(kMpeOn, 0.0f);
    choose("Behringer X-Touch Mini");
    EXPECT_EQ(page.ccStopWarning.getText(), "APPLY PROFILE would add: CC 2 stops Breath.");
    setEntry(0, 2, 3, kGlobalBase + 8);
    page.updateCcStopWarning();
    EXPECT_EQ(page.ccStopWarning.getText(),
              "Mapped CCs don't reach the parts: CC 2 on channel 3 stops Breath. APPLY PROFILE would add: CC 2 stops Breath.");
    setEntry(0, 2, 0, kGlobalBase + 8);
    page.updateCcStopWarning();
    EXPECT_EQ(page.ccStopWarning.getText(), "Mapped CCs don't reach the parts: CC 2 stops Breath.");

    // An MPE profile counts MPE as on for what it would add, not for what is mapped.
    setEntry(1, 74, 0, kGlobalBase + 12);
    choose("Sensel Morph (MPE)");
    EXPECT_EQ(page.ccStopWarning.getText(), "Mapped CCs don't reach the parts: CC 2 stops Breath.");
    choose("Arturia MiniLab 3");
    EXPECT_EQ(page.ccStopWarning.getText(), "Mapped CCs don't reach the parts: CC 2 stops Breath.");
}

// Applying an MPE profile switches MPE on, so what it would add is judged with MPE on, while what
// is already mapped is judged with MPE as it is. No built-in MPE profile sends CC 74 (MPE slide),
// so two made-up profiles that differ only in being MPE show the rule.
TEST_F(HardwareProfileTest, AnMpeProfileCountsMpeAsOnForWhatItWouldAdd)
{
    const ui::Profile mpe { "MPE Controllers", "Slide (MPE)", { 74, 64 }, {}, 48 };
    const ui::Profile plain { "Generic", "Slide", { 74, 64 }, {}, 0 };
    const juce::String sustain = "CC 64 stops Sustain";
    struct Case {
        std::vector<std::pair<int, int>> mapped;
        const ui::Profile* profile;
        bool mpeOn;
        juce::String text;
    };
    const Case cases[] = {
        { {}, &mpe, false, "APPLY PROFILE would add: CC 64 stops Sustain; CC 74 stops MPE Slide." },
        { {}, &plain, false, "APPLY PROFILE would add: " + sustain + "." },
        { {}, &plain, true, "APPLY PROFILE would add: CC 64 stops Sustain; CC 74 stops MPE Slide." },
        { { { 74, 2 } }, &mpe, false, "APPLY PROFILE would add: CC 64 stops Sustain; CC 74 stops MPE Slide." },
        { { { 74, 2 } }, &mpe, true,
          "Mapped CCs don't reach the parts: CC 74 on channel 2 stops MPE Slide. APPLY PROFILE would add: CC 64 stops "
          "Sustain; CC 74 stops MPE Slide." },
        { { { 74, 0 } }, &mpe, false, "APPLY PROFILE would add: " + sustain + "." },  // CC 74 is not added again
        { { { 74, 0 } }, nullptr, true, "Mapped CCs don't reach the parts: CC 74 stops MPE Slide." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ccStopWarningText(c.mapped, c.profile, store(), c.mpeOn), c.text)
            << (c.profile != nullptr ? c.profile->name : "no profile") << ", MPE " << c.mpeOn;
}

} // namespace
} // namespace orrery::test
