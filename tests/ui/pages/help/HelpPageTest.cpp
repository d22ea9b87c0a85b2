// The HELP page: its 26 topics, each with its own text that matches what the instrument has
// (its pages, counts and menus), the search as a user types it, and picking a topic.
#include "tests/ui/UiTestKit.h"
#include "tests/ui/render/Ink.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pagekit/ActionButton.h"
#include "ui/pages/browser/FlagToggle.h"
#include "ui/pages/browser/PlainSegmented.h"
#include "ui/pages/help/HelpPage.h"
#include "ui/pages/help/HelpTopics.h"
#include "ui/look/Font.h"
#include "ui/pages/main/GlobalView.h"
#include "ui/widgets/ChoiceBox.h"
#include "ui/widgets/IndexFunctions.h"
#include "ui/widgets/Knob.h"
#include "ui/widgets/ParamSlider.h"
#include "ui/widgets/Segmented.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/ValueBox.h"

#include "dsp/filter/FilterTypes.h"
#include "params/ParamIndex.h"
#include "ui/shell/PageTable.h"

#include <map>
#include <set>

namespace orrery::test {
namespace {

// Checks the help texts from three sides: the topic table itself, the page that lists and searches
// it, and the instrument the texts describe. HelpPageTest runs a HelpPage on its own, types into
// its search box and compares the rows with a separate search over the same topics.
// HelpAgainstTheEditor opens the whole editor instead, gathers the captions each place shows and
// holds them against what the topics claim; it borrows HelpPageTest::body for the text. Some tests
// use fixed topic numbers, so the order that the first test sets down has to hold.
class HelpPageTest : public UiFixture {
protected:
    HelpPageTest() { page.setBounds(0, 0, 1100, 678); }

    // Replaces whatever was typed before by inserting over a full selection, so an empty text
    // clears the box. The short run of the message loop lets the box's posted text-change message
    // reach the page before the test reads the result.
    void search(const juce::String& text)
    {
        page.searchBox.selectAll();
        page.searchBox.insertTextAtCaret(text);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    // Works out the expected rows independently of the page: category, title and body are joined,
    // put in lower case and searched for each word as a substring. The words must be given in
    // lower case already. Spaces between the parts keep the end of one from forming a word with
    // the start of the next, and rows come back in topic order.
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
public:
    // Static and public so that HelpAgainstTheEditor, which is not derived from this class, can
    // call it too. An unknown title fails the test but returns an empty text, so the checks that
    // follow still run and report.
    static juce::String body(const char* title)
    {
        for (const ui::HelpTopic& t : ui::kTopics)
            if (juce::String(t.title) == title)
                return t.body;
        ADD_FAILURE() << "no topic " << title;
        return {};
    }

protected:
    ui::HelpPage page { ctx };
};

TEST_F(HelpPageTest, TwentySixTopicsEachWithItsOwnText)
{
    // Order counts here as well as content: the row is the topic's number, which other tests use,
    // such as 17 for Arpeggiator and 24 for Host automation.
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
        // Only plain ASCII passes: where char is signed, any byte above 127 is negative.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0; })) << ui::kTopics[t].title;
        bodies.insert(text);
    }
    // A set drops equal texts, so 26 entries mean that no two topics share one.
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
        // The help describes the layer pages in one entry, so any key that starts with LAYER is
        // looked up as LAYER A-D.
        const juce::String written = key.startsWith("LAYER ") ? juce::String("LAYER A-D") : key;
        // The name must be followed by a colon or an opening bracket, as it is where an entry
        // begins; a bare mention in passing is not enough.
        EXPECT_TRUE(pages.contains(written + ":") || pages.contains(written + " (")) << row.key;
    }
    // The counts the instrument reports.
    EXPECT_TRUE(body("Synth oscillator").contains(juce::String(proc->multi.waveBank->getNumWaves()) + " wavetables"));
    // Each count is asked of the instrument and then looked for as text, so adding a source or a
    // slot without changing the help makes this fail.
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
        // The dots are cut off first, so "Enter Value..." is looked for as "Enter Value"; an item
        // without dots is used whole.
        EXPECT_TRUE(welcome.contains(juce::String(item).upToFirstOccurrenceOf("...", false, false))) << item;
    }
    // The menu is closed while the knob it belongs to still exists, as the knob is a local of this
    // test.
    menus.dismiss();
}

