// The pattern menu with the 31 factory patterns and the user's files, and pattern files saved
// and loaded through the page's buttons.
#include "engine/library/UserFolders.h"
#include "engine/patch/KeptText.h"
#include "tests/support/SpecialFiles.h"
#include "tests/ui/pages/arp/ArpTestKit.h"
#include "tests/ui/shell/EditorTestKit.h"
#include "ui/pages/arp/ArpIO.h"

#include <random>

namespace orrery::test {
namespace {

// Checks the pattern menu and the pattern files from both ends: what the menu lists and loads, and
// what the page's Save and Load buttons write, read and refuse. A table spells out each factory
// pattern, and the tests choose every row from the menu and compare the resulting parameters with
// it. The file tests run in a whole editor, where a queue of files answers the choosers, and they
// follow the results through the status text, the pattern name, the store's values and its change
// counter. That counter is how a refused file is shown to have written nothing.
struct Expected {
    const char* name;
    const char* category;
    int rate, mode, octaves;
    float gate, swing;
    // One character per step, in the alphabet of typeChar(). The string's length is also the
    // pattern's length, and the other step strings are read at the same positions, so they need as
    // many characters.
    const char* steps;
    // A digit d stands for a velocity of d * 0.1 + 0.1, so '9' is 1.0, '6' is 0.7 and '0' is 0.1,
    // not silence.
    const char* velocities;
    // The digit is the ratchet count itself; nullptr means 1 on every step.
    const char* ratchets;
    // 'S' marks a step that slides; nullptr means that none does.
    const char* slides;
    // Left empty when no step is transposed; positions past its end count as 0.
    std::vector<int> transposes;
};

// The factory patterns as the product describes them.
const Expected kExpected[] = {
    { "Straight 16ths", "Basic", 10, 0, 1, 0.7f, 0.0f, "NNNNNNNNNNNNNNNN", "9666966696669666", nullptr, nullptr, {} },
    { "Straight 8ths", "Basic", 7, 0, 1, 0.8f, 0.0f, "NNNNNNNN", "96669666", nullptr, nullptr, {} },
    { "Up-Down Classic", "Basic", 10, 2, 2, 0.65f, 0.0f, "NNNNNNNNNNNNNNNN", "8565856585658565", nullptr, nullptr, {} },
    { "Climbing Octaves", "Basic", 10, 0, 3, 0.6f, 0.0f, "NNNNNNNNNNNNNNNN", "9576957695769576", nullptr, nullptr, {} },
    { "Down Rain", "Basic", 11, 1, 2, 0.5f, 0.0f, "NNNNNNNNNNNN", "987654987654", nullptr, nullptr, {} },
    { "Thumb Picking", "Basic", 10, 10, 1, 0.5f, 0.0f, "NNNNNNNNNNNNNNNN", "9595959595959595", nullptr, nullptr, {} },
    { "Converge Spiral", "Basic", 10, 8, 2, 0.6f, 0.0f, "NNNNNNNNNNNNNNNN", "9666866676668666", nullptr, nullptr, {} },
    { "Swing Shuffle", "Basic", 10, 0, 1, 0.6f, 0.35f, "NNNNNNNNNNNNNNNN", "9575957595759575", nullptr, nullptr, {} },
    { "Offbeat Pulse", "Rhythmic", 10, 0, 1, 0.5f, 0.0f, "..N...N...N...N.", "0090009000900090", nullptr, nullptr, {} },
    { "Trance Gate", "Rhythmic", 10, 7, 1, 0.45f, 0.0f, "NN.NN.N.NN.NN.N.", "9709709097097090", nullptr, nullptr, {} },
    { "Chord Stabs", "Rhythmic", 10, 0, 1, 0.3f, 0.0f, "C..C..C...C..C..", "9009007000900800", nullptr, nullptr, {} },
    { "Pulsing Pad", "Rhythmic", 10, 7, 1, 0.9f, 0.0f, "N.N.N.N.N.N.N.N.", "8060706080607060", nullptr, nullptr, {} },
    { "Dotted 8ths", "Rhythmic", 10, 0, 1, 0.7f, 0.0f, "N..N..N..N..N.N.", "9008008009008080", nullptr, nullptr, {} },
    { "Triplet Feel", "Rhythmic", 11, 0, 1, 0.6f, 0.0f, "NNNNNNNNNNNN", "966966966966", nullptr, nullptr, {} },
    { "Gallop", "Rhythmic", 10, 0, 1, 0.55f, 0.0f, "N.NNN.NNN.NNN.NN", "9068906890689068", nullptr, nullptr, {} },
    { "Syncopated Funk", "Rhythmic", 10, 0, 1, 0.4f, 0.0f, "N..N..N...N.N.N.", "9008008000900707", nullptr, nullptr, {} },
    { "Hemiola 3:4", "Rhythmic", 10, 0, 1, 0.6f, 0.0f, "NNNNNNNNNNNNNNNN", "9449449449449449", nullptr, nullptr, {} },
    { "Ghost Notes", "Rhythmic", 10, 0, 1, 0.5f, 0.0f, "NNNNNNNNNNNNNNNN", "9239524392359243", nullptr, nullptr, {} },
    { "Half-Time Swell", "Rhythmic", 7, 0, 1, 1.0f, 0.0f, "N--NN-N-", "90079080", nullptr, nullptr, {} },
    { "Ratchet Rolls", "Rhythmic", 10, 0, 1, 0.6f, 0.0f, "NNNNNNNNNNNNNNNN", "9666966696669666", "1111211113111142", nullptr, {} },
    { "Stutter Eighths", "Rhythmic", 7, 0, 1, 0.55f, 0.0f, "NNNNNNNN", "96869686", "12121214", nullptr, {} },
    { "Octave Bounce", "Melodic", 10, 0, 1, 0.6f, 0.0f, "NUNUNUNU", "97979797", nullptr, nullptr, {} },
    { "Fifth Cascade", "Melodic", 10, 0, 2, 0.6f, 0.0f, "N5NUN5ND", "96869685", nullptr, nullptr, {} },
    { "Slide Bass", "Melodic", 10, 0, 1, 0.6f, 0.0f, "N.NNN.NN.NNN.N.N", "9078807890788078", nullptr, "..S...S...S...S.",
      { 0, 0, 12, 0, 0, 0, 0, 12, 0, 0, -12, 0, 0, 0, 7, 0 } },
    { "Acid Line", "Melodic", 10, 0, 1, 0.55f, 0.0f, "NNN.NNUNN.NNNDNN", "9696996969699696", nullptr, "..S...S..S...S..",
      { 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, -2, 0, 0, 0, 5, 0 } },
    { "Random Sparkle", "Melodic", 10, 5, 2, 0.35f, 0.0f, "N?NU.N?N.UN?N.?N", "8574968579648573", nullptr, nullptr, {} },
    { "Rising Sequence", "Melodic", 10, 0, 1, 0.6f, 0.0f, "NNNNNNNNNNNNNNNN", "9666866686667666", nullptr, nullptr,
      { 0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 3, 3, 5, 5, 7, 7 } },
    { "Tresillo (3/8)", "Euclidean", 10, 0, 1, 0.6f, 0.0f, "N..N..N.", "90080070", nullptr, nullptr, {} },
    { "Cinquillo (5/8)", "Euclidean", 10, 0, 1, 0.55f, 0.0f, "N.NN.NN.", "90790780", nullptr, nullptr, {} },
    { "Euclid 5/16", "Euclidean", 10, 0, 2, 0.6f, 0.0f, "N..N..N..N..N...", "9008008008008000", nullptr, nullptr, {} },
    { "Euclid 7/16", "Euclidean", 10, 0, 1, 0.55f, 0.0f, "N..N.N.N..N.N.N.", "9007080709070807", nullptr, nullptr, {} },
};

// The menu test walks 31 rows by number, so a row added to or dropped from the table stops the
// build here first.
static_assert(std::size(kExpected) == 31);

// Turns a stored step type into its letter in the table by using it as an index: 0 gives 'N', 1
// '.', 3 'C' and 7 '?'. The value must lie between 0 and 7, as nothing checks it.
char typeChar(float v)
{
    return "N.-CUD5?"[static_cast<int>(v)];
}

class ArpPatterns : public ArpFixture {
protected:
    void openMenu() { Mouse(*page->patternsButton).click(5.0f, 5.0f); }