TEST_F(HelpPageTest, SearchMatchesEveryWordAnywhereInAnyCase)
{
    // Two spaces between the words must not count as an empty third word, or change the result.
    search("mpe  slide");
    const std::vector<int> both = topicsContainingAll({ "mpe", "slide" });
    // An empty expectation would match a search that finds nothing, and front() below needs an
    // element.
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(page.visible, both);
    EXPECT_EQ(page.selected, both.front());
    search("SLIDE mpe");
    EXPECT_EQ(page.visible, both);

    search("arp");
    const std::vector<int> arp = topicsContainingAll({ "arp" });
    // Part of a word is enough, so "arp" finds Arpeggiator as well as anything else with those
    // letters inside.
    EXPECT_EQ(page.visible, arp);
    EXPECT_TRUE(std::find(arp.begin(), arp.end(), 17) != arp.end());  // "Arpeggiator"

    search("qqzx");
    EXPECT_TRUE(page.visible.empty());
    EXPECT_EQ(page.getNumRows(), 0);
    // With no match the selection is -1, and the text box says so instead of keeping the last
    // topic on show.
    EXPECT_EQ(page.selected, -1);
    EXPECT_EQ(page.bodyBox.getText(), "No topic matches your search.");

    search("");
    // Clearing the search has to recover from the state without a selection: all topics return,
    // and the first is selected in the page and the list alike.
    EXPECT_EQ(page.getNumRows(), 26);
    EXPECT_EQ(page.selected, 0);
    EXPECT_EQ(page.topicList.getSelectedRow(), 0);
}

// Every topic's title fits its row of the list as the page lays it out: at its full width, not
// squeezed, and drawn clear of the list's right edge by the margin the rows keep on their left.
TEST_F(HelpPageTest, EveryTitleFitsItsRowWhole)
{
    constexpr int kMargin = 8;
    const juce::Colour ground(0xff121417);
    juce::ListBox& list = page.topicList;
    ASSERT_EQ(page.getNumRows(), ui::kNumHelpTopics);
    // This is the width left for rows beside the scroll bar, which is what the page gets to paint
    // in.
    const int width = list.getVisibleRowWidth();
    const int height = list.getRowHeight();
    ASSERT_GT(width, 0);
    for (int t = 0; t < ui::kNumHelpTopics; ++t) {
        SCOPED_TRACE(ui::kTopics[t].title);
        for (const bool selected : { false, true }) {
            juce::Image row(juce::Image::ARGB, width, height, true);
            juce::Graphics g(row);
            g.fillAll(ground);
            page.paintListBoxItem(t, g, width, height, selected);
            // A selected row has its own background. Measured against the plain ground, that
            // background would itself count as ink right up to the edge.
            const juce::Rectangle<int> ink = boundsOf(inkOver(row, selected ? juce::Colour(0xff1d6f99) : ground));
            EXPECT_LE(ink.getRight(), width - kMargin) << "the row's text reaches " << ink.getRight() << " of " << width;
        }
        // The title starts at 100: at its full width it ends the margin short of the edge.
        EXPECT_LE(ui::font(12.5f, false).getStringWidthFloat(ui::kTopics[t].title), static_cast<float>(width - kMargin - 100))
            << "the title is squeezed to fit";
    }
}

TEST_F(HelpPageTest, ClickingATopicShowsIt)
{
    // The word matches the four topics of the Workflow category, numbers 22 to 25, so row 2 stands
    // for topic 24. That makes the test notice a page that takes the row number for the topic
    // number.
    search("workflow");
    ASSERT_EQ(page.visible.size(), 4u);
    juce::ListBox& list = page.topicList;
    juce::Component* row2 = nullptr;
    // The list reuses its row components, so their order among the children says nothing about the
    // rows; the list is asked for each one's number.
    for (juce::Component* c : list.getViewport()->getViewedComponent()->getChildren())
        if (list.getRowNumberOfComponent(c) == 2)
            row2 = c;
    ASSERT_NE(row2, nullptr);
    Mouse(*row2).click(50.0f, 10.0f);
    EXPECT_EQ(page.selected, 24);
    EXPECT_EQ(page.bodyBox.getText(), ui::kTopics[24].body);
}

// ---- the texts against the built editor ------------------------------------------------------

// Every caption a place of the editor shows on its controls (hidden views and tabs included):
// widget captions, button texts, labels, menu box items, the names icon buttons give in their
// tooltips (up to a colon), and the section bars of MAIN's GLOBAL view.
void collectCaptions(juce::Component& c, juce::StringArray& out)
{
    const auto add = [&out](const juce::String& text) {
        if (text.isNotEmpty())
            out.addIfNotAlreadyThere(text);
    };
    // Only the first branch that fits is taken, so where a control could pass for more than one of
    // these types the order decides which caption is read. A type not listed adds nothing itself,
    // but its children are still visited.
    if (auto* k = dynamic_cast<const ui::Knob*>(&c)) {
        add(k->label);
        // A knob can have a caption worked out when asked for; both it and the fixed label count.
        if (k->labelFn)
            add(k->labelFn());
    } else if (auto* t = dynamic_cast<const ui::Toggle*>(&c)) {
        add(t->label);
    } else if (auto* tab = dynamic_cast<const ui::TabButton*>(&c)) {
        add(tab->caption);
    } else if (auto* band = dynamic_cast<const ui::BandTab*>(&c)) {
        add(band->caption);
    } else if (auto* a = dynamic_cast<const ui::pagekit::ActionButton*>(&c)) {
        add(a->label);
    } else if (auto* sl = dynamic_cast<const ui::ParamSlider*>(&c)) {
        add(sl->label);
    } else if (auto* cb = dynamic_cast<const ui::ChoiceBox*>(&c)) {
        add(cb->label);
    } else if (auto* vb = dynamic_cast<const ui::ValueBox*>(&c)) {
        add(vb->label);
    } else if (auto* seg = dynamic_cast<const ui::Segmented*>(&c)) {
        for (const juce::String& text : seg->segments)
            add(text);
    } else if (auto* plain = dynamic_cast<const ui::PlainSegmented*>(&c)) {
        for (const juce::String& text : plain->items)
            add(text);
    } else if (auto* flag = dynamic_cast<const ui::FlagToggle*>(&c)) {
        add(flag->label);
    } else if (auto* b = dynamic_cast<const juce::Button*>(&c)) {
        add(b->getButtonText());
    } else if (auto* l = dynamic_cast<const juce::Label*>(&c)) {
        add(l->getText());
    } else if (auto* combo = dynamic_cast<const juce::ComboBox*>(&c)) {
        for (int i = 0; i < combo->getNumItems(); ++i)
            add(combo->getItemText(i));
    } else if (auto* icon = dynamic_cast<ui::IconButton*>(&c)) {
        add(icon->getTooltip().upToFirstOccurrenceOf(":", false, false));
    }
    // The section titles come from the view's own table and are put in capitals, the way the
    // claims write them.
    if (dynamic_cast<const ui::GlobalView*>(&c) != nullptr)
        for (const char* title : ui::GlobalView::kSectionTitles)
            add(juce::String(title).toUpperCase());
    // Recursion reaches every nested control; because visibility is not asked, a view that is
    // switched off needs no clicks to be read.
    for (juce::Component* child : c.getChildren())
        collectCaptions(*child, out);
}

class HelpAgainstTheEditor : public EditorFixture {
protected:
    // A page by its key, or "header", "side panel", "page tabs".
    juce::Component* place(const juce::String& where) const
    {
        // The three fixed names are parts of the editor's frame, not pages; anything else is taken
        // for a page key. The pointer stays the editor's, and the caller checks it for null.
        if (where == "header")
            return editor->topBar.get();
        if (where == "side panel")
            return editor->patchPanel.get();
        if (where == "page tabs")
            return editor->brandBand.get();
        return editor->page(where);
    }
};