    // Every arpeggiator value of part 0.
    std::vector<float> arpValues()
    {
        std::vector<float> v;
        for (int a = 0; a < kNumArpParams; ++a)
            v.push_back(value(arp::at(a)));
        return v;
    }
};

// Goes through one menu in three states: with no user files, with files from two folders, and with
// a file that disappears while the menu is open.
TEST_F(ArpPatterns, TheMenuListsTheFactoryPatternsByCategoryThenTheUsersFiles)
{
    openMenu();
    ASSERT_TRUE(menus.isOpen());
    EXPECT_EQ(menus.target(), page->patternsButton.get());
    EXPECT_EQ(menus.topLevel(), juce::StringArray({ "Basic", "Rhythmic", "Melodic", "Euclidean", "---", "User Patterns",
                                                    "Open Pattern Folder" }));
    const std::vector<MenuEntry> entries = menus.entries();
    // 31 factory rows and at least one row after them; the fixed indices below, up to 31, depend
    // on it.
    ASSERT_GE(entries.size(), 32u);
    for (int row = 0; row < 31; ++row) {
        const MenuEntry& e = entries[static_cast<std::size_t>(row)];
        EXPECT_EQ(e.path, kExpected[row].category);
        EXPECT_EQ(e.text, kExpected[row].name);
        // Factory ids start at 1, so the first row is 1 and the last is 31. JUCE reports 0 for a
        // menu closed without a choice, which is why 0 cannot be a pattern.
        EXPECT_EQ(e.id, row + 1);
        EXPECT_FALSE(e.ticked);
    }
    EXPECT_EQ(entries[31].path, "User Patterns");
    // The placeholder and the folder entry take 999 and 998, just below the ids of user files,
    // which start at 1000.
    EXPECT_EQ(menus.idOf("(no saved patterns yet)", "User Patterns"), 999);
    EXPECT_EQ(menus.idOf("Open Pattern Folder"), 998);
    menus.dismiss();
    EXPECT_TRUE(ui::ArpIO::patternFolder().isDirectory());

    // Files of the pattern folder (and of a former product's), sorted by path.
    const juce::File folder = ui::ArpIO::patternFolder();
    // An empty root element is enough here, since the listing goes by file name.
    folder.getChildFile("beta.xml").replaceWithText("<OrreryArpPattern/>");
    folder.getChildFile("Alpha.xml").replaceWithText("<OrreryArpPattern/>");
    folder.getChildFile("notes.txt").replaceWithText("not listed");
    const juce::File former = PatchIO::applicationSupportFolder().getChildFile("Brocatel").getChildFile("ArpPatterns");
    former.createDirectory();
    // The older folder's file is listed under the same heading and loads like the user's own.
    former.getChildFile("Old One.xml").replaceWithText("<OrreryArpPattern name=\"Old One\"/>");
    openMenu();
    std::vector<MenuEntry> user;
    for (const MenuEntry& e : menus.entries())
        if (e.path == "User Patterns")
            user.push_back(e);
    // Three and not four: the text file is left out, and so is the placeholder now that there are
    // files to show.
    ASSERT_EQ(user.size(), 3u);
    EXPECT_EQ(user[0].text, "Old One");  // .../Brocatel/... sorts before .../Tessella/...
    EXPECT_EQ(user[1].text, "Alpha");
    EXPECT_EQ(user[2].text, "beta");
    EXPECT_EQ(user[0].id, 1000);
    menus.chooseText("Old One", "User Patterns");
    EXPECT_EQ(page->patternName, "Old One");
    EXPECT_EQ(notices.strings.getLast(), "Loaded arp pattern \"Old One\"");

    // A file removed after the menu opened is reported when chosen; an unknown number does nothing.
    openMenu();
    // The menu already holds the entry, so choosing it reaches a file that is gone; the notice
    // gives the full file name although the entry showed it without its extension.
    folder.getChildFile("Alpha.xml").deleteFile();
    menus.chooseText("Alpha", "User Patterns");
    EXPECT_EQ(notices.strings.getLast(), "\"Alpha.xml\" does not exist");
    const int before = changes();
    // With three files the user ids run from 1000 to 1002, so 1003 is one past the end; 500 falls
    // between the factory and user ranges, and 0 means no choice.
    page->presetChosen(1003);
    page->presetChosen(500);
    page->presetChosen(0);
    EXPECT_EQ(changes(), before);
}

// A pattern file whose extension is written in capitals is a pattern file like any other.
TEST_F(ArpPatterns, TheMenuListsPatternFilesWithTheExtensionInCapitals)
{
    const juce::File folder = ui::ArpIO::patternFolder();
    ASSERT_TRUE(folder.getChildFile("Loud.XML").replaceWithText("<OrreryArpPattern name=\"Loud\" mode=\"3\"/>"));
    ASSERT_TRUE(folder.getChildFile("Mixed.Xml").replaceWithText("<OrreryArpPattern name=\"Mixed\"/>"));
    openMenu();
    // An id of 1000 or more shows that the entry stands for a file and is not one of the menu's
    // fixed entries.
    EXPECT_GE(menus.idOf("Loud", "User Patterns"), 1000);
    EXPECT_GE(menus.idOf("Mixed", "User Patterns"), 1000);
    menus.chooseText("Loud", "User Patterns");
    EXPECT_EQ(page->patternName, "Loud");
    // The mode proves that the contents were read, as the name alone could have come from the
    // file's name.
    EXPECT_EQ(value(arp::at(arp::mode)), 3.0f);
}

// The patterns are loaded one after another without a reset, so each must overwrite everything the
// one before it left behind, including ratchets, slides and transposes it does not use itself.
TEST_F(ArpPatterns, EachFactoryPatternLoadsExactlyItsSettingsAndSteps)
{
    // Settings a pattern does not name, and a groove matched before, stay as they are.
    set(arp::at(arp::groove), 9.0f);
    set(arp::grooveTiming(5), 0.3f);
    set(arp::at(arp::chord), 4.0f);
    set(arp::at(arp::on), 1.0f);
    for (const Expected& x : kExpected) {
        SCOPED_TRACE(x.name);
        openMenu();
        menus.chooseText(x.name, x.category);
        // The step string decides the length: "Down Rain" has 12 characters and must set a length
        // of 12.
        const int n = static_cast<int>(std::strlen(x.steps));
        EXPECT_EQ(value(arp::at(arp::length)), static_cast<float>(n));
        EXPECT_EQ(value(arp::at(arp::rate)), static_cast<float>(x.rate));
        EXPECT_EQ(value(arp::at(arp::mode)), static_cast<float>(x.mode));
        EXPECT_EQ(value(arp::at(arp::octaves)), static_cast<float>(x.octaves));
        EXPECT_FLOAT_EQ(value(arp::at(arp::gate)), x.gate);
        EXPECT_FLOAT_EQ(value(arp::at(arp::swing)), x.swing);
        for (int s = 0; s < 32; ++s) {
            // A pattern shorter than 32 steps is repeated to fill them all. With 12 steps, step 12
            // holds the same as step 0 and step 31 the same as step 7.
            const int q = s % n;
            EXPECT_EQ(typeChar(value(arp::step(s, arp::type))), x.steps[q]) << s;
            // The digit is turned into a number by subtracting '0': '6' gives 6 * 0.1 + 0.1 = 0.7.
            // The small tolerance covers float rounding.
            EXPECT_NEAR(value(arp::step(s, arp::velocity)), (x.velocities[q] - '0') * 0.1f + 0.1f, 1e-6f) << s;
            EXPECT_EQ(value(arp::step(s, arp::ratchet)), x.ratchets != nullptr ? static_cast<float>(x.ratchets[q] - '0') : 1.0f) << s;
            EXPECT_EQ(value(arp::step(s, arp::slide)), x.slides != nullptr && x.slides[q] == 'S' ? 1.0f : 0.0f) << s;
            EXPECT_EQ(value(arp::step(s, arp::transpose)),
                      q < static_cast<int>(x.transposes.size()) ? static_cast<float>(x.transposes[static_cast<std::size_t>(q)]) : 0.0f)
                << s;
        }
        EXPECT_EQ(page->patternName, x.name);
        EXPECT_EQ(notices.strings.getLast(), juce::String("Arp pattern: ") + x.name);
        EXPECT_TRUE(page->summaryText().startsWith(juce::String(x.name) + "   |   " + juce::String(n) + " steps of "));
    }
    // After all 31 loads the values set at the start are still there: a factory pattern leaves the
    // groove choice, its timings, the chord and the on switch alone.
    EXPECT_EQ(value(arp::at(arp::groove)), 9.0f);
    EXPECT_NEAR(value(arp::grooveTiming(5)), 0.3f, 1e-6f);
    EXPECT_EQ(value(arp::at(arp::chord)), 4.0f);
    EXPECT_EQ(value(arp::at(arp::on)), 1.0f);
}

// Works on the ARP page inside a full editor, so that buttons, choosers, questions and notices run
// through the same path as in use. Each test shows the page before it touches it.
class PatternFiles : public EditorFixture {
protected:
    // The cast result is dereferenced at once, so the editor must have a page named ARP and it
    // must be an ArpPage.
    ui::ArpPage& page() { return *dynamic_cast<ui::ArpPage*>(editor->page("ARP")); }
    void click(ui::pagekit::ActionButton& b) { Mouse(b).click(5.0f, 5.0f); }
    // The status text stays until another notice replaces it, so an unchanged text may be an old
    // message; tests that depend on a fresh one compare or clear it first.
    juce::String lastNotice() { return editor->statusText; }
    void setArp(int a, float v) { store().set(arp::at(a), v); }
    // Comparing this count before and after an action also catches a write that happens to store
    // the value already there, which comparing values would miss.
    int changes() { return store().changeCount.load(); }
};

TEST_F(PatternFiles, ASavedPatternReloadsIdenticallyAndLeavesTheSwitchesAlone)
{
    editor->showPage("ARP");
    // Every stored value away from its default.
    std::mt19937 random(4);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const ParamLayout& layout = ParamLayout::get();
    for (int a = 0; a < kNumArpParams; ++a) {
        const ParamDef& d = layout.def(arp::at(a));
        // Maps a number between 0 and 1 onto the parameter's own range; for a range of 1 to 4, 0.5
        // would give 2.5.
        store().set(arp::at(a), d.min + unit(random) * (d.max - d.min));
    }
    std::vector<float> saved;
    // The values are read back instead of remembered from the loop above, so the comparison later
    // is with what the store really held when the file was written.
    for (int a = 0; a < kNumArpParams; ++a)
        saved.push_back(value(arp::at(a)));

    const juce::File file = ui::ArpIO::patternFolder().getChildFile("Round Trip.xml");
    // The queued file is what the chooser will answer, so it has to be in place before the click.
    dialogs.queuedFiles.push_back(file);
    click(*page().saveButton);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Save Arp Pattern");
    // A page without a pattern name proposes "My Pattern.xml".
    EXPECT_EQ(dialogs.fileRequests[0].initial, ui::ArpIO::patternFolder().getChildFile("My Pattern.xml"));
    EXPECT_EQ(dialogs.fileRequests[0].pattern, "*.xml");
    EXPECT_TRUE(dialogs.fileRequests[0].save);
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(lastNotice(), "Saved arp pattern to \"Round Trip.xml\"");
    // The pattern takes its name from the file chosen, without the extension.
    EXPECT_EQ(page().patternName, "Round Trip");

    // Everything moves elsewhere, then the file comes back.
    for (int a = 0; a < kNumArpParams; ++a)
        store().set(arp::at(a), layout.def(arp::at(a)).defaultValue);
    dialogs.queuedFiles.push_back(file);
    click(*page().loadButton);
    EXPECT_EQ(dialogs.fileRequests.back().title, "Load Arp Pattern");
    EXPECT_EQ(dialogs.fileRequests.back().initial, ui::ArpIO::patternFolder());
    EXPECT_FALSE(dialogs.fileRequests.back().save);
    EXPECT_EQ(lastNotice(), "Loaded arp pattern \"Round Trip\"");
    for (int a = 0; a < kNumArpParams; ++a) {
        // On, latch and retrigger are not part of a pattern, so they keep the defaults set just
        // above; every other value must return.
        const float expected = a == arp::on || a == arp::latch || a == arp::retrigger ? layout.def(arp::at(a)).defaultValue
                                                                                      : saved[static_cast<std::size_t>(a)];
        // From index 178 on come the groove timings and velocities, written with four decimals and
        // so off by up to half of the last one, 0.00005. Settings and steps must come back
        // exactly.
        if (a >= 178)
            EXPECT_NEAR(value(arp::at(a)), expected, 0.00005f) << a;  // four decimals
        else
            EXPECT_EQ(value(arp::at(a)), expected) << a;
    }

    // The next proposal is named after the pattern.
    dialogs.queuedFiles.push_back({});  // cancelled: nothing happens
    // The earlier load set the name, so the proposal is now "Round Trip.xml" instead of the first
    // one.
    click(*page().saveButton);
    EXPECT_EQ(dialogs.fileRequests.back().initial, ui::ArpIO::patternFolder().getChildFile("Round Trip.xml"));
}

// Builds the XML straight from the page's context without a file or chooser, and pins down the
// order and the text form of what is saved.
TEST_F(PatternFiles, TheSavedFileHoldsTheSettingsStepsAndGrooveLock)
{
    editor->showPage("ARP");
    setArp(arp::length, 16.0f);
    setArp(arp::gate, 0.5f);
    store().set(arp::step(3, arp::slide), 1.0f);
    // More decimals than the file keeps: 0.123456 must be rounded to 0.1235, not cut to 0.1234.
    store().set(arp::grooveTiming(1), 0.123456f);
    const std::unique_ptr<juce::XmlElement> xml = ui::ArpIO::toXml(editor->context, "Shape");
    EXPECT_EQ(xml->getTagName(), "OrreryArpPattern");
    const juce::StringArray names = { "version", "name", "mode", "rate", "octaves", "gate", "swing", "length", "humanity",
                                      "life", "strum", "chord", "inversion", "velMode", "groove", "grooveAmt", "speed" };
    // Version and name, then 15 settings; the three switches on, latch and retrigger are missing
    // on purpose. The count stops the test before the loop reads attributes by position.
    ASSERT_EQ(xml->getNumAttributes(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(xml->getAttributeName(i), names[i]);
    EXPECT_EQ(xml->getStringAttribute("version"), "1");
    EXPECT_EQ(xml->getStringAttribute("name"), "Shape");
    // Settings are written as decimal numbers, even a whole one such as the length, while the step
    // values further down are written as integers.
    EXPECT_EQ(xml->getStringAttribute("length"), "16.0");
    EXPECT_EQ(xml->getDoubleAttribute("gate"), 0.5);
    // The 32 steps come first in order and the groove lock follows, so child 3 is step 3 and child
    // 32 is the groove lock.
    ASSERT_EQ(xml->getNumChildElements(), 33);
    const juce::XmlElement* step = xml->getChildElement(3);
    EXPECT_EQ(step->getTagName(), "Step");
    EXPECT_EQ(step->getStringAttribute("index"), "3");
    EXPECT_EQ(step->getStringAttribute("slide"), "1");
    EXPECT_EQ(step->getStringAttribute("ratchet"), "1");
    const juce::XmlElement* groove = xml->getChildElement(32);
    EXPECT_EQ(groove->getTagName(), "GrooveLock");
    const auto timing = juce::StringArray::fromTokens(groove->getStringAttribute("timing"), ",", "");
    ASSERT_EQ(timing.size(), 32);
    EXPECT_EQ(timing[0], "0.0000");
    EXPECT_EQ(timing[1], "0.1235");
    // No velocity was set, so the eighth one shows the default of 1 in the four-decimal form.
    EXPECT_EQ(juce::StringArray::fromTokens(groove->getStringAttribute("velocity"), ",", "")[7], "1.0000");
}

TEST_F(PatternFiles, SavingKeepsTheNameTypedAndAsksBeforeReplacingAFile)
{
    editor->showPage("ARP");
    const juce::File folder = ui::ArpIO::patternFolder();
    // No extension is typed; the page adds .xml to the file, while the name inside it stays as
    // typed.
    dialogs.queuedFiles.push_back(folder.getChildFile("Groove Test"));
    click(*page().saveButton);
    const juce::File written = folder.getChildFile("Groove Test.xml");
    ASSERT_TRUE(written.existsAsFile());
    EXPECT_EQ(juce::XmlDocument::parse(written)->getStringAttribute("name"), "Groove Test");
    EXPECT_TRUE(page().summaryText().startsWith("Groove Test   |   "));
    EXPECT_EQ(lastNotice(), "Saved arp pattern to \"Groove Test.xml\"");

    // A name typed with another ending keeps it: "Groove Test.txt" is a pattern of its own.
    dialogs.queuedFiles.push_back(folder.getChildFile("Groove Test.txt"));
    click(*page().saveButton);
    // The ending is added after .txt and does not replace it. Replacing it would have led to
    // "Groove Test.xml", the file saved just before.
    EXPECT_TRUE(folder.getChildFile("Groove Test.txt.xml").existsAsFile());
    EXPECT_FALSE(folder.getChildFile("Groove Test.txt").exists());
    EXPECT_EQ(page().patternName, "Groove Test.txt");
    // Both saves went to files that did not exist yet, so nothing was asked.
    EXPECT_TRUE(dialogs.questions.isEmpty());

    // "Groove Test" again, with or without its extension: the page asks before replacing it.
    written.replaceWithText("<OrreryArpPattern name=\"Keep Me\"/>");
    page().patternName = "Other";
    // Both spellings end at the same file, so the check for an existing file has to look at the
    // name after the extension is added.
    for (const char* typed : { "Groove Test", "Groove Test.xml" }) {
        SCOPED_TRACE(typed);
        dialogs.queuedFiles.push_back(folder.getChildFile(typed));
        click(*page().saveButton);
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions[0], "Save Arp Pattern: \"Groove Test.xml\" in \"" + folder.getFileName()
                                            + "\" already exists. Replace it? [Replace/Cancel]");
        // Emptied on each turn so that the count of 1 holds for the second spelling too.
        dialogs.questions.clear();
        const juce::String noticeBefore = lastNotice();
        // Answer 0 is Cancel and 1 is Replace; until an answer comes the file is left as it is.
        dialogs.answerConfirm(0);
        EXPECT_EQ(written.loadFileAsString(), "<OrreryArpPattern name=\"Keep Me\"/>");
        EXPECT_EQ(lastNotice(), noticeBefore) << "Cancel is the user's own choice: nothing is said";
        EXPECT_EQ(page().patternName, "Other");
    }
    // Replace: the file now holds this pattern.
    dialogs.queuedFiles.push_back(folder.getChildFile("Groove Test"));
    click(*page().saveButton);
    ASSERT_EQ(dialogs.questions.size(), 1);
    dialogs.questions.clear();
    dialogs.answerConfirm(1);
    EXPECT_EQ(juce::XmlDocument::parse(written)->getStringAttribute("name"), "Groove Test");
    EXPECT_EQ(lastNotice(), "Saved arp pattern to \"Groove Test.xml\"");
    EXPECT_EQ(page().patternName, "Groove Test");
    // The extension was added here as well, so no second file without one lies beside the pattern.
    EXPECT_FALSE(folder.getChildFile("Groove Test").exists());

    // A pattern name with folder separators proposes a plain file in the pattern folder.
    page().patternName = "../../Elsewhere/Name";
    dialogs.queuedFiles.push_back({});
    click(*page().saveButton);
    EXPECT_EQ(dialogs.fileRequests.back().initial.getParentDirectory(), folder);

    // A file that cannot be written is reported.
    dialogs.queuedFiles.push_back(folder.getChildFile("no such folder").getChildFile("x").getChildFile("y.xml"));
    // A plain file takes the place of the outermost folder, so the folders for y.xml cannot be
    // created. It must be there before the click starts the save.
    folder.getChildFile("no such folder").replaceWithText("a file in the way");
    click(*page().saveButton);
    EXPECT_EQ(lastNotice(), "Could not save the pattern to \"no such folder/x/y.xml\": a file stands where its folder should be");
    // The name changes only with a successful save, so the earlier one remains.
    EXPECT_EQ(page().patternName, "../../Elsewhere/Name");
}

TEST_F(PatternFiles, ForeignOrDamagedFilesAreRefusedAndChangeNothing)
{
    editor->showPage("ARP");
    const juce::File folder = ui::ArpIO::patternFolder();
    struct Case {
        const char* file;
        juce::String text;
    };
    // Well-formed, but larger than any pattern file may be.
    const juce::String step = "<Step index=\"1\" type=\"1\"/>";
    // The division rounds down and the 1 added makes up for it, so the steps alone exceed the
    // limit. A step is 26 characters long: a limit of 1000 would give 38 + 1 = 39 steps and 1014
    // characters.
    const juce::String huge = "<OrreryArpPattern name=\"big\">"
                              + juce::String::repeatedString(step, static_cast<int>(ui::ArpIO::kMaxPatternFileBytes
                                                                                   / step.length() + 1))
                              + "</OrreryArpPattern>";
    // In order: well-formed XML with another root, a pattern cut off inside a tag, plain text, a
    // document type with an entity of its own, and the oversized pattern.
    const Case cases[] = {
        { "patch.xml", "<?xml version=\"1.0\"?><OrreryPatch name=\"x\"/>" },
        { "cut.xml", "<OrreryArpPattern name=\"x\" mode=\"3\"><Step index=\"1\" type=" },
        { "text.xml", "just some words" },
        { "entity.xml", "<!DOCTYPE a [<!ENTITY e \"5\">]><OrreryArpPattern mode=\"&e;\"/>" },
        { "huge.xml", huge },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        folder.getChildFile(c.file).replaceWithText(c.text);
        const int before = changes();
        dialogs.queuedFiles.push_back(folder.getChildFile(c.file));
        click(*page().loadButton);
        EXPECT_EQ(lastNotice(), juce::String("Not a Tessella arp pattern: ") + c.file);
        // The cut file names a mode before it breaks off, so this also shows that nothing is
        // applied from the part that could be read.
        EXPECT_EQ(changes(), before);
    }
    // A cancelled chooser, or a folder, does nothing.
    dialogs.queuedFiles.push_back({});
    // The second click gets a folder where a file is expected, which is passed over as quietly as
    // a cancelled chooser.
    dialogs.queuedFiles.push_back(folder);
    const juce::String notice = lastNotice();
    click(*page().loadButton);
    click(*page().loadButton);
    EXPECT_EQ(lastNotice(), notice);
}

// A FIFO (with a valid pattern waiting behind it) or a link to a device, chosen in the chooser or
// listed among the user's patterns: refused at once without being opened; nothing changes.
TEST_F(PatternFiles, FilesThatAreNoRegularFilesAreRefusedUnopened)
{
    editor->showPage("ARP");
    const juce::File folder = ui::ArpIO::patternFolder();
    // The waiting text is a valid pattern, so reading it would show up as the name "Fed" and as
    // changes in the store.
    FeedingFifo fifo(folder.getChildFile("fifo.xml"), "<OrreryArpPattern name=\"Fed\" mode=\"3\"/>");
    ASSERT_TRUE(fifo.exists());
    const juce::File zero = folder.getChildFile("zero.xml");
    // /dev/zero never reaches an end, so trying to read the whole of it would not finish.
    ASSERT_TRUE(linkTo(zero, "/dev/zero"));
    for (const juce::File& f : { fifo.file, zero }) {
        SCOPED_TRACE(f.getFileName());
        const int before = changes();
        dialogs.queuedFiles.push_back(f);
        click(*page().loadButton);
        EXPECT_EQ(lastNotice(), "\"" + f.getFileName() + "\" cannot be read");
        // Clears the status text, because the menu's refusal has the same wording as the button's
        // and could not be told from the old message.
        editor->notify({});
        Mouse(*page().patternsButton).click(5.0f, 5.0f);
        menus.chooseText(f.getFileNameWithoutExtension(), "User Patterns");
        EXPECT_EQ(lastNotice(), "\"" + f.getFileName() + "\" cannot be read");
        EXPECT_EQ(changes(), before);
        EXPECT_NE(page().patternName, "Fed");
    }
    // Asked last, after both the button and the menu have had their chance to open it.
    EXPECT_FALSE(fifo.wasOpened());
}

TEST_F(PatternFiles, PartialFilesChangeOnlyWhatTheyHold)
{
    editor->showPage("ARP");
    const juce::File folder = ui::ArpIO::patternFolder();
    // A snapshot of all values, so that every index outside the one step in the file can be
    // compared after loading.
    std::vector<float> before;
    for (int a = 0; a < kNumArpParams; ++a)
        before.push_back(value(arp::at(a)));

    // Lower-case root, one step, no name: the step gets its missing fields' fallbacks.
    folder.getChildFile("one step.xml")
        .replaceWithText("<orreryarppattern version=\"1\"><Step index=\"3\" type=\"1\"/><Step type=\"2\"/>"
                         "<Step index=\"32\" type=\"2\"/><step index=\"-1\" type=\"2\"/></orreryarppattern>");
    // Velocity and ratchet are moved away from the fallbacks, so the checks below show that a step
    // in the file replaces the whole step and not just the type it names.
    store().set(arp::step(3, arp::velocity), 0.3f);
    store().set(arp::step(3, arp::ratchet), 5.0f);
    before[static_cast<std::size_t>(18 + 5 * 3 + 1)] = 0.3f;
    page().loadPatternFile(folder.getChildFile("one step.xml"));
    // The file names no pattern, so its own name without the extension is used.
    EXPECT_EQ(page().patternName, "one step");
    EXPECT_EQ(lastNotice(), "Loaded arp pattern \"one step\"");
    EXPECT_EQ(value(arp::step(3, arp::type)), 1.0f);
    EXPECT_EQ(value(arp::step(3, arp::velocity)), 0.75f);
    EXPECT_EQ(value(arp::step(3, arp::ratchet)), 1.0f);
    EXPECT_EQ(value(arp::step(3, arp::slide)), 0.0f);
    EXPECT_EQ(value(arp::step(3, arp::transpose)), 0.0f);
    // Step 3 takes the indices 18 + 5 * 3 = 33 to 37. All others must be unchanged, which covers
    // the step without an index and those numbered 32 and -1, outside the valid 0 to 31.
    for (int a = 0; a < kNumArpParams; ++a)
        if (a < 33 || a > 37) {
            EXPECT_EQ(value(arp::at(a)), before[static_cast<std::size_t>(a)]) << a;
        }

    // A groove lock of 16 timings sets those 16 only; odd texts read as 0 and are clamped.
    for (int j = 0; j < 32; ++j)
        store().set(arp::grooveTiming(j), 0.5f);
    juce::StringArray timing;
    for (int j = 0; j < 16; ++j)
        timing.add(juce::String(0.01 * j, 4));
    folder.getChildFile("groove.xml")
        .replaceWithText("<OrreryArpPattern name=\"Feel\" swing=\"abc\" octaves=\"9\"><GrooveLock timing=\""
                         + timing.joinIntoString(",") + "\" velocity=\"2.5,0.5\"/></OrreryArpPattern>");
    page().loadPatternFile(folder.getChildFile("groove.xml"));
    EXPECT_EQ(page().patternName, "Feel");
    for (int j = 0; j < 32; ++j)
        EXPECT_NEAR(value(arp::grooveTiming(j)), j < 16 ? 0.01f * j : 0.5f, 1e-6f) << j;
    // 2.5 is held to the upper limit of 2, 0.5 fits, and the third velocity keeps its default
    // because the list ends after two.
    EXPECT_EQ(value(arp::grooveVelocity(0)), 2.0f);
    EXPECT_EQ(value(arp::grooveVelocity(1)), 0.5f);
    EXPECT_EQ(value(arp::grooveVelocity(2)), 1.0f);
    // "abc" is no number and reads as 0, which lies within the range of swing, while the 9 given
    // for octaves is brought down to 4.
    EXPECT_EQ(value(arp::at(arp::swing)), 0.0f);
    EXPECT_EQ(value(arp::at(arp::octaves)), 4.0f);
}

// A pattern's name is kept as the other names kept from outside are: its longest beginning of
// whole characters within kMaxNameBytes (a file's own name, the name of a file that names none,
// is shorter).
TEST_F(PatternFiles, APatternsNameIsBoundedAsOtherNamesAre)
{
    editor->showPage("ARP");
    const juce::File folder = ui::ArpIO::patternFolder();
    // Each of these characters takes two bytes in UTF-8, so a limit in bytes and one in characters
    // give different results.
    const juce::String accents = juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xa9"), 100'000);
    // Half as many characters as the limit has bytes. With an odd limit the division drops the
    // rest: 7 bytes would hold 3 whole characters, never half of a fourth.
    const juce::String kept = accents.substring(0, static_cast<int>(kMaxNameBytes / 2));
    folder.getChildFile("long.xml").replaceWithText("<OrreryArpPattern name=\"" + accents + "\"/>");
    page().loadPatternFile(folder.getChildFile("long.xml"));
    EXPECT_EQ(page().patternName, kept);
    // The notice quotes the shortened name too, not the 100,000 characters from the file.
    EXPECT_EQ(lastNotice(), "Loaded arp pattern \"" + kept + "\"");
}

TEST_F(PatternFiles, OpenPatternFolderRevealsItThroughTheEditor)
{
    editor->showPage("ARP");
    Mouse(*page().patternsButton).click(5.0f, 5.0f);
    menus.chooseText("Open Pattern Folder");
    // The request to show the folder is recorded by the test's dialogs, so it can be checked as a
    // value, and it must have been made exactly once.
    ASSERT_EQ(dialogs.revealed.size(), 1);
    EXPECT_EQ(dialogs.revealed[0], ui::ArpIO::patternFolder());
    EXPECT_TRUE(ui::ArpIO::patternFolder().isDirectory());
}

} // namespace
} // namespace orrery::test