// What the topics say is where: each row names a topic, the place in the editor, the words by
// which the topic names that place, and the captions the topic names there. The topic must say
// both, and the place must show every caption.
TEST_F(HelpAgainstTheEditor, EveryControlATopicNamesIsWhereTheTopicSays)
{
    struct Claim {
        const char* topic;
        const char* where;   // page key, "header", "side panel" or "page tabs"
        const char* called;  // how the topic names the place
        // Written exactly as the control shows them, since capitals count in both comparisons.
        std::vector<const char*> captions;
    };
    // A topic has one row for each place it speaks of, so the same topic can come up several
    // times. A page is given by its key, which can differ from the tab's caption: the SPLIT tab is
    // the page STACK and the FOCUS tab is LIVE.
    const Claim claims[] = {
        { "Welcome to Tessella", "header", "header", { "MULTI", "SYSTEM", "HW" } },
        { "Welcome to Tessella", "MAIN", "GLOBAL view of MAIN", { "GLOBAL" } },
        { "Welcome to Tessella", "side panel", "side panel", { "Patch Lock", "Vary" } },
        { "Pages", "page tabs", "tabs", { "VORTEX", "MAIN", "A", "D", "FX", "ARP", "MOD", "MIXER", "FOCUS", "SPLIT" } },
        { "Pages", "header", "header", { "MULTI", "SYSTEM", "HW", "Menu" } },
        { "Pages", "MAIN", "MAIN:", { "GLOBAL", "LAYERS", "ZONE MIX", "GLIDE" } },
        { "Synth oscillator", "LAYER A", "OSCILLATOR panel",
          { "SYNTH", "SAMPLE", "Shape", "Symmetry", "HARD SYNC", "Sync", "Drift", "Phase Rnd", "Noise", "Color" } },
        { "Sample sources & audio import", "LAYER A", "SYNTHESIS DETAIL",
          { "SAMPLE", "Start", "Start Rand", "Loop", "Loop X-Fade", "Timbre Shift", "REVERSE", "KEYTRACK" } },
        { "Zone Mix", "MAIN", "MAIN", { "ZONE MIX", "FADER", "NOTES", "VELO" } },
        { "Source Morph", "LAYER A", "SYNTHESIS DETAIL", { "MORPH", "MORPH ON", "Zone X", "Zone Y" } },
        { "Granular", "LAYER A", "SYNTHESIS DETAIL",
          { "GRANULAR", "GRANULAR ON", "Position", "Pos Rand", "Grain Size", "Density", "Smooth", "Speed", "Pitch Rand",
            "Pitch Quant", "REVERSE", "Spread", "Intensity" } },
        { "FM, Ring Mod, Shaper, Crush", "LAYER A", "SYNTHESIS DETAIL",
          { "FM", "FM ON", "Mod Wave", "Depth", "Ratio", "Fine", "Feedback", "RING", "SHAPER", "Type", "Amount", "Mix",
            "CRUSH", "Bits", "Rate" } },
        { "Unison & Harmony", "LAYER A", "SYNTHESIS DETAIL",
          { "UNISON", "Voices", "Detune", "Spread", "Phase Scatter", "Mix", "Analog", "HARMONY", "Voice 2", "Voice 4",
            "Level 2", "Level 4" } },
        { "Frequency shifter", "LAYER A", "SYNTHESIS DETAIL",
          { "SHIFTER", "SHIFTER ON", "Routing", "Shift 1", "Shift 2", "Mix" } },
        { "Dual filters", "LAYER A", "FILTERS panel",
          { "Filter 1", "Filter 2", "Cutoff", "Resonance", "Drive", "Variant", "SERIES", "PARALLEL", "Balance",
            "Key Track", "Env Amt", "Env Vel" } },
        { "Envelopes", "LAYER A", "layer",
          { "AMP ENV", "FILTER ENV", "MOD ENV", "ADSR", "BREAKPOINT", "Delay", "Attack", "Hold", "Decay", "Sustain",
            "Release", "A Curve", "D Curve", "R Curve", "Velocity", "Key Scale", "Depth" } },
        { "LFOs", "LAYER A", "layer A",
          { "LFO 1", "LFO 2", "Wave", "Rate", "Sync", "Depth", "Delay", "Fade In", "Phase", "Trigger", "Smooth",
            "UNIPOLAR" } },
        { "LFOs", "LAYER D", "layer D", { "LFO 7", "LFO 8" } },
        { "Mod matrix", "MOD", "MOD page", { "Sort by Source", "Sort by Target", "Clear All" } },
        { "Global Controls", "MAIN", "GLOBAL view of the MAIN page",
          { "VIBRATO", "RATE", "DEPTH", "FILTER", "ON", "CUTOFF", "RESO", "ENV", "UNISON", "DETUNE", "AMOUNT",
            "ENVELOPE", "AMP", "ATTACK", "DECAY", "SUSTAIN", "RELEASE", "VELO", "AMBIENCE", "LENGTH", "TONE", "LOW",
            "MID", "HIGH", "EFFECTS", "OFF", "LIMITER" } },
        { "Patch Variations", "side panel", "side panel", { "Vary", "Patch Lock" } },
        { "Glide, Bend, MPE", "LAYER A", "PITCH & GLIDE panel",
          { "Glide", "Glide Mode", "GLISSANDO", "Auto-Bend", "Bend Time", "Bend +", "Bend -" } },
        { "Glide, Bend, MPE", "MAIN", "MAIN", { "GLIDE", "BEND UP", "BEND DOWN", "VOICE MODE" } },
        { "Glide, Bend, MPE", "SYSTEM", "SYSTEM", { "MPE", "MPE Bend" } },
        { "Arpeggiator", "ARP", "ARP page",
          { "ARP ON", "LATCH", "RETRIG", "Mode", "Rate", "Speed", "Octaves", "Chord", "Velocity", "Groove", "Length",
            "Gate", "Swing", "Humanize", "Dynamics", "Strum", "Groove Amt", "Patterns...", "Save Pattern...",
            "Load Pattern...", "Groove Match: Load MIDI..." } },
        { "The Vortex", "VORTEX", "VORTEX page",
          { "VORTEX ON", "Depth", "DICE", "Clear Slots", "Inertia", "RECORD", "PLAY", "Clear Motion" } },
        { "FX racks", "FX", "FX page", { "Copy Rack", "Paste Rack", "Clear Rack" } },
        { "FX racks", "page tabs", "FX tab", { "FX" } },
        { "Parts, outputs, Split & Focus", "MIXER", "MIXER page",
          { "MIDI CH", "OUT", "Pan", "Aux 1", "Aux 4", "M", "S", "INIT MULTI", "SAVE MULTI...", "LOAD MULTI...",
            "COPY PART", "PASTE PART", "SPLIT MODE", "FOCUS MODE" } },
        { "Parts, outputs, Split & Focus", "STACK", "SPLIT tab", { "SPLIT MODE" } },
        { "Parts, outputs, Split & Focus", "LIVE", "FOCUS tab", { "FOCUS MODE" } },
        { "Browsing, Patch Lock, Find Similar", "BROWSER", "BROWSER page",
          { "NAME", "CATEGORY", "RATING", "LIBRARY", "FAVORITES", "HIDE", "SHOW HIDDEN", "FIND" } },
        { "Browsing, Patch Lock, Find Similar", "side panel", "side panel", { "Match" } },
        { "Capture", "header", "header", { "Capture" } },
        { "Capture", "SYSTEM", "SYSTEM page", { "REVEAL" } },
        { "MIDI learn & hardware", "SYSTEM", "SYSTEM page", { "CLEAR ALL", "APPLY PROFILE" } },
        { "MIDI learn & hardware", "header", "header", { "SYSTEM", "HW" } },
        { "Host automation", "SYSTEM", "SYSTEM page", { "CLEAR ALL" } },
        { "Saving & sharing", "header", "header", { "Menu" } },
        { "Saving & sharing", "MIXER", "MIXER page", { "SAVE MULTI...", "LOAD MULTI..." } },
    };
    std::map<juce::String, juce::StringArray> shown;
    for (const Claim& c : claims) {
        SCOPED_TRACE(juce::String(c.topic) + " / " + c.where);
        const juce::String text = HelpPageTest::body(c.topic);
        EXPECT_TRUE(text.contains(c.called)) << "the topic does not say \"" << c.called << "\"";
        if (!shown.count(c.where)) {
            juce::Component* p = place(c.where);
            // Leaves the test when the place is not found, before the null pointer is followed.
            ASSERT_NE(p, nullptr);
            collectCaptions(*p, shown[c.where]);
        }
        for (const char* caption : c.captions) {
            // The topic is searched for a piece of text, so a short caption such as "A" or "ON"
            // may also match inside a word; the check below is stricter, as it wants a whole
            // caption equal to it.
            EXPECT_TRUE(text.contains(caption)) << "the topic does not name " << caption;
            EXPECT_TRUE(shown[c.where].contains(caption)) << caption << " is not in the " << c.where;
        }
    }
}

} // namespace
} // namespace orrery::test
